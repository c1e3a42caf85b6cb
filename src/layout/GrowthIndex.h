// Index of text-block growth: answers the searches of the growth pass
// (seed line, next line, block extension) and their obstacle checks from
// sorted candidates and rectangle buckets instead of whole-tree walks,
// with the walks' results.
//
// Built once when growth starts, from the first document (whose lines only
// leave it while blocks grow) and the second (which receives them):
//  - per direction, the lines of the text regions of that direction in
//    walk order (rank): sorted by the walk's preference (least top for
//    horizontal lines, greatest right edge for vertical ones), the last
//    met first among equals, for the next-line and extension searches;
//    lines of character size 0 are left out, since neither search takes
//    one (they stay in the first document to the end, and on pages far
//    from the origin their all-zero boxes lie beyond every other line,
//    where every search that finds nothing would step over them);
//  - the seed index (SeedIndex) of each direction;
//  - the same lines by centre line, for searches that only take a line
//    whose centre lies in a known window (the extension's pitch test);
//  - the region owning each line;
//  - the obstacles of the first document (pictures, tables, lines of text
//    regions, each line gated by its region) and of the second (lines and
//    pictures, each gated by the text block holding it); growth reports
//    every line it places (AddPlacedLine). The checks of the block growing
//    now pass its own lines over (they lie inside the span its last check
//    proved free, which is not searched again); its first and last line
//    and their count are kept, so that its last line and pitch need no
//    pass over its lines (BlockTail).
//
// The walks prune a region by its box ("nothing in it can be nearer").
// That matches the sorted order only while every line's reading edge lies
// within its region's box along the reading direction (top between the
// region's top and bottom; right edge between its left and right). Lines
// that break this (lines of blanks with an all-zero box, odd coordinates)
// are noted. The seed search has an index of its own (SeedIndex), which
// answers as the walk does whatever the boxes. The next-line and extension
// searches never take a line whose character size is 0 (a line of
// blanks); while another line outside its region's box is still in the
// first document, their direction answers nothing (CandidatesExact is
// false) and the caller runs the walk. Queries answer from the state of
// the trees at the time asked.
//
// All storage comes from the memory service; Build returns false when it
// cannot be had, and the index then answers nothing.
#ifndef DOCSTRUCT_LAYOUT_GROWTHINDEX_H_
#define DOCSTRUCT_LAYOUT_GROWTHINDEX_H_

#include <cstdint>

#include "docstruct/docstruct.h"
#include "layout/RankedOrder.h"
#include "layout/RectBuckets.h"
#include "layout/SeedIndex.h"
#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/CSimpleArray.h"

class GrowthIndex {
 public:
  bool Build(const XTree* xod, const LTree* sld);
  // Built: the seed search and the first document's obstacle checks
  // answer.
  bool Ready() const { return ready; }

  // The candidate order matches the walks of searches that never take a
  // line of character size 0.
  bool CandidatesExact(const XTree* xod, bool vertical);
  // `line` is a line of a text region (known to the obstacle index).
  bool OwnsLine(uint16_t line) const { return ready && line < owner.count && owner[line] != 65535; }
  // The second document's obstacles are all known.
  bool SldExact() const { return ready && sldExact; }

  // Seed search: the topmost horizontal (rightmost vertical) line still in
  // the first document outside header and footer regions, the first met
  // among equals; 65535 when none: the walk's answer.
  uint16_t Seed(const XTree* xod, bool vertical);

  // The first line, in the candidate order, whose key is at or beyond
  // `bound` (top >= bound for horizontal lines, right <= bound for
  // vertical ones), that is still in the first document and that `accept`
  // takes; 65535 when none. Only while CandidatesExact, for an `accept`
  // that never takes a line of character size 0 (such lines are never
  // offered).
  template <typename Accept>
  uint16_t FirstAccepted(const XTree* xod, bool vertical, int32_t bound, Accept&& accept) {
    return dirs[vertical ? 1 : 0].candidates.First(
        Key(bound, vertical), [&](uint16_t id) { return IsLine(xod, id, vertical); }, accept);
  }

  // FirstAccepted, ending before the first candidate whose key (top for
  // horizontal lines, minus the right edge for vertical ones) is >=
  // `limit`, which `accept` may lower while it runs.
  template <typename Accept>
  uint16_t FirstAcceptedBefore(const XTree* xod, bool vertical, int32_t bound,
                               const int64_t& limit, Accept&& accept) {
    return dirs[vertical ? 1 : 0].candidates.FirstBefore(
        Key(bound, vertical), limit, [&](uint16_t id) { return IsLine(xod, id, vertical); },
        accept);
  }

  // A bound on the centre line of the line the next-line search from
  // `current` takes: with a fence of `current` from NeighbourFence, that
  // line is one of the candidates before the fence's limit, so the least
  // centre line (greatest, vertical) among those, counting the ones that
  // have left the first document too, bounds its centre. True with `none`
  // set when there is no such candidate (the search takes none); false
  // when no fence is had, or the candidates there are more than a few.
  // Only while CandidatesExact.
  bool NearestCentreBehindFence(const XTree* xod, uint16_t current, bool vertical,
                                int32_t& centre, bool& none);

  // An obstacle of the first document across the reading path of a line:
  // every candidate of the next-line search other than `obstacle` that
  // reaches `edge` (bottom >= edge for a horizontal line, left <= edge for
  // a vertical one) meets it in its obstacle check or, with an empty
  // rectangle, has no character size; so does every candidate whose key is
  // >= `limit`.
  struct Fence {
    int64_t limit = INT64_MAX;
    int64_t edge = 0;
    uint16_t obstacle = 65535;
    bool Blocks(const QP_RECT_T& candidate, uint16_t id, bool vertical) const {
      if (obstacle == 65535 || id == obstacle) return false;
      return vertical ? candidate.left <= edge : candidate.bottom >= edge;
    }
  };
  // The fence of `current` (a line of a text region with a rectangle that
  // is not empty) from an obstacle under it (left of it, vertical): the
  // last obstacle found, when it lies in the strip's first rows, else the
  // nearest found there, else the first met further on. The strip of its width from its top down to the page's end
  // (of its height from its right edge to the page's left end) lies inside
  // the span of the current line and any candidate reaching the strip's
  // end. False, and `fence` untouched, when there is no such obstacle or
  // when a candidate with an empty rectangle and a character size is
  // still in the first document (the span of such a pair is the current
  // line alone). Only while CandidatesExact.
  bool FenceOf(const XTree* xod, uint16_t current, bool vertical, Fence& fence);
  // A fence of `current` as FenceOf gives it, from the lines next to it in
  // the first document only: the lines after and before it in its region
  // and, after its region's last line, the first line of the next region
  // (lines of blanks passed over on the way).
  // In a column these are the lines just below and above it, so the fence
  // costs a few steps and no search; the nearest of them that lies in the
  // strip is taken. False, and `fence` untouched,
  // when none lies there, or on the same grounds as FenceOf.
  bool NeighbourFence(const XTree* xod, uint16_t current, bool vertical, Fence& fence);
  // FirstAcceptedBefore for the successor of `current` (bound: its bottom,
  // or its left edge when vertical) behind `fence`, a fence of it from
  // NeighbourFence that `accept` refuses the candidates of (it does not
  // change the fence): the same answer with fewer candidates read. The
  // first candidate is found from `current`'s own place in the order.
  // Every candidate whose key lies within the least extent of a line (its
  // height, or its width when vertical) before the fence's limit reaches
  // the fence's edge, so after the candidates before that point only the
  // fence's obstacle itself is left to try.
  template <typename Accept>
  uint16_t FirstBehindFence(const XTree* xod, bool vertical, uint16_t current, int32_t bound,
                            const Fence& fence, Accept&& accept) {
    Direction& d = dirs[vertical ? 1 : 0];
    RankedOrder& order = d.candidates;
    const int64_t from = Key(bound, vertical);
    const int32_t own = PositionOf(current, vertical);
    const int32_t first =
        own >= 0 && order.At(own).key < from ? order.LowerBoundFrom(from, own) : order.LowerBound(from);
    const int64_t scanEnd = fence.limit - d.leastExtent;
    int32_t i = order.NextOpen(first);
    for (; i < order.Size() && order.At(i).key < scanEnd; i = order.NextOpen(i + 1)) {
      const uint16_t id = order.At(i).id;
      if (!IsLine(xod, id, vertical)) {
        order.Drop(i);
        continue;
      }
      if (accept(id)) return id;
    }
    // The candidates left unread would have been refused by the fence.
    if (i < order.Size() && order.At(i).key < fence.limit) NoteFenceHit(xod, fence);
    const int32_t o = PositionOf(fence.obstacle, vertical);
    if (o < 0 || o < first) return 65535;
    const int64_t key = order.At(o).key;
    if (key < scanEnd || key >= fence.limit) return 65535;
    return accept(fence.obstacle) ? fence.obstacle : 65535;
  }
  // A candidate was refused by `fence`: its first-document check would have
  // met the fence's obstacle, so the checks that follow ask that obstacle
  // first, as they ask the one a failed check found.
  void NoteFenceHit(const XTree* xod, const Fence& fence);
  // A fence of a growing block (its rect, not empty) for the block
  // extension's candidates, from an obstacle under the block (left of it,
  // vertical): the strip of the block's width from its bottom down to the
  // page's end (of its height from its left edge to the page's left end)
  // lies inside the span of the block and any candidate reaching the
  // strip's end. Only obstacles the extension's gated check counts wherever
  // they meet a span are used: pictures, tables and lines lying inside
  // their region's box. Cheap rather than tight: the last obstacle found
  // when it lies in the strip, else the first met within `depth` pixels
  // of the block; false when neither. Only while CandidatesExact.
  bool BlockFenceOf(const XTree* xod, const QP_RECT_T& block, int32_t depth, bool vertical,
                    Fence& fence);

  // FirstAccepted restricted to lines whose centre line lies in
  // [centreLo, centreHi]: the same answer whenever `accept` takes no line
  // outside the window. Only while CandidatesExact, as FirstAccepted.
  // It ends before the first candidate whose key is >= `limit`, which
  // `accept` and `outside` may lower while they run (as
  // FirstAcceptedBefore).
  // The candidates from `bound` on are read in order first: the line a
  // search takes usually comes first or within a few, and an obstacle
  // under the block usually brings `limit` down to them, so the search
  // costs a few steps. `outside` is called for each of those that lies
  // outside the window, still in the first document or not (a chance to
  // lower `limit`). Only when the first
  // kNearSteps candidates settle nothing are the rest taken from the
  // window by centre line, which holds the lines of every column at that
  // height and, on pages taller than the centre lines' wrap, of every
  // later wrap too.
  template <typename Accept, typename Outside>
  uint16_t FirstAcceptedNear(const XTree* xod, bool vertical, int32_t bound, int32_t centreLo,
                             int32_t centreHi, const int64_t& limit, Accept&& accept,
                             Outside&& outside) {
    Direction& d = dirs[vertical ? 1 : 0];
    RankedOrder& order = d.candidates;
    auto open = [&](uint16_t id) { return IsLine(xod, id, vertical); };
    int32_t steps = 0;
    // The line the last search took usually ends the block asked about
    // now: the bound lies a few places after it.
    const int64_t from = Key(bound, vertical);
    const int32_t last = d.lastTaken;
    const int32_t first = last >= 0 && order.At(last).key < from ? order.LowerBoundFrom(from, last)
                                                                 : order.LowerBound(from);
    for (int32_t i = order.NextOpen(first); i < order.Size() && order.At(i).key < limit;
         i = order.NextOpen(i + 1)) {
      if (steps++ == kNearSteps)
        return d.centres.FirstInWindowFrom(centreLo, centreHi, order, i, limit, window, open,
                                           accept);
      // The window first, from the centre kept by position: a line outside
      // it is never taken, whether or not it is still in the first
      // document, so only the lines inside are looked up there.
      const int32_t centre = d.centreAt[i];
      if (centre < centreLo || centre > centreHi) {
        outside();
        continue;
      }
      const uint16_t id = order.At(i).id;
      if (!open(id)) {
        order.Drop(i);
        continue;
      }
      if (accept(id)) {
        d.lastTaken = i;
        return id;
      }
    }
    return 65535;
  }

  // Obstacle in the first document: a picture, table or text-region line
  // other than `skipA` and `skipB` meeting `span`; with `gated`, a line
  // counts only when its region's box meets `span` too.
  // `near` is the end of the span searched first (the current line of a
  // pair): an obstacle next to it is found at once.
  bool XodObstacle(const XTree* xod, const QP_RECT_T& span, const QP_RECT_T& near, uint16_t skipA,
                   uint16_t skipB, bool gated);
  // The block extension's checks of `line` against `block`: XodObstacle
  // gated, with the line passed over, and SldObstacle of the block. For the
  // block growing now, the span both checks found free when the block took
  // its last line is not searched again (nothing there can become an
  // obstacle: placed lines never come back, the second document gains lines
  // only in the growing block), so a check costs what the candidate adds
  // to the block's span, not what the block holds.
  bool BlockXodObstacle(const XTree* xod, const QP_RECT_T& span, uint16_t line, uint16_t block);
  bool BlockSldObstacle(const LTree* sld, const QP_RECT_T& span, const QP_RECT_T& near,
                        uint16_t line, uint16_t block);
  // Obstacle in the second document. `linesOnly`: any line meeting `span`.
  // Otherwise any line or picture meeting it, except those of `block`,
  // a line in another text block counting only when that block's rect
  // meets `span` too. Only while SldExact.
  bool SldObstacle(const LTree* sld, const QP_RECT_T& span, const QP_RECT_T& near, uint16_t block,
                   bool linesOnly);
  // Growth placed `line` into `block` of the second document (as the last
  // child; a new block with its first line).
  void AddPlacedLine(const LTree* sld, uint16_t line, uint16_t block);
  // For the block growing now, when every line of it was reported: its
  // last line and its pitch (as CalcHTBlinespace / CalcVTBlinespace give
  // it); false otherwise.
  bool BlockTail(const LTree* sld, uint16_t block, bool vertical, uint16_t& last,
                 uint16_t& pitch) const;

 private:
  // The block growing now.
  struct Tail {
    uint16_t block = 65535;
    uint16_t first = 65535, last = 65535;  // its first and last line
    int32_t count = 0;
    int32_t firstCentre = 0, lastCentre = 0;
    bool whole = false;  // every line of it was reported, in child order
  };
  // A span the block checks found free for one block and candidate.
  // Free means: every obstacle meeting it has left the first document, is
  // the candidate, or is a line of the block itself; no test depended on a
  // container's rect.
  struct Cleared {
    uint16_t block = 65535;
    uint16_t line = 65535;  // the candidate (first document)
    QP_RECT_T span{0, 0, 0, 0};
    QP_RECT_T lineRect{0, 0, 0, 0};
    bool xodFree = false, sldFree = false;
  };
  struct Direction {
    SeedIndex seeds;         // the seed search
    RankedOrder candidates;  // all lines of the direction's regions, last met first
    RankedOrder centres;     // the same by centre line; rank = position in candidates
    CSimpleArray<uint16_t> centreAt{1024, 1};  // centre line of each candidate, by position
    CSimpleArray<uint16_t> offsideSized{1024, 1};  // lines outside their box, character size not 0
    CSimpleArray<uint16_t> emptySized{1024, 1};  // lines with an empty rectangle and a character size
    // Least height (width, vertical) of the candidates with a rectangle
    // that is not empty; lines only leave, so it stays a lower bound.
    int64_t leastExtent = 1;
    // Position of the line FirstAcceptedNear last took from the candidates
    // read in order, or -1.
    int32_t lastTaken = -1;
  };
  // Position of `id` in the candidate order of `vertical`, when it is a
  // line of that order still in the first document; else -1.
  int32_t PositionOf(uint16_t id, bool vertical) const {
    if (id >= position.count || position[id] < 0 || !IsLine(firstDoc, id, vertical)) return -1;
    return position[id];
  }

  // Candidates NearestCentreBehindFence reads at most.
  static constexpr int32_t kCentreSteps = 32;
  // Lines of blanks NeighbourFence passes over to reach a neighbour.
  static constexpr int kBlankSteps = 4;
  // Candidates FirstAcceptedNear reads in order before it turns to the
  // window.
  static constexpr int32_t kNearSteps = 64;

  // Walk preference of a top (horizontal) or right edge (vertical).
  static int64_t Key(int32_t edge, bool vertical) {
    return vertical ? -static_cast<int64_t>(edge) : edge;
  }
  // Drops the lines that have left from the end of `lines`; true when none
  // is left.
  static bool NoneLeft(const XTree* xod, CSimpleArray<uint16_t>& lines, bool vertical);
  static bool IsLine(const XTree* xod, uint16_t id, bool vertical) {
    return xod->IsLive(id) && xod->GetAt(id).kind() == (vertical ? XN_VLINE : XN_HLINE);
  }
  // The fence from the nearest obstacle other than `skip` in the strip of
  // `reach` (its width, or its height when vertical) beginning at `start`
  // (a top, or a right edge when vertical) and running to the page's end:
  // the last obstacle found when it lies in the first `depth` pixels, else
  // the nearest there, else any further on.
  bool FenceFrom(const XTree* xod, const QP_RECT_T& reach, int32_t start, int64_t depth,
                 uint16_t skip, bool vertical, Fence& fence);
  // The fence's edge and limit from obstacle rect `o` in a strip from
  // `start`.
  static void SetFence(const QP_RECT_T& o, int32_t start, bool vertical, Fence& fence);
  // XodObstacle, searching only the parts of span outside `known` (a
  // rectangle inside span whose obstacles were all ruled out before, or
  // null); `soft` is set when an item was passed over because of its
  // region's box.
  bool XodObstacleOutside(const XTree* xod, const QP_RECT_T& span, const QP_RECT_T& near,
                          uint16_t skipA, uint16_t skipB, bool gated, const QP_RECT_T* known,
                          bool& soft);
  // The span proven free for `block` when it lies inside `span`, else null.
  const QP_RECT_T* ProvenInside(uint16_t block, const QP_RECT_T& span) const;
  // The orders of both directions from the lines of each (those of its
  // regions, of its kind) in walk order.
  bool BuildOrders(const XTree* xod, const CSimpleArray<uint16_t> byDirection[2]);
  // `sample`: the first document's lines, measured; `movable`: how many.
  bool BuildSldObstacles(const LTree* sld, const RectBuckets::Sample& sample, int32_t movable);

  bool ready = false;
  bool sldExact = false;
  Direction dirs[2];
  CSimpleArray<uint16_t> owner{1024, 1};  // region of each text-region line, else 65535
  CSimpleArray<int32_t> position{1024, 1};  // of each candidate line in its direction's order, else -1
  CSimpleArray<int32_t> window{1024, 1};  // scratch of FirstAcceptedNear
  RectBuckets xodObstacles;
  RectBuckets::Item lastXodHit{{0, 0, 0, 0}, 65535, 65535, -1};  // the last obstacle found
  RectBuckets sldObstacles;  // lines and pictures of the second document
  Tail growing;
  const XTree* firstDoc = nullptr;  // the first document the index was built from
  Cleared pending;  // the last candidate whose block checks passed
  Cleared proven;   // free span of the growing block (both checks), from its last line
};

#endif  // DOCSTRUCT_LAYOUT_GROWTHINDEX_H_
