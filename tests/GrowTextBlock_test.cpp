// Text-block growth from the lines of the XOD: the start rule, block
// extension with its tests in order, obstacles, vertical text, the order of
// the blocks under the root, and failure on lack of memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "layout/NextXLtoTBchecker.h"
#include "layout/NextXLtoTBfinder.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/GrowFixtures.h"

namespace {

using dstest::HLineRect;
using dstest::R;
using dstest::operator==;
using dstest::SldBuilder;
using dstest::XodBuilder;

// The root's children: "H" or "V" for a text block followed by its lines'
// centres, other kinds by their number; e.g. "V{3120 2800} H{800 880} 21".
std::string Blocks(const LTree& s) {
  std::ostringstream o;
  bool firstChild = true;
  for (uint16_t b = s.GetFirstChildId(0); s.IsLive(b); b = s.GetNextId(b)) {
    if (!firstChild) o << " ";
    firstChild = false;
    const uint16_t kind = s.GetAt(b).kind();
    if (kind != LN_HTEXTBLOCK && kind != LN_VTEXTBLOCK) {
      o << kind;
      continue;
    }
    o << (kind == LN_HTEXTBLOCK ? "H{" : "V{");
    bool firstLine = true;
    for (uint16_t l = s.GetFirstChildId(b); s.IsLive(l); l = s.GetNextId(l)) {
      if (!firstLine) o << " ";
      firstLine = false;
      o << s.GetAt(l).centerLine();
    }
    o << "}";
  }
  return o.str();
}

class GrowTest : public ::testing::Test {
 protected:
  GrowTest() : xb(x), sb(s) {}
  // Horizontal lines 10 pixels high (font 80) at the given centres, all in
  // one region spanning x 0..200.
  void HLines(std::initializer_list<uint16_t> centres) {
    const uint16_t r = xb.Region(XN_HREGION, R(0, 0, 200, 2000));
    for (uint16_t c : centres) xb.HLineAt(r, static_cast<uint16_t>(c), 10);
  }
  bool Grow() { return stage.GrowTextBlock(&x, &s); }
  int LinesLeftInXod() {
    int n = 0;
    for (uint16_t r = x.GetFirstChildId(0); x.IsLive(r); r = x.GetNextId(r))
      n += dstest::ChildCount(x, r);
    return n;
  }
  XTree x;
  LTree s;
  XodBuilder xb;
  SldBuilder sb;
  Xod2Sld stage;
};

// The start rule on the first three lines' centres (eighths of a pixel):
// A = c1 - c0 against B = c2 - c1 with the ratio 1.15.
TEST_F(GrowTest, StartRuleOnTheFirstThreeCentres) {
  struct Case {
    const char* name;
    std::vector<uint16_t> centres;
    const char* blocks;
  } cases[] = {
      {"single line", {800}, "H{800}"},
      {"two lines", {800, 880}, "H{800 880}"},
      {"A 80, B 160: a pair, then the third alone", {800, 880, 1040}, "H{1040} H{800 880}"},
      {"A 160, B 80: the seed alone", {800, 960, 1040}, "H{960 1040} H{800}"},
      {"A 80, B 90: three lines", {800, 880, 970}, "H{800 880 970}"},
      {"A 80, B 92: B is exactly A x 1.15, still three", {800, 880, 972}, "H{800 880 972}"},
      {"A 80, B 96: two", {800, 880, 976}, "H{976} H{800 880}"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    XTree xt;
    XodBuilder b(xt);
    LTree st;
    SldBuilder sbl(st);
    const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 2000));
    for (uint16_t c : k.centres) b.HLineAt(r, static_cast<uint16_t>(c), 10);
    Xod2Sld st2;
    ASSERT_TRUE(st2.GrowTextBlock(&xt, &st));
    EXPECT_EQ(Blocks(st), k.blocks);
    EXPECT_EQ(dstest::ChildCount(xt, r), 0) << "every line has left the XOD";
  }
}

TEST_F(GrowTest, BlockFieldsAndCharactersAfterGrowth) {
  HLines({800, 880, 960});
  ASSERT_TRUE(Grow());
  const uint16_t blk = s.GetFirstChildId(0);
  const LNODE b = s.GetAt(blk);
  EXPECT_EQ(b.kind(), LN_HTEXTBLOCK);
  EXPECT_TRUE(b.rect() == R(0, 95, 200, 125)) << dstest::ToString(b.rect());
  EXPECT_EQ(b.fontSize(), 80);
  EXPECT_EQ(b.sizeSamples(), 3);
  EXPECT_EQ(b.mark(), 1) << "it started a complex block";
  EXPECT_EQ(dstest::DumpTree(s), "0#0{10#1{12#6{14#7} 12#4{14#5} 12#2{14#3}}}")
      << "lines inserted l2, l1, l0 first below the block";
  EXPECT_EQ(Blocks(s), "H{800 880 960}");
  EXPECT_EQ(LinesLeftInXod(), 0);
}

// Block extension on its own: a block of three lines in the SLD (centres
// 1600, 1800, 2000, pitch 200, 10 pixels high, font 80, x 0..200) and the
// lines still in the XOD.
class ExtendTest : public ::testing::Test {
 protected:
  ExtendTest() : xb(x), sb(s) {
    block = sb.HBlock({1600, 1800, 2000}, 10);
    region = xb.Region(XN_HREGION, R(0, 0, 200, 2000));
  }
  uint16_t Line(uint16_t centre, int32_t h = 10, int32_t left = 0, int32_t right = 200) {
    return xb.HLineAt(region, centre, h, left, right);
  }
  uint16_t Extend() { return NextHXLtoHTBfinder().Execute(&x, &s, block); }
  XTree x;
  LTree s;
  XodBuilder xb;
  SldBuilder sb;
  uint16_t block = 0;
  uint16_t region = 0;
};

TEST_F(ExtendTest, CandidateMustContinueThePitchAndTheSize) {
  struct Case {
    const char* name;
    uint16_t centre, font;
    bool joins;
  } cases[] = {
      {"on pitch", 2200, 80, true},
      // The tolerance is computed in single precision: 200 x 0.15f is a
      // hair above 30, so a step off by exactly 15 % still passes.
      {"step 230", 2230, 80, true},
      {"step 231", 2231, 80, false},
      {"step 170", 2170, 80, true},
      {"step 169", 2169, 80, false},
      {"font 98: 18 < 18.4", 2200, 98, true},
      {"font 99", 2200, 99, false},
      {"font 62", 2200, 62, true},
      {"font 61", 2200, 61, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    XTree xt;
    XodBuilder b(xt);
    const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 2000));
    const uint16_t cand = b.HLine(r, HLineRect(k.centre, 10, 0, 200), k.centre, k.font);
    EXPECT_EQ(NextHXLtoHTBfinder().Execute(&xt, &s, block), k.joins ? cand : 65535);
  }
}

TEST_F(ExtendTest, NearestCandidateBelowTheBlock) {
  const uint16_t next = Line(2200);
  Line(2400);
  Line(1900, 4, 300, 400);  // beside the block, not below it
  EXPECT_EQ(Extend(), next);
  EXPECT_EQ(NextHXLtoHTBfinder().Execute(&x, &s, 65535), 65535) << "no block";
}

// A line that does not continue the block still stands in the way of the
// lines behind it.
TEST_F(ExtendTest, RejectedLineBlocksTheLineBehindIt) {
  Line(2104, 4);  // small and off pitch, between the block and 2200
  Line(2200);
  EXPECT_EQ(Extend(), 65535);
}

// The look-ahead: last line 2000, candidate 2200; a successor less than
// 0.7 x 200 = 140 after the candidate takes it away from the block.
TEST_F(ExtendTest, LookAheadLeavesALineThatBelongsWithItsSuccessor) {
  struct Case {
    const char* name;
    uint16_t successor;
    bool joins;
  } cases[] = {
      {"successor 120 after the candidate", 2320, false},
      {"successor 136 after it", 2336, false},
      {"successor 140 after it: not nearer", 2340, true},
      {"successor 160 after it", 2360, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    XTree xt;
    XodBuilder b(xt);
    const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 2000));
    const uint16_t cand = b.HLineAt(r, 2200, 10);
    b.HLineAt(r, k.successor, 10);
    EXPECT_EQ(NextHXLtoHTBfinder().Execute(&xt, &s, block), k.joins ? cand : 65535);
  }
}

TEST_F(ExtendTest, ObstaclesBetweenBlockAndLine) {
  struct Case {
    const char* name;
    int obstacle;  // 1 picture in the XOD, 2 picture under the SLD header,
                   // 3 line of another SLD block, 4 picture beside the span,
                   // 5 table, 6 vertical line in a vertical region
    bool joins;
  } cases[] = {
      {"picture between block and line", 1, false},
      {"header picture in the SLD", 2, false},
      {"line of another block in the SLD", 3, false},
      {"picture touching the span edge to edge", 4, true},
      {"table reaching into the span", 5, false},
      {"vertical line elsewhere reaching into the span", 6, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    XTree xt;
    XodBuilder b(xt);
    LTree st;
    SldBuilder sbl(st);
    const uint16_t blk = sbl.HBlock({1600, 1800, 2000}, 10);
    const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 2000));
    const uint16_t cand = b.HLineAt(r, 2200, 10);
    switch (k.obstacle) {
      case 1: b.Region(XN_PICTURE, R(150, 258, 300, 268)); break;
      case 2: {
        const uint16_t hdr = sbl.Node(LN_HEADER, R(0, 0, 0, 0));
        sbl.Region(LN_PICTURE, R(150, 258, 300, 268), 0, 0, hdr);
        break;
      }
      case 3: {
        const uint16_t other = sbl.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0));
        sbl.Line(other, R(150, 258, 300, 268), 2104, 80);
        break;
      }
      case 4: b.Region(XN_PICTURE, R(200, 258, 300, 268)); break;
      case 5: b.Region(XN_TABLE, R(190, 100, 400, 300)); break;
      case 6: {
        const uint16_t v = b.Region(XN_VREGION, R(100, 250, 600, 600));
        b.VLine(v, R(100, 250, 110, 600), 840, 80);
        break;
      }
      default: break;
    }
    EXPECT_EQ(NextHXLtoHTBfinder().Execute(&xt, &st, blk), k.joins ? cand : 65535);
  }
}

// The vertical twin: a block of three lines at x centres 7680, 7520, 7360
// (pitch 160, lines 10 pixels wide) grows leftwards.
TEST(ExtendVertical, NearestLineToTheLeftOnPitch) {
  struct Case {
    const char* name;
    uint16_t centre;
    bool joins;
  } cases[] = {
      {"on pitch", 7200, true},
      {"step 183", 7177, true},
      {"step 184: 15 % of 160", 7176, false},
      {"step 137", 7223, true},
      {"step 136", 7224, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    XTree x;
    XodBuilder xb(x);
    LTree s;
    SldBuilder sb(s);
    const uint16_t blk = sb.VBlock({7680, 7520, 7360}, 10, 100, 500);
    const uint16_t r = xb.Region(XN_VREGION, R(0, 100, 1000, 600));
    const uint16_t cand = xb.VLineAt(r, k.centre, 10, 100, 500);
    xb.VLineAt(r, 7600, 10, 510, 600);  // right of the block's left edge: never
    EXPECT_EQ(NextVXLtoVTBfinder().Execute(&x, &s, blk), k.joins ? cand : 65535);
  }
}

// Vertical text is grown from the rightmost line leftwards; the root then
// holds the vertical blocks, newest first, the horizontal blocks, newest
// first, and what it held before (header and footer).
TEST_F(GrowTest, VerticalTextGrowsLeftwardsAndRootOrderIsVerticalHorizontalThenHeader) {
  sb.Node(LN_HEADER, R(0, 0, 1000, 20));
  sb.Node(LN_FOOTER, R(0, 980, 1000, 1000));
  const uint16_t v = xb.Region(XN_VREGION, R(600, 100, 1000, 500));
  for (const int c : {7680, 7520, 7360, 7200}) xb.VLineAt(v, static_cast<uint16_t>(c), 10, 100, 500);  // x 960..900
  for (const int c : {5600, 5200}) xb.VLineAt(v, static_cast<uint16_t>(c), 10, 100, 500);  // another spacing
  const uint16_t left = xb.Region(XN_HREGION, R(0, 100, 200, 900));
  for (const int c : {1600, 1800, 2000}) xb.HLineAt(left, static_cast<uint16_t>(c), 10, 0, 200);
  const uint16_t right = xb.Region(XN_HREGION, R(300, 600, 500, 900));
  for (const int c : {5600, 5760}) xb.HLineAt(right, static_cast<uint16_t>(c), 10, 300, 500);
  ASSERT_TRUE(Grow());
  EXPECT_EQ(Blocks(s), "V{5600 5200} V{7680 7520 7360 7200} H{5600 5760} H{1600 1800 2000} 21 22");
  EXPECT_EQ(s.GetAt(s.GetFirstChildId(s.GetFirstChildId(0))).kind(), LN_VLINE);
  EXPECT_EQ(LinesLeftInXod(), 0);
}

// The complex-block passes run at the end of the growth.
TEST_F(GrowTest, ComplexPassesRunAfterTheLineGrowth) {
  // 0/160/240 start: the seed alone, then a pair at pitch 80; the seed's
  // step to the pair is 160, off the pair's pitch, so they stay apart.
  HLines({800, 960, 1040});
  ASSERT_TRUE(Grow());
  EXPECT_EQ(Blocks(s), "H{960 1040} H{800}");
  for (uint16_t b = s.GetFirstChildId(0); s.IsLive(b); b = s.GetNextId(b))
    EXPECT_EQ(s.GetAt(b).mark(), 1);

  // A small picture below 960 stops the extension, so 1040/1120/1200
  // grow as a block of their own; the complex pass, which looks at pitch
  // and size only, joins the two.
  XTree xt;
  XodBuilder b(xt);
  LTree st;
  SldBuilder sbl(st);
  const uint16_t r = b.Region(XN_HREGION, R(0, 0, 200, 2000));
  for (const int c : {800, 880, 960, 1040, 1120, 1200}) b.HLineAt(r, static_cast<uint16_t>(c), 8);
  b.Region(XN_PICTURE, R(150, 124, 300, 126));
  Xod2Sld st2;
  ASSERT_TRUE(st2.GrowTextBlock(&xt, &st));
  EXPECT_EQ(Blocks(st), "H{800 880 960 1040 1120 1200}");
  EXPECT_EQ(st.GetAt(st.GetFirstChildId(0)).sizeSamples(), 6);
  EXPECT_NE(st.freeHead, 65535) << "a second block was grown, then absorbed";
}

TEST_F(GrowTest, EmptyPageGrowsNothing) {
  xb.Region(XN_HREGION, R(0, 0, 100, 100));
  xb.Region(XN_PICTURE, R(0, 0, 100, 100));
  ASSERT_TRUE(Grow());
  EXPECT_EQ(dstest::DumpTree(s), "0#0");
}

// Each run fails one more allocation of the SLD (grown one slot at a time):
// the pass must report 2 and leave no block alive.
TEST(GrowTextBlockMemory, FailedInsertionsReportErrorTwo) {
  const int failingRuns = dstest::SweepAllocationFailures([] {
    XTree x;
    XodBuilder xb(x);
    const uint16_t r = xb.Region(XN_HREGION, R(0, 0, 200, 2000));
    for (const int c : {800, 880, 960, 1040, 1300}) xb.HLineAt(r, static_cast<uint16_t>(c), 10);
    const uint16_t v = xb.Region(XN_VREGION, R(600, 0, 1000, 500));
    for (const int c : {7680, 7520, 7360}) xb.VLineAt(v, static_cast<uint16_t>(c), 10, 0, 500);
    if (QP_FailedCount() > 0) return 2;
    LTree s;
    s.minCapacity = 1;
    s.growBy = 1;
    SldBuilder sb(s);
    if (QP_FailedCount() > 0) return 2;
    Xod2Sld stage;
    const bool ok = stage.GrowTextBlock(&x, &s);
    EXPECT_EQ(ok, stage.errorCode == 0);
    if (!ok) {
      EXPECT_EQ(stage.errorCode, 2);
      EXPECT_FALSE(dstest::DumpTree(s).empty()) << "what was made still walks";
      return 2;
    }
    EXPECT_EQ(Blocks(s), "V{7680 7520 7360} H{1300} H{800 880 960 1040}");
    return 0;
  });
  EXPECT_GT(failingRuns, 20) << "every insertion of the pass was made to fail once";
}

// The two block checks on their own.
TEST(NextXLtoTBchecker, SpanOfLineAndBlock) {
  XTree x;
  XodBuilder xb(x);
  LTree s;
  SldBuilder sb(s);
  const uint16_t r = xb.Region(XN_HREGION, R(0, 0, 200, 400));
  const uint16_t line = xb.HLine(r, R(0, 100, 200, 110), 840, 80);
  const uint16_t blk = sb.Block(LN_HTEXTBLOCK, R(0, 0, 200, 50));
  sb.Line(blk, R(0, 0, 200, 50), 200, 80);
  EXPECT_TRUE(NextXLtoTBcheckerXOD().Execute(&x, &s, line, blk));
  EXPECT_TRUE(NextXLtoTBcheckerSLD().Execute(&x, &s, line, blk)) << "its own lines do not count";
  // A region that misses the span is not looked into, even if a line of
  // it (with a stale region rectangle) would meet the span.
  const uint16_t far = xb.Region(XN_HREGION, R(500, 0, 600, 400));
  xb.HLine(far, R(100, 60, 150, 70), 520, 80);
  EXPECT_TRUE(NextXLtoTBcheckerXOD().Execute(&x, &s, line, blk));
  xb.HLine(r, R(100, 60, 150, 70), 520, 80);
  EXPECT_FALSE(NextXLtoTBcheckerXOD().Execute(&x, &s, line, blk));
  // Another block's line counts only through its block's rectangle.
  const uint16_t other = sb.Block(LN_HTEXTBLOCK, R(300, 0, 400, 50));
  sb.Line(other, R(300, 0, 400, 50), 200, 80);
  EXPECT_TRUE(NextXLtoTBcheckerSLD().Execute(&x, &s, line, blk));
  const uint16_t near = sb.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0));
  sb.Line(near, R(190, 60, 300, 70), 520, 80);
  EXPECT_FALSE(NextXLtoTBcheckerSLD().Execute(&x, &s, line, blk));
  EXPECT_FALSE(NextXLtoTBcheckerSLD().Execute(&x, &s, line, 65535)) << "no block";
}

}  // namespace
