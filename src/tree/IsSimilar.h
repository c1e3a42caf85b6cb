// The tolerance test of every layout pass: is `a` within `ratio` of the
// reference `b`? True when |a - b| < b * ratio, strictly, in single
// precision. The reference is the second argument.
#ifndef DOCSTRUCT_TREE_ISSIMILAR_H_
#define DOCSTRUCT_TREE_ISSIMILAR_H_

#include <cmath>
#include <cstdint>

#include "tree/Wrap.h"

// Integer form: false when a != 0 and b == 0; otherwise d = a - b in 32-bit
// wrapping arithmetic and the test b * ratio > |d| in single precision.
// So IsSimilar(0, 0, r) is false and a reference <= 0 never passes.
// Inline: the searches call it in their inner loops.
inline bool IsSimilar(int32_t a, int32_t b, float ratio) {
  if (a != 0 && b == 0) return false;
  const int32_t d = ds::Sub32(a, b);
  const float fd = static_cast<float>(d);
  const float fb = static_cast<float>(b);
  const float limit = fb * ratio;
  return limit > std::fabs(fd);
}
// Float form: b * ratio > |a - b| in single precision, no special cases.
bool IsSimilar(float a, float b, float ratio);

#endif  // DOCSTRUCT_TREE_ISSIMILAR_H_
