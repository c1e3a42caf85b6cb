// Writers of an analysed page: a readable indented tree, JSON (the nested
// tree with every field by name plus the flat record array, documented in
// docs/output-format.md), the raw record array, and an SVG picture.
#ifndef DOCSTRUCT_TOOLS_STRUCTUREWRITERS_H_
#define DOCSTRUCT_TOOLS_STRUCTUREWRITERS_H_

#include <ostream>
#include <string>

#include "Structure.h"

namespace dstool {

void WriteStructureText(std::ostream& os, const AnalyzedPage& a);
void WriteStructureJson(std::ostream& os, const AnalyzedPage& a);
// The output records as the C entry point returns them (32 bytes each).
void WriteStructureNodes(std::ostream& os, const AnalyzedPage& a);

struct SvgOptions {
  // URI reference of the page image drawn as the background (see
  // ImageRef.h), written as it stands; empty for none.
  std::string imageHref;
};
// Zones, regions, paragraphs, lines and words as outlines in colours by
// kind (one element per record, class = kind), regions numbered in reading
// order, header and footer zones shaded and labelled.
void WriteStructureSvg(std::ostream& os, const AnalyzedPage& a, const SvgOptions& options);

// Escapes &, <, >, " and ' for XML text and attributes.
std::string XmlEscape(const std::string& text);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_STRUCTUREWRITERS_H_
