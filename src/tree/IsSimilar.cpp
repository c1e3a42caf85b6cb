#include "tree/IsSimilar.h"

#include <cmath>

#include "tree/Wrap.h"

bool IsSimilar(int32_t a, int32_t b, float ratio) {
  if (a != 0 && b == 0) return false;
  const int32_t d = ds::Sub32(a, b);
  const float fd = static_cast<float>(d);
  const float fb = static_cast<float>(b);
  const float limit = fb * ratio;
  return limit > std::fabs(fd);
}

bool IsSimilar(float a, float b, float ratio) {
  const float limit = b * ratio;
  const float diff = a - b;
  return limit > std::fabs(diff);
}
