// Boxes bucketed by their top-left corner, for "every stored box that
// meets this span" questions (a non-empty intersection of half-open
// boxes). The cell size is twice the median box size in each direction; a
// box up to one cell in both directions goes into the cell of its corner,
// a larger one into a plain list. A query visits the cells where a box
// meeting the span can have its corner, plus the list. Cell positions are
// clamped to the covered range and the cell count is kept near the box
// count, so boxes anywhere in the plane are answered exactly; far outliers
// only make the cells coarser. The callers' boxes come from 32-bit
// rectangles, widened by at most their own size, so no coordinate
// arithmetic here comes near the 64-bit limits. Empty boxes meet nothing
// and are not stored. Storage comes from the memory service.
#ifndef DOCSTRUCT_LAYOUT_CORNERGRID_H_
#define DOCSTRUCT_LAYOUT_CORNERGRID_H_

#include <cstdint>

class CornerGrid {
 public:
  struct Box {
    int64_t left, top, right, bottom;  // half-open
  };

  CornerGrid() = default;
  CornerGrid(const CornerGrid&) = delete;
  CornerGrid& operator=(const CornerGrid&) = delete;
  ~CornerGrid() { Release(); }

  // Stores the boxes; box i is reported as i. False when storage cannot
  // be had (the grid is then empty).
  bool Build(const Box* boxes, int32_t count);

  // Calls visit(i) for every stored box that meets `span`, each once, in
  // no particular order, until visit returns true; true when it did.
  template <typename Visit>
  bool AnyMeeting(const Box& span, Visit&& visit) const {
    if (span.right <= span.left || span.bottom <= span.top || count_ == 0) return false;
    if (nx_ > 0) {
      const int32_t x0 = Col(span.left - stepX_), x1 = Col(span.right - 1);
      const int32_t y0 = Row(span.top - stepY_), y1 = Row(span.bottom - 1);
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
          if (Scan(heads_[static_cast<int64_t>(y) * nx_ + x], span, visit)) return true;
    }
    return Scan(large_, span, visit);
  }

 private:
  static bool Meets(const Box& a, const Box& b) {
    return (a.left > b.left ? a.left : b.left) < (a.right < b.right ? a.right : b.right) &&
           (a.top > b.top ? a.top : b.top) < (a.bottom < b.bottom ? a.bottom : b.bottom);
  }
  template <typename Visit>
  bool Scan(int32_t i, const Box& span, Visit& visit) const {
    for (; i >= 0; i = next_[i])
      if (Meets(boxes_[i], span) && visit(i)) return true;
    return false;
  }
  int32_t Col(int64_t x) const { return Clamp(x, originX_, stepX_, nx_); }
  int32_t Row(int64_t y) const { return Clamp(y, originY_, stepY_, ny_); }
  static int32_t Clamp(int64_t v, int64_t origin, int64_t step, int32_t n) {
    if (v < origin) return 0;
    const int64_t i = (v - origin) / step;
    return i >= n ? n - 1 : static_cast<int32_t>(i);
  }
  // Cell sizes and counts for the stored boxes; false without storage.
  bool Plan(int32_t count);
  void Release();

  Box* boxes_ = nullptr;
  int32_t* next_ = nullptr;   // next box of the same cell (or of the list), -1 = none
  int32_t* heads_ = nullptr;  // first box of each cell, -1 = none
  int32_t count_ = 0;
  int32_t large_ = -1;
  int64_t originX_ = 0, originY_ = 0, stepX_ = 1, stepY_ = 1;
  int32_t nx_ = 0, ny_ = 0;
};

// Boxes listed in every cell they cover, for "every stored box that holds
// this point" questions, where a query reads one cell. Suited to boxes
// that overlap in depth and are far larger than the median (a corner grid
// keeps those in its plain list, read by every query). The cells span the
// boxes' joint extent; their count starts near the box count and is
// halved along the side that saves more listings until the listings stay
// within a small multiple of the box count, so storage is linear and a
// query reads about as many listings as boxes hold its cell. A cell lists
// its boxes in box order; boxes may carry a group number, and each listing
// knows where the run of its group in the cell ends, so a caller whose
// boxes come sorted by group can take or pass over a group at once. Empty
// boxes hold nothing and are not stored. Storage comes from the memory
// service.
class CoverGrid {
 public:
  using Box = CornerGrid::Box;

  CoverGrid() = default;
  CoverGrid(const CoverGrid&) = delete;
  CoverGrid& operator=(const CoverGrid&) = delete;
  ~CoverGrid() { Release(); }

  // Stores the boxes (box i is reported as i) with their groups (none:
  // every box a group of its own). False when storage cannot be had (the
  // grid is then empty).
  bool Build(const Box* boxes, int32_t count, const int32_t* groups = nullptr);

  // The listings of the cell that holds (x, y), [*first, *end); false
  // (and an empty span) when no stored box holds the point.
  bool CellOf(int64_t x, int64_t y, int32_t* first, int32_t* end) const {
    *first = *end = 0;
    const int64_t cell = CellAt(x, y);
    if (cell < 0) return false;
    *first = first_[cell];
    *end = first_[cell + 1];
    return *first < *end;
  }
  // The number of the cell that holds (x, y), -1 when no cell does; the
  // cells are numbered 0 .. CellCount() - 1, and cell c lists
  // [CellFirst(c), CellFirst(c + 1)).
  int64_t CellAt(int64_t x, int64_t y) const {
    if (cols_ == 0 || x < originX_ || x >= endX_ || y < originY_ || y >= endY_) return -1;
    return (y - originY_) / stepY_ * cols_ + (x - originX_) / stepX_;
  }
  int64_t CellCount() const { return int64_t{cols_} * rows_; }
  int32_t CellFirst(int64_t cell) const { return first_[cell]; }
  // Listing k: its box, and the listing after the last one of its group's
  // run in the cell.
  int32_t Listed(int32_t k) const { return listed_[k]; }
  int32_t RunEnd(int32_t k) const { return runEnd_[k]; }
  const Box& BoxAt(int32_t i) const { return boxes_[i]; }
  static bool Holds(const Box& b, int64_t x, int64_t y) {
    return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
  }

  // Calls visit(i) for every stored box i that holds (x, y), each once, in
  // box order.
  template <typename Visit>
  void EachHolding(int64_t x, int64_t y, Visit&& visit) const {
    int32_t k = 0, end = 0;
    CellOf(x, y, &k, &end);
    for (; k < end; ++k)
      if (Holds(boxes_[listed_[k]], x, y)) visit(listed_[k]);
  }

 private:
  // Listings of the stored boxes in a grid of cols x rows cells.
  int64_t Listings(int64_t cols, int64_t rows) const;
  void Release();

  Box* boxes_ = nullptr;
  int32_t* first_ = nullptr;   // cell c lists listed_[first_[c], first_[c + 1])
  int32_t* listed_ = nullptr;  // box indexes, cell by cell, in box order
  int32_t* runEnd_ = nullptr;  // per listing: the end of its group's run
  int32_t count_ = 0;
  int64_t originX_ = 0, originY_ = 0, endX_ = 0, endY_ = 0, stepX_ = 1, stepY_ = 1;
  int32_t cols_ = 0, rows_ = 0;
};

#endif  // DOCSTRUCT_LAYOUT_CORNERGRID_H_
