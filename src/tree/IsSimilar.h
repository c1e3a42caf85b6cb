// The tolerance test of every layout pass: is `a` within `ratio` of the
// reference `b`? True when |a - b| < b * ratio, strictly, in single
// precision. The reference is the second argument.
#ifndef DOCSTRUCT_TREE_ISSIMILAR_H_
#define DOCSTRUCT_TREE_ISSIMILAR_H_

#include <cstdint>

// Integer form: false when a != 0 and b == 0; otherwise d = a - b in 32-bit
// wrapping arithmetic and the test b * ratio > |d| in single precision.
// So IsSimilar(0, 0, r) is false and a reference <= 0 never passes.
bool IsSimilar(int32_t a, int32_t b, float ratio);
// Float form: b * ratio > |a - b| in single precision, no special cases.
bool IsSimilar(float a, float b, float ratio);

#endif  // DOCSTRUCT_TREE_ISSIMILAR_H_
