// Character classes of the word rules, on one UTF-16 code unit (the
// argument is read as an unsigned 16-bit code), and the first and last
// visible character of a line.
#ifndef DOCSTRUCT_RESTORE_KOREANCHARCLASS_H_
#define DOCSTRUCT_RESTORE_KOREANCHARCLASS_H_

#include <cstdint>

#include "layout/SLD.h"

// ASCII and full-width digits and Latin letters. Inline: the output walk
// and the line-end sweeps ask it for every character.
inline bool IsNumberLetter(wchar_t wc) {
  const uint16_t c = static_cast<uint16_t>(wc);
  if (c < 0x0080) {
    return (c >= 0x0030 && c <= 0x0039) || (c >= 0x0041 && c <= 0x005A) ||
           (c >= 0x0061 && c <= 0x007A);
  }
  return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
         (c >= 0xFF41 && c <= 0xFF5A);
}
// Hangul syllables U+AC00..U+D7A3.
bool IsHangul(wchar_t c);
// CJK unified ideographs U+4E00..U+9FA5.
bool IsHanja(wchar_t c);
// Hangul, Hanja, a number or letter, or one of the tildes U+007E, U+FF5E,
// U+223C.
bool IsHangulWordStart(wchar_t c);
// The opening punctuation marks that start a Korean word.
bool IsOpenPunc(wchar_t c);
// A space, an opening mark, or anything that cannot start a word.
bool IsHangulWordBreak(wchar_t c);

// The first / last child of `line`, in child order, whose rect right is
// not 0 (a visible character), or 65535.
uint16_t FindFirstConcreteChar(LTree* sld, uint16_t line);
uint16_t FindLastConcreteChar(LTree* sld, uint16_t line);

// FindFirstConcreteChar and FindLastConcreteChar for the line-end tables,
// which ask them for every line of a column: the same walk along the
// line's children and the same answers, each character's slot read once
// in place (its right edge and its next link), the slot array and its
// count held in locals, instead of through the checked accessors, which
// test the same id for liveness three times a step. An id below the
// count is never 65535 (at most 65535 slots), so the liveness test is
// the count and the slot's firstChild. Inline for that loop.
inline uint16_t FindFirstConcreteCharInPlace(const LTree* sld, uint16_t line) {
  const LTree::Slot* slots = sld->entries;
  const int32_t count = sld->count;
  for (uint16_t id = sld->GetFirstChildId(line); id < count && slots[id].firstChild != 0;
       id = slots[id].next) {
    if (slots[id].record.rect().right != 0) return id;
  }
  return ds::kNoNode;
}
inline uint16_t FindLastConcreteCharInPlace(const LTree* sld, uint16_t line) {
  const LTree::Slot* slots = sld->entries;
  const int32_t count = sld->count;
  uint16_t found = ds::kNoNode;
  for (uint16_t id = sld->GetFirstChildId(line); id < count && slots[id].firstChild != 0;
       id = slots[id].next) {
    if (slots[id].record.rect().right != 0) found = id;
  }
  return found;
}

#endif  // DOCSTRUCT_RESTORE_KOREANCHARCLASS_H_
