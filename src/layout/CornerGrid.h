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

#endif  // DOCSTRUCT_LAYOUT_CORNERGRID_H_
