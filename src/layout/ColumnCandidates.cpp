// The active blocks are bits of a word array, so a pass steps from one
// active block to the next a word at a time; holds are singly linked
// chains through `links`, one per blocking line (its head in groupHead,
// indexed by the line's id) and one for the shape.
#include "layout/ColumnCandidates.h"

#include <algorithm>
#include <bit>

#include "platform/RectUtil.h"
#include "tree/CSimpleArray.h"

void ColumnCandidates::Free() {
  for (void* p : {static_cast<void*>(ids), static_cast<void*>(links), static_cast<void*>(bits),
                  static_cast<void*>(groupHead), static_cast<void*>(groups),
                  static_cast<void*>(entered), static_cast<void*>(byPlace),
                  static_cast<void*>(places), static_cast<void*>(loose),
                  static_cast<void*>(loosePlaces), static_cast<void*>(positionOf)}) {
    if (p != nullptr) QP_Free(p);
  }
  ids = nullptr;
  links = nullptr;
  bits = nullptr;
  groupHead = nullptr;
  groups = nullptr;
  entered = nullptr;
  byPlace = nullptr;
  places = nullptr;
  loose = nullptr;
  loosePlaces = nullptr;
  positionOf = nullptr;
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
  if (ids == nullptr || links == nullptr || bits == nullptr || groupHead == nullptr ||
      groups == nullptr || entered == nullptr || byPlace == nullptr || places == nullptr ||
      loose == nullptr || loosePlaces == nullptr || positionOf == nullptr) {
    Free();
    return false;
  }
  capacity = slots;
  for (int32_t i = 0; i < slots; ++i) groupHead[i] = -1;
  for (int32_t w = 0; w < words; ++w) bits[w] = 0;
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
    if (rgW32_IsRectEmpty(&r)) {
      loose[looseCount++] = size;
    } else {
      byPlace[placed++] = size;
    }
    ++size;
  }
  // The positions by place, then the places in that order; the same for
  // the blocks with an empty rectangle.
  const auto byPlaceOrder = [&](int32_t a, int32_t b) {
    return Place(sld->GetAt(ids[a]).rect(), horizontal) <
           Place(sld->GetAt(ids[b]).rect(), horizontal);
  };
  std::sort(byPlace, byPlace + placed, byPlaceOrder);
  for (int32_t k = 0; k < placed; ++k)
    places[k] = Place(sld->GetAt(ids[byPlace[k]]).rect(), horizontal);
  std::sort(loose, loose + looseCount, byPlaceOrder);
  for (int32_t k = 0; k < looseCount; ++k)
    loosePlaces[k] = Place(sld->GetAt(ids[loose[k]]).rect(), horizontal);
  column = 0;
  atRoot = 0;
  tookNothingCount = 0;
  tree = sld;
  kind = blockKind;
  return true;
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
  for (int32_t w = 0; w < (size + 63) / 64; ++w) bits[w] = 0;
  ++column;
}

void ColumnCandidates::Enter(const LTree* sld, int32_t i) {
  if (entered[i] == column) return;
  entered[i] = column;
  if (sld->GetParentId(ids[i]) != 0) return;  // already in a column
  bits[i >> 6] |= uint64_t{1} << (i & 63);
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
  for (int32_t k = static_cast<int32_t>(std::lower_bound(loosePlaces, loosePlaces + looseCount,
                                                         from) -
                                        loosePlaces);
       k < looseCount; ++k)
    Enter(sld, loose[k]);
  for (int32_t k = static_cast<int32_t>(std::lower_bound(places, places + placed, from) - places);
       k < placed && places[k] < to; ++k) {
    const int32_t i = byPlace[k];
    if (lane != nullptr && entered[i] != column &&
        LaneBlocks(*lane, sld->GetAt(ids[i]).rect(), horizontal))
      continue;
    Enter(sld, i);
  }
}

int32_t ColumnCandidates::FirstAtRoot(const LTree* sld) {
  while (atRoot < size && (!sld->IsLive(ids[atRoot]) || sld->GetParentId(ids[atRoot]) != 0))
    ++atRoot;
  return atRoot;
}

int32_t ColumnCandidates::NextActive(int32_t from) const {
  if (from >= size) return -1;
  int32_t w = from >> 6;
  uint64_t word = bits[w] & (~uint64_t{0} << (from & 63));
  const int32_t words = (size + 63) / 64;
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
  for (int32_t i = head; i >= 0; i = links[i]) bits[i >> 6] |= uint64_t{1} << (i & 63);
}
