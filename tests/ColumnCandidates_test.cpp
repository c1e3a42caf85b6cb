// The bands a growing column enters (ColumnCandidates::EnterBand), held
// against the rule they follow, block by block, on random lists: the
// blocks placed in the band, less those whose rectangle reaches past the
// near edge of the lane's line without overlapping it, plus the blocks
// with an empty rectangle placed at or after the band's start, of those
// still at the root; several bands of one column add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/ColumnCandidates.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"

namespace {

using dstest::ColumnPage;
using dstest::R;

bool Empty(const QP_RECT_T& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Overlap(const QP_RECT_T& a, const QP_RECT_T& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Whether the block is entered by a band [from, to) with the lane's line.
bool Entered(const QP_RECT_T& block, int64_t from, int64_t to, const QP_RECT_T* lane,
             bool horizontal) {
  const int64_t place = ColumnCandidates::Place(block, horizontal);
  if (Empty(block)) return place >= from;
  if (place < from || place >= to) return false;
  if (lane == nullptr || Empty(*lane) || Overlap(*lane, block)) return true;
  const bool reachesPast = horizontal ? block.bottom > lane->top : block.left < lane->right;
  return !reachesPast;
}

class ListDraw : public dstest::RandomDraw {
 public:
  using RandomDraw::RandomDraw;

  // Lanes of blocks side by side (many, so that a band holds more blocks
  // than a line overlaps; now and then tiled edge to edge, all of one
  // width, so that the blocks' edges fall on the edges of the list's
  // cells across the lanes), now and then a block across all lanes, an
  // empty box, a box at the ends of the 32-bit range, a block of the
  // other direction, or a block already in a column.
  void Fill(ColumnPage& page, bool horizontal) {
    horizontal_ = horizontal;
    const uint16_t own = horizontal ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
    const uint16_t other = horizontal ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
    const uint16_t column = page.Node(horizontal ? LN_HCOLUMN : LN_VCOLUMN, R(0, 0, 10, 10));
    const int lanes = Int(1, 40);
    const int perLane = Int(1, 12);
    const int32_t pitch = Int(20, 200);
    tiled_ = OneIn(3);
    // Tiled lanes step by a power of two, their blocks one step long (now
    // and then one unit more), so that a band from a block's place to the
    // next one's is as long as the blocks.
    const int32_t step = tiled_ ? int32_t{1} << Int(3, 7) : Int(10, 120);
    const bool aligned = tiled_ || OneIn(2);
    const int32_t origin = OneIn(5) ? Int(-2000, 0) : 0;
    for (int k = 0; k < lanes * perLane; ++k) {
      const int lane = Int(0, lanes - 1);
      const int32_t across = origin + lane * pitch + (tiled_ ? -(OneIn(4) ? 1 : 0) : Int(-4, 4));
      const int32_t along = origin + Int(0, perLane) * step + (aligned ? 0 : Int(0, step));
      QP_RECT_T r;
      const bool odd = OneIn(15);  // any box, left as drawn
      if (odd) {
        r = OddRect(true);
      } else if (OneIn(20)) {
        r = R(origin, along, origin + lanes * pitch, along + Int(1, step));  // across all lanes
      } else {
        // Tiled blocks now and then reach one unit into the lane before
        // or after.
        const int32_t width = tiled_ ? pitch + (OneIn(4) ? 1 : 0) : pitch - Int(0, pitch / 2);
        const int32_t length = tiled_ ? step + (OneIn(4) ? 1 : 0) : Int(1, 2 * step);
        r = R(across, along, across + width, along + length);
      }
      if (!horizontal && !odd) r = R(10000 - r.bottom, r.left, 10000 - r.top, r.right);
      if (OneIn(25)) r = R(INT32_MIN, r.top, INT32_MAX, r.bottom);
      // The block with one line of its box (the list reads kinds, boxes
      // and parents only).
      const uint16_t kind = OneIn(20) ? other : own;
      const uint16_t block = page.Node(kind, r, OneIn(10) ? column : 0);
      page.Node(kind == LN_HTEXTBLOCK ? LN_HLINE : LN_VLINE, r, block);
    }
  }

  // A place along the growth direction: a block's, near the blocks or at
  // an end.
  int64_t Place(const ColumnPage& page, uint16_t count) {
    if (OneIn(3)) {
      return ColumnCandidates::Place(page.Get(static_cast<uint16_t>(Int(1, count - 1))).rect(),
                                     horizontal_);
    }
    if (OneIn(20)) return OneIn(2) ? INT64_MIN : INT64_MAX;
    return Int(-3000, 12000) * (OneIn(2) ? 1 : -1);
  }

  QP_RECT_T Lane(const ColumnPage& page, uint16_t count) {
    if (OneIn(6)) return OddRect(true);
    // Often the box of a block (as a line of it), cut to one line's depth,
    // or moved across the lanes to overlap the next block by one unit.
    QP_RECT_T r = page.Get(static_cast<uint16_t>(Int(1, count - 1))).rect();
    if (Empty(r)) return r;
    if (OneIn(2)) {
      const int64_t depth = int64_t{r.bottom} - r.top;
      const int64_t width = int64_t{r.right} - r.left;
      if (depth > 2) r.bottom = static_cast<int32_t>(r.top + depth / 2);
      if (width > 2) r.left = static_cast<int32_t>(r.right - width / 2);
    } else if (tiled_ && OneIn(2)) {
      const bool down = OneIn(2);
      if (horizontal_) {
        const int64_t by = int64_t{r.right} - r.left - 1;
        if (by > 0 && r.right < INT32_MAX / 2 && r.left > INT32_MIN / 2) {
          r.left = static_cast<int32_t>(r.left + (down ? -by : by));
          r.right = static_cast<int32_t>(r.right + (down ? -by : by));
        }
      } else {
        const int64_t by = int64_t{r.bottom} - r.top - 1;
        if (by > 0 && r.bottom < INT32_MAX / 2 && r.top > INT32_MIN / 2) {
          r.top = static_cast<int32_t>(r.top + (down ? -by : by));
          r.bottom = static_cast<int32_t>(r.bottom + (down ? -by : by));
        }
      }
    }
    return r;
  }

 private:
  bool tiled_ = false;
  bool horizontal_ = true;
};

TEST(ColumnCandidates, BandsEnterTheBlocksTheirRuleNames) {
  ColumnCandidates candidates;  // one list for every page: its storage is reused
  int crowded = 0;
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    for (const bool horizontal : {true, false}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (horizontal ? " horizontal" : " vertical"));
      ListDraw d(seed);
      ColumnPage page;
      d.Fill(page, horizontal);
      const uint16_t kind = horizontal ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
      candidates.Forget();
      ASSERT_TRUE(candidates.Ready(&page.tree(), kind));
      for (int column = 0; column < 4; ++column) {
        candidates.Rewind();
        std::vector<bool> expected(static_cast<size_t>(candidates.Size()), false);
        const int bands = d.Int(1, 3);
        for (int b = 0; b < bands; ++b) {
          const auto count = static_cast<uint16_t>(page->count);
          int64_t from = d.Place(page, count);
          int64_t to = d.Place(page, count);
          if (from > to && !d.OneIn(4)) std::swap(from, to);
          const QP_RECT_T lane = d.Lane(page, static_cast<uint16_t>(page->count));
          const QP_RECT_T* lanePtr = d.OneIn(5) ? nullptr : &lane;
          candidates.EnterBand(&page.tree(), from, to, lanePtr, horizontal);
          int inBand = 0;
          for (int32_t i = 0; i < candidates.Size(); ++i) {
            const LNODE n = page.Get(candidates.Id(i));
            const int64_t place = ColumnCandidates::Place(n.rect(), horizontal);
            if (place >= from && place < to) ++inBand;
            if (page->GetParentId(candidates.Id(i)) == 0 &&
                Entered(n.rect(), from, to, lanePtr, horizontal))
              expected[static_cast<size_t>(i)] = true;
          }
          if (inBand > 16) ++crowded;
        }
        std::string want;
        std::string got;
        for (int32_t i = 0; i < candidates.Size(); ++i) {
          if (expected[static_cast<size_t>(i)]) want += std::to_string(i) + " ";
        }
        for (int32_t i = candidates.NextActive(0); i >= 0; i = candidates.NextActive(i + 1))
          got += std::to_string(i) + " ";
        ASSERT_EQ(got, want) << "column " << column;
      }
    }
  }
  EXPECT_GT(crowded, 1000);  // bands of many blocks, where the lanes matter
}

}  // namespace
