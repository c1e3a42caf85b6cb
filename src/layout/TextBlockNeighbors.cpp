// Side neighbours of a text block and the connection parameters of its row.
//
// FindHNeighbors(sld, B) starts B's row figures from its own first and last
// line (prevNeighbor = nextNeighbor = 65535, neighborCount 0,
// firstCenterLine / lastCenterLine = the centerLine of B's first / last
// line) and then looks at every horizontal text block C at the root, in
// sibling order. C stands in B's row when
//   (a) it does not overlap B horizontally (B itself fails here),
//   (b, c) its vertical span touches or overlaps B's,
//   (d) the distance between the right edges is about C's width
//       (IsSimilar(C width, |C.right - B.right|, 0.3)), so the gap is
//       small against the widths,
//   (e) C's width is within 10 % of B's (IsSimilar(C width, B width, 0.1);
//       B is the reference, so the relation need not be symmetric).
// Such a C fills B's left slot (C.left < B.left) or right slot, if that is
// still empty (the first in sibling order wins, not the nearest), and in
// any case widens the row figures by its first and last line. The vertical
// twin exchanges the axes: rows run top to bottom, first lines are the
// rightmost (greatest x), so it takes maxima where the horizontal one takes
// minima.
//
// _CalcHTextBlockConnectParam(sld, B) follows the left chain and the right
// chain from B's slots to their ends, counts the blocks beyond the direct
// neighbours into neighborCount and widens the row figures by each chain
// member's current figures.
//
// The functions read and write records directly, install no visitor,
// allocate nothing and write only B's record.
//
// Edge cases: a block without lines is given an empty row (no neighbours,
// count 0, centre lines 0) and takes part in no row, neither as B nor as a
// candidate, since it has no line to contribute. The chain walk stops at an
// id that is not a live text block of B's direction and after as many steps
// as the tree has slots, so records that were never searched cannot make it
// run away.
#include "layout/TextBlockNeighbors.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "tree/CSimpleArray.h"
#include "tree/IsSimilar.h"
#include "tree/Wrap.h"

namespace {

// Tolerance of the gap between two row neighbours: C's width against the
// distance between the two far edges (pixels, the distance is the
// reference). 0.3 lets the gap be up to about 30 % of the pitch.
constexpr float thFarApartErr = 0.3f;
// Tolerance of C's width (pixels) against B's width, the reference: row
// neighbours are columns of one layout and share one width.
constexpr float thWidthSupport = 0.1f;

// The two directions differ in the axis and in which centre line comes
// first; these describe one direction.
struct Axis {
  uint16_t blockKind;
  bool horizontal;
};
constexpr Axis kHorizontal{LN_HTEXTBLOCK, true};
constexpr Axis kVertical{LN_VTEXTBLOCK, false};

// Span of a rectangle along the line direction (width for horizontal
// text) and across it (height).
struct Spans {
  int32_t lo, hi;          // along the row: left/right (H), top/bottom (V)
  int32_t crossLo, crossHi;  // across: top/bottom (H), left/right (V)
};

Spans SpansOf(const QP_RECT_T& r, const Axis& axis) {
  if (axis.horizontal) return Spans{r.left, r.right, r.top, r.bottom};
  return Spans{r.top, r.bottom, r.left, r.right};
}

// The earlier of two row positions: the least y for horizontal lines, the
// greatest x for vertical ones (read right to left).
uint16_t FirstOf(uint16_t a, uint16_t b, const Axis& axis) {
  return axis.horizontal ? std::min(a, b) : std::max(a, b);
}
uint16_t LastOf(uint16_t a, uint16_t b, const Axis& axis) {
  return axis.horizontal ? std::max(a, b) : std::min(a, b);
}

// Centre lines of a block's first and last child line; false when the
// block has no line.
bool LineEnds(const LTree* sld, uint16_t block, uint16_t* first, uint16_t* last) {
  const uint16_t f = sld->GetFirstChildId(block);
  if (!sld->IsLive(f)) return false;
  *first = sld->GetAt(f).centerLine();
  *last = sld->GetAt(sld->GetLastChildId(block)).centerLine();
  return true;
}

// Tests (a) to (d) of a block with spans `cs` and width `cWidth` against
// the block with spans `bs`.
bool InRowAlong(const Spans& bs, const Spans& cs, int32_t cWidth) {
  if (cs.lo < bs.hi && bs.lo < cs.hi) return false;  // (a) overlap along the row
  if (bs.crossHi < cs.crossLo) return false;          // (b) wholly after B across
  if (cs.crossHi < bs.crossLo) return false;          // (c) wholly before B across
  return IsSimilar(cWidth, ds::Abs32(ds::Sub32(cs.hi, bs.hi)), thFarApartErr);  // (d)
}

// Tests (a) to (e): whether a block with spans `cs` stands in the row of
// the block with spans `bs` and width `bWidth`.
bool InRow(const Spans& bs, int32_t bWidth, const Spans& cs) {
  const int32_t cWidth = ds::Sub32(cs.hi, cs.lo);
  return InRowAlong(bs, cs, cWidth) && IsSimilar(cWidth, bWidth, thWidthSupport);  // (e)
}

// The greatest m with IsSimilar(bWidth + d, bWidth, thWidthSupport) for
// every |d| <= m, for 0 < bWidth < 2^29: the test asks b * 0.1 > |float(d)|
// in single precision, and float(|d|) does not fall as |d| grows, so the
// widths that pass are exactly [bWidth - m, bWidth + m] (a width whose
// difference to bWidth wraps lies at least 2^31 - 2^29 away and fails).
int32_t WidthTolerance(int32_t bWidth) {
  const float limit = static_cast<float>(bWidth) * thWidthSupport;
  int32_t m = static_cast<int32_t>(limit);
  while (m > 0 && !(limit > static_cast<float>(m))) --m;
  while (limit > static_cast<float>(m + 1)) ++m;
  return m;
}

// B's record with its row figures started from the centre lines of its
// first and last line (`hasLines` false: B has no line, both are 0).
LNODE StartRow(const LTree* sld, uint16_t block, bool hasLines, uint16_t first, uint16_t last) {
  LNODE b = sld->GetAt(block);
  if (!hasLines) first = last = 0;
  b.setPrevNeighbor(ds::kNoNode);
  b.setNextNeighbor(ds::kNoNode);
  b.setFirstCenterLine(first);
  b.setLastCenterLine(last);
  b.setNeighborCount(0);
  return b;
}

// (f) and (g) for a block C of B's row, met in sibling order.
void JoinRow(LNODE* b, const Spans& bs, uint16_t c, const Spans& cs, uint16_t cFirst,
             uint16_t cLast, const Axis& axis) {
  if (cs.lo < bs.lo) {  // (f)
    if (b->prevNeighbor() == ds::kNoNode) {
      b->setPrevNeighbor(c);
      b->setNeighborCount(ds::Add16(b->neighborCount(), 1));
    }
  } else if (b->nextNeighbor() == ds::kNoNode) {
    b->setNextNeighbor(c);
    b->setNeighborCount(ds::Add16(b->neighborCount(), 1));
  }
  b->setFirstCenterLine(FirstOf(b->firstCenterLine(), cFirst, axis));  // (g)
  b->setLastCenterLine(LastOf(b->lastCenterLine(), cLast, axis));
}

void FindNeighbors(LTree* sld, uint16_t block, const Axis& axis) {
  if (sld == nullptr || !sld->IsLive(block)) return;
  uint16_t bFirst = 0;
  uint16_t bLast = 0;
  const bool hasLines = LineEnds(sld, block, &bFirst, &bLast);
  LNODE b = StartRow(sld, block, hasLines, bFirst, bLast);
  const Spans bs = SpansOf(b.rect(), axis);
  const int32_t bWidth = ds::Sub32(bs.hi, bs.lo);
  for (uint16_t c = hasLines ? sld->GetFirstChildId(0) : ds::kNoNode; sld->IsLive(c);
       c = sld->GetNextId(c)) {
    const LNODE cn = sld->GetAt(c);
    if (cn.kind() != axis.blockKind) continue;
    const Spans cs = SpansOf(cn.rect(), axis);
    if (!InRow(bs, bWidth, cs)) continue;
    uint16_t cFirst = 0;
    uint16_t cLast = 0;
    if (!LineEnds(sld, c, &cFirst, &cLast)) continue;
    JoinRow(&b, bs, c, cs, cFirst, cLast, axis);
  }
  sld->SetAt(block, b);
}

// The root's text blocks of one direction that have lines, for the
// searches of all blocks of a page at once. The search only changes the
// blocks' row figures, never a rectangle or a line, so the index holds for
// the whole loop. Of the blocks that qualify, the earliest in sibling order
// fills each slot, and the row figures are a minimum and a maximum, which
// do not depend on the order, so the index may hand out candidates in any
// order as long as it hands out every block that can qualify.
//
// Which can: for a block B of width w with 0 < w < 2^29, test (e) keeps C's
// width within 12 % of w, and test (d) then keeps the wrapped distance
// between the two far edges below 1.63 w (the single-precision tests
// included), so a C in B's row has its far edge within 2 w of B's, counted
// around the 32-bit circle as the test counts it, and its width within w/8
// + 1 of w. A block of width 0 or less has no row; a wider one is tested
// against every block.
//
// The blocks are sorted by far edge and cut into bands (BandEnd: at most
// a slice size, ended early at a wide gap between far edges); each band
// is split by the class of the blocks' extents across (ExtentClass) into
// slices. Each slice is sorted by the start of its spans across and taken
// in runs of kRun, each run with the greatest end of its spans across and
// the least and greatest width. A search finds the bands that meet the
// window by a binary search, looks only into their slices whose far edges
// meet the window, in each only from the first span across that can
// touch B's, and passes over a run whose spans all end before B's starts
// or whose widths all miss. A page of one band of many columns thus costs
// a few slices, and a page of one tall column a binary search per slice.
//
// Test (e) is asked first, as the exact window of widths it lets pass
// (WidthTolerance), both of whole runs and of each block.
//
// The window has a hole: for B of width w >= 8 (and below 2^29), a C in
// B's row has its far edge more than w/2 from B's. Test (e) keeps C's
// width c at least 7w/8 - 1; a distance d <= w/2 is below c, so test (d)
// asks 0.3 d > c - d, that is d > c / 1.3 >= (7w/8 - 1) / 1.3, which is
// more than w/2 for w >= 5 (single-precision rounding moves these by
// parts in 2^24, far inside the margin of w/4.4). So a slice whose far
// edges all lie within w/2 of B's, B's own column in the common case, is
// passed over whole.
//
// The index also keeps each block's first and last centre line in
// sibling order, so the search of the whole page walks each block's
// lines once (finding a block's last line walks its chain of lines).
class RowIndex {
 public:
  explicit RowIndex(const Axis& axis) : axis_(axis) {}

  bool Build(const LTree* sld) {
    int32_t rank = 0;
    for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c), ++rank) {
      const LNODE cn = sld->GetAt(c);
      if (cn.kind() != axis_.blockKind) continue;
      Entry e;
      e.id = c;
      e.rank = rank;
      e.spans = SpansOf(cn.rect(), axis_);
      e.width = ds::Sub32(e.spans.hi, e.spans.lo);
      e.extentClass = ExtentClass(e.spans);
      Ends ends;
      ends.id = c;
      ends.hasLines = LineEnds(sld, c, &ends.first, &ends.last);
      if (ends_.Add(ends) < 0) return false;
      if (!ends.hasLines) continue;
      e.first = ends.first;
      e.last = ends.last;
      if (entries_.Add(e) < 0) return false;
    }
    Entry* all = entries_.GetData();
    const int32_t n = entries_.GetSize();
    std::sort(all, all + n, [](const Entry& x, const Entry& y) { return x.spans.hi < y.spans.hi; });
    int32_t runsPerSlice = 1;
    while (runsPerSlice * runsPerSlice * kRun < n) ++runsPerSlice;
    const int32_t sliceSize = runsPerSlice * kRun;
    for (int32_t s = 0; s < n;) {
      const int32_t t = BandEnd(all, s, std::min(n, s + sliceSize));
      const int32_t bandLo = all[s].spans.hi;
      const int32_t bandHi = all[t - 1].spans.hi;
      const bool oneClass = std::all_of(all + s, all + t, [&](const Entry& x) {
        return x.extentClass == all[s].extentClass;
      });
      if (oneClass) {  // the common case, sorted without comparing classes
        std::sort(all + s, all + t, [](const Entry& x, const Entry& y) {
          return x.spans.crossLo < y.spans.crossLo;
        });
      } else {
        std::sort(all + s, all + t, [](const Entry& x, const Entry& y) {
          if (x.extentClass != y.extentClass) return x.extentClass < y.extentClass;
          return x.spans.crossLo < y.spans.crossLo;
        });
      }
      for (int32_t c = s; c < t;) {
        int32_t d = c + 1;
        while (d < t && all[d].extentClass == all[c].extentClass) ++d;
        if (!AddSlice(all, c, d, bandLo, bandHi)) return false;
        c = d;
      }
      s = t;
    }
    return true;
  }

  // The search of the `k`-th block of this direction in sibling order, as
  // Build met them.
  void Find(LTree* sld, uint16_t block, int32_t k) const {
    Ends ends;
    if (k < ends_.GetSize() && ends_[k].id == block) {
      ends = ends_[k];
    } else {  // not the block Build met there: read its lines
      ends.hasLines = LineEnds(sld, block, &ends.first, &ends.last);
    }
    const bool hasLines = ends.hasLines;
    LNODE b = StartRow(sld, block, hasLines, ends.first, ends.last);
    Query q;
    q.bs = SpansOf(b.rect(), axis_);
    q.bWidth = ds::Sub32(q.bs.hi, q.bs.lo);
    q.firstLine = b.firstCenterLine();
    q.lastLine = b.lastCenterLine();
    if (hasLines && q.bWidth > 0) {
      if (q.bWidth < kWideBlock) {
        q.reach = 2 * static_cast<int64_t>(q.bWidth);
        const int32_t m = WidthTolerance(q.bWidth);
        q.minWidth = q.bWidth - m;
        q.maxWidth = q.bWidth + m;
        if (q.bWidth >= kLeastHoled) q.hole = q.bWidth / 2;
      }
      SearchSlices(&q);
    }
    // The slots in the order the scan fills them; the figures at the end.
    for (const Entry* n : {q.prev, q.next}) {
      if (n != nullptr) JoinRow(&b, q.bs, n->id, n->spans, n->first, n->last, axis_);
    }
    b.setFirstCenterLine(q.firstLine);
    b.setLastCenterLine(q.lastLine);
    sld->SetAt(block, b);
  }

 private:
  struct Entry {
    uint16_t id = 0;
    uint16_t first = 0, last = 0;  // centre lines of the first and last line
    uint8_t extentClass = 0;       // ExtentClass of its span across
    int32_t rank = 0;              // position among the root's children
    int32_t width = 0;             // wrapped width along the row
    Spans spans{};
  };
  struct Run {
    int32_t reach = 0;  // greatest crossHi
    int32_t minWidth = 0, maxWidth = 0;
  };
  // Entries [begin, end) of one band of far edges and one class of
  // extents across, sorted by spans.crossLo, their far edges within
  // [minHi, maxHi] and the band's within [bandLo, bandHi]; their runs are
  // runs_[firstRun ...], run i holding entries begin + i*kRun on.
  struct Slice {
    int32_t begin = 0, end = 0;
    int32_t firstRun = 0;
    int32_t minHi = 0, maxHi = 0;
    int32_t bandLo = 0, bandHi = 0;
    int64_t widest = 0;  // the widest span across of the slice, at least 0
    Run whole;           // the figures of all its runs together
  };
  // One block's search: its spans, the window of far edges and widths
  // that can qualify (reach < 0: every far edge and width), and what it
  // has found.
  struct Query {
    Spans bs{};
    int32_t bWidth = 0;
    int64_t reach = -1;
    int64_t minWidth = 0, maxWidth = 0;
    int64_t hole = -1;  // far edges within this of B's cannot qualify (-1: none)
    const Entry* prev = nullptr;  // the earliest qualifying block on either side
    const Entry* next = nullptr;
    uint16_t firstLine = 0, lastLine = 0;

    // Whether a far edge is within `reach` of B's around the 32-bit circle.
    bool NearEdge(int32_t hi) const {
      if (reach < 0) return true;
      const uint32_t offset = static_cast<uint32_t>(hi) - static_cast<uint32_t>(bs.hi) +
                              static_cast<uint32_t>(reach);
      return offset <= static_cast<uint32_t>(2 * reach);
    }
    // Whether every far edge in [lo, hi] lies in the hole round B's,
    // counted plainly (the hole is below 2^28, so a plain distance within
    // it is also the wrapped one).
    bool InHole(int32_t lo, int32_t hi) const {
      return hole >= 0 && static_cast<int64_t>(bs.hi) - hole <= lo &&
             static_cast<int64_t>(hi) <= static_cast<int64_t>(bs.hi) + hole;
    }
    bool MeetsWidths(int32_t lo, int32_t hi) const {
      return reach < 0 || (minWidth <= hi && lo <= maxWidth);
    }
    // Test (e) of a block of width `w`.
    bool HasWidth(int32_t w) const {
      return reach < 0 ? IsSimilar(w, bWidth, thWidthSupport) : minWidth <= w && w <= maxWidth;
    }
  };
  static constexpr int32_t kRun = 32;
  static constexpr int32_t kWideBlock = int32_t{1} << 29;
  static constexpr int32_t kLeastHoled = 8;  // least width whose window has a hole

  // The class of an entry's extent across: a quarter of its bit length
  // (0 for an empty or inverted span), so the extents of one class lie
  // within a factor of 16. A slice holds one class, so a search starts at
  // most 16 times the extent of its shortest entry before B's span, and a
  // few blocks that reach far across do not widen the search of all the
  // others.
  static uint8_t ExtentClass(const Spans& x) {
    const int64_t extent = static_cast<int64_t>(x.crossHi) - x.crossLo;
    if (extent <= 0) return 0;
    return static_cast<uint8_t>(std::bit_width(static_cast<uint64_t>(extent)) / 4);
  }

  // The end of the band of far edges that starts at entry `s` (sorted by
  // far edge) and holds at most the entries before `limit`: the first gap
  // after kRun entries wider than 4 pixels and than half the narrower
  // width on either side, else `limit`. Far edges of neighbouring columns
  // lie about a width apart, so columns of blocks fall into bands of
  // their own, and the hole round a block's own column passes over whole
  // bands without reaching into the next column's.
  static int32_t BandEnd(const Entry* all, int32_t s, int32_t limit) {
    for (int32_t i = s + kRun; i < limit; ++i) {
      const int64_t gap = static_cast<int64_t>(all[i].spans.hi) - all[i - 1].spans.hi;
      const int64_t narrower = std::max(0, std::min(all[i].width, all[i - 1].width));
      if (gap > std::max<int64_t>(4, narrower / 2)) return i;
    }
    return limit;
  }

  // Slice and runs of entries [begin, end), of the band [bandLo, bandHi].
  bool AddSlice(const Entry* all, int32_t begin, int32_t end, int32_t bandLo, int32_t bandHi) {
    Slice slice;
    slice.begin = begin;
    slice.end = end;
    slice.firstRun = runs_.GetSize();
    slice.minHi = slice.maxHi = all[begin].spans.hi;
    slice.whole.reach = all[begin].spans.crossHi;
    slice.whole.minWidth = slice.whole.maxWidth = all[begin].width;
    slice.bandLo = bandLo;
    slice.bandHi = bandHi;
    for (int32_t i = begin; i < end; i += kRun) {
      Run run;
      run.reach = all[i].spans.crossHi;
      run.minWidth = run.maxWidth = all[i].width;
      for (int32_t k = i; k < std::min(i + kRun, end); ++k) {
        run.reach = std::max(run.reach, all[k].spans.crossHi);
        run.minWidth = std::min(run.minWidth, all[k].width);
        run.maxWidth = std::max(run.maxWidth, all[k].width);
        slice.minHi = std::min(slice.minHi, all[k].spans.hi);
        slice.maxHi = std::max(slice.maxHi, all[k].spans.hi);
        const int64_t extent = static_cast<int64_t>(all[k].spans.crossHi) - all[k].spans.crossLo;
        slice.widest = std::max(slice.widest, extent);
      }
      if (runs_.Add(run) < 0) return false;
      slice.whole.reach = std::max(slice.whole.reach, run.reach);
      slice.whole.minWidth = std::min(slice.whole.minWidth, run.minWidth);
      slice.whole.maxWidth = std::max(slice.whole.maxWidth, run.maxWidth);
    }
    return slices_.Add(slice) >= 0;
  }

  // Searches every slice with a far edge in the window and not all in its
  // hole. The bands stand in order of far edges, so a binary search finds
  // the first that can meet each copy of the window round the 32-bit
  // circle; the copies come in rising order, so no slice is searched
  // twice.
  void SearchSlices(Query* q) const {
    const Slice* slices = slices_.GetData();
    const Slice* end = slices + slices_.GetSize();
    if (q->reach < 0) {
      for (const Slice* s = slices; s != end; ++s) Search(*s, q);
      return;
    }
    constexpr int64_t kCircle = int64_t{1} << 32;
    for (const int64_t shift : {-kCircle, int64_t{0}, kCircle}) {
      const int64_t from = static_cast<int64_t>(q->bs.hi) - q->reach + shift;
      const int64_t to = static_cast<int64_t>(q->bs.hi) + q->reach + shift;
      if (to < INT32_MIN || from > INT32_MAX) continue;  // no far edge there
      const Slice* s = std::lower_bound(slices, end, from,
                                        [](const Slice& x, int64_t v) { return x.bandHi < v; });
      for (; s != end && s->bandLo <= to; ++s) {
        if (s->maxHi >= from && s->minHi <= to && !q->InHole(s->minHi, s->maxHi) &&
            Admits(*s, *q))
          Search(*s, q);
      }
    }
  }

  // Whether some entry of the slice can pass (c) and (e) and start
  // across before B's span ends, by its figures as a whole.
  bool Admits(const Slice& slice, const Query& q) const {
    return slice.whole.reach >= q.bs.crossLo &&
           entries_[slice.begin].spans.crossLo <= q.bs.crossHi &&
           q.MeetsWidths(slice.whole.minWidth, slice.whole.maxWidth);
  }

  void Search(const Slice& slice, Query* q) const {
    const Entry* all = entries_.GetData();
    const Entry* begin = all + slice.begin;
    const Entry* end = all + slice.end;
    const int64_t from = static_cast<int64_t>(q->bs.crossLo) - slice.widest;
    const Entry* e = std::lower_bound(begin, end, from, [](const Entry& x, int64_t v) {
      return x.spans.crossLo < v;
    });
    while (e != end && e->spans.crossLo <= q->bs.crossHi) {
      const int32_t at = static_cast<int32_t>(e - begin) / kRun;
      const Entry* runEnd = std::min(end, begin + (at + 1) * kRun);
      const Run& run = runs_[slice.firstRun + at];
      if (run.reach < q->bs.crossLo || !q->MeetsWidths(run.minWidth, run.maxWidth)) {
        e = runEnd;  // (c) or (e) for the whole run
        continue;
      }
      for (; e != runEnd && e->spans.crossLo <= q->bs.crossHi; ++e) {
        if (!q->HasWidth(e->width) || !q->NearEdge(e->spans.hi) ||
            !InRowAlong(q->bs, e->spans, e->width))
          continue;
        const Entry** slot = e->spans.lo < q->bs.lo ? &q->prev : &q->next;
        if (*slot == nullptr || e->rank < (*slot)->rank) *slot = e;
        q->firstLine = FirstOf(q->firstLine, e->first, axis_);
        q->lastLine = LastOf(q->lastLine, e->last, axis_);
      }
    }
  }

  Axis axis_;
  // A block's first and last centre line, in sibling order.
  struct Ends {
    uint16_t id = ds::kNoNode;
    uint16_t first = 0, last = 0;
    bool hasLines = false;
  };
  CSimpleArray<Ends> ends_{256, 256};
  CSimpleArray<Entry> entries_{256, 256};
  CSimpleArray<Slice> slices_{16, 16};
  CSimpleArray<Run> runs_{64, 64};
};

// Widens b's row figures over the chain that starts at `start` and goes on
// through prevNeighbor (`forward` false) or nextNeighbor (true).
void FollowChain(const LTree* sld, LNODE* b, uint16_t start, bool forward, const Axis& axis) {
  int32_t steps = 0;
  for (uint16_t p = start; p != ds::kNoNode; ++steps) {
    if (!sld->IsLive(p) || steps >= sld->count) break;
    const LNODE pn = sld->GetAt(p);
    if (pn.kind() != axis.blockKind) break;
    if (p != start) b->setNeighborCount(ds::Add16(b->neighborCount(), 1));
    b->setFirstCenterLine(FirstOf(b->firstCenterLine(), pn.firstCenterLine(), axis));
    b->setLastCenterLine(LastOf(b->lastCenterLine(), pn.lastCenterLine(), axis));
    p = forward ? pn.nextNeighbor() : pn.prevNeighbor();
  }
}

void CalcConnectParam(LTree* sld, uint16_t block, const Axis& axis) {
  if (sld == nullptr || !sld->IsLive(block)) return;
  LNODE b = sld->GetAt(block);
  FollowChain(sld, &b, b.prevNeighbor(), false, axis);
  FollowChain(sld, &b, b.nextNeighbor(), true, axis);
  sld->SetAt(block, b);
}

}  // namespace

void FindHNeighbors(LTree* sld, uint16_t block) { FindNeighbors(sld, block, kHorizontal); }
void FindVNeighbors(LTree* sld, uint16_t block) { FindNeighbors(sld, block, kVertical); }
void FindRootBlockNeighbors(LTree* sld, uint32_t literalForms) {
  if (sld == nullptr) return;
  RowIndex rows[2] = {RowIndex(kHorizontal), RowIndex(kVertical)};
  const bool indexed = !ds::UseLiteral(literalForms, ds::kLiteralBlockNeighbors) &&
                       rows[0].Build(sld) && rows[1].Build(sld);
  int32_t met[2] = {0, 0};  // blocks of each direction met so far
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    const uint16_t kind = sld->GetAt(c).kind();
    if (kind != LN_HTEXTBLOCK && kind != LN_VTEXTBLOCK) continue;
    const bool horizontal = kind == LN_HTEXTBLOCK;
    if (indexed) {
      const int side = horizontal ? 0 : 1;
      rows[side].Find(sld, c, met[side]++);
    } else {
      FindNeighbors(sld, c, horizontal ? kHorizontal : kVertical);
    }
  }
}

void _CalcHTextBlockConnectParam(LTree* sld, uint16_t block) {
  CalcConnectParam(sld, block, kHorizontal);
}
void _CalcVTextBlockConnectParam(LTree* sld, uint16_t block) {
  CalcConnectParam(sld, block, kVertical);
}
