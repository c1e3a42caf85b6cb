// One walk counts the starts, a second one records them; a sort by edge
// and walk order (a total order) gives the finder's sequence. The root's
// columns come from the root's child chain, as the plain passes read it.
#include "layout/ColumnSetCandidates.h"

#include <algorithm>
#include <climits>

#include "tree/CSimpleArray.h"

namespace {

constexpr int32_t kOddBase = 1 << 30;  // FirstFitting: indexes into `odd` from here

// Subtrees the position finder of the direction passes over: titles,
// pictures, tables, headers and footers, the sets of its own direction and
// the columns of the other one.
bool FinderSkips(uint16_t kind, bool horizontal) {
  if (kind == LN_HTITLE || kind == LN_VTITLE || kind == LN_PICTURE || kind == LN_TABLE ||
      kind == LN_HEADER || kind == LN_FOOTER)
    return true;
  return horizontal ? (kind == LN_HCOLUMNSET || kind == LN_VCOLUMN)
                    : (kind == LN_VCOLUMNSET || kind == LN_HCOLUMN);
}

}  // namespace

void ColumnSetCandidates::Release() {
  if (starts != nullptr) QP_Free(starts);
  if (byHead != nullptr) QP_Free(byHead);
  if (odd != nullptr) QP_Free(odd);
  starts = nullptr;
  byHead = nullptr;
  odd = nullptr;
  edgesBuilt = false;
  startCount = nextStart = headCount = oddCount = 0;
}

bool ColumnSetCandidates::Collect(LTree* sld, bool isHorizontal) {
  Release();
  tree = sld;
  horizontal = isHorizontal;
  RunWalk(sld, this);
  const int32_t total = startCount;
  startCount = 0;
  const uint16_t own = horizontal ? LN_HCOLUMN : LN_VCOLUMN;
  int32_t rootColumns = 0;
  if (sld->IsLive(0)) {
    for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c))
      rootColumns += sld->GetAt(c).kind() == own ? 1 : 0;
  }
  starts = QP_AllocRecords<Start>(total);
  byHead = QP_AllocRecords<Member>(rootColumns);
  odd = QP_AllocRecords<Member>(rootColumns);
  if (starts == nullptr || byHead == nullptr || odd == nullptr) {
    Release();
    return false;
  }
  RunWalk(sld, this);
  std::sort(starts, starts + startCount, [](const Start& a, const Start& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  if (sld->IsLive(0)) {
    int32_t rank = 0;
    for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c), ++rank) {
      const LNODE n = sld->GetAt(c);
      if (n.kind() != own) continue;
      const QP_RECT_T r = n.rect();
      const Member m = horizontal ? Member{r.left, r.right, r.top, r.bottom, rank, c}
                                  : Member{r.top, r.bottom, r.left, r.right, rank, c};
      if (m.tail >= m.head) {
        byHead[headCount++] = m;
      } else {
        odd[oddCount++] = m;
      }
    }
  }
  std::sort(byHead, byHead + headCount, [](const Member& a, const Member& b) {
    return a.head != b.head ? a.head < b.head : a.rank < b.rank;
  });
  BuildEdges();
  return true;
}

void ColumnSetCandidates::BuildEdges() {
  CornerGrid::Box* boxes = QP_AllocRecords<CornerGrid::Box>(headCount);
  if (boxes == nullptr) return;
  for (int32_t i = 0; i < headCount; ++i) {
    const Member& m = byHead[i];
    boxes[i] = CornerGrid::Box{m.head, m.tail, int64_t{m.head} + 1, int64_t{m.tail} + 1};
  }
  edgesBuilt = edges.Build(boxes, headCount);
  QP_Free(boxes);
}

int32_t ColumnSetCandidates::OnEnterNode(uint16_t id) {
  const LNODE n = tree->GetAt(id);
  const uint16_t kind = n.kind();
  if (kind == (horizontal ? LN_HCOLUMN : LN_VCOLUMN)) {
    const int32_t key = horizontal ? n.rect().left : n.rect().top;
    if (key < INT32_MAX) {
      if (starts != nullptr) starts[startCount] = Start{key, startCount, id, tree->GetParentId(id)};
      ++startCount;
    }
    return WALK_SKIP;
  }
  return FinderSkips(kind, horizontal) ? WALK_SKIP : WALK_CONTINUE;
}

uint16_t ColumnSetCandidates::NextStart(const LTree* sld) {
  while (nextStart < startCount) {
    const Start& s = starts[nextStart++];
    if (sld->IsLive(s.id) && sld->GetParentId(s.id) == s.parent) return s.id;
  }
  return ds::kNoNode;
}

// Cheapest tests first: still at the root and after the pass's last
// absorption, then the fit itself (the tests of the plain pass, joined by
// "and" and pure, so their order plays no part).
bool ColumnSetCandidates::Fits(const LTree* sld, const ColumnSetDraft& set, const Member& m,
                               int32_t after) const {
  if (m.rank <= after || sld->GetParentId(m.id) != 0) return false;
  const QP_RECT_T sr = set.record.rect();
  const int32_t crossHead = horizontal ? sr.top : sr.left;
  const int32_t crossTail = horizontal ? sr.bottom : sr.right;
  if (crossHead > m.crossTail || m.crossHead > crossTail) return false;
  const LNODE column = sld->GetAt(m.id);
  return LiesBesideColumnSet(set, column) && MatchesColumnSet(set, column);
}

int32_t ColumnSetCandidates::FirstFitting(const LTree* sld, const ColumnSetDraft& set,
                                          int32_t after) const {
  const QP_RECT_T sr = set.record.rect();
  const int64_t far = horizontal ? sr.right : sr.bottom;
  const int64_t mean = set.record.meanColumnSize();
  const int64_t end = far + mean;
  int32_t best = -1;
  int32_t bestRank = INT32_MAX;
  auto offer = [&](int32_t i) {
    if (byHead[i].rank < bestRank && Fits(sld, set, byHead[i], after)) {
      best = i;
      bestRank = byHead[i].rank;
    }
    return false;
  };
  if (edgesBuilt) {
    edges.AnyMeeting(
        CornerGrid::Box{far, far + mean * 3 / 5, far + mean / 2 + 1, far + mean * 7 / 5 + 1}, offer);
  } else {
    const Member* first = std::lower_bound(byHead, byHead + headCount, far,
                                           [](const Member& m, int64_t v) { return m.head < v; });
    for (const Member* m = first; m < byHead + headCount && m->head < end; ++m)
      offer(static_cast<int32_t>(m - byHead));
  }
  for (int32_t i = 0; i < oddCount && odd[i].rank < bestRank; ++i) {
    if (Fits(sld, set, odd[i], after)) return kOddBase + i;
  }
  return best;
}

void ColumnSetCandidates::Grow(LTree* sld, ColumnSetDraft* set) {
  bool absorbed = true;
  while (absorbed) {
    absorbed = false;
    int32_t after = -1;
    for (int32_t k = FirstFitting(sld, *set, after); k >= 0; k = FirstFitting(sld, *set, after)) {
      const Member& m = k >= kOddBase ? odd[k - kOddBase] : byHead[k];
      after = m.rank;
      AbsorbIntoColumnSet(sld, set, m.id);
      absorbed = true;
    }
  }
}
