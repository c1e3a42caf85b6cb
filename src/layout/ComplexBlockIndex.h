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
//    `accept` takes: the absorption search's answer.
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
    const int64_t key = isVertical ? -static_cast<int64_t>(bound) : bound;
    for (int32_t i = candidates.NextOpen(candidates.LowerBound(key)); i < candidates.Size();
         i = candidates.NextOpen(i + 1)) {
      const uint16_t id = candidates.At(i).id;
      if (!IsOpen(sld, id)) {
        candidates.Drop(i);
        continue;
      }
      if (accept(id)) return id;
    }
    return 65535;
  }

 private:
  // Still a root block of the direction with mark 0.
  bool IsOpen(const LTree* sld, uint16_t id) const;

  bool isVertical = false;
  RankedOrder starts;      // first in sibling order first
  RankedOrder candidates;  // last in sibling order first
};

#endif  // DOCSTRUCT_LAYOUT_COMPLEXBLOCKINDEX_H_
