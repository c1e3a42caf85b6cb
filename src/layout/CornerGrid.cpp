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
