// Line neighbour searches over the XOD: seed lines, next lines and the two
// obstacle checks between a pair of lines.
#include "layout/NextXLtoXLfinder.h"

#include <gtest/gtest.h>

#include "layout/NextXLtoXLchecker.h"
#include "layout/XLfinder.h"
#include "support/Fixtures.h"
#include "support/GrowFixtures.h"

namespace {

using dstest::R;
using dstest::SldBuilder;
using dstest::XodBuilder;

TEST(XLfinder, HorizontalSeedIsTheTopmostLineFirstMetAmongEquals) {
  XTree x;
  XodBuilder b(x);
  EXPECT_EQ(HXLfinder().Execute(&x), 65535) << "no line";
  const uint16_t hdr = b.Region(XN_HREGION, R(0, 0, 500, 40), HF_MARK_HEADER);
  b.HLine(hdr, R(0, 0, 500, 20), 80, 160);
  const uint16_t v = b.Region(XN_VREGION, R(0, 0, 50, 500));
  b.HLine(v, R(0, 5, 50, 15), 80, 80);  // horizontal line in a vertical region
  const uint16_t r1 = b.Region(XN_HREGION, R(0, 100, 500, 300));
  b.HLine(r1, R(0, 200, 500, 220), 1680, 160);
  const uint16_t first = b.HLine(r1, R(0, 100, 200, 120), 880, 160);
  const uint16_t r2 = b.Region(XN_HREGION, R(0, 100, 500, 300));
  b.HLine(r2, R(300, 100, 500, 120), 880, 160);  // same top, met later
  const uint16_t foot = b.Region(XN_HREGION, R(0, 10, 500, 30), HF_MARK_FOOTER);
  b.HLine(foot, R(0, 10, 500, 30), 160, 160);
  b.Region(XN_PICTURE, R(0, 0, 500, 500));
  EXPECT_EQ(HXLfinder().Execute(&x), first);
  EXPECT_EQ(VXLfinder().Execute(&x), 65535) << "no vertical line";
}

TEST(XLfinder, VerticalSeedIsTheRightmostLineEvenAtOrLeftOfTheOrigin) {
  XTree x;
  XodBuilder b(x);
  const uint16_t v1 = b.Region(XN_VREGION, R(-100, 0, 0, 500));
  const uint16_t leftmost = b.VLine(v1, R(-60, 0, -40, 400), 65136, 160);
  const uint16_t atZero = b.VLine(v1, R(-20, 0, 0, 400), 65456, 160);  // right edge 0
  EXPECT_EQ(VXLfinder().Execute(&x), atZero) << "a line ending at x = 0 still seeds a block";
  x._RemoveAt(atZero);
  EXPECT_EQ(VXLfinder().Execute(&x), leftmost) << "and so does one left of the origin";
  const uint16_t v2 = b.Region(XN_VREGION, R(100, 0, 400, 500));
  const uint16_t right = b.VLine(v2, R(380, 0, 400, 400), 3120, 160);
  b.VLine(v2, R(200, 0, 220, 400), 1680, 160);
  const uint16_t v3 = b.Region(XN_VREGION, R(100, 0, 400, 500), HF_MARK_HEADER);
  b.VLine(v3, R(390, 0, 420, 400), 3240, 160);  // in a header region
  const uint16_t v4 = b.Region(XN_VREGION, R(300, 0, 400, 500));
  b.VLine(v4, R(380, 0, 400, 400), 3120, 160);  // same right, met later
  const uint16_t h = b.Region(XN_HREGION, R(0, 0, 900, 20));
  b.HLine(h, R(0, 0, 900, 20), 80, 160);
  EXPECT_EQ(VXLfinder().Execute(&x), right);
}

// A column of lines 20 pixels high at 40-pixel steps, x 0..200, font 160.
class NextLineTest : public ::testing::Test {
 protected:
  NextLineTest() : xb(x), sb(s) {}
  uint16_t Line(uint16_t region, int32_t top, uint16_t font = 160, int32_t left = 0,
                int32_t right = 200) {
    return xb.HLine(region, R(left, top, right, top + 20),
                    static_cast<uint16_t>((2 * top + 20) * 4), font);
  }
  uint16_t Next(uint16_t cur) { return NextHXLtoHXLfinder().Execute(&x, &s, cur); }
  XTree x;
  LTree s;
  XodBuilder xb;
  SldBuilder sb;
};

TEST_F(NextLineTest, NearestSimilarLineBelow) {
  const uint16_t r = xb.Region(XN_HREGION, R(0, 0, 600, 400));
  const uint16_t a = Line(r, 0);
  Line(r, 10, 160, 300, 500);  // would be nearest, but its top is above a's bottom
  const uint16_t b = Line(r, 40);
  const uint16_t c = Line(r, 80);
  EXPECT_EQ(Next(a), b);
  EXPECT_EQ(Next(b), c);
  EXPECT_EQ(Next(c), 65535);
  EXPECT_EQ(Next(65535), 65535);
}

TEST_F(NextLineTest, CharacterSizeMustBeWithinTwentyPercent) {
  struct Case {
    const char* name;
    uint16_t curFont, nextFont;
    bool found;
  } cases[] = {
      {"19 % larger", 100, 119, true},
      {"20 % larger: at the threshold", 100, 120, false},
      {"30 % larger", 100, 130, false},
      {"reference is the current line", 120, 100, true},
      {"current size 0 never has a successor", 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    XTree xt;
    XodBuilder b(xt);
    LTree st;
    SldBuilder sdummy(st);
    const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 100));
    const uint16_t cur = b.HLine(r, R(0, 0, 200, 20), 80, k.curFont);
    const uint16_t nxt = b.HLine(r, R(0, 40, 200, 60), 400, k.nextFont);
    EXPECT_EQ(NextHXLtoHXLfinder().Execute(&xt, &st, cur), k.found ? nxt : 65535);
  }
}

// A rejected line directly below also blocks the lines behind it; one off
// to the side does not.
TEST_F(NextLineTest, RejectedLineBlocksOnlyWhenInTheWay) {
  const uint16_t r = xb.Region(XN_HREGION, R(0, 0, 600, 400));
  const uint16_t a = Line(r, 0, 160, 0, 200);
  Line(r, 40, 208, 0, 200);  // 30 % larger, directly below
  Line(r, 80, 160, 0, 200);
  EXPECT_EQ(Next(a), 65535);

  XTree x2;
  XodBuilder b2(x2);
  const uint16_t r2 = b2.Region(XN_HREGION, R(0, 0, 600, 400));
  const uint16_t a2 = b2.HLine(r2, R(0, 0, 200, 20), 80, 160);
  b2.HLine(r2, R(300, 40, 500, 60), 400, 208);  // larger, off to the side
  const uint16_t c2 = b2.HLine(r2, R(0, 80, 200, 100), 720, 160);
  EXPECT_EQ(NextHXLtoHXLfinder().Execute(&x2, &s, a2), c2);
}

TEST_F(NextLineTest, ObstaclesBetweenThePair) {
  struct Case {
    const char* name;
    int obstacle;  // 0 none, 1 picture, 2 table, 3 SLD line, 4 touching picture
    bool found;
  } cases[] = {
      {"nothing in between", 0, true},
      {"picture in another region's column overlaps the span", 1, false},
      {"table overlaps the span", 2, false},
      {"line already placed in the SLD", 3, false},
      {"picture touching the span edge to edge", 4, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    XTree xt;
    XodBuilder b(xt);
    LTree st;
    SldBuilder sbl(st);
    const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 200));
    const uint16_t cur = b.HLine(r, R(0, 0, 200, 20), 80, 160);
    const uint16_t nxt = b.HLine(r, R(0, 60, 200, 80), 560, 160);
    switch (k.obstacle) {
      case 1: b.Region(XN_PICTURE, R(150, 30, 400, 50)); break;
      case 2: b.Region(XN_TABLE, R(190, 0, 400, 300)); break;
      case 3: {
        const uint16_t blk = sbl.Block(LN_HTEXTBLOCK, R(100, 30, 300, 50));
        sbl.Line(blk, R(100, 30, 300, 50), 320, 160);
        break;
      }
      case 4: b.Region(XN_PICTURE, R(200, 0, 400, 80)); break;
      default: break;
    }
    EXPECT_EQ(NextHXLtoHXLfinder().Execute(&xt, &st, cur), k.found ? nxt : 65535);
  }
}

// Equal tops: the candidate met last in the whole-tree walk wins, even when
// the other one was found first in the current line's own region.
TEST_F(NextLineTest, EqualTopsLastMetInTheWholeTreeWalkWins) {
  const uint16_t r0 = xb.Region(XN_HREGION, R(0, 0, 600, 100));
  const uint16_t r1 = xb.Region(XN_HREGION, R(0, 0, 600, 100));
  const uint16_t cur = Line(r0, 0, 160, 200, 300);
  Line(r0, 40, 160, 400, 500);  // found first, in cur's region
  const uint16_t later = Line(r1, 40, 160, 0, 100);
  EXPECT_EQ(Next(cur), later);
}

TEST(NextVLine, NearestSimilarLineToTheLeft) {
  XTree x;
  XodBuilder b(x);
  LTree s;
  SldBuilder sb(s);
  const uint16_t r = b.Region(XN_VREGION, R(0, 0, 400, 400));
  const uint16_t right = b.VLine(r, R(360, 0, 380, 300), 2960, 160);
  const uint16_t far = b.VLine(r, R(200, 0, 220, 300), 1680, 160);
  const uint16_t near = b.VLine(r, R(320, 0, 340, 300), 2640, 160);
  b.VLine(r, R(350, 310, 370, 400), 2880, 160);  // right edge beyond cur's left
  const uint16_t other = b.Region(XN_VREGION, R(500, 0, 900, 300));  // left of it > cur's left
  b.VLine(other, R(500, 0, 520, 300), 4080, 160);
  EXPECT_EQ(NextVXLtoVXLfinder().Execute(&x, &s, right), near);
  EXPECT_EQ(NextVXLtoVXLfinder().Execute(&x, &s, near), far);
  EXPECT_EQ(NextVXLtoVXLfinder().Execute(&x, &s, far), 65535);
  EXPECT_EQ(NextHXLtoHXLfinder().Execute(&x, &s, right), 65535) << "horizontal search";
}

TEST(NextXLtoXLchecker, KindsThatBlockAndKindsThatDoNot) {
  XTree x;
  XodBuilder b(x);
  LTree s;
  SldBuilder sb(s);
  const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 200));
  const uint16_t a = b.HLine(r, R(0, 0, 100, 20), 80, 160);
  const uint16_t c = b.HLine(r, R(100, 60, 200, 80), 560, 160);
  // A text region covering the span is no obstacle, nor is the pair itself.
  b.Region(XN_HREGION, R(0, 0, 500, 500));
  EXPECT_TRUE(NextXLtoXLchecker().Execute(&x, a, c));
  EXPECT_TRUE(NextXLtoXLcheckerSLD().Execute(&x, &s, a, c));
  // A vertical line in a vertical region elsewhere on the page blocks.
  const uint16_t v = b.Region(XN_VREGION, R(600, 0, 700, 500));
  b.VLine(v, R(150, 30, 160, 50), 1240, 80);
  EXPECT_FALSE(NextXLtoXLchecker().Execute(&x, a, c));
  // A non-live line fails the check rather than read a stale record.
  EXPECT_FALSE(NextXLtoXLchecker().Execute(&x, a, 65535));
  // Picture and header node in the SLD are no obstacle for this check;
  // only lines are.
  const uint16_t hdr = sb.Node(LN_HEADER, R(0, 0, 200, 200));
  sb.Region(LN_PICTURE, R(0, 0, 200, 200), 0, 0, hdr);
  EXPECT_TRUE(NextXLtoXLcheckerSLD().Execute(&x, &s, a, c));
  const uint16_t col = sb.Node(LN_HCOLUMN, R(0, 0, 0, 0), hdr);
  const uint16_t blk = sb.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0), 0, 0, col);
  sb.Line(blk, R(50, 19, 60, 30), 200, 80);
  EXPECT_FALSE(NextXLtoXLcheckerSLD().Execute(&x, &s, a, c));
}

// The checks run from inside another walk of the same tree: the outer
// visitor must be installed again afterwards.
TEST(NextXLtoXLchecker, NestedWalkRestoresTheOuterClient) {
  XTree x;
  XodBuilder b(x);
  const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 200));
  const uint16_t a = b.HLine(r, R(0, 0, 100, 20), 80, 160);
  const uint16_t c = b.HLine(r, R(0, 60, 100, 80), 560, 160);
  struct Outer : JTreeClient {
    XTree* t = nullptr;
    uint16_t a = 0, c = 0;
    int entered = 0;
    int32_t OnEnterNode(uint16_t) override {
      ++entered;
      EXPECT_TRUE(NextXLtoXLchecker().Execute(t, a, c));
      EXPECT_EQ(t->client, this);
      return WALK_CONTINUE;
    }
  } outer;
  outer.t = &x;
  outer.a = a;
  outer.c = c;
  EXPECT_EQ(RunWalk(&x, &outer), WalkResult::kCompleted);
  EXPECT_EQ(outer.entered, 6) << "page, region, two lines, two characters";
  EXPECT_EQ(x.client, nullptr);
}

}  // namespace
