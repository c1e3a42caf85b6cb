// The interactive HTML view of an analysed page: one self-contained file
// (style, script and data inline; nothing fetched) that draws the page
// image with the structure over it, layer by layer, the reading order as
// numbered arrows, and the fields of the node under the pointer as the
// JSON output names them. See docs/html-view.md.
#ifndef DOCSTRUCT_TOOLS_HTMLOUTPUT_H_
#define DOCSTRUCT_TOOLS_HTMLOUTPUT_H_

#include <ostream>
#include <string>

#include "Structure.h"

namespace dstool {

struct HtmlOptions {
  // URI reference of the page image (see ImageRef.h), written as it
  // stands; empty for a white page.
  std::string imageHref;
};

void WriteStructureHtml(std::ostream& os, const AnalyzedPage& a, const HtmlOptions& options);

// `json` made safe inside a <script> element: "<", ">" and "&" become
// \u escapes, so no "</script" or "<!--" can appear. Valid for any JSON
// text, where these characters occur only inside strings.
std::string JsonForScript(const std::string& json);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_HTMLOUTPUT_H_
