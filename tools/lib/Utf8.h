// UTF-8 and UTF-16 helpers of the tool: a character's text is kept as
// UTF-8 (any Unicode scalar, also outside the 16-bit range), the library
// sees one UTF-16 code unit of it.
#ifndef DOCSTRUCT_TOOLS_UTF8_H_
#define DOCSTRUCT_TOOLS_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dstool {

// Decodes the scalar at `pos` and advances `pos` past it. Returns false
// (pos unchanged) on a malformed, overlong or surrogate sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& scalar);
// Appends the UTF-8 form of `scalar` (a surrogate or a value above
// 0x10FFFF is written as U+FFFD).
void AppendUtf8(std::string& out, char32_t scalar);
bool IsValidUtf8(std::string_view text);
// Number of scalars of valid UTF-8 text (malformed bytes count one each).
size_t CountScalars(std::string_view text);
// The first UTF-16 code unit of `text`: the scalar itself in the basic
// plane, the high surrogate above it; 0 for empty or malformed text.
uint16_t FirstUtf16Unit(std::string_view text);
// The text of a lone UTF-16 code unit: empty for a surrogate.
std::string TextOfCodeUnit(uint16_t unit);
// Splits text into its scalars (each as UTF-8); malformed bytes become
// U+FFFD.
void SplitScalars(std::string_view text, std::basic_string<char32_t>& out);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_UTF8_H_
