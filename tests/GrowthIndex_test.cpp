// The indexed searches of text-block growth against the walks they stand
// for: seed, next-line and extension searches, the obstacle checks in both
// trees and the complex-block passes, on random pages of many shapes, query
// by query and for the whole pass, slot for slot; and the fallback to the
// walks when the index storage cannot be had.
#include "layout/GrowthIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "layout/ComplexBlockIndex.h"
#include "layout/NextSTBtoCTBfinder.h"
#include "layout/NextXLtoTBchecker.h"
#include "layout/NextXLtoTBfinder.h"
#include "layout/NextXLtoXLchecker.h"
#include "layout/NextXLtoXLfinder.h"
#include "layout/RankedOrder.h"
#include "layout/XLfinder.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/FormCompare.h"
#include "support/GrowFixtures.h"
#include "support/LineEndFixtures.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

using dstest::R;

enum Shape {
  kColumns,             // a few columns, one region each
  kRegionPerParagraph,  // columns of regions of a few lines
  kGrid,                // many columns of short lines, tops aligned across columns
  kVertical,            // vertical text only
  kMixed,               // both directions, pictures and tables between them
  kBlanks,              // lines of blanks (all-zero box) and lines outside their region
  kNegative,            // the page around and left of / above the origin
  kExtreme,             // coordinates near the 32-bit limits
  kHeader,              // header and footer regions, a header already in the second tree
  kShortLines,          // dozens of columns of 1-3 character lines, touching or overlapping,
                        // some with a character size but an empty box; bands and a table
  kThinType,            // columns of long runs of tiny 3-character lines in short regions,
                        // pictures and tables beside them
  kNarrowColumns,       // many narrow columns of long regular blocks, widths changing
  kTall,                // pages taller than the centre lines' wrap: gaps of whole wraps, so
                        // that lines far below share the centre of a line one pitch away
  kFarBlanks,           // the page near the lowest coordinates, every third line of blanks (its
                        // all-zero box beyond every other line), pictures across the columns
  kShapeCount,
};

const char* ShapeName(int s) {
  static const char* const names[] = {"columns",  "region per paragraph",
                                      "grid",     "vertical",
                                      "mixed",    "blanks",
                                      "negative", "extreme",
                                      "header",   "short lines",
                                      "thin type", "narrow columns",
                                      "tall",     "far blanks"};
  return names[s];
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

uint16_t Low16(int64_t v) { return static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFFu); }

// A random page of the given shape, built into empty trees.
class PageMaker {
 public:
  PageMaker(uint32_t seed, int shape) : rng_(seed), shape_(shape) {}

  void Build(XTree& xod, LTree& sld) {
    dstest::XodBuilder xb(xod);
    dstest::SldBuilder sb(sld);
    switch (shape_) {
      case kNegative:
        origin_ = -In(100, 3000);
        break;
      case kFarBlanks:
        origin_ = -2000000000 + In(0, 1000);
        break;
      case kExtreme:
        origin_ = In(0, 1) ? int64_t{INT32_MIN} + In(0, 50) : int64_t{INT32_MAX} - 40000;
        break;
      default:
        origin_ = In(0, 200);
    }
    const bool tiny = shape_ == kShortLines || shape_ == kThinType || shape_ == kNarrowColumns;
    const bool shortVertical = (tiny || shape_ == kTall) && In(0, 1) == 0;
    const bool horizontal = shape_ != kVertical && !shortVertical;
    const bool vertical = shape_ == kVertical || shape_ == kMixed || shortVertical ||
                          (shape_ != kGrid && !tiny && In(0, shape_ == kBlanks || shape_ == kFarBlanks ? 1 : 5) == 0);
    if (shape_ == kHeader || (tiny && In(0, 1) == 0)) MakeHeader(xb, sb);
    if (horizontal) MakeText(xb, false);
    if (vertical) MakeText(xb, true);
    if (shape_ == kMixed || shape_ == kThinType || shape_ == kFarBlanks || In(0, 3) == 0)
      MakeObstacles(xb);
  }

 private:
  int64_t In(int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng_);
  }

  // Columns of regions. Horizontal: columns side by side, lines downwards;
  // vertical: the mirror (columns stacked, lines leftwards from the right).
  void MakeText(dstest::XodBuilder& xb, bool vert) {
    int columns = static_cast<int>(In(1, 3));
    int regionLines = 0;  // 0: one region per column
    int chars = static_cast<int>(In(10, 40));
    if (shape_ == kRegionPerParagraph || shape_ == kNegative || In(0, 2) == 0)
      regionLines = static_cast<int>(In(2, 6));
    if (shape_ == kGrid) {
      columns = static_cast<int>(In(4, 8));
      regionLines = static_cast<int>(In(4, 6));
      chars = 8;
    }
    if (shape_ == kFarBlanks) {
      columns = static_cast<int>(In(3, 8));
      regionLines = static_cast<int>(In(2, 6));
    }
    if (shape_ == kShortLines) {
      columns = static_cast<int>(In(12, 30));
      regionLines = static_cast<int>(In(0, 5));
      chars = static_cast<int>(In(1, 3));
    }
    const bool longRuns = shape_ == kThinType || shape_ == kNarrowColumns;
    if (shape_ == kThinType) {
      columns = static_cast<int>(In(6, 14));
      regionLines = static_cast<int>(In(2, 4));
      chars = 3;
    }
    if (shape_ == kNarrowColumns) {
      columns = static_cast<int>(In(8, 16));
      regionLines = In(0, 1) == 0 ? 0 : static_cast<int>(In(3, 8));
      chars = static_cast<int>(In(2, 6));
    }
    if (shape_ == kTall) {
      columns = static_cast<int>(In(1, 4));
      regionLines = In(0, 1) == 0 ? 0 : static_cast<int>(In(3, 8));
    }
    const int lines = static_cast<int>(
        In(3, longRuns                                   ? 36
              : shape_ == kTall                          ? 40
              : shape_ == kGrid || shape_ == kShortLines ? 12
                                                         : 16));
    // character height (horizontal) or width; thin type is 12 high, 3 wide
    const int64_t size = shape_ == kThinType ? 12 : In(12, 30);
    const int64_t pitch = size + (shape_ == kShortLines ? In(-3, 3)
                                  : shape_ == kThinType ? In(2, 4)
                                                        : In(6, 20));
    const int64_t length = chars * (shape_ == kThinType ? 3 : size * 3 / 4);
    const bool aligned = shape_ == kGrid || In(0, 1) == 0;  // equal tops across columns
    for (int c = 0; c < columns; ++c) {
      const int64_t across = origin_ + c * (length + In(30, 80));
      int64_t along = origin_ + (aligned ? 0 : In(0, 30));
      uint16_t region = 65535;
      std::vector<QP_RECT_T> inRegion;
      uint16_t regionId = 65535;
      for (int l = 0; l < lines; ++l) {
        if (regionLines == 0 ? l == 0 : l % regionLines == 0) {
          if (regionId != 65535) FitRegion(xb.tree(), regionId, inRegion);
          regionId = xb.Region(vert ? XN_VREGION : XN_HREGION, R(0, 0, 0, 0));
          region = regionId;
          inRegion.clear();
          if (l > 0) along += pitch / 2 + (aligned ? 0 : In(0, 10));
        }
        int64_t step = pitch;
        if (In(0, longRuns ? 20 : 6) == 0) step += In(-pitch / 3, pitch);  // an irregular gap
        if (shape_ == kTall && In(0, 5) == 0) {
          // whole wraps of the centre lines (8192 pixels), now and then a little off
          step += 8192 * In(1, 2) + (In(0, 2) == 0 ? In(-3, 3) : 0);
        }
        int64_t h = size;
        if (In(0, 9) == 0) h = size * 13 / 10;  // another type size
        int64_t len = In(0, 4) == 0 ? length / 2 : length;
        if (longRuns && In(0, 6) == 0) len = length + In(1, length);  // the block widens
        QP_RECT_T r;
        if (!vert) {
          r = R(Clamp32(across), Clamp32(along), Clamp32(across + len), Clamp32(along + h));
        } else {
          const int64_t right = origin_ + 2000 - (along - origin_);  // lines run leftwards
          r = R(Clamp32(right - h), Clamp32(across), Clamp32(right), Clamp32(across + len));
        }
        const bool blank = (shape_ == kBlanks && In(0, 4) == 0) ||
                           (shape_ == kFarBlanks && In(0, 2) == 0) ||
                           In(0, longRuns ? 80 : 40) == 0;
        if (blank) r = R(0, 0, 0, 0);
        if (!blank && shape_ == kShortLines && In(0, 25) == 0) {
          // A character size but no area: the pair's span is the other line alone.
          if (vert) {
            r.left = r.right;
          } else {
            r.bottom = r.top;
          }
        }
        const uint16_t centre = blank ? 0
                                      : Low16(vert ? 4 * (static_cast<int64_t>(r.left) + r.right)
                                                   : 4 * (static_cast<int64_t>(r.top) + r.bottom));
        const uint16_t font = blank ? 0 : Low16(8 * h);
        if (vert) {
          xb.VLine(region, r, centre, font);
        } else {
          xb.HLine(region, r, centre, font);
        }
        if (!blank) inRegion.push_back(r);
        along += step;
      }
      if (regionId != 65535) FitRegion(xb.tree(), regionId, inRegion);
    }
  }

  // The region's box from its lines, sometimes cut short so that lines
  // stick out of it.
  void FitRegion(XTree& t, uint16_t region, const std::vector<QP_RECT_T>& lines) {
    QP_RECT_T box = R(0, 0, 0, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      const QP_RECT_T& r = lines[i];
      box = i == 0 ? r
                   : R(std::min(box.left, r.left), std::min(box.top, r.top),
                       std::max(box.right, r.right), std::max(box.bottom, r.bottom));
    }
    if ((shape_ == kBlanks && In(0, 2) == 0) || In(0, 30) == 0) {
      box.top = Clamp32(int64_t{box.top} + In(0, 40));
      box.right = Clamp32(int64_t{box.right} - In(0, 40));
    }
    XNODE n = t.GetAt(region);
    n.setRect(box);
    t.SetAt(region, n);
  }

  // Pictures and a table (with a cell holding a line) somewhere on the page.
  void MakeObstacles(dstest::XodBuilder& xb) {
    for (int i = static_cast<int>(In(1, 3)); i > 0; --i) {
      const int64_t x = origin_ + In(0, 1500), y = origin_ + In(0, 1500);
      const QP_RECT_T r =
          R(Clamp32(x), Clamp32(y), Clamp32(x + In(5, 300)), Clamp32(y + In(5, 300)));
      const uint16_t id = xb.Region(In(0, 1) ? XN_PICTURE : XN_TABLE, r);
      if (xb.tree().GetAt(id).kind() == XN_TABLE) {
        XNODE cellNode = dstest::XRegion(XN_CELL, r);
        const uint16_t cell = xb.tree().AddLastBelow(cellNode, id);
        xb.HLine(cell, r, Low16(4 * (int64_t{r.top} + r.bottom)), 96);
      }
    }
  }

  // A header region (marked, its lines stay in the first tree) and a
  // header already made in the second tree: a column, a block with lines,
  // and a picture.
  void MakeHeader(dstest::XodBuilder& xb, dstest::SldBuilder& sb) {
    const int64_t y = origin_ + In(0, 600);
    const QP_RECT_T band = R(Clamp32(origin_), Clamp32(y), Clamp32(origin_ + 900), Clamp32(y + 30));
    const uint16_t region = xb.Region(XN_HREGION, band, In(0, 1) ? HF_MARK_HEADER : HF_MARK_FOOTER);
    xb.HLine(region, band, Low16(4 * (int64_t{band.top} + band.bottom)), 8 * 30);
    if (In(0, 1) == 0) xb.HLine(region, R(0, 0, 0, 0), 0, 0);  // blanks, outside the band
    const uint16_t header = sb.Node(LN_HEADER, band);
    const uint16_t column = sb.Node(LN_HCOLUMN, band, header);
    const uint16_t block = sb.Block(LN_HTEXTBLOCK, band, 0, 0, column);
    sb.Line(block, band, Low16(4 * (int64_t{band.top} + band.bottom)), 8 * 30);
    sb.Region(LN_PICTURE, R(band.right - 100, band.top, band.right, band.bottom + 200), 0, 0,
              header);
  }

  std::mt19937 rng_;
  int shape_;
  int64_t origin_ = 0;
};

struct Trees {
  XOD xod;
  SLD sld;
};

std::unique_ptr<Trees> MakeTrees(uint32_t seed, int shape) {
  auto t = std::make_unique<Trees>();
  PageMaker(seed, shape).Build(t->xod.tree, t->sld.tree);
  return t;
}

std::string FirstXodDifference(const XTree& a, const XTree& b) {
  if (a.count != b.count)
    return "slot counts " + std::to_string(a.count) + " and " + std::to_string(b.count);
  for (int32_t i = 0; i < a.count; ++i) {
    if (std::memcmp(&a.entries[i], &b.entries[i], sizeof(XTree::Slot)) != 0)
      return "first tree slot " + std::to_string(i);
  }
  return "";
}

// Growth with the given literal forms; the result flag.
bool Grow(Trees& t, uint32_t forms) {
  Xod2Sld stage;
  stage.literalForms = forms;
  return stage.GrowTextBlock(&t.xod.tree, &t.sld.tree);
}

constexpr uint32_t kLiteral = ds::kLiteralLineSearch | ds::kLiteralComplexBlock;

TEST(GrowthIndex, WholePassMatchesTheWalksSlotForSlot) {
  for (int shape = 0; shape < kShapeCount; ++shape) {
    // the long runs of thin type and narrow columns make pages ten times larger
    const uint32_t seeds = shape == kThinType || shape == kNarrowColumns ? 30
                           : shape == kTall                              ? 40
                                                                         : 250;
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
      auto reference = MakeTrees(seed, shape);
      const bool ok = Grow(*reference, kLiteral);
      for (uint32_t forms :
           {0u, uint32_t{ds::kLiteralLineSearch}, uint32_t{ds::kLiteralComplexBlock}}) {
        auto t = MakeTrees(seed, shape);
        SCOPED_TRACE(std::string(ShapeName(shape)) + ", seed " + std::to_string(seed) +
                     ", literal forms " + std::to_string(forms));
        ASSERT_EQ(Grow(*t, forms), ok);
        ASSERT_EQ(dstest::FirstTreeDifference(reference->sld.tree, t->sld.tree), "");
        ASSERT_EQ(FirstXodDifference(reference->xod.tree, t->xod.tree), "");
      }
    }
  }
}

// A region may hold a line of the other direction: the walks of each
// direction pass over it, but every obstacle check still meets it; a
// header band between the regions is never a seed. The indexed pass must
// give the same trees.
TEST(GrowthIndex, LinesOfTheOtherDirectionInARegion) {
  Trees walked, indexed;
  for (Trees* t : {&walked, &indexed}) {
    dstest::XodBuilder xb(t->xod.tree);
    dstest::SldBuilder sb(t->sld.tree);
    const uint16_t band = xb.Region(XN_HREGION, R(0, 0, 400, 30), HF_MARK_HEADER);
    xb.HLine(band, R(0, 0, 400, 20), 80, 80);
    const uint16_t h = xb.Region(XN_HREGION, R(0, 40, 400, 400));
    xb.HLine(h, R(0, 40, 400, 60), 400, 80);
    xb.VLine(h, R(180, 70, 200, 200), 1520, 80);
    xb.HLine(h, R(0, 80, 400, 100), 720, 80);
    xb.HLine(h, R(0, 120, 400, 140), 1040, 80);
    const uint16_t v = xb.Region(XN_VREGION, R(500, 40, 900, 400));
    xb.VLine(v, R(880, 40, 900, 400), 7120, 80);
    xb.HLine(v, R(500, 200, 800, 220), 1680, 80);
    xb.VLine(v, R(840, 40, 860, 400), 6800, 80);
    xb.VLine(v, R(800, 40, 820, 400), 6480, 80);
  }
  GrowthIndex index;
  ASSERT_TRUE(index.Build(&indexed.xod.tree, &indexed.sld.tree));
  EXPECT_EQ(HXLfinder().Execute(&indexed.xod.tree, &index), HXLfinder().Execute(&walked.xod.tree));
  EXPECT_EQ(VXLfinder().Execute(&indexed.xod.tree, &index), VXLfinder().Execute(&walked.xod.tree));
  ASSERT_TRUE(Grow(walked, kLiteral));
  ASSERT_TRUE(Grow(indexed, 0));
  EXPECT_EQ(dstest::FirstTreeDifference(walked.sld.tree, indexed.sld.tree), "");
  EXPECT_EQ(FirstXodDifference(walked.xod.tree, indexed.xod.tree), "");
}

// Lines at the ends of the 32-bit range: the seed walks start from
// INT32_MAX (least top) and INT32_MIN (greatest right edge) with strict
// comparisons, so a line exactly there is never a seed; the index must
// leave it too, and the whole pass must agree.
TEST(GrowthIndex, LinesAtTheRangeEndsAreNoSeeds) {
  struct Case {
    const char* name;
    uint16_t region, line;
    QP_RECT_T regionRect, lineRect;
  } cases[] = {
      {"top INT32_MAX", XN_HREGION, XN_HLINE, R(0, INT32_MAX - 10, 100, INT32_MAX),
       R(0, INT32_MAX, 100, INT32_MAX)},
      {"right INT32_MIN", XN_VREGION, XN_VLINE, R(INT32_MIN, 0, INT32_MIN + 10, 100),
       R(INT32_MIN, 0, INT32_MIN, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trees walked, indexed;
    for (Trees* t : {&walked, &indexed}) {
      dstest::XodBuilder xb(t->xod.tree);
      dstest::SldBuilder sb(t->sld.tree);
      const uint16_t region = xb.Region(c.region, c.regionRect);
      if (c.line == XN_HLINE) {
        xb.HLine(region, c.lineRect, 80, 80);
      } else {
        xb.VLine(region, c.lineRect, 80, 80);
      }
    }
    GrowthIndex index;
    ASSERT_TRUE(index.Build(&indexed.xod.tree, &indexed.sld.tree));
    EXPECT_EQ(HXLfinder().Execute(&indexed.xod.tree, &index), 65535);
    EXPECT_EQ(VXLfinder().Execute(&indexed.xod.tree, &index), 65535);
    ASSERT_TRUE(Grow(walked, kLiteral));
    ASSERT_TRUE(Grow(indexed, 0));
    EXPECT_EQ(dstest::FirstTreeDifference(walked.sld.tree, indexed.sld.tree), "");
    EXPECT_EQ(FirstXodDifference(walked.xod.tree, indexed.xod.tree), "");
  }
}

// Steps at the edges of the pitch tolerance (pitch 80 eighths: a step is
// within 15 % when 69 <= step <= 91): the windows the index searches must
// hold every step the test can take, for block extension and for complex
// blocks, in both directions.
TEST(GrowthIndex, StepsAtTheToleranceEdgesMatchTheWalks) {
  for (const int step : {68, 69, 70, 90, 91, 92}) {
    for (const bool vertical : {false, true}) {
      SCOPED_TRACE(std::to_string(step) + (vertical ? " vertical" : " horizontal"));
      // Extension: three lines 80 apart start a block; a fourth follows at `step`.
      Trees walked, indexed;
      for (Trees* t : {&walked, &indexed}) {
        dstest::XodBuilder xb(t->xod.tree);
        dstest::SldBuilder sb(t->sld.tree);
        const uint16_t region = xb.Region(vertical ? XN_VREGION : XN_HREGION, R(0, 0, 400, 400));
        for (const int c : {80, 160, 240, 240 + step}) {
          if (vertical) {
            xb.VLineAt(region, static_cast<uint16_t>(3200 - c), 8);
          } else {
            xb.HLineAt(region, static_cast<uint16_t>(c), 8);
          }
        }
      }
      ASSERT_TRUE(Grow(walked, kLiteral));
      ASSERT_TRUE(Grow(indexed, 0));
      EXPECT_EQ(dstest::FirstTreeDifference(walked.sld.tree, indexed.sld.tree), "");
      // Complex blocks: a block of three lines 80 apart and one `step` beyond it.
      SLD sld;
      dstest::SldBuilder sb(sld.tree);
      const uint16_t first = vertical ? sb.VBlock({3200 - 80, 3200 - 160, 3200 - 240}, 8)
                                      : sb.HBlock({80, 160, 240}, 8);
      const uint16_t c = static_cast<uint16_t>(240 + step);
      const uint16_t c2 = static_cast<uint16_t>(c + 80);
      const uint16_t second =
          vertical
              ? sb.VBlock({static_cast<uint16_t>(3200 - c), static_cast<uint16_t>(3200 - c2)}, 8)
              : sb.HBlock({c, c2}, 8);
      ComplexBlockIndex blocks;
      ASSERT_TRUE(blocks.Build(&sld.tree, vertical));
      const uint16_t walk = vertical ? NextSVTBtoCVTBfinder().Execute(&sld.tree, first, false)
                                     : NextSHTBtoCHTBfinder().Execute(&sld.tree, first, false);
      const uint16_t asked = vertical
                                 ? NextSVTBtoCVTBfinder().Execute(&sld.tree, first, false, &blocks)
                                 : NextSHTBtoCHTBfinder().Execute(&sld.tree, first, false, &blocks);
      EXPECT_EQ(walk, step >= 69 && step <= 91 ? second : 65535);
      EXPECT_EQ(asked, walk);
    }
  }
}

// A foreign line inside a growing block's span that the checks pass over
// only because its container's box misses the span (its region's box in
// the first tree, its block's rect in the second) starts to count once
// the block grows into that box: the span cleared for the block before
// must not hide it. Lines 0..5 (tops 0, 20, ..., 100, x 0-100) grow one
// block; the stray line (x 40-60, y 53-58, three times the size) lies
// between lines 2 and 3, its container's box from y 75 down: line 3's
// span misses the box, line 4's meets it, so the block ends at line 3.
TEST(GrowthIndex, ContainerBoxesReachedLaterStillBlock) {
  const QP_RECT_T box = R(0, 75, 100, 300);
  const QP_RECT_T stray = R(40, 53, 60, 58);
  for (const bool inSecondTree : {false, true}) {
    SCOPED_TRACE(inSecondTree ? "stray line in the second tree" : "stray line in the first tree");
    Trees walked, indexed;
    for (Trees* t : {&walked, &indexed}) {
      dstest::XodBuilder xb(t->xod.tree);
      dstest::SldBuilder sb(t->sld.tree);
      const uint16_t region = xb.Region(XN_HREGION, R(0, 0, 100, 112));
      for (int i = 0; i < 6; ++i) {
        const int32_t top = 20 * i;
        xb.HLine(region, R(0, top, 100, top + 12), static_cast<uint16_t>(8 * top + 48), 96);
      }
      if (inSecondTree) {
        const uint16_t block = sb.Block(LN_HTEXTBLOCK, box);
        sb.Line(block, stray, 400, 288);
        LNODE b = t->sld.tree.GetAt(block);
        b.setRect(box);
        t->sld.tree.SetAt(block, b);
      } else {
        xb.HLine(xb.Region(XN_HREGION, box), stray, 400, 288);
      }
    }
    ASSERT_TRUE(Grow(walked, kLiteral));
    ASSERT_TRUE(Grow(indexed, 0));
    EXPECT_EQ(dstest::FirstTreeDifference(walked.sld.tree, indexed.sld.tree), "");
    EXPECT_EQ(FirstXodDifference(walked.xod.tree, indexed.xod.tree), "");
  }
}

// The next-line search takes its fence from the obstacle the last failed
// check found when that one lies in the current line's path; one found
// earlier elsewhere must not be taken. The current line's first candidate
// (another column, same top as its successor, larger type) fails on the
// type size, so the last obstacle found is still the one a check found
// before the search: beside the current line's path, or the current line
// itself. Either taken as the fence would refuse the successor.
TEST(GrowthIndex, EarlierObstacleOutsideThePathIsNoFence) {
  for (const bool itself : {false, true}) {
    SCOPED_TRACE(itself ? "the current line itself" : "a picture beside the path");
    XOD xod;
    SLD sld;
    dstest::XodBuilder xb(xod.tree);
    dstest::SldBuilder sb(sld.tree);
    const uint16_t column = xb.Region(XN_HREGION, R(0, 0, 100, 32));
    const uint16_t current = xb.HLine(column, R(0, 0, 100, 12), 48, 96);
    const uint16_t successor = xb.HLine(column, R(0, 20, 100, 32), 208, 96);
    xb.HLine(xb.Region(XN_HREGION, R(150, 20, 250, 32)), R(150, 20, 250, 32), 208, 125);
    const QP_RECT_T picture = R(110, 0, 140, 100);
    xb.Region(XN_PICTURE, picture);
    GrowthIndex index;
    ASSERT_TRUE(index.Build(&xod.tree, &sld.tree));
    const QP_RECT_T earlier = itself ? R(0, 0, 100, 12) : picture;
    ASSERT_TRUE(index.XodObstacle(&xod.tree, earlier, earlier, 65535, 65535, false));
    EXPECT_EQ(NextHXLtoHXLfinder().Execute(&xod.tree, &sld.tree, current, nullptr), successor);
    EXPECT_EQ(NextHXLtoHXLfinder().Execute(&xod.tree, &sld.tree, current, &index), successor);
  }
}

// A line sticking out of its region's box into the path below a block
// counts as an obstacle only where the box meets the span too. When the
// extension's first candidate (a line of another column at the same
// height, of another type size) fails, the search must not take the
// protruding line as the block's fence: the line beneath the block is
// still free to join it. Horizontal, and mirrored for vertical text.
TEST(GrowthIndex, LineOutsideItsBoxIsNoFenceOfTheBlock) {
  for (const bool vert : {false, true}) {
    SCOPED_TRACE(vert ? "vertical" : "horizontal");
    // Horizontal page coordinates; vertical text turns them a quarter.
    auto place = [vert](int32_t l, int32_t t, int32_t r, int32_t b) {
      return vert ? R(1000 - b, l, 1000 - t, r) : R(l, t, r, b);
    };
    auto centre = [vert](const QP_RECT_T& r) {
      return static_cast<uint16_t>(vert ? 4 * (r.left + r.right) : 4 * (r.top + r.bottom));
    };
    Trees walked, indexed;
    for (Trees* t : {&walked, &indexed}) {
      dstest::XodBuilder xb(t->xod.tree);
      dstest::SldBuilder sb(t->sld.tree);  // the second tree's root
      const uint16_t regionKind = vert ? XN_VREGION : XN_HREGION;
      auto line = [&](uint16_t region, const QP_RECT_T& r, uint16_t font) {
        if (vert) return xb.VLine(region, r, centre(r), font);
        return xb.HLine(region, r, centre(r), font);
      };
      const uint16_t column = xb.Region(regionKind, place(200, 0, 300, 72));
      for (int32_t top : {0, 20, 40, 60}) line(column, place(200, top, 300, top + 12), 96);
      // other column, same height as the fourth line, type 30 % larger
      line(xb.Region(regionKind, place(400, 60, 500, 72)), place(400, 60, 500, 72), 125);
      // the protruding line: its box stops at 150, the line runs on to 210
      line(xb.Region(regionKind, place(0, 54, 150, 58)), place(0, 54, 210, 58), 32);
    }
    ASSERT_TRUE(Grow(walked, kLiteral));
    ASSERT_TRUE(Grow(indexed, 0));
    EXPECT_EQ(dstest::FirstTreeDifference(walked.sld.tree, indexed.sld.tree), "");
    EXPECT_EQ(FirstXodDifference(walked.xod.tree, indexed.xod.tree), "");
    // the case at stake: the walks put all four lines of the column in one block
    const LTree& s = walked.sld.tree;
    int joined = 0;
    for (int32_t i = 0; i < s.count; ++i) {
      const uint16_t id = static_cast<uint16_t>(i);
      const uint16_t k = s.GetAt(id).kind();
      if (!s.IsLive(id) || (k != LN_HTEXTBLOCK && k != LN_VTEXTBLOCK)) continue;
      int n = 0;
      for (uint16_t c = s.GetFirstChildId(id); s.IsLive(c); c = s.GetNextId(c)) ++n;
      joined = std::max(joined, n);
    }
    EXPECT_EQ(joined, 4);
  }
}

// Lines of one direction still in the first tree.
std::vector<uint16_t> LiveLines(const XTree& x, uint16_t kind) {
  std::vector<uint16_t> out;
  for (int32_t i = 0; i < x.count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    if (x.IsLive(id) && x.GetAt(id).kind() == kind) out.push_back(id);
  }
  return out;
}

std::vector<uint16_t> SldBlocks(const LTree& s) {
  std::vector<uint16_t> out;
  for (int32_t i = 0; i < s.count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    const uint16_t k = s.GetAt(id).kind();
    if (s.IsLive(id) && (k == LN_HTEXTBLOCK || k == LN_VTEXTBLOCK)) out.push_back(id);
  }
  return out;
}

// Every search and check, walked and indexed, while lines leave the first
// tree one at a time (into random blocks of the second, as growth moves
// them) and blocks change their rects.
TEST(GrowthIndex, EveryQueryMatchesTheWalkWhileLinesLeave) {
  int queries = 0;
  for (int shape = 0; shape < kShapeCount; ++shape) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(std::string(ShapeName(shape)) + ", seed " + std::to_string(seed));
      auto t = MakeTrees(seed, shape);
      XTree* x = &t->xod.tree;
      LTree* s = &t->sld.tree;
      dstest::SldBuilder sb(*s);  // the root exists already; only Block/Line are used
      for (int b = 0; b < 3; ++b) sb.Block(b == 2 ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, R(0, 0, 0, 0));
      GrowthIndex index;
      ASSERT_TRUE(index.Build(x, s));
      std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(shape));
      auto pick = [&rng](const std::vector<uint16_t>& v) {
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
      };
      for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(HXLfinder().Execute(x, &index), HXLfinder().Execute(x));
        ASSERT_EQ(VXLfinder().Execute(x, &index), VXLfinder().Execute(x));
        std::vector<uint16_t> lines = LiveLines(*x, XN_HLINE);
        const std::vector<uint16_t> vlines = LiveLines(*x, XN_VLINE);
        lines.insert(lines.end(), vlines.begin(), vlines.end());
        if (lines.empty()) break;
        const std::vector<uint16_t> blocks = SldBlocks(*s);
        for (int q = 0; q < 4; ++q, ++queries) {
          const uint16_t a = pick(lines), b = pick(lines), blk = pick(blocks);
          ASSERT_EQ(NextHXLtoHXLfinder().Execute(x, s, a, &index),
                    NextHXLtoHXLfinder().Execute(x, s, a));
          ASSERT_EQ(NextVXLtoVXLfinder().Execute(x, s, a, &index),
                    NextVXLtoVXLfinder().Execute(x, s, a));
          ASSERT_EQ(NextXLtoXLchecker().Execute(x, a, b, &index),
                    NextXLtoXLchecker().Execute(x, a, b));
          ASSERT_EQ(NextXLtoXLcheckerSLD().Execute(x, s, a, b, &index),
                    NextXLtoXLcheckerSLD().Execute(x, s, a, b));
          ASSERT_EQ(NextXLtoTBcheckerXOD().Execute(x, s, a, blk, &index),
                    NextXLtoTBcheckerXOD().Execute(x, s, a, blk));
          ASSERT_EQ(NextXLtoTBcheckerSLD().Execute(x, s, a, blk, &index),
                    NextXLtoTBcheckerSLD().Execute(x, s, a, blk));
          ASSERT_EQ(NextHXLtoHTBfinder().Execute(x, s, blk, &index),
                    NextHXLtoHTBfinder().Execute(x, s, blk));
          ASSERT_EQ(NextVXLtoVTBfinder().Execute(x, s, blk, &index),
                    NextVXLtoVTBfinder().Execute(x, s, blk));
        }
        // A line leaves the first tree for a block of the second, whose rect
        // then covers its lines (or, now and then, something else).
        const uint16_t gone = pick(lines);
        const XNODE xl = x->GetAt(gone);
        const uint16_t into = pick(blocks);
        const uint16_t kind = s->GetAt(into).kind() == LN_HTEXTBLOCK ? LN_HLINE : LN_VLINE;
        LNODE line = dstest::LLine(kind, xl.rect(), xl.centerLine(), xl.fontSize());
        const uint16_t placed = s->AddLastBelow(line, into);
        ASSERT_NE(placed, 65535);
        x->_RemoveAt(gone);
        index.AddPlacedLine(s, placed, into);
        LNODE block = s->GetAt(into);
        const QP_RECT_T br = block.rect();
        const QP_RECT_T lr = xl.rect();
        block.setRect(
            std::uniform_int_distribution<int>(0, 5)(rng) == 0
                ? R(Clamp32(int64_t{lr.left} - 50), Clamp32(int64_t{lr.top} - 50), lr.left, lr.top)
                : (br.right <= br.left
                       ? lr
                       : R(std::min(br.left, lr.left), std::min(br.top, lr.top),
                           std::max(br.right, lr.right), std::max(br.bottom, lr.bottom))));
        block.setFontSize(xl.fontSize());
        s->SetAt(into, block);
      }
    }
  }
  EXPECT_GT(queries, 10000);
}

// The whole grow-mode analysis, line searches indexed and literal, byte
// for byte, on pages of the ordinary families with long regular blocks:
// pages several centre-line wraps tall (long column), many columns with
// equal tops (narrow columns, grid), lines of blanks, and the same as
// vertical text. The extension search reads these pages' candidates in
// order and falls back to the window of centre lines when they settle
// nothing; both must give the walk's blocks.
TEST(GrowthIndex, LongBlockFamiliesGiveTheSameBytes) {
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const std::string name = family.name;
    if (name != "long column" && name != "narrow columns" && name != "blank lines" &&
        name != "grid" && name != "paragraph regions")
      continue;
    for (const bool vertical : {false, true}) {
      dstest::PageShape shape = dstest::SizedShape(family, 3000);
      shape.verticalText = shape.verticalText || vertical;
      const dstest::SyntheticPage page = dstest::MakePage(shape);
      const dstest::FormRun indexed = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, 0, ds::kLiteralNone);
      const dstest::FormRun literal = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, 0, ds::kLiteralLineSearch);
      ASSERT_EQ(dstest::CompareRuns(literal, indexed), "") << name << (vertical ? " vertical" : "");
    }
  }
}

// The whole grow-mode analysis, line searches indexed and literal, byte
// for byte, on small pages of the families where the obstacle checks weigh
// most: thin type in short regions, a region per line (vertical, with a
// table and pictures), skewed lines a region each, lines between pictures,
// bands broken by pictures, touching lines. Their checks meet the placed
// lines of earlier blocks, the growing block's own lines and pictures in
// the second tree, and lines of many columns in the first.
TEST(GrowthIndex, ObstacleHeavyFamiliesGiveTheSameBytes) {
  const char* const families[] = {"slow thin type",
                                  "slow region lines",
                                  "slow skewed line regions",
                                  "slow line regions and pictures",
                                  "slow bands and pictures",
                                  "slow touching lines"};
  int found = 0;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const std::string name = family.name;
    if (std::find(std::begin(families), std::end(families), name) == std::end(families)) continue;
    ++found;
    const dstest::SyntheticPage page = dstest::MakePage(dstest::SizedShape(family, 3000));
    const dstest::FormRun indexed = dstest::RunWithForms(page.nodes, page.width, page.height,
                                                         page.resolution, 0, ds::kLiteralNone);
    const dstest::FormRun literal = dstest::RunWithForms(
        page.nodes, page.width, page.height, page.resolution, 0, ds::kLiteralLineSearch);
    ASSERT_EQ(dstest::CompareRuns(literal, indexed), "") << name;
  }
  EXPECT_EQ(found, 6);
}

// With the n-th allocation failing, growth either still succeeds with the
// output of the walks (the index could not be had, so the walks ran) or
// fails with code 2 like any lack of tree storage; nothing leaks.
TEST(GrowthIndex, LackOfIndexStorageFallsBackToTheWalks) {
  for (int shape : {kRegionPerParagraph, kMixed, kHeader}) {
    SCOPED_TRACE(ShapeName(shape));
    auto reference = MakeTrees(5, shape);
    ASSERT_TRUE(Grow(*reference, kLiteral));
    int sameAsWalks = 0;
    for (int n = 1;; ++n) {
      const int64_t before = QP_LiveBlocks();
      bool refused = false;
      {
        auto t = MakeTrees(5, shape);
        QP_ResetCounters();
        QP_FailAfter(n, false);
        const bool ok = Grow(*t, 0);
        refused = QP_FailedCount() > 0;
        QP_ClearFailure();
        if (ok) {
          ASSERT_EQ(dstest::FirstTreeDifference(reference->sld.tree, t->sld.tree), "") << n;
          ASSERT_EQ(FirstXodDifference(reference->xod.tree, t->xod.tree), "") << n;
          if (refused) ++sameAsWalks;
        }
      }
      ASSERT_EQ(QP_LiveBlocks(), before) << n;
      if (!refused) break;
    }
    EXPECT_GT(sameAsWalks, 0);
  }
}

// The next-line search takes its fence from the line after the current
// one in its region: a line of another column that starts above that
// line but reaches it is refused without a check, and the line itself is
// still the answer. The refused candidate leaves that line as the
// obstacle the following checks ask first; it sticks out of its region's
// box to the right, so a block check whose span meets only the part
// outside the box must still pass it over, as the walk does. With the
// neighbour not in the strip below the current line (another column),
// there is no such fence and the answers are the walk's as well.
TEST(GrowthIndex, NeighbourFenceKeepsTheWalksAnswers) {
  struct Case {
    const char* name;
    QP_RECT_T neighbour;    // the line after the current one in its region
    QP_RECT_T regionBox;    // that region's box
    uint16_t wantNext;      // index into {neighbour, other column}
  };
  const Case cases[] = {
      {"neighbour below, sticking out of its box", R(0, 40, 400, 60), R(0, 0, 100, 60), 0},
      {"neighbour in another column", R(700, 40, 800, 60), R(0, 0, 800, 60), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XOD xod;
    SLD sld;
    dstest::XodBuilder xb(xod.tree);
    dstest::SldBuilder sb(sld.tree);
    const uint16_t column = xb.Region(XN_HREGION, c.regionBox);
    const uint16_t current = xb.HLine(column, R(0, 0, 100, 20), 80, 160);
    const uint16_t neighbour = xb.HLine(column, c.neighbour, 400, 160);
    // Another column: starts below the current line, above the neighbour,
    // and reaches into the neighbour's rows.
    const uint16_t other =
        xb.HLine(xb.Region(XN_HREGION, R(500, 30, 600, 50)), R(500, 30, 600, 50), 320, 160);
    // A block beside the neighbour's protruding part and a line below it.
    const uint16_t below =
        xb.HLine(xb.Region(XN_HREGION, R(150, 100, 250, 120)), R(150, 100, 250, 120), 880, 160);
    const uint16_t block = sb.Block(LN_HTEXTBLOCK, R(150, 45, 250, 58));
    GrowthIndex index;
    ASSERT_TRUE(index.Build(&xod.tree, &sld.tree));
    const uint16_t walked = NextHXLtoHXLfinder().Execute(&xod.tree, &sld.tree, current, nullptr);
    ASSERT_EQ(walked, c.wantNext == 0 ? neighbour : other);
    EXPECT_EQ(NextHXLtoHXLfinder().Execute(&xod.tree, &sld.tree, current, &index), walked);
    const bool free = NextXLtoTBcheckerXOD().Execute(&xod.tree, &sld.tree, below, block, nullptr);
    EXPECT_EQ(NextXLtoTBcheckerXOD().Execute(&xod.tree, &sld.tree, below, block, &index), free);
  }
}

// The search of a candidate order onwards from a position finds what the
// search from the start finds, for every start that lies before the
// bound: runs of equal keys, bounds between, on and past the keys, and
// orders of one entry and none.
TEST(RankedOrder, LowerBoundFromAStartBeforeTheBoundIsTheLowerBound) {
  std::mt19937 rng(17);
  for (const int32_t n : {0, 1, 2, 7, 64, 300}) {
    RankedOrder order;
    ASSERT_TRUE(order.Reserve(n));
    int64_t key = -5;
    for (int32_t i = 0; i < n; ++i) {
      key += std::uniform_int_distribution<int>(0, 2)(rng);  // ties and gaps
      order.Add(key, i, static_cast<uint16_t>(i));
    }
    ASSERT_TRUE(order.Seal(true));
    for (int64_t bound = -6; bound <= key + 1; ++bound) {
      const int32_t want = order.LowerBound(bound);
      for (int32_t start = 0; start <= want; ++start)
        ASSERT_EQ(order.LowerBoundFrom(bound, start), want) << n << " " << bound << " " << start;
    }
  }
}

}  // namespace
