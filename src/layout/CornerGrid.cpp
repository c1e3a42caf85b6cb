#include "layout/CornerGrid.h"

#include <algorithm>

#include "platform/QPMemory.h"
#include "tree/CSimpleArray.h"

void CornerGrid::Release() {
  if (boxes_ != nullptr) QP_Free(boxes_);
  if (next_ != nullptr) QP_Free(next_);
  if (heads_ != nullptr) QP_Free(heads_);
  boxes_ = nullptr;
  next_ = nullptr;
  heads_ = nullptr;
  count_ = 0;
  large_ = -1;
  nx_ = ny_ = 0;
}

bool CornerGrid::Build(const Box* boxes, int32_t count) {
  Release();
  boxes_ = QP_AllocRecords<Box>(count);
  next_ = QP_AllocRecords<int32_t>(count);
  if (boxes_ == nullptr || next_ == nullptr) {
    Release();
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    boxes_[i] = boxes[i];
    next_[i] = -1;
  }
  count_ = count;
  if (!Plan(count)) {
    Release();
    return false;
  }
  // Filled from the last box to the first, so every list runs in box order.
  for (int32_t i = count - 1; i >= 0; --i) {
    const Box& b = boxes_[i];
    if (b.right <= b.left || b.bottom <= b.top) continue;
    int32_t* head = &large_;
    if (nx_ > 0 && b.right - b.left <= stepX_ && b.bottom - b.top <= stepY_)
      head = &heads_[static_cast<int64_t>(Row(b.top)) * nx_ + Col(b.left)];
    next_[i] = *head;
    *head = i;
  }
  return true;
}

bool CornerGrid::Plan(int32_t count) {
  int64_t* sizes = QP_AllocRecords<int64_t>(count);
  if (sizes == nullptr) return false;
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Box& b = boxes_[i];
    if (b.right > b.left && b.bottom > b.top) sizes[n++] = b.right - b.left;
  }
  if (n == 0) {
    QP_Free(sizes);
    return true;  // nothing to store: no cells
  }
  std::nth_element(sizes, sizes + n / 2, sizes + n);
  stepX_ = std::max<int64_t>(1, 2 * sizes[n / 2]);
  n = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Box& b = boxes_[i];
    if (b.right > b.left && b.bottom > b.top) sizes[n++] = b.bottom - b.top;
  }
  std::nth_element(sizes, sizes + n / 2, sizes + n);
  stepY_ = std::max<int64_t>(1, 2 * sizes[n / 2]);
  QP_Free(sizes);

  // The cells cover the corners of the boxes that fit one cell.
  bool any = false;
  int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Box& b = boxes_[i];
    if (b.right <= b.left || b.bottom <= b.top) continue;
    if (b.right - b.left > stepX_ || b.bottom - b.top > stepY_) continue;
    minX = any ? std::min(minX, b.left) : b.left;
    maxX = any ? std::max(maxX, b.left) : b.left;
    minY = any ? std::min(minY, b.top) : b.top;
    maxY = any ? std::max(maxY, b.top) : b.top;
    any = true;
  }
  if (!any) return true;  // every box in the list
  originX_ = minX;
  originY_ = minY;
  // Coarser cells (a box still fits the cell it had) until there are not
  // many more cells than boxes.
  const int64_t cap = 4 * static_cast<int64_t>(count) + 64;
  int64_t cols = 0, rows = 0;
  for (;;) {
    cols = (maxX - minX) / stepX_ + 1;
    rows = (maxY - minY) / stepY_ + 1;
    if (cols <= cap && rows <= cap && cols * rows <= cap) break;
    if (cols >= rows) {
      stepX_ *= 2;
    } else {
      stepY_ *= 2;
    }
  }
  heads_ = QP_AllocRecords<int32_t>(cols * rows);
  if (heads_ == nullptr) return false;
  for (int64_t i = 0; i < cols * rows; ++i) heads_[i] = -1;
  nx_ = static_cast<int32_t>(cols);
  ny_ = static_cast<int32_t>(rows);
  return true;
}

void CoverGrid::Release() {
  if (boxes_ != nullptr) QP_Free(boxes_);
  if (first_ != nullptr) QP_Free(first_);
  if (listed_ != nullptr) QP_Free(listed_);
  if (runEnd_ != nullptr) QP_Free(runEnd_);
  runEnd_ = nullptr;
  boxes_ = nullptr;
  first_ = nullptr;
  listed_ = nullptr;
  count_ = cols_ = rows_ = 0;
}

namespace {

bool IsEmpty(const CornerGrid::Box& b) { return b.right <= b.left || b.bottom <= b.top; }

// Cells of `step` from `origin` that [lo, hi) covers (hi > lo, both inside
// the grid's extent).
int64_t Covered(int64_t lo, int64_t hi, int64_t origin, int64_t step) {
  return (hi - 1 - origin) / step - (lo - origin) / step + 1;
}

int64_t StepFor(int64_t extent, int64_t cells) { return (extent + cells - 1) / cells; }

}  // namespace

int64_t CoverGrid::Listings(int64_t cols, int64_t rows) const {
  const int64_t sx = StepFor(endX_ - originX_, cols), sy = StepFor(endY_ - originY_, rows);
  int64_t n = 0;
  for (int32_t i = 0; i < count_; ++i) {
    const Box& b = boxes_[i];
    if (IsEmpty(b)) continue;
    n += Covered(b.left, b.right, originX_, sx) * Covered(b.top, b.bottom, originY_, sy);
  }
  return n;
}

bool CoverGrid::Build(const Box* boxes, int32_t count, const int32_t* groups) {
  Release();
  boxes_ = QP_AllocRecords<Box>(count);
  if (boxes_ == nullptr) return false;
  int32_t stored = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Box& b = boxes[i];
    boxes_[i] = b;
    if (IsEmpty(b)) continue;
    originX_ = stored == 0 ? b.left : std::min(originX_, b.left);
    originY_ = stored == 0 ? b.top : std::min(originY_, b.top);
    endX_ = stored == 0 ? b.right : std::max(endX_, b.right);
    endY_ = stored == 0 ? b.bottom : std::max(endY_, b.bottom);
    ++stored;
  }
  count_ = count;
  if (stored == 0) return true;  // nothing holds any point: no cells

  // About as many cells as boxes, but none below a quarter of the median
  // box on its side (a median box then covers at most five cells each
  // way), then halved along the better side while the listings run over
  // the bound.
  int64_t side = 1;
  while (side * side < stored) ++side;
  int64_t* sizes = QP_AllocRecords<int64_t>(stored);
  if (sizes == nullptr) {
    Release();
    return false;
  }
  auto cellsFor = [&](int64_t extent, auto size) {
    int32_t n = 0;
    for (int32_t i = 0; i < count_; ++i)
      if (!IsEmpty(boxes_[i])) sizes[n++] = size(boxes_[i]);
    std::nth_element(sizes, sizes + n / 2, sizes + n);
    return std::min({side, extent, std::max<int64_t>(1, 4 * extent / sizes[n / 2])});
  };
  int64_t cols = cellsFor(endX_ - originX_, [](const Box& b) { return b.right - b.left; });
  int64_t rows = cellsFor(endY_ - originY_, [](const Box& b) { return b.bottom - b.top; });
  QP_Free(sizes);
  const int64_t bound = 8 * static_cast<int64_t>(stored) + 1024;
  int64_t listings = Listings(cols, rows);
  while (listings > bound && (cols > 1 || rows > 1)) {
    const int64_t byCols = cols > 1 ? Listings((cols + 1) / 2, rows) : INT64_MAX;
    const int64_t byRows = rows > 1 ? Listings(cols, (rows + 1) / 2) : INT64_MAX;
    if (byCols <= byRows) {
      cols = (cols + 1) / 2;
      listings = byCols;
    } else {
      rows = (rows + 1) / 2;
      listings = byRows;
    }
  }
  stepX_ = StepFor(endX_ - originX_, cols);
  stepY_ = StepFor(endY_ - originY_, rows);
  // The cells the steps reach (rounding up may leave the last ones empty).
  cols = (endX_ - 1 - originX_) / stepX_ + 1;
  rows = (endY_ - 1 - originY_) / stepY_ + 1;

  first_ = QP_AllocRecords<int32_t>(cols * rows + 1);
  listed_ = QP_AllocRecords<int32_t>(listings);
  runEnd_ = QP_AllocRecords<int32_t>(listings);
  if (first_ == nullptr || listed_ == nullptr || runEnd_ == nullptr || listings > INT32_MAX) {
    Release();
    return false;
  }
  cols_ = static_cast<int32_t>(cols);
  rows_ = static_cast<int32_t>(rows);
  for (int64_t c = 0; c <= cols * rows; ++c) first_[c] = 0;
  // Counts per cell (shifted by one), their running sums, then the fill.
  auto eachCell = [&](const Box& b, auto&& f) {
    const int64_t x0 = (b.left - originX_) / stepX_, x1 = (b.right - 1 - originX_) / stepX_;
    const int64_t y0 = (b.top - originY_) / stepY_, y1 = (b.bottom - 1 - originY_) / stepY_;
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) f(y * cols + x);
  };
  for (int32_t i = 0; i < count_; ++i)
    if (!IsEmpty(boxes_[i])) eachCell(boxes_[i], [&](int64_t c) { ++first_[c + 1]; });
  for (int64_t c = 0; c < cols * rows; ++c) first_[c + 1] += first_[c];
  for (int32_t i = 0; i < count_; ++i)
    if (!IsEmpty(boxes_[i])) eachCell(boxes_[i], [&](int64_t c) { listed_[first_[c]++] = i; });
  // The fill moved every start to the next cell's: shift them back.
  for (int64_t c = cols * rows; c > 0; --c) first_[c] = first_[c - 1];
  first_[0] = 0;
  // Runs, from the end of each cell back.
  for (int64_t c = 0; c < cols * rows; ++c) {
    for (int32_t k = first_[c + 1] - 1; k >= first_[c]; --k) {
      const bool joins = k + 1 < first_[c + 1] && groups != nullptr &&
                         groups[listed_[k]] == groups[listed_[k + 1]];
      runEnd_[k] = joins ? runEnd_[k + 1] : k + 1;
    }
  }
  return true;
}
