// A reading order by the page's geometry, applied to the library's output
// after the analysis (`--order geometric`). The library's own order stays
// the default and is never changed by it.
//
// Only siblings move, and only at two levels: the zones of the page, and
// the regions of each zone. Header zones come first and footer zones last,
// as the library has them; the other zones, and within each zone its
// regions, are sorted by the column-layout order of GeometricSort (zones
// as groups of their regions, a region within a header or footer zone's
// box read with that band; docs/reading-order.md). Each
// moved node keeps its whole subtree (cells, paragraphs, lines, words,
// characters) contiguous and in its order, so the reordered array is the
// same records, depth first, and every writer takes it unchanged.
//
// Nothing here allocates through the library or touches its C API.
#ifndef DOCSTRUCT_TOOLS_GEOMETRICORDER_H_
#define DOCSTRUCT_TOOLS_GEOMETRICORDER_H_

#include <cstdint>
#include <vector>

#include "Analysis.h"
#include "PageModel.h"
#include "Structure.h"

namespace dstool {

// The order of `boxes` (indices into it) by the column-layout partial
// order: A before B when their horizontal extents overlap and A's
// vertical centre lies above B's; or when A lies wholly left of B and no
// other box (of `boxes` or `obstacles`) whose vertical centre lies between
// theirs overlaps both horizontally, provided, when A lies wholly below
// B, that a box over A's extent (clear of B's) shares some of B's height;
// and a box sharing none of its height with any other, the page going on
// in columns below it, cuts the page into tiers read one after the other.
// With `vertical` the same rule turned a quarter: vertical extents, and
// right to left. Boxes the order does not relate, and boxes caught in a
// cycle, keep their index order; empty boxes are related to nothing.
std::vector<size_t> GeometricSort(const std::vector<Box>& boxes, bool vertical,
                                  const std::vector<Box>& obstacles = {});

// The geometric order of an analysed output: entry i is the index, in
// `result.nodes`, of the record that goes to position i. `structure` is
// BuildStructure's nesting of the same result. The identity when the
// result has nothing to move.
std::vector<int32_t> GeometricPermutation(const AnalysisResult& result, const Structure& structure);

// Puts the records (and inputOf with them) into the order of `permutation`.
void ApplyPermutation(AnalysisResult& result, const std::vector<int32_t>& permutation);

// Reorders an analysed page geometrically and rebuilds its structure: the
// one call the command's `--order geometric` (and any other front end)
// makes after AnalyzePage. A failed analysis is left as it is.
void ApplyGeometricOrder(AnalyzedPage& a);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_GEOMETRICORDER_H_
