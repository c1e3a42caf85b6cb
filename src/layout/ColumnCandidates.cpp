// The active blocks are bits of a word array, so a pass steps from one
// active block to the next a word at a time; holds are singly linked
// chains through `links`, one per blocking line (its head in groupHead,
// indexed by the line's id) and one for the shape.
#include "layout/ColumnCandidates.h"

#include <algorithm>
#include <bit>

#include "platform/RectUtil.h"
#include "tree/CSimpleArray.h"

namespace {

// Gives an array back to the memory service and forgets it.
template <typename T>
void GiveBack(T*& p) {
  if (p != nullptr) QP_Free(p);
  p = nullptr;
}

}  // namespace

void ColumnCandidates::FreeAcross() {
  GiveBack(acrossStart);
  GiveBack(acrossRanks);
  GiveBack(wideRanks);
  GiveBack(shortRanks);
  acrossCells = 0;
  wideCount = 0;
}

void ColumnCandidates::Free() {
  FreeAcross();
  GiveBack(ids);
  GiveBack(links);
  GiveBack(bits);
  GiveBack(groupHead);
  GiveBack(groups);
  GiveBack(entered);
  GiveBack(byPlace);
  GiveBack(places);
  GiveBack(loose);
  GiveBack(loosePlaces);
  GiveBack(positionOf);
  GiveBack(rectOf);
  wordsUsed = 0;
  tree = nullptr;
  capacity = 0;
  size = 0;
  atRoot = 0;
  placed = 0;
  looseCount = 0;
  slotCount = 0;
  groupCount = 0;
  holdHead[kShape] = -1;
  holdHead[kRow] = -1;
}

bool ColumnCandidates::Reserve(int32_t slots) {
  if (slots <= capacity) return true;
  Free();
  const int32_t words = (slots + 63) / 64;
  ids = QP_AllocRecords<uint16_t>(slots);
  links = QP_AllocRecords<int32_t>(slots);
  bits = QP_AllocRecords<uint64_t>(words);
  groupHead = QP_AllocRecords<int32_t>(slots);
  groups = QP_AllocRecords<Group>(slots);
  entered = QP_AllocRecords<uint32_t>(slots);
  byPlace = QP_AllocRecords<int32_t>(slots);
  places = QP_AllocRecords<int64_t>(slots);
  loose = QP_AllocRecords<int32_t>(slots);
  loosePlaces = QP_AllocRecords<int64_t>(slots);
  positionOf = QP_AllocRecords<int32_t>(slots);
  rectOf = QP_AllocRecords<QP_RECT_T>(slots);
  if (ids == nullptr || links == nullptr || bits == nullptr || groupHead == nullptr ||
      groups == nullptr || entered == nullptr || byPlace == nullptr || places == nullptr ||
      loose == nullptr || loosePlaces == nullptr || positionOf == nullptr || rectOf == nullptr) {
    Free();
    return false;
  }
  capacity = slots;
  for (int32_t i = 0; i < slots; ++i) groupHead[i] = -1;
  for (int32_t w = 0; w < words; ++w) bits[w] = 0;
  wordsUsed = 0;
  return true;
}

bool ColumnCandidates::Ready(const LTree* sld, uint16_t blockKind) {
  return (tree == sld && kind == blockKind) || Prepare(sld, blockKind);
}

bool ColumnCandidates::Prepare(const LTree* sld, uint16_t blockKind) {
  tree = nullptr;
  // Columns take slots as the phase goes on; the arrays indexed by slot
  // need only the slots of the blocks and lines present now.
  if (!Reserve(std::max<int32_t>(1, sld->count))) return false;
  Rewind();
  size = 0;
  placed = 0;
  looseCount = 0;
  slotCount = sld->count;
  for (int32_t i = 0; i < slotCount; ++i) positionOf[i] = -1;
  const bool horizontal = blockKind == LN_HTEXTBLOCK;
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c) && size < capacity;
       c = sld->GetNextId(c)) {
    const LNODE n = sld->GetAt(c);
    if (n.kind() != blockKind) continue;
    const QP_RECT_T r = n.rect();
    ids[size] = c;
    links[size] = -1;
    entered[size] = 0;
    positionOf[c] = size;
    // Place and position in one key (a place takes 33 bits once offset,
    // a position 16), sorted below.
    const int64_t key = (Place(r, horizontal) - int64_t{INT32_MIN}) * 65536 + size;
    if (rgW32_IsRectEmpty(&r)) {
      loosePlaces[looseCount++] = key;
    } else {
      rectOf[size] = r;  // by position until the sort
      places[placed++] = key;
    }
    ++size;
  }
  // The positions by place (equal places in position order, though only
  // the set of a range of places matters), then the places in that order;
  // the same for the blocks with an empty rectangle.
  std::sort(places, places + placed);
  for (int32_t k = 0; k < placed; ++k) {
    byPlace[k] = static_cast<int32_t>(places[k] % 65536);
    places[k] = places[k] / 65536 + int64_t{INT32_MIN};
  }
  std::sort(loosePlaces, loosePlaces + looseCount);
  for (int32_t k = 0; k < looseCount; ++k) {
    loose[k] = static_cast<int32_t>(loosePlaces[k] % 65536);
    loosePlaces[k] = loosePlaces[k] / 65536 + int64_t{INT32_MIN};
  }
  // The rectangles by place: read from the tree once, looked at by every
  // band (a block's rectangle does not change while it waits at the root).
  for (int32_t k = 0; k < placed; ++k) rectOf[k] = sld->GetAt(ids[byPlace[k]]).rect();
  column = 0;
  atRoot = 0;
  tookNothingCount = 0;
  BuildAcross(horizontal);
  tree = sld;
  kind = blockKind;
  return true;
}

namespace {

// The extent of a rectangle across the lanes.
struct Across {
  int64_t from;
  int64_t to;
};
Across AcrossOf(const QP_RECT_T& r, bool horizontal) {
  return horizontal ? Across{r.left, r.right} : Across{r.top, r.bottom};
}

// The place of a rectangle's far edge along the growth direction: its
// bottom (horizontal writing), its left edge negated (vertical writing).
int64_t FarPlace(const QP_RECT_T& r, bool horizontal) {
  return horizontal ? r.bottom : -static_cast<int64_t>(r.left);
}

// Class j holds the rectangles whose length along the growth direction
// (at least 1, below 2^33) is in [2^j, 2^(j+1)).
int32_t LengthClass(const QP_RECT_T& r, bool horizontal) {
  const uint64_t length = static_cast<uint64_t>(FarPlace(r, horizontal) -
                                                ColumnCandidates::Place(r, horizontal));
  return static_cast<int32_t>(std::bit_width(length)) - 1;
}

}  // namespace

void ColumnCandidates::BuildAcross(bool horizontal) {
  FreeAcross();
  acrossHorizontal = horizontal;
  if (placed == 0) return;
  // Cells about as wide as the median block, at most a few per block.
  int64_t* extents = QP_AllocRecords<int64_t>(placed);
  if (extents == nullptr) return;
  int64_t lo = INT64_MAX;
  int64_t hi = INT64_MIN;
  for (int32_t k = 0; k < placed; ++k) {
    const Across a = AcrossOf(rectOf[k], horizontal);
    lo = std::min(lo, a.from);
    hi = std::max(hi, a.to);
    extents[k] = a.to - a.from;
  }
  std::nth_element(extents, extents + placed / 2, extents + placed);
  int64_t cell = std::max<int64_t>(1, extents[placed / 2]);
  QP_Free(extents);
  const int64_t span = hi - lo;  // > 0: every placed block has a rectangle
  const int64_t most = 4 * static_cast<int64_t>(placed) + 16;
  if ((span + cell - 1) / cell > most) cell = (span + most - 1) / most;
  const int32_t cells = static_cast<int32_t>((span + cell - 1) / cell);
  acrossStart = QP_AllocRecords<uint32_t>(int64_t{cells} + 1);
  acrossRanks = QP_AllocRecords<int32_t>(kAcrossSpan * placed);
  wideRanks = QP_AllocRecords<int32_t>(placed);
  shortRanks = QP_AllocRecords<int32_t>(placed);
  if (acrossStart == nullptr || acrossRanks == nullptr || wideRanks == nullptr ||
      shortRanks == nullptr) {
    FreeAcross();
    return;
  }
  acrossFrom = lo;
  acrossSize = cell;
  // Counted into the cell after each, summed, then filled rank by rank
  // (so each cell's ranks ascend), which leaves every start at the next
  // cell's; one shift puts them back.
  for (int32_t c = 0; c <= cells; ++c) acrossStart[c] = 0;
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t k = 0; k < placed; ++k) {
      const Across a = AcrossOf(rectOf[k], horizontal);
      const int64_t c0 = (a.from - lo) / cell;
      const int64_t c1 = (a.to - 1 - lo) / cell;
      if (c1 - c0 + 1 > kAcrossSpan) {
        if (pass == 1) wideRanks[wideCount++] = k;
        continue;
      }
      for (int64_t c = c0; c <= c1; ++c) {
        if (pass == 0) {
          ++acrossStart[c + 1];
        } else {
          acrossRanks[acrossStart[c]++] = k;
        }
      }
    }
    if (pass == 0) {
      for (int32_t c = 0; c < cells; ++c) acrossStart[c + 1] += acrossStart[c];
    }
  }
  for (int32_t c = cells; c > 0; --c) acrossStart[c] = acrossStart[c - 1];
  acrossStart[0] = 0;
  // The ranks by length class, each class in rank order.
  int32_t counts[kLengthClasses] = {};
  for (int32_t k = 0; k < placed; ++k) ++counts[LengthClass(rectOf[k], horizontal)];
  lengthStart[0] = 0;
  for (int32_t j = 0; j < kLengthClasses; ++j) lengthStart[j + 1] = lengthStart[j] + counts[j];
  for (int32_t j = 0; j < kLengthClasses; ++j) counts[j] = lengthStart[j];
  for (int32_t k = 0; k < placed; ++k) shortRanks[counts[LengthClass(rectOf[k], horizontal)]++] = k;
  acrossCells = cells;
}

bool ColumnCandidates::TookNothing(const QP_RECT_T& rect, uint16_t neighborCount) const {
  const int32_t kept = std::min(tookNothingCount, kEmptyColumns);
  for (int32_t k = 0; k < kept; ++k) {
    const EmptyColumn& e = tookNothing[k];
    if (e.neighborCount == neighborCount && e.rect.left == rect.left && e.rect.top == rect.top &&
        e.rect.right == rect.right && e.rect.bottom == rect.bottom)
      return true;
  }
  return false;
}

void ColumnCandidates::NoteTookNothing(const QP_RECT_T& rect, uint16_t neighborCount) {
  tookNothing[tookNothingCount % kEmptyColumns] = EmptyColumn{rect, neighborCount};
  ++tookNothingCount;
}

void ColumnCandidates::Rewind() {
  for (int32_t g = 0; g < groupCount; ++g) groupHead[groups[g].line] = -1;
  groupCount = 0;
  holdHead[kShape] = -1;
  holdHead[kRow] = -1;
  for (int32_t w = 0; w < wordsUsed; ++w) bits[w] = 0;
  wordsUsed = 0;
  ++column;
}

void ColumnCandidates::Enter(const LTree* sld, int32_t i) {
  if (entered[i] == column) return;
  entered[i] = column;
  if (sld->GetParentId(ids[i]) != 0) return;  // already in a column
  Set(i);
}

namespace {

// Whether the block's union with the column covers the lane's line: the
// block reaches past the line's near edge and does not overlap it. (The
// line overlaps the column's extent across the lane and lies wholly
// beyond the column, so the union, which holds both rectangles, overlaps
// the line once the block reaches past its near edge.)
bool LaneBlocks(const QP_RECT_T& line, const QP_RECT_T& block, bool horizontal) {
  if (rgW32_IsRectEmpty(&line) || rgW32_IsRectEmpty(&block)) return false;
  const bool overlaps = std::max(line.left, block.left) < std::min(line.right, block.right) &&
                        std::max(line.top, block.top) < std::min(line.bottom, block.bottom);
  if (overlaps) return false;
  return horizontal ? block.bottom > line.top : block.left < line.right;
}

}  // namespace

void ColumnCandidates::EnterBand(const LTree* sld, int64_t from, int64_t to,
                                 const QP_RECT_T* lane, bool horizontal) {
  // The blocks with an empty rectangle from `from` on. One that has left
  // the root never comes back during the phase (entering it would change
  // nothing), so it leaves their list here; the rest keep their order.
  int32_t kept = static_cast<int32_t>(
      std::lower_bound(loosePlaces, loosePlaces + looseCount, from) - loosePlaces);
  for (int32_t k = kept; k < looseCount; ++k) {
    const int32_t i = loose[k];
    if (sld->GetParentId(ids[i]) != 0) continue;
    Enter(sld, i);
    loose[kept] = i;
    loosePlaces[kept++] = loosePlaces[k];
  }
  looseCount = kept;
  const int32_t first =
      static_cast<int32_t>(std::lower_bound(places, places + placed, from) - places);
  if (lane == nullptr || rgW32_IsRectEmpty(lane) || acrossCells == 0 ||
      horizontal != acrossHorizontal) {
    for (int32_t k = first; k < placed && places[k] < to; ++k) {
      const int32_t i = byPlace[k];
      if (lane != nullptr && entered[i] != column && LaneBlocks(*lane, rectOf[k], horizontal))
        continue;
      Enter(sld, i);
    }
    return;
  }
  // LaneBlocks leaves out a block of the band unless it overlaps the line
  // or ends at or before the line's near edge (its bottom at or above the
  // line's top; its left at or right of the line's right). Those that end
  // there are placed before that edge and are no longer along the growth
  // direction than the band is up to it.
  const int64_t edge = Place(*lane, horizontal);
  const int64_t near = std::max(from, std::min(to, edge));
  const int32_t last =
      static_cast<int32_t>(std::lower_bound(places + first, places + placed, to) - places);
  const int32_t beforeEdge =
      static_cast<int32_t>(std::lower_bound(places + first, places + last, near) - places);
  if (beforeEdge > first) {
    // (Places lie within 2^33 of 0: a start further out changes nothing.)
    const int64_t room = edge - std::max(from, -(int64_t{1} << 40));
    for (int32_t j = 0; j < kLengthClasses && (int64_t{1} << j) <= room; ++j) {
      const int32_t* end = shortRanks + lengthStart[j + 1];
      const int32_t* start = shortRanks + lengthStart[j];
      for (const int32_t* e = std::lower_bound(start, end, first); e < end && *e < beforeEdge;
           ++e) {
        if (FarPlace(rectOf[*e], horizontal) <= edge) Enter(sld, byPlace[*e]);
      }
    }
  }
  EnterOverlapping(sld, first, last, *lane, horizontal);
}

void ColumnCandidates::EnterOverlapping(const LTree* sld, int32_t kFrom, int32_t kTo,
                                        const QP_RECT_T& line, bool horizontal) {
  if (kFrom >= kTo) return;
  const auto enterIfOverlapping = [&](int32_t k) {
    const QP_RECT_T& r = rectOf[k];
    if (std::max(line.left, r.left) < std::min(line.right, r.right) &&
        std::max(line.top, r.top) < std::min(line.bottom, r.bottom))
      Enter(sld, byPlace[k]);
  };
  // The cells the line's extent across the lanes overlaps; a block that
  // overlaps the line shares a point of that extent, so one of them lists
  // it (or it is wide).
  const Across a = AcrossOf(line, horizontal);
  const int64_t hi = acrossFrom + int64_t{acrossCells} * acrossSize;
  const int64_t c0 = (std::max(a.from, acrossFrom) - acrossFrom) / acrossSize;
  const int64_t c1 = (std::min(a.to, hi) - 1 - acrossFrom) / acrossSize;
  // A few blocks, or a line over many cells: one by one.
  constexpr int32_t kFewBlocks = 8;
  constexpr int64_t kManyCells = 16;
  if (acrossCells == 0 || horizontal != acrossHorizontal || kTo - kFrom <= kFewBlocks ||
      (a.from < hi && a.to > acrossFrom && c1 - c0 + 1 > kManyCells)) {
    for (int32_t k = kFrom; k < kTo; ++k) enterIfOverlapping(k);
    return;
  }
  const auto enterRanks = [&](const int32_t* first, const int32_t* last) {
    for (const int32_t* e = std::lower_bound(first, last, kFrom); e < last && *e < kTo; ++e)
      enterIfOverlapping(*e);
  };
  if (a.from < hi && a.to > acrossFrom) {
    for (int64_t c = c0; c <= c1; ++c)
      enterRanks(acrossRanks + acrossStart[c], acrossRanks + acrossStart[c + 1]);
  }
  enterRanks(wideRanks, wideRanks + wideCount);
}

int32_t ColumnCandidates::FirstAtRoot(const LTree* sld) {
  while (atRoot < size && (!sld->IsLive(ids[atRoot]) || sld->GetParentId(ids[atRoot]) != 0))
    ++atRoot;
  return atRoot;
}

int32_t ColumnCandidates::NextActive(int32_t from) const {
  if (from >= size || (from >> 6) >= wordsUsed) return -1;
  int32_t w = from >> 6;
  uint64_t word = bits[w] & (~uint64_t{0} << (from & 63));
  const int32_t words = wordsUsed;
  for (;;) {
    if (word != 0) {
      const int32_t i = w * 64 + std::countr_zero(word);
      return i < size ? i : -1;
    }
    if (++w >= words) return -1;
    word = bits[w];
  }
}

void ColumnCandidates::HoldOn(Hold hold, int32_t i) {
  Deactivate(i);
  links[i] = holdHead[hold];
  holdHead[hold] = i;
}

void ColumnCandidates::HoldOnLine(int32_t i, uint16_t line, const QP_RECT_T& rect) {
  if (line >= capacity) return;
  if (groupHead[line] == -1) groups[groupCount++] = Group{rect, line};
  Deactivate(i);
  links[i] = groupHead[line] >= 0 ? groupHead[line] : -1;
  groupHead[line] = i;
}

void ColumnCandidates::ReleaseOverlapping(const QP_RECT_T& rect) {
  int32_t kept = 0;
  for (int32_t g = 0; g < groupCount; ++g) {
    const Group group = groups[g];
    if (groupHead[group.line] == kReleased) {
      groupHead[group.line] = -1;
      continue;
    }
    const QP_RECT_T& r = group.rect;
    const bool overlaps = std::max(r.left, rect.left) < std::min(r.right, rect.right) &&
                          std::max(r.top, rect.top) < std::min(r.bottom, rect.bottom);
    if (overlaps) {
      Activate(groupHead[group.line]);
      groupHead[group.line] = -1;
      continue;
    }
    groups[kept++] = group;
  }
  groupCount = kept;
}

void ColumnCandidates::Release(Hold hold) {
  Activate(holdHead[hold]);
  holdHead[hold] = -1;
}

void ColumnCandidates::Activate(int32_t head) {
  for (int32_t i = head; i >= 0; i = links[i]) Set(i);
}
