// Skew estimate (SlopeCalc) and shear correction (Shifter, DeScrew).
#include "pagenorm/SlopeCalc.h"

#include <gtest/gtest.h>

#include <string>

#include "pagenorm/CIod2Xod.h"
#include "pagenorm/Shifter.h"
#include "support/Fixtures.h"
#include "support/PageNormFixtures.h"

namespace {

using dstest::BuildOnly;
using dstest::PageBuilder;
using dstest::R;
using dstest::ToString;

QP_RECT_T Box(int32_t cx, int32_t cy, int32_t half = 20) {
  return R(cx - half, cy - half, cx + half, cy + half);
}

// The slope of the page after its line bounds are computed.
double PageSlope(PageBuilder& b) {
  XOD xod;
  EXPECT_EQ(BuildOnly(b, xod), 0);
  CIod2Xod stage;
  stage.CalcRgnLineBound(&xod.tree);
  SlopeCalc calc;
  EXPECT_TRUE(calc.Execute(&xod.tree));
  return calc.slope;
}

// One horizontal line whose character centres rise by 1 pixel every 100:
// x centres 800 .. 1200, y centres 498 .. 502.
PageBuilder TiltedLine() {
  PageBuilder b;
  b.Region(REGION_HTEXT, R(0, 0, 2000, 2000)).Line();
  for (int k = 0; k < 5; ++k) b.Char(0xAC00, Box(800 + 100 * k, 498 + k));
  return b;
}

TEST(SlopeCalc, LeastSquaresSlopeOfTheCharacterCentres) {
  PageBuilder one = TiltedLine();
  EXPECT_DOUBLE_EQ(PageSlope(one), 0.01);

  // A vertical line drifting 1 pixel right every 100 pixels down gives
  // its dx/dy; a second, straight vertical line of three samples halves
  // the weight of the first in the mean.
  PageBuilder vertical;
  vertical.Region(REGION_VTEXT, R(0, 0, 2000, 2000)).Line();
  for (int k = 0; k < 3; ++k) vertical.Char(0x4E00, Box(500 + k, 100 + 100 * k));
  EXPECT_DOUBLE_EQ(PageSlope(vertical), 0.01);
  vertical.Line();
  for (int k = 0; k < 3; ++k) vertical.Char(0x4E00, Box(900, 100 + 100 * k));
  EXPECT_DOUBLE_EQ(PageSlope(vertical), 0.005);
}

TEST(SlopeCalc, OnlyCharactersNearTheLineCentreAreSamples) {
  // Two characters on one height (slope 0 between them) and a third small
  // one. The line spans 0..40, so a sample's doubled centre t + b must lie
  // strictly within 20 of the line's doubled centre 40.
  struct Case {
    const char* name;
    int32_t top, bottom;  // of the third character
    bool sample;
  } cases[] = {
      {"a quarter height below the centre", 25, 35, false},
      {"just inside, below", 24, 35, true},
      {"a quarter height above the centre", 5, 15, false},
      {"just inside, above", 5, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageBuilder b;
    b.Region(REGION_HTEXT, R(0, 0, 2000, 2000)).Line();
    b.Char(0xAC00, R(0, 0, 40, 40)).Char(0xAC00, R(100, 0, 140, 40));
    b.Char(0xAC00, R(200, c.top, 210, c.bottom));
    const double slope = PageSlope(b);
    if (c.sample) {
      EXPECT_NE(slope, 0.0);
    } else {
      EXPECT_EQ(slope, 0.0);
    }
  }
}

TEST(SlopeCalc, LinesWithoutTwoUsableCharactersGiveNoSlope) {
  PageBuilder b;
  b.Region(REGION_HTEXT, R(0, 0, 2000, 2000));
  b.Line().Char(0xAC00, Box(100, 100));                          // one sample
  b.Line().Char(0xAC00, Box(100, 300)).Char(32, Box(300, 310));  // a space is no sample
  b.Line().Char(9, Box(100, 500)).Char(13, Box(200, 510)).Char(0xAC00, Box(300, 520));
  b.Line().Char(0xAC00, Box(100, 700)).Char(0xAC00, Box(100, 705, 10));  // one x position
  EXPECT_EQ(PageSlope(b), 0.0);
}

// A hand-built page for the shear: every kind of node with a rectangle.
class ShifterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XTree& t = xod.tree;
    XNODE page;
    ASSERT_TRUE(t.AddRoot(page));
    XNODE text = dstest::XRegion(XN_HREGION, R(100, 100, 900, 900), 0);
    region = t.AddLastBelow(text, 0);
    XNODE l = dstest::XLine(XN_HLINE, R(100, 500, 900, 540));
    line = t.AddLastBelow(l, region);
    XNODE pic = dstest::XRegion(XN_PICTURE, R(100, 1000, 300, 1200), 1);
    picture = t.AddLastBelow(pic, 0);
    XNODE tab = dstest::XRegion(XN_TABLE, R(100, 1300, 500, 1500), 2);
    table = t.AddLastBelow(tab, 0);
    XNODE c = dstest::XRegion(XN_CELL, R(100, 1300, 300, 1500));
    cell = t.AddLastBelow(c, table);
    xod.pageWidth = 1000;
    xod.pageHeight = 2500;
  }
  uint16_t AddChar(uint16_t code, QP_RECT_T r) {
    XNODE ch = dstest::XChar(code, r);
    return xod.tree.AddLastBelow(ch, line);
  }
  std::string RectOf(uint16_t id) { return ToString(xod.tree.GetAt(id).rect()); }

  XOD xod;
  uint16_t region = 0, line = 0, picture = 0, table = 0, cell = 0;
};

TEST_F(ShifterTest, MovesEachAxisUnlessItLeavesThePage) {
  struct Case {
    const char* name;
    double slope;
    QP_RECT_T in;
    QP_RECT_T out;
  } cases[] = {
      // centre (1000, 500): dx = trunc(5 + 0.5), dy = trunc(10 + 0.5)
      {"five right and ten up", 0.01, Box(1000, 500), R(985, 470, 1025, 510)},
      {"right edge beyond the width: only the vertical move", 0.01, R(1090, 500, 1099, 540),
       R(1090, 489, 1099, 529)},
      {"right edge exactly at the width is on the page", 0.01, R(1050, 500, 1095, 540),
       R(1055, 489, 1100, 529)},
      {"top above the page: only the horizontal move", 0.01, R(510, 3, 550, 2000),
       R(520, 3, 560, 2000)},
      // centre (494, 520): dx = trunc(-5.2 - 0.5), dy = trunc(-4.94 - 0.5)
      {"left edge below 0: only the vertical move", -0.01, R(4, 500, 984, 540),
       R(4, 505, 984, 545)},
      {"left edge reaching 0 is on the page", -0.01, R(5, 500, 45, 540), R(0, 500, 40, 540)},
      {"bottom beyond the height: only the horizontal move", -0.01, R(500, 1000, 540, 2499),
       R(483, 1000, 523, 2499)},
  };
  xod.pageWidth = 1100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t id = AddChar(0xAC00, c.in);
    Shifter shifter;
    EXPECT_TRUE(shifter.Execute(&xod, c.slope));
    EXPECT_EQ(RectOf(id), ToString(c.out));
    EXPECT_EQ(ToString(xod.tree.GetAt(id).origRect()), ToString(c.in)) << "origRect stays";
    xod.tree._RemoveAt(id);
  }
}

TEST_F(ShifterTest, MovesCharactersTablesAndCellsOnly) {
  const uint16_t space = AddChar(32, R(400, 500, 420, 540));
  const uint16_t tab = AddChar(9, R(0, 0, 0, 0));
  const uint16_t ret = AddChar(13, R(0, 0, 0, 0));
  Shifter shifter;
  shifter.Execute(&xod, -0.01);
  // table centre (300, 1400): dx = trunc(-14 - 0.5), dy = trunc(-3 - 0.5)
  EXPECT_EQ(RectOf(table), "(86,1303,486,1503)");
  EXPECT_EQ(RectOf(cell), "(86,1302,286,1502)");  // centre (200, 1400)
  EXPECT_EQ(RectOf(region), "(100,100,900,900)");
  EXPECT_EQ(RectOf(line), "(100,500,900,540)");
  EXPECT_EQ(RectOf(picture), "(100,1000,300,1200)");
  EXPECT_EQ(RectOf(space), "(400,500,420,540)");
  EXPECT_EQ(RectOf(tab), "(0,0,0,0)");
  EXPECT_EQ(RectOf(ret), "(0,0,0,0)");
}

TEST_F(ShifterTest, ASlopeOfZeroMovesNothing) {
  const uint16_t ch = AddChar(0xAC00, R(-31, -7, 5, 3));
  const uint16_t other = AddChar(0xAC00, Box(700, 520));
  Shifter shifter;
  shifter.Execute(&xod, 0.0);
  EXPECT_EQ(RectOf(ch), "(-31,-7,5,3)");
  EXPECT_EQ(RectOf(other), ToString(Box(700, 520)));
  EXPECT_EQ(RectOf(table), "(100,1300,500,1500)");
}

TEST(DeScrew, StraightensATiltedLine) {
  PageBuilder b = TiltedLine();
  XOD xod;
  ASSERT_EQ(BuildOnly(b, xod), 0);
  xod.pageWidth = 2000;
  xod.pageHeight = 2000;
  CIod2Xod stage;
  stage.DeScrew(&xod);
  // Characters 3..7 of the tree; all centres end on one height.
  // Each moves 5 right (its y centre is about 500) and 8 to 12 up.
  const char* expected[] = {"(785,470,825,510)", "(885,470,925,510)", "(985,470,1025,510)",
                            "(1085,470,1125,510)", "(1185,470,1225,510)"};
  for (uint16_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ToString(xod.tree.GetAt(static_cast<uint16_t>(3 + k)).rect()), expected[k]);
  }
  EXPECT_EQ(ToString(xod.tree.GetAt(2).rect()), "(780,478,1220,522)")
      << "the bounds are those from before the correction";
}

}  // namespace
