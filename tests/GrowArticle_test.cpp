/*
 * Checks the scoring that pairs a title with a column set, the checker that can veto a pairing,
 * and the article stage that relies on both. The score tests call free functions on bare
 * rectangles; the others build a small page, run the stage or the checker on its tree and read the
 * outcome back from the nodes. Sets leave the root for articles appended at its end, so tests find
 * an article by stepping on from a node that stays behind. Where ranking matters, the rectangles
 * give scores that can be worked out by hand.
 */
#include "layout/GrowArticle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"
#include "tree/Wrap.h"

namespace {

using dstest::ColumnPage;
using dstest::R;
using dstest::ToString;

std::string Id(uint16_t id) { return std::to_string(id); }

TEST(ArticleScore, HorizontalTitle) {
  struct Case {
    const char* name;
    QP_RECT_T title, set;
    int32_t score;
  };
  const QP_RECT_T set = R(100, 200, 700, 1000);
  // The factors stand in the order centre, height, left overhang, right overhang. Here the half
  // width is 300 and the half height 400. A title centred at y 150 is 50 above the top, and (400 -
  // 50) * 100 / 400 gives 87; 50 out on either side gives (300 - 50) * 100 / 300 = 83. Fractions
  // are dropped factor by factor, so multiplying before dividing would miss these totals.
  const std::vector<Case> cases = {
      {"centred above the set", R(250, 120, 550, 180), set, 100 * 87 * 100 * 100},
      {"centre halfway to the left edge", R(100, 120, 400, 180), set, 50 * 87 * 100 * 100},
      {"wider than the set", R(50, 120, 750, 180), set, 100 * 87 * 83 * 83},
      {"below the set", R(250, 1020, 550, 1080), set, 0},
      {"in the upper half", R(250, 300, 550, 400), set, 100000000},
      {"in the lower half", R(250, 750, 550, 850), set, 100 * 50 * 100 * 100},
      {"centre on the left edge", R(50, 120, 150, 180), set, 0},
      {"centre on the right edge", R(650, 120, 750, 180), set, 0},
      {"zero-size set", R(50, 120, 150, 180), R(100, 200, 100, 200), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HTitleArticleScore(c.title, c.set), c.score);
  }
}

TEST(ArticleScore, VerticalTitle) {
  struct Case {
    const char* name;
    QP_RECT_T title, set;
    int32_t score;
  };
  const QP_RECT_T set = R(100, 100, 500, 900);  // W 400, q 100, hw 200, vh 400
  // The across part peaks at the side edges and in the middle, with 0 a quarter of the way in.
  // Whole-number quarters let the middle pass 100: for W 403 the quarter is 100 and the centre 201
  // lies 202 from the right edge, so 102 is left; for W 7 the quarter is 1 and 4 - 1 gives 300.
  // With the top at -100 the title sticks out 200 of a half height of 400, which leaves 50.
  const std::vector<Case> cases = {
      {"centred on the right edge", R(480, 200, 520, 800), set, 100000000},
      {"centred on the left edge", R(80, 200, 120, 800), set, 100000000},
      {"centre a quarter in from the left edge", R(180, 200, 220, 800), set, 0},
      {"centre in the middle", R(280, 200, 320, 800), set, 100000000},
      {"vertical centre just above the top", R(480, 0, 520, 198), set, 0},
      {"top half a height above the set", R(480, -300, 520, 800), set, 0},
      {"top a quarter height above the set", R(480, -100, 520, 800), set, 100 * 100 * 50 * 100},
      {"W 403: the middle peak is 102", R(181, 200, 221, 800), R(0, 100, 403, 900),
       102000000},
      {"W 7: the middle peak is 300", R(2, 200, 4, 800), R(0, 100, 7, 900), 300000000},
      {"zero-width set", R(90, 200, 110, 800), R(100, 100, 100, 900), 100000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VTitleArticleScore(c.title, c.set), c.score);
  }
}

// The parts of each score multiply to the whole score, the across parts
// from a set's sides worked out once are the same, and the down part is 0
// wherever the centre lies outside its reach, for titles near sets in
// every part of the 32-bit plane (where halves and differences wrap),
// for odd rectangles too. Titles both inside and outside the reaches, with
// scores above 0, must come up.
TEST(ArticleScore, PartsMakeTheScoreAndTheReachHoldsItAnywhere) {
  dstest::RandomDraw d(77);
  // Origins at the ends of the 32-bit range push sums of two coordinates out of it, while those
  // near 0 stand for ordinary pages.
  const int64_t origins[] = {
      0, -5000, int64_t{1} << 22, INT32_MIN, INT32_MAX - 30000, int64_t{INT32_MIN} / 2};
  // Corners are worked out in 64 bits and clamped here, because an offset to the left of INT32_MIN
  // would not fit the rectangle's fields. Near that end clamping can also leave a rectangle with
  // no width or height.
  auto held = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  int64_t outside = 0, scored = 0;
  for (int i = 0; i < 200000; ++i) {
    const int64_t o = origins[d.Int(0, 5)];
    const int64_t l = o + d.Int(0, 3000), top = o + d.Int(0, 3000);
    QP_RECT_T s{held(l), held(top), held(l + d.Int(0, 900)), held(top + d.Int(0, 4000))};
    // The title is placed relative to the set's clamped corner, so the two stay close at whichever
    // origin was drawn. The offsets reach past the largest set size, 1500 against 900 and 5000
    // against 4000, so titles can also land beyond the far edges.
    const int64_t x = s.left + int64_t{d.Int(-600, 1500)}, y = s.top + int64_t{d.Int(-3000, 5000)};
    QP_RECT_T t{held(x), held(y), held(x + d.Int(0, 300)), held(y + d.Int(0, 300))};
    // A replaced rectangle has no tie to the other one, so the equalities below must hold for
    // distant pairs as well.
    if (d.OneIn(20)) s = d.OddRect(true);
    if (d.OneIn(20)) t = d.OddRect(true);
    SCOPED_TRACE(ToString(t) + " over " + ToString(s));
    const int32_t h = HTitleArticleScore(t, s), v = VTitleArticleScore(t, s);
    ASSERT_EQ(ds::Mul32(HTitleAcross(t, s), HTitleDown(t, s)), h);
    ASSERT_EQ(ds::Mul32(VTitleAcross(t, s), VTitleDown(t, s)), v);
    const AcrossSides sides = TitleAcrossSides(s);
    ASSERT_EQ(HTitleAcrossAt(t, TitleCentreX(t), sides), HTitleAcross(t, s));
    ASSERT_EQ(VTitleAcrossAt(TitleCentreX(t), sides), VTitleAcross(t, s));
    const int32_t cy = TitleCentreY(t);
    // Both ends of a reach are exclusive: a centre equal to after or before must already give 0.
    // The two directions are tested separately, so one pair can raise outside by 2.
    for (const auto& [reach, down] : {std::pair(HTitleDownReach(s), HTitleDown(t, s)),
                                      std::pair(VTitleDownReach(s), VTitleDown(t, s))}) {
      if (cy <= reach.after || cy >= reach.before) {
        ASSERT_EQ(down, 0);
        ++outside;
      }
    }
    // The conditional binds more loosely than the ||, so a pair adds 1 at most, even when both
    // scores are positive.
    scored += h > 0 || v > 0 ? 1 : 0;
  }
  // Without these floors the loop could pass on nothing: the check for 0 runs only for centres
  // outside a reach, and products of zeros agree whatever the parts are.
  EXPECT_GT(outside, 50000);
  EXPECT_GT(scored, 5000);
}

// A column set at the root holding one column with one text block.
uint16_t Set(ColumnPage& page, QP_RECT_T rect, QP_RECT_T block) {
  // The set's rectangle is separate from the block's because scoring reads the former while the
  // union check looks at text blocks. A test can thus make a set larger than its text.
  const uint16_t set = page.Node(LN_HCOLUMNSET, rect);
  const uint16_t column = page.Node(LN_HCOLUMN, block, set);
  page.Block(LN_HTEXTBLOCK, block, 1, column);
  return set;
}

TEST(GrowArticle, EverySetGetsAnArticleAtTheEnd) {
  ColumnPage page;
  const uint16_t s1 = Set(page, R(100, 200, 700, 1000), R(100, 200, 700, 1000));
  const uint16_t picture = page.Region(LN_PICTURE, R(0, 0, 50, 50), 0);
  const uint16_t s2 = Set(page, R(100, 1100, 700, 1900), R(100, 1100, 700, 1900));
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowArticle(&page.tree()));
  // The sets have moved into their articles, so the picture is now the first root child and the
  // articles follow it in the order of their sets.
  const uint16_t a1 = page->GetNextId(picture);
  const uint16_t a2 = page->GetNextId(a1);
  EXPECT_EQ(page.Children(0), Id(picture) + " " + Id(a1) + " " + Id(a2));
  EXPECT_EQ(page.Children(a1), Id(s1));
  EXPECT_EQ(page.Children(a2), Id(s2));
  EXPECT_EQ(page.Get(a1).kind(), LN_ARTICLE);
  EXPECT_EQ(ToString(page.Get(a2).rect()), ToString(R(100, 1100, 700, 1900)));
}

TEST(GrowArticle, TitlesJoinTheirSetInRootOrder) {
  ColumnPage page;
  // The centre of t1, y 85, is 115 above s1 and within its half height of 400, but over 1200 above
  // s2, whose half height is 300, so only s1 scores.
  const uint16_t t1 = page.Block(LN_HTITLE, R(250, 60, 550, 110), 1);
  const uint16_t s1 = Set(page, R(100, 200, 700, 1000), R(100, 200, 700, 1000));
  const uint16_t t2 = page.Block(LN_HTITLE, R(300, 120, 500, 180), 1);
  const uint16_t lost = page.Block(LN_HTITLE, R(2000, 120, 2300, 180), 1);
  // A title after a set it heads: the walk over the sets must not follow
  // it into the article.
  const uint16_t s2 = Set(page, R(100, 1300, 700, 1900), R(100, 1300, 700, 1900));
  const uint16_t t3 = page.Block(LN_HTITLE, R(250, 1220, 550, 1280), 1);
  const uint16_t s3 = Set(page, R(1000, 1300, 1600, 1900), R(1000, 1300, 1600, 1900));
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowArticle(&page.tree()));
  const uint16_t a1 = page->GetNextId(lost);
  const uint16_t a2 = page->GetNextId(a1);
  const uint16_t a3 = page->GetNextId(a2);
  EXPECT_EQ(page.Children(0), Id(lost) + " " + Id(a1) + " " + Id(a2) + " " + Id(a3));
  // Titles come first in root order and the set last, even where the title followed its set on the
  // page, as t3 did.
  EXPECT_EQ(page.Children(a1), Id(t1) + " " + Id(t2) + " " + Id(s1));
  EXPECT_EQ(page.Children(a2), Id(t3) + " " + Id(s2));
  EXPECT_EQ(page.Children(a3), Id(s3));
  // The article's rectangle is the union of its children: the top, 60, comes from t1 and the other
  // sides from s1.
  EXPECT_EQ(ToString(page.Get(a1).rect()), ToString(R(100, 60, 700, 1000)));
  EXPECT_EQ(page.Get(t1).titleColumnSet(), s1);
  EXPECT_EQ(page.Get(lost).titleColumnSet(), 0);
}

TEST(GrowArticle, ForeignTextBlockInTheUnionSendsTheTitleToTheNextBestSet) {
  ColumnPage page;
  // Against A the title scores 82 000 000, against B 18 000 000; B holds
  // a block that lies in the union of the title and A.
  const uint16_t title = page.Block(LN_HTITLE, R(250, 200, 550, 260), 1);
  const uint16_t a = Set(page, R(100, 300, 700, 1100), R(100, 300, 700, 1100));
  const uint16_t b = Set(page, R(300, 100, 1300, 1500), R(700, 300, 1300, 1500));
  page.Block(LN_HTEXTBLOCK, R(600, 210, 690, 290), 1, page->GetFirstChildId(b));
  // Against A the centre y 230 is 70 above the top, and 330 * 100 / 400 gives 82 with the other
  // factors at 100. Against B the centre x 400 is 100 in from the left edge, 20 of a half width of
  // 500, and 50 of overhang leaves 90: 20 * 100 * 90 * 100.
  ASSERT_EQ(HTitleArticleScore(page.Get(title).rect(), page.Get(a).rect()), 82000000);
  ASSERT_EQ(HTitleArticleScore(page.Get(title).rect(), page.Get(b).rect()), 18000000);
  TitleColSetChecker checker;
  // The union of the title and A spans 100 to 700 by 200 to 1100. The extra block lies inside it
  // without overlapping either one, so it blocks. B's rectangle contains that block, so it does
  // not count there.
  EXPECT_FALSE(checker.Execute(&page.tree(), title, a));
  EXPECT_TRUE(checker.Execute(&page.tree(), title, b));
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowArticle(&page.tree()));
  EXPECT_EQ(page.Get(title).titleColumnSet(), b);
  EXPECT_EQ(page->GetParentId(title), page->GetParentId(b));
}

TEST(GrowArticle, EqualScoresKeepTheEarlierSet) {
  ColumnPage page;
  // The title is centred across both sets and its centre y, 350, is in the upper half of both, so
  // each gives 100000000. A later set has to score strictly more to replace an earlier one.
  const uint16_t title = page.Block(LN_HTITLE, R(250, 300, 550, 400), 1);
  const uint16_t a = Set(page, R(100, 200, 700, 1000), R(100, 200, 700, 1000));
  Set(page, R(100, 200, 700, 2000), R(100, 1200, 700, 2000));  // scores the same
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowArticle(&page.tree()));
  EXPECT_EQ(page.Get(title).titleColumnSet(), a);
}

TEST(TitleColSetChecker, WhatBlocksTheUnion) {
  struct Case {
    const char* name;
    uint16_t kind;
    QP_RECT_T rect;
    bool passes;
  };
  // The union spans 100 to 700 by 120 to 1000. The first rectangle sits to the right of the title
  // and above the set; moving its left edge to 500 or its bottom to 210 makes it overlap one of
  // them, and then it no longer blocks.
  const std::vector<Case> cases = {
      {"a text block at the root inside the union", LN_HTEXTBLOCK, R(600, 120, 690, 190), false},
      {"a vertical text block", LN_VTEXTBLOCK, R(600, 120, 690, 190), false},
      {"a text block overlapping the title", LN_HTEXTBLOCK, R(500, 120, 690, 190), true},
      {"a text block overlapping the set", LN_HTEXTBLOCK, R(600, 120, 690, 210), true},
      {"a text block outside the union", LN_HTEXTBLOCK, R(800, 120, 890, 190), true},
      {"another title", LN_HTITLE, R(600, 120, 690, 190), true},
      {"a picture", LN_PICTURE, R(600, 120, 690, 190), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnPage page;
    const uint16_t title = page.Block(LN_HTITLE, R(250, 120, 550, 180), 1);
    const uint16_t set = Set(page, R(100, 200, 700, 1000), R(100, 200, 700, 1000));
    page.Block(c.kind, c.rect, 1);
    TitleColSetChecker checker;
    EXPECT_EQ(checker.Execute(&page.tree(), title, set), c.passes);
  }
  // Text blocks in table cells count too.
  ColumnPage page;
  const uint16_t title = page.Block(LN_HTITLE, R(250, 120, 550, 180), 1);
  const uint16_t set = Set(page, R(100, 200, 700, 1000), R(100, 200, 700, 1000));
  const uint16_t table = page.Region(LN_TABLE, R(600, 100, 690, 195), 0);
  const uint16_t cell = page.Node(LN_CELL, R(600, 100, 690, 195), table);
  // The block is below a cell of a table, so a search of the root's children alone would miss it.
  page.Block(LN_HTEXTBLOCK, R(600, 120, 690, 190), 1, cell);
  TitleColSetChecker checker;
  EXPECT_FALSE(checker.Execute(&page.tree(), title, set));
}

TEST(GrowArticle, FailedArticleInsertionReportsLackOfMemory) {
  ColumnPage page;
  const uint16_t title = page.Block(LN_HTITLE, R(250, 120, 550, 180), 1);
  const uint16_t set = Set(page, R(100, 200, 700, 1000), R(100, 200, 700, 1000));
  page.FillToCapacity();
  Xod2Sld stage;
  // With the tree full, adding the article needs memory, and that request is made to fail. The
  // result is stored so that the failure can be cleared before the expectations run.
  QP_FailAfter(1, true);
  const bool ok = stage.GrowArticle(&page.tree());
  QP_ClearFailure();
  EXPECT_FALSE(ok);
  EXPECT_EQ(stage.errorCode, 2);
  // Both nodes must still hang from the root, since the moves into an article may only follow its
  // successful insertion.
  EXPECT_EQ(page->GetParentId(title), 0);
  EXPECT_EQ(page->GetParentId(set), 0);
}

}  // namespace
