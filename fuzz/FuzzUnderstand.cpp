// Fuzz target: the whole analysis on a page made from the input bytes.
//
// Bytes 0-1: option word; 2-5, 6-9, 10-13: resolution, page width, page
// height (i32, little-endian); the rest: input nodes of 32 bytes each (a
// trailing partial node is dropped). A node kind of 8 or more is folded
// into 0..6 so that most inputs get past the kind check; kind 7 stays to
// exercise the rejection. Checks: the result is one of the documented
// codes; on success the output starts with the page node and every output
// kind is known; on failure the output fields are untouched; no block of
// the memory service outlives the call.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "docstruct/docstruct.h"
#include "platform/QPMemory.h"

namespace {

int32_t I32At(const uint8_t* p) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  return static_cast<int32_t>(u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 14;
  if (size < kHeader) return 0;
  const size_t count = (size - kHeader) / sizeof(QP_NODE_T);
  std::vector<QP_NODE_T> nodes(count);
  if (count > 0) std::memcpy(nodes.data(), data + kHeader, count * sizeof(QP_NODE_T));
  for (QP_NODE_T& n : nodes)
    if (n.kind >= 8) n.kind = static_cast<uint16_t>(n.kind % 7);

  tagDSREQUEST req;
  std::memset(&req, 0, sizeof req);
  uint16_t options;
  std::memcpy(&options, data, 2);
  req.options = options;
  req.resolution = I32At(data + 2);
  req.pageWidth = I32At(data + 6);
  req.pageHeight = I32At(data + 10);
  req.nodes = count > 0 ? nodes.data() : nullptr;
  req.nodeCount = static_cast<int32_t>(count);
  QP_NODE_T* const sentinel = reinterpret_cast<QP_NODE_T*>(&req);
  req.outNodes = sentinel;
  req.outNodeCount = -7;

  const int64_t liveBefore = QP_LiveBlocks();
  const int32_t rc = UnderstandDocStruct(&req);
  if (QP_LiveBlocks() != liveBefore) __builtin_trap();
  if (rc == DS_OK) {
    if (req.outNodes == sentinel || req.outNodeCount <= 0) __builtin_trap();
    if (req.outNodes[0].kind != NODE_PAGE) __builtin_trap();
    for (int32_t i = 0; i < req.outNodeCount; ++i)
      if (req.outNodes[i].kind > NODE_WORD || req.outNodes[i].reserved != 0) __builtin_trap();
    if (SafeFreeNodes(req.outNodes) != 0) __builtin_trap();
  } else {
    if (rc != DS_ERR_NO_MEMORY && rc != DS_ERR_UNKNOWN_KIND && rc != DS_ERR_BAD_ORDER)
      __builtin_trap();
    if (req.outNodes != sentinel || req.outNodeCount != -7) __builtin_trap();
  }
  return 0;
}
