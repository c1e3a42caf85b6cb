/*
 * Tests two floats for closeness, with a tolerance proportional to the second.
 */
#include "tree/IsSimilar.h"

// A zero b never passes, even against zero; NaN fails too.
bool IsSimilar(float a, float b, float ratio) {
  const float limit = b * ratio;
  const float diff = a - b;
  return limit > std::fabs(diff);
}
