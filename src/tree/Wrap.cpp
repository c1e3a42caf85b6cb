/*
 * Truncates a double to 32 bits, testing NaN and both limits before the cast, which is undefined
 * outside that range.
 */
#include "tree/Wrap.h"

#include <cmath>
#include <limits>

namespace ds {

int32_t TruncToI32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace ds
