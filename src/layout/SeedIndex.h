// Index of the seed search of text-block growth: the topmost horizontal
// (rightmost vertical) line still in the first document outside header and
// footer regions, with the walk's answer (HXLfinder / VXLfinder).
//
// The walk is a fold over the regions in walk order. With `best` the
// least key so far (key: a line's top, or minus its right edge; a region's
// top, or minus its right edge), a region is entered when its key is at
// most `best`, and inside it a line replaces `best` only when its key is
// less: the first met among equals wins.
//
// A region whose lines all have keys at or beyond its own key ("inside")
// can be entered or passed over without changing the fold, so the lines of
// all such regions between two others answer as one range: the least key,
// lowest walk rank among equals, from a segment tree over the walk ranks.
// A region holding a line whose key is less than the region's (a line of
// blanks with an all-zero box above a region that starts lower, or lines
// that stick out of their box) changes the fold only when its key is at
// most `best` and its least line is less than `best`: when
// max(region key, least line key + 1) <= best. A second segment tree over
// these regions keeps that threshold, so a query goes straight to the
// next one that can change `best` instead of visiting them all. Lines
// leave the first document between queries: a threshold is recomputed
// when a query meets its region, and is never higher than the true one in
// the meantime (a region's least line only rises as lines leave), so no
// region that can change the fold is passed over.
//
// The lines of inside regions are also kept sorted by (key, rank); a query
// reads that order from the first line that has not left yet (lines never
// come back) for the least live one of them all. A range of inside ranks
// holding it has it as its least; a range not holding it is not searched
// when that line is not nearer than `best` (nothing in the range can be).
// On most pages no region is offside and a query is this one step instead
// of the trees' descents.
//
// All storage comes from the memory service; Build returns false when it
// cannot be had, and the index then answers nothing.
#ifndef DOCSTRUCT_LAYOUT_SEEDINDEX_H_
#define DOCSTRUCT_LAYOUT_SEEDINDEX_H_

#include <cstdint>

#include "layout/RankMinTree.h"
#include "pagenorm/XOD.h"
#include "tree/CSimpleArray.h"

class SeedIndex {
 public:
  bool Build(const XTree* xod, bool vertical);
  // The same from the lines of the direction's regions already gathered:
  // `lines` (`count` of them) in walk order, the region of each line by
  // its id in `owner`.
  bool Build(const XTree* xod, bool vertical, const uint16_t* lines, int32_t count,
             const uint16_t* owner);
  // The seed line, or 65535 when none: the walk's answer.
  uint16_t Seed(const XTree* xod);

 private:
  // A region holding a line nearer than its own key.
  struct Offside {
    int32_t first, end;  // walk ranks of its lines
    int64_t key;         // the region's key
  };

  // The least live line of the ranks [lo, hi) in `lines`, dropping the
  // lines that have left on the way; -1 when none.
  int32_t LeastLive(const XTree* xod, RankMinTree& lines, int32_t lo, int32_t hi);
  // The first offside region from `from` on whose threshold is at most
  // `best`; -1 when none.
  int32_t FirstAtMost(int32_t from, int64_t best) const;
  void SetThreshold(int32_t k, int64_t threshold);
  // The least live line of all inside regions (as LeastLive over every
  // rank gives it) from the sorted order; -1 when none.
  int32_t LeastLiveOfAll(const XTree* xod);
  bool IsLine(const XTree* xod, uint16_t id) const {
    return xod->IsLive(id) && xod->GetAt(id).kind() == (vertical ? XN_VLINE : XN_HLINE);
  }

  bool vertical = false;
  RankMinTree inside;                      // lines of inside regions, by walk rank
  RankMinTree outside;                     // lines of offside regions, by walk rank
  CSimpleArray<uint16_t> rankId{1024, 1};  // line of each walk rank
  CSimpleArray<int32_t> byKey{1024, 1};    // ranks of inside lines by (key, rank)
  int32_t head = 0;                        // the lines of byKey before it have left
  CSimpleArray<Offside> offside{1024, 1};  // offside regions, in walk order
  // Thresholds of the offside regions: a segment tree (node i has children
  // 2i and 2i + 1, region k is leaf gateSize + k) of least thresholds.
  CSimpleArray<int64_t> gate{1024, 1};
  int32_t gateSize = 1;
};

#endif  // DOCSTRUCT_LAYOUT_SEEDINDEX_H_
