// Wrapping arithmetic. Many passes compute in 16- or 32-bit types whose
// results wrap around; these helpers reproduce that exactly without signed
// overflow: they compute in unsigned arithmetic (or 64 bits) and narrow
// with an explicit conversion, which is modular in C++20.
#ifndef DOCSTRUCT_TREE_WRAP_H_
#define DOCSTRUCT_TREE_WRAP_H_

#include <cstdint>

namespace ds {

// ---- 32-bit signed, wrapping ----
constexpr int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Mul32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t Neg32(int32_t a) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
// Signed division truncated toward zero; the one overflowing case
// (INT32_MIN / -1) wraps to INT32_MIN. Division by zero is the caller's
// to avoid: it returns 0 here rather than trapping.
constexpr int32_t Div32(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return Neg32(a);
  return a / b;
}
// Arithmetic shift right of a 32-bit signed value (well defined in C++20).
constexpr int32_t Sar32(int32_t a, int n) { return a >> n; }
// Absolute value; |INT32_MIN| wraps to INT32_MIN as in 32-bit hardware.
constexpr int32_t Abs32(int32_t a) { return a < 0 ? Neg32(a) : a; }
// Narrowing of a 64-bit value to 32 bits, wrapping.
constexpr int32_t Wrap32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// ---- 16-bit, wrapping ----
// The low 16 bits of any integer value.
constexpr uint16_t Lo16(int64_t v) {
  return static_cast<uint16_t>(static_cast<uint64_t>(v));
}
// The low 16 bits read as a signed 16-bit value.
constexpr int16_t Lo16s(int64_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v)));
}
constexpr uint16_t Add16(uint32_t a, uint32_t b) { return static_cast<uint16_t>(a + b); }
constexpr uint16_t Sub16(uint32_t a, uint32_t b) { return static_cast<uint16_t>(a - b); }
constexpr uint16_t Mul16(uint32_t a, uint32_t b) {
  return static_cast<uint16_t>(static_cast<uint16_t>(a) * static_cast<uint32_t>(static_cast<uint16_t>(b)));
}
// The upper 16 bits of a 32-bit value.
constexpr uint16_t Hi16(int32_t v) {
  return static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
}

// ---- 8-bit, wrapping ----
constexpr uint8_t Lo8(int64_t v) { return static_cast<uint8_t>(static_cast<uint64_t>(v)); }

// Truncation of a double toward zero into 32 bits, defined for every input:
// NaN gives 0 and values outside the 32-bit range saturate (the hardware
// conversion would give the "integer indefinite" INT32_MIN; saturation is
// used instead so that the result is at least monotone). Inline: stage 1
// converts every character's sheared corners with it.
inline int32_t TruncToI32(double v) {
  if (v != v) return 0;  // NaN
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace ds

#endif  // DOCSTRUCT_TREE_WRAP_H_
