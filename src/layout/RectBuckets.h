// Rectangles bucketed by position, for existence questions of the form
// "does any stored rectangle meet this span (non-empty intersection) and
// pass this test?".
//
// Three grids of cells keyed by a rectangle's top-left corner: one for
// flat rectangles (horizontal lines, wider than high), one for narrow ones
// (vertical lines), one coarse grid for the rest. Each of the first two
// grids' cell size is twice the typical (median) size of the sample
// rectangles of its shape; a rectangle up to twice a cell in both
// directions goes into its grid, a larger one (pictures, tables, odd
// lines) into a plain list while it holds few, and all of them into the
// coarse grid once it holds more (whose cells are twice the largest size
// the other two hold and which covers the same range); when the sample
// plans neither of the first two grids they all stay in the list. When
// the sample's rectangles of one shape fit the limits of the other grid
// (lines about as high as wide, single characters beside short lines),
// that grid alone holds both, so that a query reads one grid's cells; a
// shape of which the sample holds only a few gets no grid of its own (its
// rectangles go to the other grid when they fit it, else to the list). A
// query visits only the cells where a rectangle meeting the span can
// start, plus the list. Cell positions are clamped to the covered range,
// so rectangles and spans anywhere in the 32-bit plane are answered
// exactly; far outliers only make cells coarser. Empty rectangles meet
// nothing and are not stored. A query reaches back from the span only as
// far as the widest and highest rectangle its grid actually holds, and
// passes over a grid that holds none.
// For sparse sets (most cells a query crosses are empty) the two line
// grids may instead have cells twice as large and link a rectangle into
// every cell it covers (at most two by two): a query then reads only the
// cells of its span, with no reach back, and offers each rectangle once,
// in the first of its cells there; a query whose span misses the bounds of
// all rectangles stored answers at once.
//
// Each item carries a node id and a `gate`: the id of a container whose
// own rectangle must meet the span too (the caller's test reads it), or
// 65535. The caller's test may also report an item gone for good (its
// node has left the tree); it is then unlinked and never visited again.
// The capacity is fixed by Init; Add fails (false) when it is reached, or
// when the links of a rectangle linked into every cell it covers cannot be
// had. Storage comes from the memory service.
#ifndef DOCSTRUCT_LAYOUT_RECTBUCKETS_H_
#define DOCSTRUCT_LAYOUT_RECTBUCKETS_H_

#include <cstdint>

#include "docstruct/docstruct.h"
#include "tree/CSimpleArray.h"

// True when a and b have a non-empty intersection.
inline bool RectsMeet(const QP_RECT_T& a, const QP_RECT_T& b) {
  const int32_t l = a.left > b.left ? a.left : b.left;
  const int32_t r = a.right < b.right ? a.right : b.right;
  const int32_t t = a.top > b.top ? a.top : b.top;
  const int32_t bo = a.bottom < b.bottom ? a.bottom : b.bottom;
  return l < r && t < bo;
}

class RectBuckets {
 public:
  struct Item {
    QP_RECT_T rect;
    uint16_t id;
    uint16_t gate;
    // Next item in the same cell or list, -1 = none. Items of line grids
    // linking every covered cell are chained by links instead; `next` is
    // then kGoneMark once the item is reported gone.
    int32_t next;
  };
  // What the caller's test says of an item meeting the span.
  enum Verdict { kPass, kHit, kGone };

  RectBuckets() = default;
  // Not copied or moved: it keeps pointers to its own grids.
  RectBuckets(const RectBuckets&) = delete;
  RectBuckets& operator=(const RectBuckets&) = delete;

  // Chooses the cell sizes from `sample` (typical rectangles, e.g. the
  // page's lines) and makes room for `capacity` items; false when storage
  // is lacking.
  // `linking`: where the line grids link a rectangle: at the cell of its
  // top-left corner (the cheaper choice for dense sets, such as the lines
  // of a page still to be placed), or into every cell it covers (for sparse
  // sets, such as the lines placed so far seen from where the next ones
  // are looked for).
  enum Linking { kAtCorner, kInEveryCell };
  bool Init(const QP_RECT_T* sample, int32_t sampleCount, int32_t capacity,
            Linking linking = kAtCorner);
  // What Init reads of a sample, per shape (flat: wider than high, or as
  // high as wide; narrow: higher than wide; empty rectangles left out):
  // how many, the range of their top-left corners and their median width
  // and height (at least 1).
  struct SampleShape {
    int32_t count = 0;
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int64_t typicalW = 1, typicalH = 1;
  };
  struct Sample {
    SampleShape flat, narrow;
  };
  // Measures a sample once for several Inits; false when storage is
  // lacking.
  static bool Measure(const QP_RECT_T* sample, int32_t n, Sample& out);
  // Init from a measured sample: the same cells as from the sample itself.
  bool Init(const Sample& sample, int32_t capacity, Linking linking = kAtCorner);
  // Stores a rectangle; true also for an empty one (not stored), false
  // when the capacity is reached or the links cannot grow (nothing
  // stored then).
  bool Add(const QP_RECT_T& rect, uint16_t id, uint16_t gate);
  // The stored items, in the order added (gone ones included).
  int32_t Count() const { return items.count; }
  const Item& ItemAt(int32_t i) const { return items[i]; }
  // Forgets every item, keeping the cells; costs one step per item.
  void Clear();

  // True as soon as `test` returns kHit for an item meeting `span`; each
  // item meeting it is offered at most once. The answer does not depend on
  // the order of the visit; `near` (a rectangle at one end of the span,
  // e.g. a candidate line) only says where to look first: the cells whose
  // corner lies inside the span (that the span covers, for grids linking
  // every covered cell), from the side of `near`, then the fringe of cells
  // above and left of it.
  template <typename Test>
  bool AnyMeeting(const QP_RECT_T& span, const QP_RECT_T& near, Test&& test) {
    if (span.right <= span.left || span.bottom <= span.top) return false;
    // A sparse set often lies wholly beside the span.
    if (linkMode == kInEveryCell && (items.count == 0 || !RectsMeet(bounds, span))) return false;
    const int64_t midX = (static_cast<int64_t>(span.left) + span.right) / 2;
    const int64_t midY = (static_cast<int64_t>(span.top) + span.bottom) / 2;
    const bool fromRight = near.left > midX;
    const bool fromBottom = near.top > midY;
    for (int32_t k = 0; k < holding; ++k) {
      Grid* g = holders[k];
      const int32_t x1 = g->Col(static_cast<int64_t>(span.right) - 1);
      const int32_t y1 = g->Row(static_cast<int64_t>(span.bottom) - 1);
      const int32_t cx = g->Col(span.left);
      const int32_t cy = g->Row(span.top);
      if (g->spread) {
        if (ScanCovered(*g, span, x1, y1, cx, cy, fromRight, fromBottom, test)) return true;
        continue;
      }
      for (int32_t j = 0; j <= y1 - cy; ++j) {
        const int32_t y = fromBottom ? y1 - j : cy + j;
        for (int32_t i = 0; i <= x1 - cx; ++i) {
          const int32_t x = fromRight ? x1 - i : cx + i;
          if (Scan(&g->heads[y * g->nx + x], span, test)) return true;
        }
      }
      const int32_t x0 = g->Col(static_cast<int64_t>(span.left) - g->widest);
      for (int32_t y = g->Row(static_cast<int64_t>(span.top) - g->highest); y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
          if (y >= cy && x >= cx) break;  // the inner cells were visited first
          if (Scan(&g->heads[y * g->nx + x], span, test)) return true;
        }
      }
    }
    return Scan(&large, span, test);
  }

 private:
  struct Grid {
    int64_t originX = 0, originY = 0;
    int64_t stepX = 1, stepY = 1;
    int64_t limitX = 0, limitY = 0;  // greatest width and height it may hold
    int64_t widest = 0, highest = 0;  // greatest width and height it holds
    int32_t stored = 0;               // rectangles stored (gone ones included)
    int32_t nx = 0, ny = 0;
    // What Plan found: sample rectangles of its shape, the range of their
    // corners and the cell size before Lay doubled it.
    int32_t sampled = 0;
    int64_t cornerX0 = 0, cornerX1 = 0, cornerY0 = 0, cornerY1 = 0;
    int64_t cellX = 1, cellY = 1;
    bool spread = false;  // links every cell a rectangle covers (line grids only)
    CSimpleArray<int32_t> heads{1024, 1};  // first item (link, when spread) of each cell

    static int32_t Clamp(int64_t v, int64_t origin, int64_t step, int32_t n) {
      if (v < origin) return 0;
      const int64_t i = (v - origin) / step;
      return i >= n ? n - 1 : static_cast<int32_t>(i);
    }
    int32_t Col(int64_t x) const { return Clamp(x, originX, stepX, nx); }
    int32_t Row(int64_t y) const { return Clamp(y, originY, stepY, ny); }
    // Cells of `cellFactor` times the typical size of the sample's
    // rectangles of its shape, over the range of their corners.
    bool Plan(const SampleShape& s, int32_t maxCells, int64_t cellFactor);
    // Cells twice the largest size `a` and `b` hold, over the range of
    // corners they cover, holding any size; no cells when neither has any.
    bool PlanCoarse(const Grid& a, const Grid& b, int32_t maxCells);
    // Cells of the chosen steps over corners [x0, x1] x [y0, y1], the
    // steps doubled (the longer side first) until at most maxCells.
    bool Lay(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int32_t maxCells);
    // Takes over the rectangles `other` was planned for (each fits this
    // grid's limits), laid again over both ranges of corners; `other` is
    // left without cells.
    bool Absorb(Grid& other, int32_t maxCells);
    // No cells: the grid holds nothing.
    void Unlay();
    bool Holds(int64_t w, int64_t h) const { return nx > 0 && w <= limitX && h <= limitY; }
  };

  // The grid a rectangle of this size belongs to, or null (the plain list).
  Grid* GridFor(int64_t w, int64_t h);
  // The list a rectangle of this size and place belongs to.
  int32_t* HeadFor(const QP_RECT_T& rect, int64_t w, int64_t h);

  // One entry of a spread cell's chain of items.
  struct Link {
    int32_t item;
    int32_t next;  // -1 = none
  };
  static constexpr int32_t kGoneMark = -2;
  // The cells of a spread grid a rectangle lies in.
  struct Cells {
    int32_t x0, y0, x1, y1;
  };
  static Cells CellsOf(const Grid& g, const QP_RECT_T& r) {
    return Cells{g.Col(r.left), g.Row(r.top), g.Col(static_cast<int64_t>(r.right) - 1),
                 g.Row(static_cast<int64_t>(r.bottom) - 1)};
  }
  // Links item `at` into every cell of `g` its rectangle covers; false
  // when the links cannot grow (nothing linked then).
  bool LinkCovered(Grid& g, const QP_RECT_T& rect, int32_t at);

  // The cells [cx, x1] x [cy, y1] of a spread grid, from the side of
  // `near`. An item lying in several of them is offered in the first: the
  // one holding the top-left corner of its overlap with the span.
  template <typename Test>
  bool ScanCovered(Grid& g, const QP_RECT_T& span, int32_t x1, int32_t y1, int32_t cx,
                   int32_t cy, bool fromRight, bool fromBottom, Test& test) {
    for (int32_t j = 0; j <= y1 - cy; ++j) {
      const int32_t y = fromBottom ? y1 - j : cy + j;
      const int64_t topFrom = y == cy ? INT64_MIN : g.originY + y * g.stepY;
      int32_t* row = &g.heads[y * g.nx];
      for (int32_t i = 0; i <= x1 - cx; ++i) {
        const int32_t x = fromRight ? x1 - i : cx + i;
        if (row[x] < 0) continue;  // most cells of a sparse set are empty
        const int64_t leftFrom = x == cx ? INT64_MIN : g.originX + x * g.stepX;
        int32_t* link = &row[x];
        while (*link >= 0) {
          Link& l = links[*link];
          Item& it = items[l.item];
          if (it.next == kGoneMark) {  // reported gone through another cell
            *link = l.next;
            continue;
          }
          if (RectsMeet(it.rect, span) && it.rect.left >= leftFrom && it.rect.top >= topFrom) {
            const Verdict v = test(it);
            if (v == kHit) return true;
            if (v == kGone) {
              it.next = kGoneMark;
              *link = l.next;
              continue;
            }
          }
          link = &l.next;
        }
      }
    }
    return false;
  }

  // The items of one list meeting span, in list order; unlinks gone ones.
  template <typename Test>
  bool Scan(int32_t* link, const QP_RECT_T& span, Test& test) {
    while (*link >= 0) {
      Item& it = items[*link];
      if (RectsMeet(it.rect, span)) {
        const Verdict v = test(it);
        if (v == kHit) return true;
        if (v == kGone) {
          *link = it.next;
          continue;
        }
      }
      link = &it.next;
    }
    return false;
  }

  CSimpleArray<Item> items{1024, 1};
  CSimpleArray<Link> links{1024, 1};  // of the spread grids
  QP_RECT_T bounds{0, 0, 0, 0};       // of every rectangle stored (gone ones included)
  Linking linkMode = kAtCorner;
  Grid flat;    // wider than high
  Grid narrow;  // higher than wide
  // Larger rectangles the list holds before they move to the coarse grid:
  // a query reads a short list faster than the coarse grid's cells along a
  // strip down the page.
  static constexpr int32_t kListMost = 8;
  // Moves the rectangles of the list into the coarse grid.
  void OpenCoarse();

  Grid coarse;  // larger than either holds, once the list has overflowed
  // The grids with cells that hold a rectangle, in the order flat, narrow,
  // coarse: the ones a query reads.
  Grid* holders[3] = {nullptr, nullptr, nullptr};
  int32_t holding = 0;
  // Notes that `g` holds a rectangle now.
  void Holding(Grid* g);
  bool coarseOpen = false;
  int32_t large = -1;  // larger than flat and narrow hold, while few
  int32_t largeCount = 0;
};

#endif  // DOCSTRUCT_LAYOUT_RECTBUCKETS_H_
