// The seed index against the seed walks (HXLfinder / VXLfinder without an
// index): on small pages where the walk's answer depends on its order, on
// thousands of random pages query by query while lines leave the first
// tree, and for the whole pipeline on the page families that made the seed
// search slow.
#include "layout/SeedIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "layout/XLfinder.h"
#include "pagenorm/XOD.h"
#include "platform/QPMemory.h"
#include "platform/RectUtil.h"
#include "support/FormCompare.h"
#include "support/Fixtures.h"
#include "support/GrowFixtures.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

using dstest::R;

uint16_t Walk(XTree* x, bool vertical) {
  return vertical ? VXLfinder().Execute(x) : HXLfinder().Execute(x);
}

// Regions of one direction, given in walk order by their box and their
// lines' boxes; a line's key is its top (horizontal) or right edge.
struct RegionDraft {
  QP_RECT_T box;
  std::vector<QP_RECT_T> lines;
  uint8_t mark = 0;
};

// Pages where pruning by a region's box is not exact: the walk passes a
// region over once best is above its box, even when a line inside it
// (a line of blanks with an all-zero box) is higher still.
TEST(SeedForms, WalkOrderDecidesAroundLinesOutsideTheirBox) {
  const QP_RECT_T blank = R(0, 0, 0, 0);
  struct Case {
    const char* name;
    std::vector<RegionDraft> regions;
  } cases[] = {
      {"blank line in a region after a higher one: passed over",
       {{R(10, 50, 90, 70), {R(10, 50, 90, 70)}},
        {R(10, 100, 90, 140), {R(10, 100, 90, 120), blank}}}},
      {"blank line in the first region: taken",
       {{R(10, 100, 90, 140), {R(10, 100, 90, 120), blank}},
        {R(10, 50, 90, 70), {R(10, 50, 90, 70)}}}},
      {"two blank lines in one region: the first met",
       {{R(10, 100, 90, 140), {blank, R(10, 100, 90, 120), blank}}}},
      {"blank lines in two regions, the second entered: the first met",
       {{R(10, 100, 90, 140), {R(10, 100, 90, 120), blank}}, {R(10, 100, 90, 140), {blank}}}},
      {"line above its box after the box is passed over",
       {{R(10, 50, 90, 70), {R(10, 60, 90, 70)}}, {R(10, 80, 90, 140), {R(10, 20, 90, 40)}}}},
      {"marked region with a blank line: never a seed",
       {{R(10, 5, 90, 25), {blank}, HF_MARK_HEADER}, {R(10, 50, 90, 70), {R(10, 50, 90, 70)}}}},
      {"far negative page: blank lines are below every region",
       {{R(-2000000000, -2000000000, -1999999900, -1999999980),
         {blank, R(-2000000000, -2000000000, -1999999900, -1999999980)}},
        {R(-2000000000, -1999999970, -1999999900, -1999999950), {blank}}}},
      {"ties across regions: the first met",
       {{R(10, 50, 90, 70), {R(10, 50, 90, 70)}}, {R(110, 50, 190, 70), {R(110, 50, 190, 70)}}}},
  };
  for (const Case& c : cases) {
    for (const bool vertical : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (vertical ? ", vertical" : ", horizontal"));
      XOD xod;
      dstest::XodBuilder xb(xod.tree);
      // Vertical: the page turned, so that a line's right edge plays its top.
      auto turn = [vertical](const QP_RECT_T& r) {
        return vertical ? R(-r.bottom, r.left, -r.top, r.right) : r;
      };
      for (const RegionDraft& draft : c.regions) {
        const uint16_t region =
            xb.Region(vertical ? XN_VREGION : XN_HREGION, turn(draft.box), draft.mark);
        for (const QP_RECT_T& line : draft.lines) {
          const QP_RECT_T r = line.right == 0 && line.bottom == 0 ? line : turn(line);
          if (vertical) {
            xb.VLine(region, r, 80, r.right == 0 ? 0 : 80);
          } else {
            xb.HLine(region, r, 80, r.bottom == 0 ? 0 : 80);
          }
        }
      }
      SeedIndex index;
      ASSERT_TRUE(index.Build(&xod.tree, vertical));
      // Every answer until none is left, the seed leaving after each.
      for (int step = 0; step < 8; ++step) {
        const uint16_t walked = Walk(&xod.tree, vertical);
        ASSERT_EQ(index.Seed(&xod.tree), walked) << "step " << step;
        if (walked == 65535) break;
        xod.tree._RemoveAt(walked);
      }
    }
  }
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

enum Shape {
  kPlain,       // columns of regions, lines inside their boxes
  kBlanks,      // lines of blanks among them (all-zero box, positive page)
  kFar,         // the page near the lowest coordinates, lines of blanks
  kPictureRow,  // one column of two-line regions over a row of pictures, blanks
  kOutside,     // region boxes cut short on either side, lines sticking out
  kExtreme,     // lines at and near the ends of the 32-bit range
  kHeader,      // header and footer regions with lines of blanks
  kTies,        // equal tops across columns and within regions
  kShapeCount,
};

const char* const kShapeNames[] = {"plain",   "blanks",  "far",    "picture row",
                                   "outside", "extreme", "header", "ties"};

class PageMaker {
 public:
  PageMaker(uint32_t seed, int shape) : rng_(seed), shape_(shape) {}

  // Both directions' regions in random order of columns, each column of
  // one direction; the vertical ones the horizontal page turned.
  void Build(XTree& xod) {
    dstest::XodBuilder xb(xod);
    int64_t origin = In(0, 300);
    if (shape_ == kFar) origin = int64_t{-2000000000} + In(0, 1000);
    if (shape_ == kExtreme) origin = In(0, 1) ? int64_t{INT32_MIN} : int64_t{INT32_MAX} - 3000;
    const int columns = shape_ == kPictureRow ? 1 : static_cast<int>(In(1, 6));
    const int regionLines = shape_ == kPictureRow ? 2 : static_cast<int>(In(1, 6));
    const int64_t pitch = shape_ == kTies ? 20 : In(15, 40);
    for (int c = 0; c < columns; ++c) {
      const bool vertical = In(0, 3) == 0;
      const int lines = static_cast<int>(In(1, 30));
      int64_t along = origin + (shape_ == kTies ? 0 : In(0, 60));
      const int64_t across = origin + c * 150;
      uint16_t region = 65535;
      std::vector<QP_RECT_T> held;
      auto close = [&]() {
        if (region == 65535) return;
        Fit(xod, region, held, vertical);
        held.clear();
      };
      for (int l = 0; l < lines; ++l) {
        if (l % regionLines == 0) {
          close();
          uint8_t mark = 0;
          if (shape_ == kHeader && In(0, 3) == 0) mark = In(0, 1) ? HF_MARK_HEADER : HF_MARK_FOOTER;
          region = xb.Region(vertical ? XN_VREGION : XN_HREGION, R(0, 0, 0, 0), mark);
        }
        const int64_t h = shape_ == kTies ? 20 : In(10, 30);
        QP_RECT_T r = Line(across, along, h, vertical);
        const bool blank =
            (shape_ == kBlanks || shape_ == kFar || shape_ == kPictureRow || shape_ == kHeader)
                ? In(0, 2) == 0
                : In(0, 30) == 0;
        if (blank) r = R(0, 0, 0, 0);
        if (vertical) {
          xb.VLine(region, r, 0, blank ? 0 : 80);
        } else {
          xb.HLine(region, r, 0, blank ? 0 : 80);
        }
        if (!blank) held.push_back(r);
        along += shape_ == kTies && In(0, 2) == 0 ? 0 : pitch;
      }
      close();
    }
    if (shape_ == kPictureRow || In(0, 3) == 0) {
      for (int i = static_cast<int>(In(1, 27)); i > 0; --i) {
        const int64_t x = origin + i * 40;
        xb.Region(In(0, 3) ? XN_PICTURE : XN_TABLE,
                  R(Clamp32(x), Clamp32(origin + 1300), Clamp32(x + 35), Clamp32(origin + 1400)));
      }
    }
  }

 private:
  int64_t In(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }

  // A line `h` high (wide) at `along` down the column (leftwards from the
  // column's right edge for vertical lines).
  static QP_RECT_T Line(int64_t across, int64_t along, int64_t h, bool vertical) {
    if (!vertical)
      return R(Clamp32(across), Clamp32(along), Clamp32(across + 120), Clamp32(along + h));
    const int64_t right = across + 3000 - (along - across);
    return R(Clamp32(right - h), Clamp32(across), Clamp32(right), Clamp32(across + 120));
  }

  // The region's box around its lines, now and then cut short or pushed
  // out on the side the seed walk reads (top; right edge).
  void Fit(XTree& t, uint16_t region, const std::vector<QP_RECT_T>& lines, bool vertical) {
    QP_RECT_T box = R(0, 0, 0, 0);
    for (const QP_RECT_T& r : lines) rgW32_UnionRect(&box, &box, &r);
    if (shape_ == kOutside ? In(0, 1) == 0 : In(0, 20) == 0) {
      const int64_t shift = In(-40, 40);
      if (vertical) {
        box.right = Clamp32(int64_t{box.right} + shift);
      } else {
        box.top = Clamp32(int64_t{box.top} + shift);
      }
    }
    if (shape_ == kExtreme && In(0, 3) == 0) {
      if (vertical) {
        box.right = In(0, 1) ? INT32_MIN : INT32_MAX;
      } else {
        box.top = In(0, 1) ? INT32_MIN : INT32_MAX;
      }
    }
    XNODE n = t.GetAt(region);
    n.setRect(box);
    t.SetAt(region, n);
  }

  std::mt19937 rng_;
  int shape_;
};

// A line still in the first tree, from a random slot on (wrapping round);
// 65535 when none is left.
uint16_t SomeLine(const XTree& x, std::mt19937& rng) {
  const int32_t start = std::uniform_int_distribution<int32_t>(0, x.count - 1)(rng);
  for (int32_t k = 0; k < x.count; ++k) {
    const uint16_t id = static_cast<uint16_t>((start + k) % x.count);
    const uint16_t kind = x.IsLive(id) ? x.GetAt(id).kind() : uint16_t{0};
    if (kind == XN_HLINE || kind == XN_VLINE) return id;
  }
  return 65535;
}

// Every seed query, walked and indexed, while lines leave the first tree:
// mostly the seed itself (as growth takes it), often lines elsewhere (as
// the blocks it grows take them).
TEST(SeedForms, EverySeedMatchesTheWalkWhileLinesLeave) {
  int queries = 0;
  for (int shape = 0; shape < kShapeCount; ++shape) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      SCOPED_TRACE(std::string(kShapeNames[shape]) + ", seed " + std::to_string(seed));
      XOD xod;
      XTree* x = &xod.tree;
      PageMaker(seed, shape).Build(*x);
      SeedIndex byDirection[2];
      ASSERT_TRUE(byDirection[0].Build(x, false));
      ASSERT_TRUE(byDirection[1].Build(x, true));
      std::mt19937 rng(seed * 31u + static_cast<uint32_t>(shape));
      for (;;) {
        uint16_t seeds[2];
        for (const bool vertical : {false, true}) {
          seeds[vertical] = Walk(x, vertical);
          ASSERT_EQ(byDirection[vertical].Seed(x), seeds[vertical])
              << (vertical ? "vertical" : "horizontal");
          ++queries;
        }
        const int pick = std::uniform_int_distribution<int>(0, 3)(rng);
        uint16_t gone = pick < 2 ? seeds[pick] : 65535;
        if (gone == 65535) gone = SomeLine(*x, rng);
        if (gone == 65535) break;
        x->_RemoveAt(gone);
      }
    }
  }
  EXPECT_GT(queries, 20000);
}

// The index's storage lacking at any allocation: Build says so and frees
// what it took.
TEST(SeedForms, LackOfStorageIsReported) {
  XOD xod;
  PageMaker(3, kBlanks).Build(xod.tree);
  int refusals = 0;
  for (int n = 1;; ++n) {
    const int64_t before = QP_LiveBlocks();
    bool refused = false;
    {
      SeedIndex index;
      QP_ResetCounters();
      QP_FailAfter(n, false);
      const bool built = index.Build(&xod.tree, false);
      refused = QP_FailedCount() > 0;
      QP_ClearFailure();
      EXPECT_EQ(built, !refused) << n;
      if (built) {
        EXPECT_EQ(index.Seed(&xod.tree), Walk(&xod.tree, false)) << n;
      }
    }
    ASSERT_EQ(QP_LiveBlocks(), before) << n;
    if (!refused) break;
    ++refusals;
  }
  EXPECT_GT(refusals, 0);
}

// The whole pipeline, seed search indexed and literal, byte for byte, on
// small pages of the families where the seed search had cost most, in
// both directions and both modes.
TEST(SeedForms, SlowSeedFamiliesGiveTheSameBytes) {
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const std::string name = family.name;
    if (name != "slow far coordinates" && name != "slow picture row" &&
        name.find("blank") == std::string::npos)
      continue;
    for (const bool vertical : {false, true}) {
      dstest::PageShape shape = dstest::SizedShape(family, 3000);
      shape.verticalText = shape.verticalText || vertical;
      const dstest::SyntheticPage page = dstest::MakePage(shape);
      for (uint16_t options : {uint16_t{0}, uint16_t{OPTION_KEEP_REGIONS}}) {
        const dstest::FormRun indexed = dstest::RunWithForms(
            page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralNone);
        const dstest::FormRun literal = dstest::RunWithForms(
            page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralLineSearch);
        ASSERT_EQ(dstest::CompareRuns(literal, indexed), "")
            << name << (vertical ? " vertical" : "") << " options " << options;
      }
    }
  }
}

}  // namespace
