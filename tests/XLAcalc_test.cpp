// Line attributes: centre line and character size in 1/8 pixel.
#include "pagenorm/XLAcalc.h"

#include <gtest/gtest.h>

#include <functional>

#include "pagenorm/CIod2Xod.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/PageNormFixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/Wrap.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

constexpr uint16_t kHangul = 0xAC00;

struct Attributes {
  int centerLine, fontSize, centerSamples, sizeSamples;
};

struct Case {
  const char* name;
  std::function<void(PageBuilder&)> page;  // the measured line is the first line node
  Attributes want;
};

TEST(XLAcalc, ThreeRoundsOfRobustAverages) {
  const Case cases[] = {
      // Rounds start from (0,0,128,40): centre 160, size 320. Extents 320
      // x 3, pitches 352 x 2, centres 160 x 3: size (960 + 704) / 5.
      {"three 40 x 40 Hangul characters at pitch 44",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, R(0, 0, 1000, 1000)).TextLine(u"\uAC00\uAC00\uAC00", 0, 0, 40, 40,
                                                              44);
       },
       {160, 332, 3, 5}},
      {"the same line written vertically",
       [](PageBuilder& b) {
         b.Region(REGION_VTEXT, R(0, 0, 1000, 1000)).Line();
         for (int k = 0; k < 3; ++k) b.Char(kHangul, R(0, 44 * k, 40, 44 * k + 40));
       },
       {160, 332, 3, 5}},
      {"a line in a table cell is measured too",
       [](PageBuilder& b) {
         b.Region(REGION_TABLE, R(0, 0, 1000, 1000)).Cell(R(0, 0, 1000, 1000));
         b.TextLine(u"\uAC00\uAC00\uAC00", 0, 0, 40, 40, 44);
       },
       {160, 332, 3, 5}},
      {"a line of spaces",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, R(0, 0, 1000, 1000)).TextLine(u"   ", 0, 0, 9, 9, 9);
       },
       {0, 0, 1, 1}},
      {"printable ASCII keeps the rectangle's values",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, R(0, 0, 1000, 1000)).TextLine(u"Hi!", 0, 100, 20, 30, 22);
       },
       {920, 240, 1, 1}},
      // The tall bracket widens the line to 0..60 (centre 240, size 480).
      // The first round still takes its extent (size 1120 / 3 = 373); the
      // second drops it (320), the third also drops the pitch 352 (32 is
      // not below 32). Every centre lies on 240.
      {"an outlier is dropped",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, R(0, 0, 1000, 1000)).Line();
         b.Char(kHangul, R(0, 10, 40, 50)).Char(kHangul, R(44, 10, 84, 50));
         b.Char(0x3010, R(88, 0, 100, 60));
       },
       {240, 320, 3, 2}},
      // Empty rectangle: no extent sample (0 is not near 320) and no centre
      // sample (zero height); the pitch from the first centre is too small.
      // One sample each, like none: the counts are 1.
      {"a non-ASCII character with an empty rectangle",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, R(0, 0, 1000, 1000)).Line();
         b.Char(kHangul, R(0, 0, 40, 40)).Char(0x4E00, R(50, 10, 50, 10));
       },
       {160, 320, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageBuilder b;
    c.page(b);
    XOD xod;
    ASSERT_EQ(dstest::RunStage1(b, xod), 0);
    uint16_t line = 0;
    for (uint16_t id = 0; id < xod.tree.count; ++id) {
      const uint16_t kind = xod.tree.GetAt(id).kind();
      if (xod.tree.IsLive(id) && (kind == XN_HLINE || kind == XN_VLINE)) {
        line = id;
        break;
      }
    }
    ASSERT_NE(line, 0);
    const XNODE got = xod.tree.GetAt(line);
    EXPECT_EQ(got.centerLine(), c.want.centerLine);
    EXPECT_EQ(got.fontSize(), c.want.fontSize);
    EXPECT_EQ(got.centerSamples(), c.want.centerSamples);
    EXPECT_EQ(got.sizeSamples(), c.want.sizeSamples);
  }
}

TEST(XLAcalc, ARoundMeasuresAgainstTheValuesItStartsFrom) {
  // One round with a hand-set reference: size 300, centre 200, ratio 0.1.
  XTree t;
  XNODE page;
  ASSERT_TRUE(t.AddRoot(page));
  XNODE region = dstest::XRegion(XN_HREGION, R(0, 0, 1000, 1000));
  const uint16_t r = t.AddLastBelow(region, 0);
  XNODE lineRec = dstest::XLine(XN_HLINE, R(0, 0, 1000, 1000), 200, 300);
  const uint16_t line = t.AddLastBelow(lineRec, r);
  auto add = [&](QP_RECT_T rect) {
    XNODE ch = dstest::XChar(kHangul, rect);
    t.AddLastBelow(ch, line);
  };
  add(R(0, 5, 35, 45));     // extent 320 (|20| < 30); centre 200 (0 < 0.1)
  add(R(34, 6, 67, 38));    // extent 264 (|36| not < 30); pitch 264 not > 300;
                            // centre 176: |24| / 256 < 0.1
  add(R(100, 0, 132, 30));  // extent 256 out; pitch (232 - 101) x 4 = 524 out;
                            // centre 120: |80| / 240 not < 0.1
  XLAcalc calc;
  calc.CalcHLineAttribute(&t, line, 0.1f);
  const XNODE got = t.GetAt(line);
  EXPECT_EQ(got.fontSize(), 320);
  EXPECT_EQ(got.centerLine(), (200 + 176) / 2);
  EXPECT_EQ(got.sizeSamples(), 1);
  EXPECT_EQ(got.centerSamples(), 2);
  EXPECT_EQ(dstest::ToString(got.rect()), "(0,0,1000,1000)") << "other fields stay";
}

// A line whose first round measures no character (printable ASCII only)
// is not given the later rounds: the tree must be the one all three rounds
// make, on random lines of either direction mixing printable ASCII with
// the codes just outside it, Hangul, tabs and returns.
TEST(XLAcalc, LinesWithoutMeasuredCharactersEndAfterTheFirstRound) {
  const uint16_t codes[] = {'a', ' ', '~', 31, 127, 9, 13, kHangul};
  dstest::RandomDraw rnd(7);
  int32_t unmeasured = 0;
  for (int32_t i = 0; i < 2000; ++i) {
    SCOPED_TRACE(i);
    XTree fast;
    XNODE page;
    ASSERT_TRUE(fast.AddRoot(page));
    const bool vertical = rnd.OneIn(2);
    XNODE region = dstest::XRegion(vertical ? XN_VREGION : XN_HREGION, R(0, 0, 1000, 1000));
    const uint16_t r = fast.AddLastBelow(region, 0);
    const QP_RECT_T box = R(rnd.Int(-20, 50), rnd.Int(-20, 50), rnd.Int(0, 300), rnd.Int(0, 300));
    XNODE lineRec = dstest::XLine(vertical ? XN_VLINE : XN_HLINE, box, 0, 0);
    const uint16_t line = fast.AddLastBelow(lineRec, r);
    const bool printableOnly = rnd.OneIn(3);
    bool measured = false;
    for (int32_t c = rnd.Int(0, 6); c > 0; --c) {
      const uint16_t code = codes[rnd.Int(0, printableOnly ? 2 : 7)];
      measured = measured || code < 32 || code > 126;
      const int32_t l = rnd.Int(-10, 250);
      const int32_t t = rnd.Int(-10, 250);
      XNODE ch = dstest::XChar(code, R(l, t, l + rnd.Int(0, 50), t + rnd.Int(0, 50)));
      fast.AddLastBelow(ch, line);
    }
    if (!measured) ++unmeasured;

    XTree all;
    ASSERT_TRUE(all.Reserve(fast.capacity));
    all.count = fast.count;
    for (int32_t k = 0; k < fast.count; ++k) all.entries[k] = fast.entries[k];
    XNODE start = all.GetAt(line);
    const int32_t lo = vertical ? box.left : box.top;
    const int32_t hi = vertical ? box.right : box.bottom;
    start.setCenterLine(ds::Lo16(ds::Mul32(ds::Add32(hi, lo), 4)));
    start.setFontSize(ds::Lo16(ds::Mul32(ds::Sub32(hi, lo), 8)));
    all.SetAt(line, start);
    XLAcalc rounds;
    for (float ratio : {0.4f, 0.2f, 0.1f}) {
      const bool got = vertical ? rounds.CalcVLineAttribute(&all, line, ratio)
                                : rounds.CalcHLineAttribute(&all, line, ratio);
      EXPECT_EQ(got, measured);
    }

    // The walk takes the rounds from its table of samples; with the
    // table refused it runs them on the characters, as above.
    XTree refused;
    ASSERT_TRUE(refused.Reserve(fast.capacity));
    refused.count = fast.count;
    for (int32_t k = 0; k < fast.count; ++k) refused.entries[k] = fast.entries[k];
    XLAcalc calc;
    calc.Execute(&fast);
    ASSERT_EQ(dstest::CompareSlots(all, fast), "");
    QP_ResetCounters();
    QP_FailAfter(1, true);
    XLAcalc lacking;
    lacking.Execute(&refused);
    QP_ClearFailure();
    ASSERT_EQ(dstest::CompareSlots(all, refused), "");
  }
  EXPECT_GT(unmeasured, 400);
}

}  // namespace
