// One walk counts the blocks, a second one records them; a sort by key
// and walk order (a total order, so the sort needs no stability) gives
// the finder's sequence.
#include "layout/ColumnStarts.h"

#include <algorithm>
#include <climits>

#include "layout/TBfinder.h"
#include "tree/CSimpleArray.h"

// Gathers the text blocks of one direction and mark into a sorted array, which Next hands out one
// by one after a successful Collect; OnEnterNode serves both walks, storing only once the array
// exists.
void ColumnStarts::Release() {
  if (starts != nullptr) QP_Free(starts);
  starts = nullptr;
  count = 0;
  next = 0;
}

bool ColumnStarts::Collect(LTree* sld, bool isHorizontal, uint16_t wantedMark) {
  Release();
  tree = sld;
  horizontal = isHorizontal;
  mark = wantedMark;
  RunWalk(sld, this);
  const int32_t total = count;
  // The second walk reuses count as its write position, so it must meet the same blocks as the
  // first to stay within total.
  count = 0;
  starts = QP_AllocRecords<Start>(total);
  if (starts == nullptr) return false;
  RunWalk(sld, this);
  std::sort(starts, starts + count, [](const Start& a, const Start& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  return true;
}

uint16_t ColumnStarts::Next(const LTree* sld) {
  while (next < count) {
    // Advancing before the test drops a block that has left its parent for good.
    const Start& s = starts[next++];
    if (sld->IsLive(s.id) && sld->GetParentId(s.id) == s.parent) return s.id;
  }
  return ds::kNoNode;
}

int32_t ColumnStarts::OnEnterNode(uint16_t id) {
  const LNODE n = tree->GetAt(id);
  const uint16_t own = horizontal ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
  const uint16_t kind = n.kind();
  if (kind == own) {
    const QP_RECT_T r = n.rect();
    const bool reachable = horizontal ? r.top < INT32_MAX : r.right > 0;
    if (n.mark() == mark && reachable) {
      if (starts != nullptr) {
        // For vertical text, rights 300 and 200 give keys -300 and -200, so 300 comes first.
        starts[count] = Start{horizontal ? int64_t{r.top} : -int64_t{r.right}, count, id,
                              tree->GetParentId(id)};
      }
      ++count;
    }
    // Applies to blocks with another mark too, so nothing nested in them is collected.
    return WALK_SKIP;
  }
  return TBfinderSkipsBelow(kind) ? WALK_SKIP : WALK_CONTINUE;
}
