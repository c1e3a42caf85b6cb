// Fuzz targets: the stream readers of the three documents. The same
// source builds one program per document (FUZZ_DOC_XOD, FUZZ_DOC_SLD,
// FUZZ_DOC_UDA).
//
// The input bytes are read as a document. A rejected stream must leave
// the document empty. An accepted one must write back to exactly the bytes
// it was read from, and an accepted tree must stand everything a pass may
// do to it: a full walk that meets every live slot once, insertions below
// the root, and the removal of the root's children one by one. No block of
// the memory service may outlive the document.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/QPMemory.h"
#include "stream/DocStream.h"

namespace {

class CountingClient : public JTreeClient {
 public:
  int32_t OnEnterNode(uint16_t id) override {
    (void)id;
    ++entered;
    return WALK_CONTINUE;
  }
  int32_t OnLeaveNode(uint16_t id) override {
    (void)id;
    ++left;
    return WALK_CONTINUE;
  }
  int64_t entered = 0;
  int64_t left = 0;
};

template <typename Tree>
void Exercise(Tree& tree) {
  int64_t live = 0;
  for (int32_t i = 0; i < tree.count; ++i)
    if (tree.IsLive(static_cast<uint16_t>(i))) ++live;
  CountingClient c;
  const WalkResult r = RunWalk(&tree, &c);
  if (live == 0) {
    if (r != WalkResult::kNotStarted) __builtin_trap();
    return;
  }
  if (r != WalkResult::kCompleted || c.entered != live || c.left != live) __builtin_trap();

  auto rec = tree.GetAt(0);
  for (int k = 0; k < 3; ++k) {
    tree.AddFirstBelow(rec, 0);
    tree.AddLastBelow(rec, 0);
  }
  const uint16_t first = tree.GetFirstChildId(0);
  if (first != ds::kNoNode) tree.AddAfter(rec, first);
  while (tree.GetFirstChildId(0) != ds::kNoNode) tree._RemoveAt(tree.GetFirstChildId(0));
  tree._RemoveAt(0);
  for (int32_t i = 0; i < tree.count; ++i)
    if (tree.IsLive(static_cast<uint16_t>(i))) __builtin_trap();
}

#if defined(FUZZ_DOC_XOD)
using Doc = XOD;
bool IsEmpty(const Doc& d) { return d.tree.count == 0 && d.tree.entries == nullptr; }
void ExerciseDoc(Doc& d) { Exercise(d.tree); }
#elif defined(FUZZ_DOC_SLD)
using Doc = SLD;
bool IsEmpty(const Doc& d) { return d.tree.count == 0 && d.tree.entries == nullptr; }
void ExerciseDoc(Doc& d) { Exercise(d.tree); }
#elif defined(FUZZ_DOC_UDA)
using Doc = UDA;
bool IsEmpty(const Doc& d) { return d.GetCount() == 0; }
void ExerciseDoc(Doc& d) {
  JNODE j;
  if (d.Add(j) < 0) return;
}
#else
#error "define FUZZ_DOC_XOD, FUZZ_DOC_SLD or FUZZ_DOC_UDA"
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const int64_t liveBefore = QP_LiveBlocks();
  {
    Doc doc;
    std::istringstream is(in);
    is >> doc;
    if (is.fail()) {
      if (!IsEmpty(doc)) __builtin_trap();
    } else {
      const std::streamoff used = is.eof() ? static_cast<std::streamoff>(size)
                                           : static_cast<std::streamoff>(is.tellg());
      std::ostringstream os;
      os << doc;
      if (os.str() != in.substr(0, static_cast<size_t>(used))) __builtin_trap();
      ExerciseDoc(doc);
    }
  }
  if (QP_LiveBlocks() != liveBefore) __builtin_trap();
  return 0;
}
