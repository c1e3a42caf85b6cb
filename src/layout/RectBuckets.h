// Rectangles bucketed by position, for existence questions of the form
// "does any stored rectangle meet this span (non-empty intersection) and
// pass this test?".
//
// Flat rectangles (no taller than a limit) are bucketed by their top in
// rows, narrow ones (no wider than a limit) by their left edge in
// columns, and the few large ones (pictures, tables, odd lines) are kept
// in a plain list. A query visits only the rows (or columns) where a
// rectangle meeting the span can start, plus the list. Bucket positions
// are clamped to the covered range, so rectangles and spans anywhere in
// the 32-bit plane are answered exactly; far outliers only make buckets
// coarser. Empty rectangles meet nothing and are not stored.
//
// Each item carries a node id and a `gate`: the id of a container whose
// own rectangle must meet the span too (the caller's test reads it), or
// 65535. The capacity is fixed by Init; Add fails (false) when it is
// reached. Storage comes from the memory service.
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
    int32_t next;  // next item in the same bucket, -1 = none
  };

  // Chooses the bucket sizes from `sample` (typical rectangles, e.g. the
  // page's lines) and makes room for `capacity` items; false when storage
  // is lacking.
  bool Init(const QP_RECT_T* sample, int32_t sampleCount, int32_t capacity);
  // Stores a rectangle; true also for an empty one (not stored), false
  // when the capacity is reached.
  bool Add(const QP_RECT_T& rect, uint16_t id, uint16_t gate);

  // True as soon as `test` returns true for an item meeting `span`.
  template <typename Test>
  bool AnyMeeting(const QP_RECT_T& span, Test&& test) const {
    if (span.right <= span.left || span.bottom <= span.top) return false;
    if (rows.Visit(items, span.top, span.bottom, span, test)) return true;
    if (cols.Visit(items, span.left, span.right, span, test)) return true;
    for (int32_t i = large; i >= 0; i = items[i].next) {
      if (RectsMeet(items[i].rect, span) && test(items[i])) return true;
    }
    return false;
  }

 private:
  // Buckets along one axis, keyed by the rectangle's low edge.
  struct Axis {
    int64_t origin = 0;
    int64_t step = 1;
    int64_t limit = 0;  // greatest extent stored on this axis
    int32_t count = 0;
    CSimpleArray<int32_t> heads{1024, 1};

    bool Plan(int64_t lo, int64_t hi, int64_t extent, int32_t maxBuckets);
    int32_t Bucket(int64_t v) const {
      const int64_t b = (v - origin) / step;
      if (v < origin || b < 0) return 0;
      return b >= count ? count - 1 : static_cast<int32_t>(b);
    }
    // Items whose low edge lies in (low - limit, high) along this axis.
    template <typename Test>
    bool Visit(const CSimpleArray<Item>& all, int32_t low, int32_t high, const QP_RECT_T& span,
               Test& test) const {
      if (count == 0) return false;
      const int32_t last = Bucket(static_cast<int64_t>(high) - 1);
      for (int32_t b = Bucket(static_cast<int64_t>(low) - limit); b <= last; ++b) {
        for (int32_t i = heads[b]; i >= 0; i = all[i].next) {
          if (RectsMeet(all[i].rect, span) && test(all[i])) return true;
        }
      }
      return false;
    }
  };

  CSimpleArray<Item> items{1024, 1};
  Axis rows;       // flat rectangles by top
  Axis cols;       // narrow rectangles by left
  int32_t large = -1;
};

#endif  // DOCSTRUCT_LAYOUT_RECTBUCKETS_H_
