// A seeded source of small random choices for the tests that compare two
// forms of a pass on many random trees.
#ifndef DOCSTRUCT_TESTS_SUPPORT_RANDOMDRAW_H_
#define DOCSTRUCT_TESTS_SUPPORT_RANDOMDRAW_H_

#include <cstdint>
#include <random>

namespace dstest {

class RandomDraw {
 public:
  explicit RandomDraw(uint32_t seed) : rng_(seed) {}
  // Uniform in [lo, hi].
  int32_t Int(int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng_);
  }
  bool OneIn(int n) { return Int(0, n - 1) == 0; }

 private:
  std::mt19937 rng_;
};

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_RANDOMDRAW_H_
