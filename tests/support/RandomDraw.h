// A seeded source of small random choices for the tests that compare two
// forms of a pass on many random trees.
#ifndef DOCSTRUCT_TESTS_SUPPORT_RANDOMDRAW_H_
#define DOCSTRUCT_TESTS_SUPPORT_RANDOMDRAW_H_

#include <climits>
#include <cstdint>
#include <random>

#include "docstruct/docstruct.h"

namespace dstest {

class RandomDraw {
 public:
  explicit RandomDraw(uint32_t seed) : rng_(seed) {}
  // Uniform in [lo, hi].
  int32_t Int(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
  }
  bool OneIn(int n) { return Int(0, n - 1) == 0; }
  // A rectangle now and then degenerate: all zero, inverted, with edges at
  // the ends of the 32-bit range, or (with `wrapped`) inverted across the
  // whole range, so that a width computed in 32 bits wraps.
  QP_RECT_T OddRect(bool wrapped = false) {
    switch (Int(0, wrapped ? 4 : 3)) {
      case 0:
        return Rect(0, 0, 0, 0);
      case 1:
        return Rect(Int(0, 900), Int(0, 900), Int(-100, 0), Int(-100, 0));
      case 2:
        return Rect(INT32_MIN + Int(0, 2), Int(-50, 900), INT32_MAX - Int(0, 2), Int(0, 900));
      case 3:
        if (wrapped)
          return Rect(INT32_MAX - Int(0, 300), Int(0, 900), INT32_MIN + Int(0, 300), Int(900, 1200));
        [[fallthrough]];
      default:
        return Rect(Int(-900, 0), INT32_MIN, Int(0, 900), INT32_MAX);
    }
  }

 private:
  static QP_RECT_T Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return QP_RECT_T{l, t, r, b}; }

  std::mt19937 rng_;
};

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_RANDOMDRAW_H_
