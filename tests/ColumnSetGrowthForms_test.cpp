// Column-set growth from the candidate grid against the walking passes, on
// random roots laid out as rows of columns at a pitch with many places
// across: bands of narrow columns side by side (a vertical page), tall
// columns overlapping across at many widths, columns inverted across or
// wrapped along, sets of several passes (root order shuffled), sizes
// wrapping the 16-bit mean, and pages at the ends of the coordinates.
// Slot for slot, with the sets counted so that the pages keep growing
// sets of several members.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/PassForm.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

QP_RECT_T Held(int64_t l, int64_t t, int64_t r, int64_t b) {
  auto hold = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return R(hold(l), hold(t), hold(r), hold(b));
}

struct RowPage {
  LTree t;

  explicit RowPage(uint32_t seed) {
    dstest::RandomDraw d(seed);
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    t.AddRoot(root);
    const int32_t size = d.OneIn(12) ? d.Int(60000, 70000) : d.Int(4, 200);
    const int32_t pitch = size + (d.OneIn(5) ? d.Int(0, size) : d.Int(0, size / 3));
    // Across: narrow bands side by side, or deep columns that overlap.
    const bool deep = d.OneIn(3);
    const int32_t acrossPitch = deep ? d.Int(5, 60) : d.Int(20, 120);
    const int32_t depthMax = deep ? d.Int(200, 3000) : acrossPitch + d.Int(-10, 10);
    int64_t shiftAlong = 0, shiftAcross = 0;
    switch (d.Int(0, 5)) {
      case 0:
        shiftAlong = -d.Int(1000, 50000);
        shiftAcross = -d.Int(0, 50000);
        break;
      case 1:
        shiftAlong = INT32_MAX - 14 * int64_t{pitch} - d.Int(0, 2000);
        break;
      case 2:
        shiftAlong = INT32_MIN + d.Int(0, 2000);
        shiftAcross = INT32_MAX - 40 * int64_t{acrossPitch};
        break;
      default:
        break;
    }
    struct Planned {
      bool vertical;
      QP_RECT_T rect;
    };
    std::vector<Planned> planned;
    const int32_t places = d.Int(1, 30);
    for (int n = d.Int(1, 160); n > 0; --n) {
      const bool vertical = d.OneIn(3) ? !d.OneIn(4) : d.OneIn(4);
      const int64_t along = shiftAlong + d.Int(0, 12) * int64_t{pitch} + (d.OneIn(3) ? 0 : d.Int(-4, 4));
      const int64_t extent = size + (d.OneIn(3) ? 0 : d.Int(-size / 6, size / 6));
      const int64_t across = shiftAcross + d.Int(0, places) * int64_t{acrossPitch} + d.Int(-3, 3);
      const int64_t depth = d.OneIn(8) ? d.Int(0, 3) : d.Int(1, std::max(1, depthMax));
      QP_RECT_T r = vertical ? Held(across, along, across + depth, along + extent)
                             : Held(along, across, along + extent, across + depth);
      if (d.OneIn(20)) r = vertical ? R(r.right, r.top, r.left, r.bottom) : R(r.left, r.bottom, r.right, r.top);
      if (d.OneIn(25)) {
        const int32_t head = INT32_MAX - d.Int(0, 120), tail = INT32_MIN + d.Int(0, 120);
        r = vertical ? R(r.left, head, r.right, tail) : R(head, r.top, tail, r.bottom);
      }
      if (d.OneIn(30)) r = d.OddRect(true);
      planned.push_back(Planned{vertical, r});
    }
    // Root order: along the row, against it, or shuffled, so that sets
    // grow by one pass, by one pass per member, or in between.
    const int order = d.Int(0, 2);
    auto alongOf = [](const Planned& p) { return p.vertical ? p.rect.top : p.rect.left; };
    if (order == 0) {
      std::stable_sort(planned.begin(), planned.end(),
                       [&](const Planned& a, const Planned& b) { return alongOf(a) < alongOf(b); });
    } else if (order == 1) {
      std::stable_sort(planned.begin(), planned.end(),
                       [&](const Planned& a, const Planned& b) { return alongOf(a) > alongOf(b); });
    }
    for (const Planned& p : planned) {
      if (d.OneIn(25)) {
        // A column out of the root's reach, inside a block.
        LNODE blk = dstest::LNode(LN_HTEXTBLOCK, p.rect);
        const uint16_t b = t.AddLastBelow(blk, 0);
        LNODE c = dstest::LNode(p.vertical ? LN_VCOLUMN : LN_HCOLUMN, p.rect);
        t.AddLastBelow(c, b);
        continue;
      }
      LNODE c = dstest::LNode(p.vertical ? LN_VCOLUMN : LN_HCOLUMN, p.rect);
      const uint16_t id = t.AddLastBelow(c, 0);
      if (d.OneIn(2)) {
        LNODE blk = dstest::LNode(p.vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, p.rect);
        t.AddLastBelow(blk, id);
      }
    }
  }
};

bool Grow(LTree& t, uint32_t literalForms, int32_t* code) {
  Xod2Sld stage;
  stage.literalForms = literalForms;
  const bool ok = stage.GrowColumnSet(&t);
  *code = stage.errorCode;
  return ok;
}

// Members of sets beyond the first, over the sets.
int64_t Joined(const LTree& t) {
  int64_t joined = 0;
  for (int32_t i = 0; i < t.count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    if (!t.IsLive(id)) continue;
    const uint16_t kind = t.GetAt(id).kind();
    if (kind != LN_HCOLUMNSET && kind != LN_VCOLUMNSET) continue;
    for (uint16_t c = t.GetFirstChildId(id); t.IsLive(c); c = t.GetNextId(c))
      joined += c == t.GetFirstChildId(id) ? 0 : 1;
  }
  return joined;
}

TEST(ColumnSetGrowthForms, GridGivesTheSetsOfTheWalksOnRowsOfColumns) {
  int64_t joined = 0;
  for (uint32_t seed = 1; seed <= 4000; ++seed) {
    SCOPED_TRACE(seed);
    RowPage walked(seed), gridded(seed);
    int32_t codeA = 0, codeB = 0;
    const bool a = Grow(walked.t, ds::kLiteralArticle, &codeA);
    const bool b = Grow(gridded.t, ds::kLiteralNone, &codeB);
    ASSERT_EQ(a, b);
    ASSERT_EQ(codeA, codeB);
    ASSERT_EQ(CompareSlots(walked.t, gridded.t), "");
    joined += Joined(walked.t);
  }
  // Enough absorptions that the grid's answers are put to the test.
  EXPECT_GT(joined, 20000);
}

// Refused storage at each of the growth's own requests: the same tree
// (the walks take over), nothing left allocated.
TEST(ColumnSetGrowthForms, RefusedGridStorageFallsBackWithTheSameSets) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    RowPage walked(seed);
    int32_t code = 0;
    Grow(walked.t, ds::kLiteralArticle, &code);
    ASSERT_LE(walked.t.count, 1024);
    for (int32_t n = 1; n <= 8; ++n) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", request " << n);
      RowPage refused(seed);
      const int64_t blocks = QP_LiveBlocks();
      QP_FailAfter(n, n % 2 == 0);
      const bool ok = Grow(refused.t, ds::kLiteralNone, &code);
      QP_ClearFailure();
      EXPECT_TRUE(ok);
      EXPECT_EQ(QP_LiveBlocks(), blocks);
      ASSERT_EQ(CompareSlots(walked.t, refused.t), "");
    }
  }
}

}  // namespace
