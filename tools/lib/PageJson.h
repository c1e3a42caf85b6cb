// The JSON page description: the page's resolution and size, the option
// word, and the input nodes in document order with their fields by name
// (documented in docs/page-format.md).
#ifndef DOCSTRUCT_TOOLS_PAGEJSON_H_
#define DOCSTRUCT_TOOLS_PAGEJSON_H_

#include <ostream>
#include <string>
#include <string_view>

#include "PageModel.h"

namespace dstool {

// Parses a JSON page description. On failure returns false, leaves `out`
// unspecified and sets `error` to "LINE:COL: what is wrong" (the position
// of the syntax error, or of the node whose field is wrong). Every field is
// checked for its type and range; unknown fields are errors. Never throws.
bool ParsePageJson(std::string_view text, PageDescription& out, std::string& error);

// Writes the description in the same format, one node a line.
void WritePageJson(std::ostream& os, const PageDescription& page);

// 1-based line and column of a byte offset.
std::string LineColumn(std::string_view text, size_t offset);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_PAGEJSON_H_
