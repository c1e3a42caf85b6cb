// Rectangle buckets.
//
// Sizes: the typical height of the flat sample rectangles (their median)
// is the row height, and four times it the tallest rectangle kept in rows;
// the same with widths of the narrow samples for the columns. The rows
// cover the sample's tops from the least to the greatest, the columns its
// left edges; at most about two buckets per item (a wider step when the
// range is large).
#include "layout/RectBuckets.h"

#include <algorithm>

namespace {

constexpr int64_t kExtentFactor = 4;

// Median of the first n values (reordered), at least 1.
int64_t Median(int64_t* v, int32_t n) {
  if (n == 0) return 1;
  std::nth_element(v, v + n / 2, v + n);
  return std::max<int64_t>(1, v[n / 2]);
}

}  // namespace

bool RectBuckets::Axis::Plan(int64_t lo, int64_t hi, int64_t typical, int32_t maxBuckets) {
  origin = lo;
  step = typical;
  limit = typical * kExtentFactor;
  int64_t n = (hi - lo) / step + 1;
  if (n > maxBuckets) {
    n = maxBuckets;
    step = (hi - lo) / maxBuckets + 1;
  }
  count = static_cast<int32_t>(n);
  heads.RemoveAll();
  if (!heads.Reserve(count)) return false;
  for (int32_t i = 0; i < count; ++i) heads.Add(-1);
  return true;
}

bool RectBuckets::Init(const QP_RECT_T* sample, int32_t sampleCount, int32_t capacity) {
  items.RemoveAll();
  large = -1;
  rows.count = cols.count = 0;
  if (!items.Reserve(capacity > 0 ? capacity : 1)) return false;
  CSimpleArray<int64_t> extents{1024, 1};
  if (!extents.Reserve(sampleCount > 0 ? sampleCount : 1)) return false;
  const int32_t maxBuckets = 2 * (capacity > 0 ? capacity : 1) + 16;
  for (int pass = 0; pass < 2; ++pass) {
    const bool flat = pass == 0;
    extents.RemoveAll();
    int64_t lo = 0, hi = 0;
    for (int32_t i = 0; i < sampleCount; ++i) {
      const QP_RECT_T& r = sample[i];
      const int64_t w = static_cast<int64_t>(r.right) - r.left;
      const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
      if (w <= 0 || h <= 0 || (flat ? h > w : w >= h)) continue;
      const int64_t edge = flat ? r.top : r.left;
      lo = extents.count == 0 ? edge : std::min(lo, edge);
      hi = extents.count == 0 ? edge : std::max(hi, edge);
      extents.Add(flat ? h : w);
    }
    if (extents.count == 0) continue;
    Axis& axis = flat ? rows : cols;
    if (!axis.Plan(lo, hi, Median(extents.GetData(), extents.count), maxBuckets)) return false;
  }
  return true;
}

bool RectBuckets::Add(const QP_RECT_T& rect, uint16_t id, uint16_t gate) {
  const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
  if (w <= 0 || h <= 0) return true;
  if (items.count >= items.capacity) return false;
  const int32_t at = items.count;
  int32_t* head = &large;
  if (rows.count > 0 && h <= rows.limit) {
    head = &rows.heads[rows.Bucket(rect.top)];
  } else if (cols.count > 0 && w <= cols.limit) {
    head = &cols.heads[cols.Bucket(rect.left)];
  }
  items.Add(Item{rect, id, gate, *head});
  *head = at;
  return true;
}
