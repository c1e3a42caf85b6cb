/*
 * Checks how columns at the root are gathered into column sets, either by GrowColumnSet, which
 * searches the page by position, or by MergeColumnSet with options set to 1, which follows the
 * column index. Tests place finished columns by hand, run one stage and compare the column ids
 * inside the resulting sets. Where the starting column or the search flag matters, GrowHColumnSet
 * or a finder is called directly instead.
 */
#include "layout/GrowColumnSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/ColumnFinder.h"
#include "layout/MergeColumnSet.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"

namespace {

using dstest::ColumnPage;
using dstest::R;
using dstest::ToString;

std::string Id(uint16_t id) { return std::to_string(id); }

// A column node holding one text block, with its creation number.
uint16_t Column(ColumnPage& page, uint16_t kind, QP_RECT_T rect, uint16_t columnIndex = 0) {
  const uint16_t c = page.Node(kind, rect);
  // Region mode orders columns by this index. Tests of the page search can leave it at 0, since
  // position decides there.
  page.Edit(c, [&](LNODE& n) { n.setColumnIndex(columnIndex); });
  page.Block(kind == LN_HCOLUMN ? LN_HTEXTBLOCK : LN_VTEXTBLOCK, rect, 1, c);
  return c;
}

// Children of every column set at the root, in root order.
std::vector<std::string> Sets(ColumnPage& page) {
  std::vector<std::string> sets;
  // The walk stops at the first sibling id that is not a live node. Root children of other kinds
  // are skipped, so a column left without a set shows up only as an entry missing from the result.
  for (uint16_t c = page->GetFirstChildId(0); page->IsLive(c); c = page->GetNextId(c)) {
    const uint16_t kind = page.Get(c).kind();
    if (kind == LN_HCOLUMNSET || kind == LN_VCOLUMNSET) sets.push_back(page.Children(c));
  }
  return sets;
}

TEST(GrowColumnSet, OneColumnMakesOneSetWithItsWidth) {
  ColumnPage page;
  const uint16_t a = Column(page, LN_HCOLUMN, R(100, 100, 400, 900));
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumnSet(&page.tree()));
  const uint16_t set = page->GetFirstChildId(0);
  EXPECT_EQ(page.Children(0), Id(set));
  EXPECT_EQ(page.Children(set), Id(a));
  EXPECT_EQ(page.Get(set).kind(), LN_HCOLUMNSET);
  // With one column the mean is simply its width, 400 - 100.
  EXPECT_EQ(page.Get(set).meanColumnSize(), 300);
  EXPECT_EQ(ToString(page.Get(set).rect()), ToString(R(100, 100, 400, 900)));
}

TEST(GrowColumnSet, ThreeColumnsAtARegularPitchFormOneSet) {
  ColumnPage page;
  // Created out of order: the set starts at the leftmost column anyway.
  const uint16_t c = Column(page, LN_HCOLUMN, R(740, 120, 1040, 900));
  const uint16_t a = Column(page, LN_HCOLUMN, R(100, 100, 400, 800));
  const uint16_t b = Column(page, LN_HCOLUMN, R(420, 150, 720, 1000));
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumnSet(&page.tree()));
  // The left edges 100, 420 and 740 give a step of 320, only 20 off the width of 300. The order
  // inside the set is left to right, not the order of creation.
  EXPECT_EQ(Sets(page), (std::vector<std::string>{Id(a) + " " + Id(b) + " " + Id(c)}));
  const LNODE set = page.Get(page->GetFirstChildId(0));
  EXPECT_EQ(set.meanColumnSize(), 300);
  // The rectangle has to grow with each column taken: the top comes from a, the bottom from b and
  // the right edge from c.
  EXPECT_EQ(ToString(set.rect()), ToString(R(100, 100, 1040, 1000)));
}

TEST(GrowColumnSet, ColumnBesideASetOf300) {
  struct Case {
    const char* name;
    QP_RECT_T column;
    bool joins;
  };
  // Against a mean of 300 a width may be off by less than 30 and a step, left edge to left edge,
  // by less than 105. So 504 - 100 = 404 is 104 off and joins, while 505 is 105 off and does not.
  // The remaining rows need the column to start at or beyond the set's right edge and no lower
  // than its bottom.
  const std::vector<Case> cases = {
      {"329 wide", R(420, 100, 749, 900), true},
      {"330 wide: |330 - 300| is not below 30", R(420, 100, 750, 900), false},
      {"340 wide", R(420, 100, 760, 900), false},
      {"gap 104: step 404 is within 105 of 300", R(504, 100, 804, 900), true},
      {"gap 105: step 405 is not", R(505, 100, 805, 900), false},
      {"gap 4: step 304", R(404, 100, 704, 900), true},
      {"gap 200: step 500", R(600, 100, 900, 900), false},
      {"touching the set's right edge", R(400, 100, 700, 900), true},
      {"overlapping the set by one pixel", R(399, 100, 699, 900), false},
      {"starting at the set's bottom", R(420, 900, 720, 1500), true},
      {"starting below the set's bottom", R(420, 901, 720, 1500), false},
      {"to the left of the set", R(-220, 100, 80, 900), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnPage page;
    const uint16_t a = Column(page, LN_HCOLUMN, R(100, 100, 400, 900));
    const uint16_t b = Column(page, LN_HCOLUMN, c.column);
    // The starting column is passed in because GrowColumnSet would start from the leftmost one,
    // which in the last case is b, and the refusal to extend leftwards would go untested.
    ASSERT_TRUE(GrowHColumnSet(&page.tree(), a));
    // The new set is appended at the end of the root, so it is the last child even when b was
    // refused and stays there.
    const uint16_t set = page->GetLastChildId(0);
    EXPECT_EQ(page.Children(set), c.joins ? Id(a) + " " + Id(b) : Id(a));
  }
}

TEST(GrowColumnSet, RunningMeanIsKeptTo16Bits) {
  struct Case {
    const char* name;
    std::vector<QP_RECT_T> columns;
    uint16_t mean;
  };
  // The old mean is multiplied back by its count before the next width is added: 310 * 2 + 330 =
  // 950, and 950 / 3 drops to 316. The 330 column joins only because the mean has already moved to
  // 310; against 300 it would be 30 off and refused. Cutting the sum to 16 bits gives 80000 -
  // 65536 = 14464 and so 7232.
  const std::vector<Case> cases = {
      {"300 and 320", {R(0, 0, 300, 100), R(310, 0, 630, 100)}, 310},
      {"300, 320, 330: (620 + 330) / 3",
       {R(0, 0, 300, 100), R(310, 0, 630, 100), R(640, 0, 970, 100)},
       316},
      {"two of 40000: 80000 wraps to 14464 before halving",
       {R(0, 0, 40000, 100), R(40010, 0, 80010, 100)},
       7232},
      {"two of 20000: 40000 is read unsigned, not as a negative 16-bit value",
       {R(0, 0, 20000, 100), R(20010, 0, 40010, 100)},
       20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnPage page;
    std::vector<uint16_t> ids;
    for (const QP_RECT_T& r : c.columns) ids.push_back(Column(page, LN_HCOLUMN, r));
    ASSERT_TRUE(GrowHColumnSet(&page.tree(), ids[0]));
    const uint16_t set = page->GetLastChildId(0);
    // The mean means something only if all the columns joined, so the count is checked first.
    EXPECT_EQ(page.ChildCount(set), static_cast<int>(ids.size()));
    EXPECT_EQ(page.Get(set).meanColumnSize(), c.mean);
  }
}

TEST(GrowColumnSet, VerticalBandsStackTopToBottom) {
  ColumnPage page;
  // For bands the top edge takes the place of the left edge and the height that of the width, so
  // the different widths of 900 and 700 do not matter. The step from upper to lower is 320, 20 off
  // the mean; that from lower to far is 280 off.
  const uint16_t lower = Column(page, LN_VCOLUMN, R(0, 420, 900, 720));
  const uint16_t upper = Column(page, LN_VCOLUMN, R(100, 100, 800, 400));
  const uint16_t far = Column(page, LN_VCOLUMN, R(100, 1000, 800, 1300));  // step 580
  const uint16_t h = Column(page, LN_HCOLUMN, R(1000, 0, 1300, 500));
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumnSet(&page.tree()));
  // Horizontal sets are made first, then the vertical ones from the top.
  EXPECT_EQ(Sets(page), (std::vector<std::string>{Id(h), Id(upper) + " " + Id(lower), Id(far)}));
  // The horizontal set is the first root child, so its next sibling is the first vertical one.
  const uint16_t set = page->GetNextId(page->GetFirstChildId(0));
  EXPECT_EQ(page.Get(set).kind(), LN_VCOLUMNSET);
  EXPECT_EQ(page.Get(set).meanColumnSize(), 300);
}

// A, B, C in creation order: B does not fit after A (it is below it), C
// fits after A and after B.
TEST(ColumnSetModes, GrowModeSearchesThePageRegionModeFollowsTheOrder) {
  for (const bool regionMode : {false, true}) {
    SCOPED_TRACE(regionMode ? "region mode" : "grow mode");
    ColumnPage page;
    const uint16_t a = Column(page, LN_HCOLUMN, R(100, 100, 400, 500), 0);
    const uint16_t b = Column(page, LN_HCOLUMN, R(100, 600, 400, 900), 1);
    const uint16_t c = Column(page, LN_HCOLUMN, R(420, 400, 720, 800), 2);
    Xod2Sld stage;
    stage.options = regionMode ? 1 : 0;
    ASSERT_TRUE(regionMode ? stage.MergeColumnSet(&page.tree())
                           : stage.GrowColumnSet(&page.tree()));
    // Growing from a skips b and finds c, whose top of 400 is above a's bottom of 500; b is left
    // to start its own set. By index b comes straight after a and its misfit closes the set, so c
    // is tried against b and joins there, again at a step of 320.
    const std::vector<std::string> expected =
        regionMode ? std::vector<std::string>{Id(a), Id(b) + " " + Id(c)}
                   : std::vector<std::string>{Id(a) + " " + Id(c), Id(b)};
    EXPECT_EQ(Sets(page), expected);
  }
}

TEST(MergeColumnSet, AColumnOfTheOtherDirectionEndsTheSet) {
  ColumnPage page;
  const uint16_t a = Column(page, LN_HCOLUMN, R(100, 100, 400, 500), 0);
  const uint16_t v = Column(page, LN_VCOLUMN, R(0, 600, 900, 700), 1);
  // By position b would fit a, with the same width and a step of 320, so only the vertical column
  // between them in index order can keep them apart.
  const uint16_t b = Column(page, LN_HCOLUMN, R(420, 100, 720, 500), 2);
  Xod2Sld stage;
  stage.options = 1;
  ASSERT_TRUE(stage.MergeColumnSet(&page.tree()));
  EXPECT_EQ(Sets(page), (std::vector<std::string>{Id(a), Id(v), Id(b)}));
}

TEST(MergeColumnSet, OtherKindsArePassedOverAndAMisfitEndsTheSet) {
  ColumnPage page;
  const uint16_t a = Column(page, LN_HCOLUMN, R(100, 100, 400, 500), 0);
  const uint16_t picture = page.Region(LN_PICTURE, R(0, 600, 50, 650), 0);
  const uint16_t b = Column(page, LN_HCOLUMN, R(420, 100, 720, 500), 1);
  // At 400 wide this column is 100 off the mean of 300, so it closes the set of a and b and starts
  // another. The next column begins at 1060, left of the right edge at 1140, so it cannot join
  // either.
  const uint16_t wide = Column(page, LN_HCOLUMN, R(740, 100, 1140, 500), 2);
  const uint16_t d = Column(page, LN_HCOLUMN, R(1060, 100, 1360, 500), 3);
  Xod2Sld stage;
  stage.options = 1;
  ASSERT_TRUE(stage.MergeColumnSet(&page.tree()));
  EXPECT_EQ(Sets(page), (std::vector<std::string>{Id(a) + " " + Id(b), Id(wide), Id(d)}));
  EXPECT_EQ(page->GetParentId(picture), 0);
}

TEST(MergeColumnSet, OutsideRegionModeNothingIsFound) {
  ColumnPage page;
  Column(page, LN_HCOLUMN, R(100, 100, 400, 500), 0);
  const std::string before = page.Outline();
  Xod2Sld stage;
  // Finding no column to start from counts as success, so the call returns true and the tree stays
  // as it was.
  ASSERT_TRUE(stage.MergeColumnSet(&page.tree()));
  EXPECT_EQ(page.Outline(), before);
}

TEST(ColumnFinders, PositionOrderAndWhatTheySkip) {
  ColumnPage page;
  const uint16_t header = page.Node(LN_HEADER, R(0, 0, 100, 10));
  Column(page, LN_HCOLUMN, R(0, 0, 100, 10), 0);
  // The helper creates columns at the root, so this one has to be moved afterwards. With left edge
  // 0 and index 0 it would win either order if the finders looked inside headers; inSet, with
  // index 0, plays the same part for column sets.
  page->MoveLastBelow(page->GetLastChildId(0), header);  // a header's column
  const uint16_t set = page.Node(LN_HCOLUMNSET, R(0, 0, 50, 50));
  const uint16_t inSet = Column(page, LN_HCOLUMN, R(10, 0, 50, 50), 0);
  page->MoveLastBelow(inSet, set);
  // This column has the smaller index and the next one the smaller left edge, so the two orders
  // must give different answers.
  const uint16_t h2 = Column(page, LN_HCOLUMN, R(300, 500, 400, 600), 2);
  const uint16_t h1 = Column(page, LN_HCOLUMN, R(200, 700, 300, 800), 5);
  Column(page, LN_HCOLUMN, R(200, 50, 300, 100), 7);  // same left as h1, met later
  Column(page, LN_VCOLUMN, R(0, 300, 100, 400), 4);
  const uint16_t v2 = Column(page, LN_VCOLUMN, R(0, 200, 100, 250), 1);

  HColumnFinder h;
  EXPECT_EQ(h.Execute(&page.tree(), 0), h1);  // least left, first among equals
  EXPECT_EQ(h.Execute(&page.tree(), 1), h2);  // least columnIndex
  EXPECT_EQ(h.Execute(&page.tree(), 3), h2);  // only bit 0 counts
  VColumnFinder v;
  EXPECT_EQ(v.Execute(&page.tree(), 0), v2);  // least top
  EXPECT_EQ(v.Execute(&page.tree(), 1), v2);
  CColumnFinder c;
  EXPECT_EQ(c.Execute(&page.tree(), 1), v2);  // index 1 beats 2, 4, 5, 7
  // This finder has no order by position: with bit 0 clear it answers 65535, the value that stands
  // for no column.
  EXPECT_EQ(c.Execute(&page.tree(), 0), 65535);

  ColumnPage empty;
  EXPECT_EQ(h.Execute(&empty.tree(), 0), 65535);
  EXPECT_EQ(c.Execute(&empty.tree(), 1), 65535);
}

TEST(GrowColumnSet, FailedSetInsertionReportsLackOfMemory) {
  for (const bool regionMode : {false, true}) {
    SCOPED_TRACE(regionMode ? "merge" : "grow");
    ColumnPage page;
    const uint16_t a = Column(page, LN_HCOLUMN, R(100, 100, 400, 500), 0);
    page.FillToCapacity();
    // The outline is taken after the tree is filled, so the comparison below sees only what the
    // failed stage did.
    const std::string before = page.Outline();
    Xod2Sld stage;
    stage.options = regionMode ? 1 : 0;
    // The full tree makes the insertion of the set ask for memory, which then fails. Clearing the
    // failure right after the call also keeps it from reaching the second mode's page.
    QP_FailAfter(1, true);
    const bool ok =
        regionMode ? stage.MergeColumnSet(&page.tree()) : stage.GrowColumnSet(&page.tree());
    QP_ClearFailure();
    EXPECT_FALSE(ok);
    EXPECT_EQ(stage.errorCode, 2);
    EXPECT_EQ(page.Outline(), before);
    EXPECT_EQ(page->GetParentId(a), 0);
  }
}

}  // namespace
