// The nested structure of an output array. The array holds no parent
// links: the kinds and the order carry the structure. This rebuilds it:
//  - the page record is the root;
//  - a zone runs to the next zone;
//  - a region belongs to the current zone; right after a table cell, a
//    text region belongs to the cell (a cell holds one text block or its
//    lines); any other region closes the table;
//  - a cell belongs to the innermost open table region;
//  - a paragraph belongs to the innermost region or cell, a line to the
//    innermost paragraph, region or cell;
//  - a word holds the charCount character records that follow it; other
//    characters belong to the current line.
// Records that fit nowhere (a malformed array) hang under the innermost
// open node, so every record is in the tree exactly once.
#ifndef DOCSTRUCT_TOOLS_STRUCTURE_H_
#define DOCSTRUCT_TOOLS_STRUCTURE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Analysis.h"
#include "PageModel.h"

namespace dstool {

struct StructNode {
  uint16_t kind = 0;
  int32_t parent = -1;            // record index of the parent, -1 at the top
  std::vector<int32_t> children;  // record indices, in array order
  // The node's extent: its own rectangle (zones other than column zones,
  // regions, cells, words, characters), the union of its content
  // (column zones, paragraphs, lines), the page for the page record.
  Box outline;
  std::string text;    // characters, words and lines: their text
  int32_t order = 0;   // regions: 1-based place in reading order
  bool inHeader = false;  // within a header zone
  bool inFooter = false;  // within a footer zone
};

struct Structure {
  std::vector<StructNode> nodes;  // one per output record, same index
  std::vector<int32_t> roots;     // records without parent (normally just 0)
};

// Builds the structure; `page` gives the characters' own text.
Structure BuildStructure(const PageDescription& page, const AnalysisResult& result);

// The text of an output character record (its input's text when known).
std::string OutputCharText(const PageDescription& page, const AnalysisResult& result,
                           size_t record);

// A page with its analysis, what the writers take.
struct AnalyzedPage {
  std::string source;  // where the page came from (file name or "sample")
  PageDescription page;
  uint16_t options = 0;  // the option word of the run
  AnalysisResult result;
  Structure structure;
};

// Analyses `page` (see Analyze) and rebuilds the structure of the output.
AnalyzedPage AnalyzePage(PageDescription page, std::string source, uint16_t options,
                         StageObserver* observer = nullptr);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_STRUCTURE_H_
