/*
 * Classifies single UTF-16 units by range and table to split Korean text into words. The break
 * test combines the start test with the opening-mark table. The two line searches only read the
 * tree, following sibling links until an id is not live.
 */
#include "restore/KoreanCharClass.h"

namespace {

// Keeps the low 16 bits, so where wchar_t is wider, 0x1AC00 is classed as 0xAC00, a Hangul
// syllable.
uint16_t Code(wchar_t c) { return static_cast<uint16_t>(c); }

bool InRange(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }

// The opening marks of the Korean word rules (fourteen distinct marks;
// U+300C is listed twice, which is harmless). Code 0 is not among them.
constexpr uint16_t kOpenPunc[] = {0x0028, 0x0022, 0x0027, 0x300C, 0x300A, 0x300C, 0x300E, 0x2018,
                                  0x201C, 0x3010, 0xFF08, 0xFF02, 0xFF07, 0xFF1C, 0xFF3B};

}  // namespace

bool IsHangul(wchar_t wc) { return InRange(Code(wc), 0xAC00, 0xD7A3); }

bool IsHanja(wchar_t wc) { return InRange(Code(wc), 0x4E00, 0x9FA5); }

bool IsHangulWordStart(wchar_t wc) {
  const uint16_t c = Code(wc);
  return IsHangul(wc) || IsHanja(wc) || IsNumberLetter(wc) || c == 0x007E || c == 0xFF5E ||
         c == 0x223C;
}

bool IsOpenPunc(wchar_t wc) {
  const uint16_t c = Code(wc);
  for (uint16_t p : kOpenPunc) {
    if (c == p) return true;
  }
  return false;
}

bool IsHangulWordBreak(wchar_t wc) {
  // A comma fails the start test and so breaks; a tilde passes it and does not.
  return Code(wc) == 0x0020 || IsOpenPunc(wc) || !IsHangulWordStart(wc);
}

uint16_t FindFirstConcreteChar(LTree* sld, uint16_t line) {
  uint16_t id = sld->GetFirstChildId(line);
  while (sld->IsLive(id)) {
    if (sld->RecordAt(id).rect().right != 0) return id;
    id = sld->GetNextId(id);
  }
  return 65535;
}

uint16_t FindLastConcreteChar(LTree* sld, uint16_t line) {
  uint16_t found = 65535;
  uint16_t id = sld->GetFirstChildId(line);
  while (sld->IsLive(id)) {
    // Later visible children overwrite earlier ones: right edges 0, 40, 90, 0 give the third
    // child.
    if (sld->RecordAt(id).rect().right != 0) found = id;
    id = sld->GetNextId(id);
  }
  return found;
}
