// Index of the complex-block passes: the root's text blocks of one
// direction in the order the block searches prefer them.
//
// During a pass the blocks with mark 0 keep their place and their rect
// (only the complex block being grown changes, and it carries mark 1);
// blocks only leave, by being absorbed or marked. So the blocks are
// sorted once per pass by position (least top for horizontal blocks,
// greatest right edge for vertical ones) and walk rank (sibling order
// below the root):
//  - Start answers the start search of the pass (the text-block finder
//    with mark 0 by position): the nearest block with mark 0, the first in
//    sibling order among equals; like the finder it never returns a
//    horizontal block whose top is INT32_MAX or a vertical block whose
//    right edge is 0 or less;
//  - FirstAccepted enumerates the blocks with mark 0 at or beyond a bound
//    (top >= bound; right <= bound for vertical blocks), the last in
//    sibling order first among equals, and returns the first one that
//    `accept` takes: the absorption search's answer; FirstAcceptedNear
//    only tries the blocks whose first line's centre lies in a window.
// Build refuses (false) when storage is lacking or when the root holds a
// node that the start search would look into (then the walks run).
#ifndef DOCSTRUCT_LAYOUT_COMPLEXBLOCKINDEX_H_
#define DOCSTRUCT_LAYOUT_COMPLEXBLOCKINDEX_H_

#include <cstdint>

#include "layout/RankedOrder.h"
#include "layout/SLD.h"

class ComplexBlockIndex {
 public:
  bool Build(const LTree* sld, bool vertical);
  uint16_t Start(const LTree* sld);

  template <typename Accept>
  uint16_t FirstAccepted(const LTree* sld, int32_t bound, Accept&& accept) {
    return candidates.First(
        Key(bound), [&](uint16_t id) { return IsOpen(sld, id); }, accept);
  }
  // FirstAccepted restricted to blocks whose first line's centre lies in
  // [centreLo, centreHi]: the same answer whenever `accept` takes no block
  // outside the window.
  template <typename Accept>
  uint16_t FirstAcceptedNear(const LTree* sld, int32_t bound, int32_t centreLo, int32_t centreHi,
                             Accept&& accept) {
    return centres.FirstInWindow(
        centreLo, centreHi, candidates, Key(bound), window,
        [&](uint16_t id) { return IsOpen(sld, id); }, accept);
  }

 private:
  // Still a root block of the direction with mark 0.
  bool IsOpen(const LTree* sld, uint16_t id) const;
  int64_t Key(int32_t edge) const { return isVertical ? -static_cast<int64_t>(edge) : edge; }

  bool isVertical = false;
  RankedOrder starts;      // first in sibling order first
  RankedOrder candidates;  // last in sibling order first
  RankedOrder centres;     // by the first line's centre; rank = position in candidates
  CSimpleArray<int32_t> window{1024, 1};  // scratch of FirstAcceptedNear
};

#endif  // DOCSTRUCT_LAYOUT_COMPLEXBLOCKINDEX_H_
