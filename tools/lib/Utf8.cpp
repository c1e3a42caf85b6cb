// UTF-8 decoding follows the strict rules: shortest form only, no
// surrogates, nothing above U+10FFFF.
#include "Utf8.h"

namespace dstool {

// The lead byte fixes the length, its payload bits and the least value that length may encode.
// Both outputs are written only once the whole sequence has passed, so a caller can step over a
// bad byte from an unchanged position.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& scalar) {
  if (pos >= text.size()) return false;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  size_t len = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (b0 < 0x80) {
    scalar = b0;
    ++pos;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    value = b0 & 0x1F;
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    value = b0 & 0x0F;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    value = b0 & 0x07;
    least = 0x10000;
  } else {
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a character.
    return false;
  }
  // The first test ensured pos is below the size, so this subtraction cannot wrap.
  if (text.size() - pos < len) return false;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return false;
    value = (value << 6) | (b & 0x3F);
  }
  // The least value catches overlong forms: C0 80 decodes to 0, which is below 0x80.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  scalar = value;
  pos += len;
  return true;
}

// Six bits go into each continuation byte and the rest into the lead byte: U+20AC becomes E2 82
// AC.
void AppendUtf8(std::string& out, char32_t scalar) {
  if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) scalar = 0xFFFD;
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else if (scalar < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view text) {
  size_t pos = 0;
  char32_t c = 0;
  while (pos < text.size()) {
    if (!DecodeUtf8(text, pos, c)) return false;
  }
  return true;
}

size_t CountScalars(std::string_view text) {
  size_t pos = 0;
  size_t n = 0;
  char32_t c = 0;
  while (pos < text.size()) {
    // A failed decode leaves pos where it was, so the step by one byte is what keeps the loop
    // moving.
    if (!DecodeUtf8(text, pos, c)) ++pos;
    ++n;
  }
  return n;
}

uint16_t FirstUtf16Unit(std::string_view text) {
  size_t pos = 0;
  char32_t c = 0;
  if (!DecodeUtf8(text, pos, c)) return 0;
  if (c < 0x10000) return static_cast<uint16_t>(c);
  // For U+1F600 the offset is 0xF600, its top ten bits are 0x3D, and the result is 0xD83D.
  return static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
}

std::string TextOfCodeUnit(uint16_t unit) {
  std::string s;
  if (unit >= 0xD800 && unit <= 0xDFFF) return s;
  AppendUtf8(s, unit);
  return s;
}

void SplitScalars(std::string_view text, std::basic_string<char32_t>& out) {
  out.clear();
  size_t pos = 0;
  char32_t c = 0;
  while (pos < text.size()) {
    if (DecodeUtf8(text, pos, c)) {
      out.push_back(c);
    } else {
      // One replacement stands for one bad byte, so a cut-off E2 82 at the end gives two of them,
      // in step with CountScalars.
      out.push_back(0xFFFD);
      ++pos;
    }
  }
}

}  // namespace dstool
