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
  ReleaseEdges();
  startCount = nextStart = headCount = oddCount = 0;
}

void ColumnSetCandidates::ReleaseEdges() {
  if (slots != nullptr) QP_Free(slots);
  if (cellFirst != nullptr) QP_Free(cellFirst);
  if (cellWide != nullptr) QP_Free(cellWide);
  if (cellReach != nullptr) QP_Free(cellReach);
  slots = nullptr;
  cellFirst = nullptr;
  cellWide = nullptr;
  cellReach = nullptr;
  for (ClassCells& k : classes) k = ClassCells{};
  edgesBuilt = false;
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

int32_t ColumnSetCandidates::SizeClass(int64_t size) {
  int32_t c = 0;
  for (; size > 0; size >>= 1) ++c;
  return c;
}

// Cells of a class a quarter of its least size wide (an eighth of the
// largest), so that a query's window of near edges (half a mean) covers a
// few of them and their columns start close to it; coarser (a doubled
// step) while there are many more cells than columns in the class, so
// that far outliers only make the cells coarser.
void ColumnSetCandidates::BuildEdges() {
  if (headCount == 0) return;
  int32_t counts[kSizeClasses] = {};
  int64_t lowest[kSizeClasses] = {}, highest[kSizeClasses] = {};
  for (int32_t i = 0; i < headCount; ++i) {
    const Member& m = byHead[i];
    const int32_t k = SizeClass(int64_t{m.tail} - m.head);
    if (counts[k] == 0) lowest[k] = m.head;  // byHead runs by head
    highest[k] = m.head;
    ++counts[k];
  }
  int64_t cells = 0;
  for (int32_t k = 0; k < kSizeClasses; ++k) {
    if (counts[k] == 0) continue;
    ClassCells& cc = classes[k];
    cc.origin = lowest[k];
    cc.highest = highest[k];
    cc.step = k <= 3 ? 1 : int64_t{1} << (k - 3);
    const int64_t cap = 4 * static_cast<int64_t>(counts[k]) + 64;
    while ((highest[k] - lowest[k]) / cc.step + 1 > cap) cc.step *= 2;
    cc.base = static_cast<int32_t>(cells);
    cc.cells = static_cast<int32_t>((highest[k] - lowest[k]) / cc.step + 1);
    cells += cc.cells;
  }
  slots = QP_AllocRecords<Slot>(headCount);
  cellFirst = QP_AllocRecords<int32_t>(cells + 1);
  cellWide = QP_AllocRecords<int32_t>(cells);
  cellReach = QP_AllocRecords<int64_t>(cells);
  int64_t* extents = QP_AllocRecords<int64_t>(headCount);
  if (slots == nullptr || cellFirst == nullptr || cellWide == nullptr || cellReach == nullptr ||
      extents == nullptr) {
    if (extents != nullptr) QP_Free(extents);
    ReleaseEdges();
    return;
  }
  for (int64_t c = 0; c <= cells; ++c) cellFirst[c] = 0;
  for (int64_t c = 0; c < cells; ++c) cellReach[c] = 0;
  auto cellOf = [&](const Member& m) {
    return classes[SizeClass(int64_t{m.tail} - m.head)].Cell(m.head);
  };
  // Counts per cell (shifted by one), their running sums, then the fill,
  // which leaves every start at the next cell's: shifted back after.
  for (int32_t i = 0; i < headCount; ++i) ++cellFirst[cellOf(byHead[i]) + 1];
  for (int64_t c = 0; c < cells; ++c) cellFirst[c + 1] += cellFirst[c];
  for (int32_t i = 0; i < headCount; ++i) {
    const int32_t c = cellOf(byHead[i]);
    slots[cellFirst[c]++] = Slot{byHead[i].crossHead, i};
  }
  for (int64_t c = cells; c > 0; --c) cellFirst[c] = cellFirst[c - 1];
  cellFirst[0] = 0;
  auto extent = [&](const Slot& k) {
    return int64_t{byHead[k.index].crossTail} - byHead[k.index].crossHead;
  };
  // Narrow: at most twice the cell's median extent across and under a
  // quarter of the span of its columns, so that a few far wider columns
  // do not widen every slice by near edge.
  for (int64_t c = 0; c < cells; ++c) {
    Slot* first = slots + cellFirst[c];
    Slot* last = slots + cellFirst[c + 1];
    if (first == last) {
      cellWide[c] = cellFirst[c];
      continue;
    }
    int64_t low = first->key, high = byHead[first->index].crossTail;
    int32_t n = 0;
    for (const Slot* k = first; k < last; ++k) {
      low = std::min(low, k->key);
      high = std::max<int64_t>(high, byHead[k->index].crossTail);
      extents[n++] = extent(*k);
    }
    std::nth_element(extents, extents + n / 2, extents + n);
    const int64_t bound = std::min(2 * extents[n / 2], (high - low + 3) / 4 - 1);
    Slot* wide = std::partition(first, last, [&](const Slot& k) { return extent(k) <= bound; });
    cellWide[c] = static_cast<int32_t>(wide - slots);
    cellReach[c] = 0;
    for (const Slot* k = first; k < wide; ++k) cellReach[c] = std::max(cellReach[c], extent(*k));
    for (Slot* k = wide; k < last; ++k)
      k->key = int64_t{byHead[k->index].tail} - byHead[k->index].head;
    std::sort(first, wide, [](const Slot& a, const Slot& b) { return a.key < b.key; });
    std::sort(wide, last, [](const Slot& a, const Slot& b) { return a.key < b.key; });
  }
  QP_Free(extents);
  edgesBuilt = true;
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
    const int64_t headEnd = far + mean / 2 + 1, tailFirst = far + mean * 3 / 5,
                  tailEnd = far + mean * 7 / 5 + 1;
    const int64_t sizeFirst = std::max<int64_t>(0, mean - mean / 10 - 1),
                  sizeLast = mean + mean / 10 + 1;
    const int64_t crossHead = horizontal ? sr.top : sr.left;
    const int64_t crossTail = horizontal ? sr.bottom : sr.right;
    auto offerSlot = [&](const Slot& k) {
      const Member& m = byHead[k.index];
      const int64_t size = int64_t{m.tail} - m.head;
      if (m.head >= far && m.head < headEnd && m.tail >= tailFirst && m.tail < tailEnd &&
          size >= sizeFirst && size <= sizeLast && m.crossTail >= crossHead &&
          m.crossHead <= crossTail)
        offer(k.index);
    };
    for (int32_t k = SizeClass(sizeFirst); k <= SizeClass(sizeLast); ++k) {
      const ClassCells& cc = classes[k];
      // Cells clamp: a window beyond the class's near edges reads none.
      if (cc.cells == 0 || far > cc.highest || headEnd <= cc.origin) continue;
      for (int32_t c = cc.Cell(far), c1 = cc.Cell(headEnd - 1); c <= c1; ++c) {
        // The narrow columns by near edge across, then the wide ones by size.
        for (const bool wide : {false, true}) {
          const Slot* first = slots + (wide ? cellWide[c] : cellFirst[c]);
          const Slot* last = slots + (wide ? cellFirst[c + 1] : cellWide[c]);
          const int64_t from = wide ? sizeFirst : crossHead - cellReach[c];
          const int64_t to = wide ? sizeLast : crossTail;
          const Slot* i = std::lower_bound(first, last, from,
                                           [](const Slot& a, int64_t v) { return a.key < v; });
          for (; i < last && i->key <= to; ++i) offerSlot(*i);
        }
      }
    }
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
