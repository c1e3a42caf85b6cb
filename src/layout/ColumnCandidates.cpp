// The active blocks are bits of a word array, so a pass steps from one
// active block to the next a word at a time; holds are singly linked
// chains through `links`, one per blocking line (its head in groupHead,
// indexed by the line's id) and one for the shape.
#include "layout/ColumnCandidates.h"

#include <algorithm>
#include <bit>

#include "tree/CSimpleArray.h"

void ColumnCandidates::Free() {
  if (ids != nullptr) QP_Free(ids);
  if (links != nullptr) QP_Free(links);
  if (bits != nullptr) QP_Free(bits);
  if (groupHead != nullptr) QP_Free(groupHead);
  if (groups != nullptr) QP_Free(groups);
  ids = nullptr;
  links = nullptr;
  bits = nullptr;
  groupHead = nullptr;
  groups = nullptr;
  capacity = 0;
  size = 0;
  groupCount = 0;
  holdHead[kShape] = -1;
  holdHead[kRow] = -1;
}

bool ColumnCandidates::Reset(const LTree* sld) {
  if (sld->count > capacity) {
    // Every column takes a slot: room for a quarter more, so that the
    // arrays are made a few times per pass, not once per column.
    const int32_t slots = std::min<int32_t>(65536, sld->count + sld->count / 4 + 64);
    Free();
    const int32_t words = (slots + 63) / 64;
    ids = QP_AllocRecords<uint16_t>(slots);
    links = QP_AllocRecords<int32_t>(slots);
    bits = QP_AllocRecords<uint64_t>(words);
    groupHead = QP_AllocRecords<int32_t>(slots);
    groups = QP_AllocRecords<Group>(slots);
    if (ids == nullptr || links == nullptr || bits == nullptr || groupHead == nullptr ||
        groups == nullptr) {
      Free();
      return false;
    }
    capacity = slots;
    for (int32_t i = 0; i < slots; ++i) groupHead[i] = -1;
    for (int32_t w = 0; w < words; ++w) bits[w] = 0;
  }
  Clear();
  return true;
}

void ColumnCandidates::Clear() {
  for (int32_t g = 0; g < groupCount; ++g) groupHead[groups[g].line] = -1;
  groupCount = 0;
  holdHead[kShape] = -1;
  holdHead[kRow] = -1;
  for (int32_t w = 0; w < (size + 63) / 64; ++w) bits[w] = 0;
  size = 0;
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
