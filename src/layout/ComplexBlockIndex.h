// Index of the complex-block passes: the root's text blocks of one
// direction in the order the block searches prefer them, by their extent
// across the reading direction.
//
// During a pass the blocks with mark 0 keep their place, their rect and
// their lines (only the complex block being grown changes, and it carries
// mark 1); blocks only leave, by being absorbed or marked, and the pass
// says so (Close). So the blocks are taken once per pass, with what the
// absorption tests read of them (Block), sorted by position (least top for
// horizontal blocks, greatest right edge for vertical ones) and walk rank
// (sibling order below the root):
//  - Start answers the start search of the pass (the text-block finder
//    with mark 0 by position): the nearest open block, the first in
//    sibling order among equals; like the finder it never returns a
//    horizontal block whose top is INT32_MAX or a vertical block whose
//    right edge is 0 or less;
//  - FirstAcceptedNear enumerates the open blocks at or beyond a bound
//    (top >= bound; right <= bound for vertical blocks) whose extent
//    across the reading direction meets a span and whose first line's
//    centre lies in a window, the last in sibling order first among
//    equals, and returns the first one that `accept` takes: the
//    absorption search's answer whenever `accept` takes no block outside
//    the span and the window (a complex block with a pitch can only take
//    a block whose first line lies about one pitch beyond its last);
//    FirstAcceptedReaching tries the blocks whose reach holds a given
//    centre instead: the searches of a complex block of one line, whose
//    tests bound the step to its next line by the candidate's own pitch
//    or, for a candidate of one line, by a character size near the
//    candidate's. The reaches of a list are kept in runs of like widths,
//    so a few wide reaches do not make every query read the narrow ones
//    far before its centre.
// `accept` gets the block's record in the index.
// The span is answered from buckets of the across axis, each listing the
// blocks that reach into it in the preferred order; a block reaching over
// many buckets is kept in one list that every query reads, and a query
// over many buckets reads the list of all blocks instead.
// Build refuses (false) when storage is lacking or when the root holds a
// node that the start search would look into (then the walks run).
#ifndef DOCSTRUCT_LAYOUT_COMPLEXBLOCKINDEX_H_
#define DOCSTRUCT_LAYOUT_COMPLEXBLOCKINDEX_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "layout/SLD.h"
#include "tree/CSimpleArray.h"

class ComplexBlockIndex {
 public:
  // A root block as the absorption tests see it while it is open.
  struct Block {
    int64_t key;           // the preference: lower first
    int32_t rank;          // sibling position below the root
    int32_t lo, hi;        // extent across the reading direction: left and right
                           // (horizontal), top and bottom (vertical)
    int32_t firstLo, firstHi;  // the same of its first line
    uint16_t id;
    uint16_t fontSize;
    uint16_t pitch;        // CalcHTBlinespace / CalcVTBlinespace (0 without a line)
    uint16_t firstCentre;  // centerLine of its first line
    int32_t reachLo, reachHi;  // centres of a one-line complex block's line that
                               // may take it (OneLineReach); empty: none can
    int32_t lineCount;     // its lines
    uint16_t lastLine;     // its last line, 65535 without one
    uint8_t hasLine;       // it has a first child
    uint8_t open;          // still a root block of the direction with mark 0
    uint8_t gone;          // absorbed: no longer in the tree
    uint8_t grown;         // it absorbed blocks: its fields are out of date
  };

  bool Build(LTree* sld, bool vertical);
  // The index for the next pass over the same blocks, once the marks are
  // cleared: the absorbed blocks left out, the blocks that absorbed others
  // taken again from the tree, every other one kept as it was (a block
  // that takes part in a pass without absorbing only changes its mark).
  // False, the index then unusable, when the last Build refused, when a
  // block is not where the pass left it, or when storage is lacking.
  bool Reopen(LTree* sld);
  uint16_t Start(const LTree* sld);
  // The block left the candidates: absorbed or marked. Cheapest for the
  // block the last Start or search returned; unknown ids are ignored.
  void Close(uint16_t id);
  // `simple` was absorbed into `complex` (closing it as Close does), whose
  // last line and number of lines are now `lastLine` and `lineCount`.
  // Cheapest for the blocks the last search and the last Start returned.
  void Absorbed(uint16_t simple, uint16_t complex, uint16_t lastLine, int32_t lineCount) {
    const int32_t at = Found(lastFound, simple) ? lastFound : PositionOf(simple);
    if (at >= 0) {
      blocks[at].open = 0;
      blocks[at].gone = 1;
    }
    const int32_t into = Found(lastStart, complex) ? lastStart : PositionOf(complex);
    if (into >= 0) {
      blocks[into].grown = 1;
      blocks[into].lastLine = lastLine;
      blocks[into].lineCount = lineCount;
    }
  }
  // The last line and the number of lines of the block the last Start
  // returned, as the index took them (a block's lines do not change while
  // it is open): false, with nothing written, for any other id.
  bool StartLines(uint16_t id, uint16_t& lastLine, int32_t& lineCount) const;

  // The open blocks at or beyond `bound` (top >= bound; right <= bound for
  // vertical blocks) whose extent across the reading direction meets
  // [spanLo, spanHi] and whose first line's centre lies in [centreLo,
  // centreHi], tried in the preferred order (the last in sibling order
  // first among equals): the first one `accept` takes, or 65535. The
  // absorption search's answer whenever `accept` takes no block outside
  // the span and the window.
  template <typename Accept>
  uint16_t FirstAcceptedNear(int32_t bound, int32_t spanLo, int32_t spanHi, int32_t centreLo,
                             int32_t centreHi, Accept&& accept) {
    return FirstInWindow(bound, spanLo, spanHi, accept, [&](int32_t list, int64_t boundKey) {
      if ((ready[list] & kCentresSorted) == 0) SortCentres(list);
      const Centre* c = centres.GetData();
      const Centre* first = c + listStart[list];
      const Centre* last = c + listStart[list + 1];
      // A window beside the list's centres holds none of them: no search.
      if (first == last || centreHi < first->centre || centreLo > last[-1].centre) return;
      first = FirstNotBeforeFrom(first, last, centreCursor[list],
                                 [centreLo](const Centre& e) { return e.centre < centreLo; });
      for (; first != last && first->centre <= centreHi; ++first) Offer(first->position, boundKey);
    });
  }

  // FirstAcceptedNear with blocks whose reach (Block::reachLo .. reachHi)
  // holds `centre` in place of the window of first centres.
  template <typename Accept>
  uint16_t FirstAcceptedReaching(int32_t bound, int32_t spanLo, int32_t spanHi, int32_t centre,
                                 Accept&& accept) {
    return FirstInWindow(bound, spanLo, spanHi, accept, [&](int32_t list, int64_t boundKey) {
      if ((ready[list] & kReachesSorted) == 0) SortReaches(list);
      const Reach* r = reaches.GetData();
      // Within a run every reach is at most the run's widest, so every one
      // holding `centre` starts at most that far before it. A run whose
      // reaches all start after `centre`, or all before that bound, holds
      // none: it is passed over without a search (runs are never empty).
      for (int32_t k = reachRunStart[list]; k < reachRunEnd[list]; ++k) {
        ReachRun& run = reachRuns[k];
        const int64_t lo = static_cast<int64_t>(centre) - run.widest;
        if (centre < r[run.begin].lo || lo > r[run.end - 1].lo) continue;
        const Reach* first = FirstNotBeforeFrom(r + run.begin, r + run.end, run.cursor,
                                                [lo](const Reach& e) { return e.lo < lo; });
        for (const Reach* last = r + run.end; first != last && first->lo <= centre; ++first) {
          if (first->hi >= centre) Offer(first->position, boundKey);
        }
      }
    });
  }

 private:
  // The first element of [first, last) for which `before` is false, all
  // those before it being true (std::partition_point): halving without a
  // branch on the comparison, which the lists' searches cannot predict.
  template <typename T, typename Before>
  static T* FirstNotBefore(T* first, T* last, Before&& before) {
    std::ptrdiff_t n = last - first;
    if (n == 0) return first;
    while (n > 1) {
      const std::ptrdiff_t half = n / 2;
      first = before(first[half]) ? first + half : first;
      n -= half;
    }
    return before(*first) ? first + 1 : first;
  }

  // FirstNotBefore from `cursor` (an offset into the range, the answer of
  // the previous search there, which it becomes): in steps doubling away
  // from it to the side where the answer lies, then halving between the
  // last two steps. Successive searches of one list mostly ask near each
  // other (a pass grows its blocks along the reading direction), so a few
  // comparisons find the answer; a far one costs twice a halving search.
  template <typename T, typename Before>
  static T* FirstNotBeforeFrom(T* first, T* last, int32_t& cursor, Before&& before) {
    const std::ptrdiff_t n = last - first;
    const std::ptrdiff_t at = std::clamp<std::ptrdiff_t>(cursor, 0, n);
    std::ptrdiff_t lo, hi;  // the answer lies in [lo, hi]
    if (at < n && before(first[at])) {
      lo = at + 1;
      std::ptrdiff_t step = 1;
      while (at + step < n && before(first[at + step])) {
        lo = at + step + 1;
        step *= 2;
      }
      hi = std::min(at + step, n);
    } else {
      hi = at;
      std::ptrdiff_t step = 1;
      while (at - step >= 0 && !before(first[at - step])) {
        hi = at - step;
        step *= 2;
      }
      lo = std::max<std::ptrdiff_t>(at - step + 1, 0);
    }
    T* found = FirstNotBefore(first + lo, first + hi, before);
    cursor = static_cast<int32_t>(found - first);
    return found;
  }

  struct Centre {
    int32_t centre;
    int32_t position;
  };

  struct Reach {
    int32_t lo, hi;  // the block's reach; empty (lo > hi) when nothing takes it
    int32_t position;
    int32_t widthBits;  // bit length of hi - lo; kReachClasses when empty
  };

  // The reaches of one list whose widths (hi - lo) have the same bit
  // length, slots begin .. end-1 of `reaches`, by reach start.
  struct ReachRun {
    int32_t begin, end;
    int64_t widest;  // the widest of them
    int32_t cursor;  // the previous search's answer, from begin
  };

  // The windowed searches: `scan(list, boundKey)` offers the blocks of a
  // list that may be taken; the open ones whose key is at least the
  // bound's (those at or after the bound's first position, as the blocks
  // stand by key) are gathered and tried in the preferred order, each once.
  template <typename Accept, typename Scan>
  uint16_t FirstInWindow(int32_t bound, int32_t spanLo, int32_t spanHi, Accept& accept,
                         Scan&& scan) {
    if (blocks.count == 0) return 65535;
    const int64_t boundKey = Key(bound);
    window.count = 0;
    ForLists(spanLo, spanHi, [&](int32_t list) { scan(list, boundKey); });
    std::sort(window.GetData(), window.GetData() + window.count);
    for (int32_t k = 0; k < window.count; ++k) {
      if (k > 0 && window[k] == window[k - 1]) continue;  // met in two lists
      Block& b = blocks[window[k]];
      if (accept(b)) {
        lastFound = window[k];
        return b.id;
      }
    }
    return 65535;
  }
  void Offer(int32_t position, int64_t boundKey) {
    // Room for every member was reserved.
    const Block& b = blocks[position];
    if (b.open != 0 && b.key >= boundKey) window.Add(position);
  }

  int64_t Key(int32_t edge) const { return isVertical ? -static_cast<int64_t>(edge) : edge; }
  // The position of the block `id`, -1 when it is not there.
  int32_t PositionOf(uint16_t id) const;
  bool Found(int32_t at, uint16_t id) const {
    return at >= 0 && at < blocks.count && blocks[at].id == id;
  }
  // The start order and the lists from the blocks in the preferred order.
  bool Order();
  bool Bucketize();
  // A list's orders are filled from its members and sorted when a query
  // first reads them (many lists, the list of all blocks above all, are
  // never read); the storage is there from Build.
  void SortCentres(int32_t list);
  void SortReaches(int32_t list);
  static constexpr uint8_t kCentresSorted = 1, kReachesSorted = 2;
  // Bit lengths of a reach's width: 0 .. 32.
  static constexpr int32_t kReachClasses = 33;

  // Calls `visit` with every list a block meeting [spanLo, spanHi] (either
  // order) can be in: the buckets of the span and the list of wide blocks,
  // or the list of all blocks when the span covers many buckets.
  template <typename Visit>
  void ForLists(int32_t spanLo, int32_t spanHi, Visit&& visit) const {
    const int64_t lo = std::max<int64_t>(std::min(spanLo, spanHi), gridLo);
    const int64_t hi = std::min<int64_t>(std::max(spanLo, spanHi), gridHi);
    if (lo <= hi) {
      const int32_t first = BucketOf(lo);
      const int32_t last = BucketOf(hi);
      if (last - first >= kQueryBuckets) {
        visit(bucketCount + 1);
        return;
      }
      for (int32_t b = first; b <= last; ++b) visit(b);
    }
    visit(bucketCount);
  }
  int32_t BucketOf(int64_t x) const { return static_cast<int32_t>((x - gridLo) / bucketWidth); }

  // A block reaching over more buckets than this is kept in the wide list.
  static constexpr int32_t kWideBuckets = 4;
  // A span over more buckets than this reads the list of all blocks.
  static constexpr int32_t kQueryBuckets = 16;

  bool isVertical = false;
  bool built = false;  // the last Build or Reopen succeeded
  CSimpleArray<Block> blocks{1024, 1};      // by key, later ranks first among equals
  CSimpleArray<int32_t> starts{1024, 1};    // positions by key, earlier ranks first
  int32_t startCursor = 0;                  // starts before it are closed
  int32_t lastStart = -1, lastFound = -1;  // positions of the last answers
  // Lists: buckets 0 .. bucketCount-1, then the wide blocks, then all
  // blocks; list l holds member slots listStart[l] .. listStart[l+1]-1.
  int64_t gridLo = 0, gridHi = -1, bucketWidth = 1;
  int32_t bucketCount = 0;
  CSimpleArray<int32_t> listStart{1024, 1};
  CSimpleArray<int32_t> members{1024, 1};  // positions, ascending in each list
  CSimpleArray<Centre> centres{1024, 1};   // each list's members by first-line centre
  // Each list's members by the bit length of their reach's width, then by
  // reach start (empty reaches last, in no run); list l's runs are
  // reachRuns[reachRunStart[l] .. reachRunEnd[l]-1], room for one per
  // member or per width class reserved from reachRunStart[l].
  CSimpleArray<Reach> reaches{1024, 1};
  CSimpleArray<ReachRun> reachRuns{1024, 1};
  CSimpleArray<int32_t> reachRunStart{1024, 1};
  CSimpleArray<int32_t> reachRunEnd{1024, 1};
  CSimpleArray<uint8_t> ready{1024, 1};  // each list's sorted orders (kCentresSorted, ...)
  CSimpleArray<int32_t> centreCursor{1024, 1};  // each list's previous centre search
  CSimpleArray<int32_t> window{1024, 1};   // scratch of the windowed searches
  // Scratch of the sorts of a list's orders: room for the longest list.
  CSimpleArray<Centre> centreScratch{1024, 1};
  CSimpleArray<Reach> reachScratch{1024, 1};
};

#endif  // DOCSTRUCT_LAYOUT_COMPLEXBLOCKINDEX_H_
