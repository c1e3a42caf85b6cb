// The raw node file: the library's 32-byte records concatenated, little-
// endian, exactly as the C entry point takes and returns them. It carries
// no page numbers; they come from the command line.
#ifndef DOCSTRUCT_TOOLS_NODEFILE_H_
#define DOCSTRUCT_TOOLS_NODEFILE_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "PageModel.h"

namespace dstool {

// Reads the records into out.nodes (page numbers untouched). Fails, with
// "byte N: what", when the size is not a multiple of 32.
bool ParseNodeFile(std::string_view bytes, PageDescription& out, std::string& error);

void WriteNodeRecords(std::ostream& os, const std::vector<QP_NODE_T>& nodes);
// The page's nodes as the library's records.
void WritePageNodes(std::ostream& os, const PageDescription& page);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_NODEFILE_H_
