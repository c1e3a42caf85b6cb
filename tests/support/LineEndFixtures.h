// Random columns for the line-end passes (head and tail snapping): text
// blocks of mixed, partly similar font sizes (tiny type of 1-pixel
// windows included) whose lines cluster at a few heads and tails, with
// leading and trailing marks, empty characters, titles and pictures,
// long columns of many blocks of tied ends with blank lines, at page
// coordinates, around the 16-bit limit, below 0 and far beyond 16
// bits. Used to check that a faster sweep leaves exactly the tree that
// the window-by-window sweep leaves.
#ifndef DOCSTRUCT_TESTS_SUPPORT_LINEENDFIXTURES_H_
#define DOCSTRUCT_TESTS_SUPPORT_LINEENDFIXTURES_H_

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>

#include "layout/SLD.h"

namespace dstest {

// Builds below the root of the empty `tree` one or two columns (either
// direction) drawn from `rng`; false when an insertion failed.
bool BuildRandomLineEndColumns(LTree& tree, std::mt19937& rng);

// "" when the two trees hold the same slots (links and every record
// byte); otherwise a description of the first difference.
std::string FirstTreeDifference(const LTree& a, const LTree& b);

// For 1000 random trees per seed: runs `pass` on one copy and
// `reference(tree, column, vertical)` on every column of another, and
// expects the two trees to be the same slot for slot; also expects lines
// to move in more than half of the trees, so that the check is not idle.
void ExpectSameAsReference(std::initializer_list<uint32_t> seeds,
                           const std::function<void(LTree&)>& pass,
                           const std::function<void(LTree&, uint16_t, bool)>& reference);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_LINEENDFIXTURES_H_
