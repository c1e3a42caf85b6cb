/*
 * Checks how text blocks at the root are gathered into columns. The first tests take the two
 * conditions for joining a column on their own: the continuation test, which compares widths,
 * edges and neighbour counts of two records, and the union checker, which looks for foreign lines
 * between column and candidate. The later tests run the GrowColumn stage on whole pages, where
 * both conditions act together with the rule that a block must start at or past the column's end,
 * and read the columns back from the root.
 */
#include "layout/GrowColumn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/ColumnUnionChecker.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"

namespace {

using dstest::ColumnPage;
using dstest::R;
using dstest::ToString;

std::string Id(uint16_t id) { return std::to_string(id); }

// The continuation test works on plain records, so no tree is needed; the rectangle and the
// neighbour count are the fields these cases vary.
LNODE Record(QP_RECT_T rect, uint16_t neighborCount) {
  LNODE n;
  n.setRect(rect);
  n.setNeighborCount(neighborCount);
  return n;
}

TEST(ColumnContinuation, CasesOnTheConnectionParameters) {
  using C = Continuation;
  struct Case {
    const char* name;
    QP_RECT_T column;
    uint16_t bigK;
    QP_RECT_T block;
    uint16_t k;
    Continuation horizontal;
  };
  // The letters follow which neighbour counts are 0. In (b) only the column's is, and the margin
  // may be up to a tenth of the block: 40 passes for a width of 400, but not for 360, where the
  // limit is 36. In (c) only the block's is 0, and it may stick out by up to a tenth of the
  // column: 40 passes for 400 and 41 does not. In (d) neither is 0, so the counts must match
  // before the geometry is considered.
  const std::vector<Case> cases = {
      {"(a) both alone, whatever the widths", R(100, 0, 500, 100), 0, R(0, 200, 50, 300), 0,
       C::kAccepted},
      {"(b) 390 wide, 5 in on either side", R(100, 0, 500, 100), 0, R(105, 200, 495, 300), 1,
       C::kAcceptedTakingRow},
      {"(b) margin equal to a tenth of the block", R(100, 0, 500, 100), 0, R(140, 200, 540, 300),
       1, C::kAcceptedTakingRow},
      {"(b) 360 wide, 40 in: more than 36", R(100, 0, 500, 100), 0, R(140, 200, 500, 300), 2,
       C::kRefused},
      {"(c) block within the column", R(100, 0, 500, 100), 1, R(200, 200, 300, 300), 0,
       C::kAccepted},
      {"(c) 40 out on either side of a 400 column", R(100, 0, 500, 100), 1, R(60, 200, 540, 300),
       0, C::kAccepted},
      {"(c) 41 out on the left", R(100, 0, 500, 100), 1, R(59, 200, 540, 300), 0, C::kRefused},
      {"(d) same count and geometry", R(100, 0, 500, 100), 2, R(100, 200, 500, 300), 2,
       C::kAccepted},
      {"(d) 1 against 2 is refused whatever the geometry", R(100, 0, 500, 100), 1,
       R(100, 200, 500, 300), 2, C::kRefused},
      {"(d) widths 400 and 360", R(100, 0, 500, 100), 1, R(140, 200, 500, 300), 1, C::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TestHContinuation(Record(c.column, c.bigK), Record(c.block, c.k)), c.horizontal);
    // The vertical form reads the same numbers on the other axis: heights,
    // top edges for left edges and bottom edges for right edges.
    const QP_RECT_T vc{c.column.top, c.column.left, c.column.bottom, c.column.right};
    const QP_RECT_T vb{c.block.top, c.block.left, c.block.bottom, c.block.right};
    // Both forms share one expected result, so a change to a limit in one direction only fails
    // here.
    EXPECT_EQ(TestVContinuation(Record(vc, c.bigK), Record(vb, c.k)), c.horizontal);
  }
}

// Column A above a candidate B, with one obstacle between them.
TEST(ColumnUnionChecker, OnlyForeignLinesOfTheDirectionBlock) {
  struct Case {
    const char* name;
    uint16_t holderKind;  // what the obstacle line stands in
    uint16_t lineKind;
    QP_RECT_T line;
    bool passes;
  };
  // The union of column and candidate spans 100 to 400 both ways, and the first line lies in the
  // gap between y 200 and 300. Raising its top to 190 makes it overlap the column, and starting at
  // 400 it only touches the union; neither blocks. The last rows keep the place and change the
  // holder or the direction.
  const std::vector<Case> cases = {
      {"a line of another text block", LN_HTEXTBLOCK, LN_HLINE, R(150, 220, 350, 280), false},
      {"a line of another column", LN_HCOLUMN, LN_HLINE, R(150, 220, 350, 280), false},
      {"a line that also overlaps the column", LN_HTEXTBLOCK, LN_HLINE, R(150, 190, 350, 280),
       true},
      {"a line touching the union's edge", LN_HTEXTBLOCK, LN_HLINE, R(150, 400, 350, 450), true},
      {"a title's line", LN_HTITLE, LN_HLINE, R(150, 220, 350, 280), true},
      {"a vertical line", LN_VTEXTBLOCK, LN_VLINE, R(150, 220, 350, 280), true},
      {"a line in a table", LN_TABLE, LN_HLINE, R(150, 220, 350, 280), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnPage page;
    const uint16_t column = page.Node(LN_HCOLUMN, R(100, 100, 400, 200));
    // This gives the column a line of its own within the union, which must not count as an
    // obstacle.
    page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 200), 1, column);
    const uint16_t candidate = page.Block(LN_HTEXTBLOCK, R(100, 300, 400, 400), 1);
    // The holder is made bare and the line added by hand, so that the kind of the line and the
    // kind of its parent can be chosen independently.
    const uint16_t holder = page.Node(c.holderKind, c.line);
    LNODE line;
    line.setKind(c.lineKind);
    line.setRect(c.line);
    page->AddLastBelow(line, holder);
    HColumnUnionChecker checker;
    EXPECT_EQ(checker.Execute(&page.tree(), column, candidate), c.passes);
  }
}

TEST(ColumnUnionChecker, VerticalTwinLooksAtVerticalLines) {
  ColumnPage page;
  const uint16_t column = page.Node(LN_VCOLUMN, R(500, 0, 600, 300));
  const uint16_t candidate = page.Block(LN_VTEXTBLOCK, R(100, 0, 200, 300), 1);
  const uint16_t between = page.Block(LN_HTEXTBLOCK, R(300, 100, 400, 200), 1);
  VColumnUnionChecker v;
  // The block between them lies in the union, 100 to 600 across, but its line is horizontal, so it
  // does not stop a vertical column.
  EXPECT_TRUE(v.Execute(&page.tree(), column, candidate));
  // Both the block and its line have to change kind, because the checker looks at the line's
  // direction and at what holds it. The rectangles stay, so direction alone turns the answer.
  page.Edit(between, [](LNODE& n) { n.setKind(LN_VTEXTBLOCK); });
  page.Edit(page->GetFirstChildId(between), [](LNODE& n) { n.setKind(LN_VLINE); });
  EXPECT_FALSE(v.Execute(&page.tree(), column, candidate));
}

TEST(GrowColumn, LoneBlockMakesOneColumn) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 200), 2);
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumn(&page.tree()));
  const uint16_t column = page->GetFirstChildId(0);
  EXPECT_EQ(page.Outline(), "0#0{8#" + Id(column) + "{10#" + Id(a) + "}}");
  // A copy of the block's record with the kind changed.
  LNODE expected = page.Get(a);
  expected.setKind(LN_HCOLUMN);
  // Comparing all the bytes also covers fields that have no check of their own here, such as the
  // neighbour count, which later decides how the column may continue.
  EXPECT_EQ(0, std::memcmp(page.Get(column).bytes_, expected.bytes_, sizeof expected.bytes_));
}

TEST(GrowColumn, BlockStartingAtTheBottomContinuesTheColumn) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 200), 2);
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(100, 200, 400, 300), 2);
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumn(&page.tree()));
  // The block's top equals the column's bottom, 200, and that is enough to continue. The column's
  // bottom then has to move to 300, or the next block would be measured against the old end.
  const uint16_t column = page->GetFirstChildId(0);
  EXPECT_EQ(page.Outline(), "0#0{8#" + Id(column) + "{10#" + Id(a) + " 10#" + Id(b) + "}}");
  EXPECT_EQ(ToString(page.Get(column).rect()), ToString(R(100, 100, 400, 300)));
}

TEST(GrowColumn, BlocksThatDoNotStartBelowTheColumnStartTheirOwn) {
  struct Case {
    const char* name;
    QP_RECT_T b;
  };
  // The first column ends at 300. The last case has the same left and right edges as that column,
  // so its top at 299 is the only thing that keeps it out; together with the previous test this
  // fixes the limit to the pixel.
  const std::vector<Case> cases = {
      {"side by side at the same height", R(420, 100, 720, 300)},
      {"above the bottom, far to one side", R(1000, 250, 1300, 400)},
      {"one pixel above the bottom", R(100, 299, 400, 400)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnPage page;
    const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 300), 2);
    const uint16_t b = page.Block(LN_HTEXTBLOCK, c.b, 2);
    Xod2Sld stage;
    ASSERT_TRUE(stage.GrowColumn(&page.tree()));
    const uint16_t first = page->GetFirstChildId(0);
    const uint16_t second = page->GetNextId(first);
    EXPECT_EQ(page.Outline(), "0#0{8#" + Id(first) + "{10#" + Id(a) + "} 8#" + Id(second) +
                                  "{10#" + Id(b) + "}}");
  }
}

TEST(GrowColumn, ForeignLineInTheUnionKeepsABlockOut) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 200), 1);
  // Between A and B, narrower and part of a row: it fails the continuation
  // test against A, and its line lies in the union of A and B.
  const uint16_t x = page.Block(LN_HTEXTBLOCK, R(150, 220, 350, 280), 1);
  // A count of 1 against a column whose count is 0 brings in the margin limit: the block is 200
  // wide and 50 in on either side, more than a tenth of its width, so it is refused.
  page.Edit(x, [](LNODE& n) { n.setNeighborCount(1); });
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(100, 300, 400, 400), 1);
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumn(&page.tree()));
  std::vector<std::string> columns;
  for (uint16_t c = page->GetFirstChildId(0); page->IsLive(c); c = page->GetNextId(c)) {
    columns.push_back(page.Children(c));
  }
  // The column of x does not take b either: b is 300 wide against 200 and sticks out 50 on either
  // side, where a tenth allows 20. Three separate columns are left.
  EXPECT_EQ(columns, (std::vector<std::string>{Id(a), Id(x), Id(b)}));
}

TEST(GrowColumn, BlockReachableOnlyAfterAnotherIsTakenInALaterPass) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 200), 1);
  const uint16_t c = page.Block(LN_HTEXTBLOCK, R(100, 300, 400, 400), 1);  // B's line blocks it
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(100, 200, 400, 300), 1);
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumn(&page.tree()));
  // The first pass refuses c, since b's line lies in its union with a, and then takes b. The
  // column now ends at 300, where c starts, so another pass over the blocks takes it. A single
  // pass would leave c in a second column.
  const uint16_t column = page->GetFirstChildId(0);
  EXPECT_EQ(page.Children(0), Id(column));
  EXPECT_EQ(page.Children(column), Id(a) + " " + Id(b) + " " + Id(c));
}

TEST(GrowColumn, LoneColumnTakesTheRowOfASpanningBlock) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 500, 200), 1);
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(105, 250, 495, 350), 1);
  // The count of 1 against a lone column gives the accepting case that takes the row: the margins
  // are 5, well under a tenth of 390. The two centre line values are easily told apart, so a swap
  // or a missed copy shows up.
  page.Edit(b, [](LNODE& n) {
    n.setNeighborCount(1);
    n.setFirstCenterLine(1111);
    n.setLastCenterLine(2222);
  });
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumn(&page.tree()));
  const uint16_t column = page->GetFirstChildId(0);
  EXPECT_EQ(page.Children(column), Id(a) + " " + Id(b));
  const LNODE col = page.Get(column);
  // The column started as a copy of the first block, so these three values can only have come from
  // the second one. From here on it is compared as a member of a row.
  EXPECT_EQ(col.neighborCount(), 1);
  EXPECT_EQ(col.firstCenterLine(), 1111);
  EXPECT_EQ(col.lastCenterLine(), 2222);
  // Only the bottom changes, because the second block is narrower than the column and lies within
  // its sides.
  EXPECT_EQ(ToString(col.rect()), ToString(R(100, 100, 500, 350)));
}

TEST(GrowColumn, VerticalColumnsRunRightToLeftAfterTheHorizontalOnes) {
  ColumnPage page;
  const uint16_t left = page.Block(LN_VTEXTBLOCK, R(300, 0, 400, 300), 2);
  const uint16_t right = page.Block(LN_VTEXTBLOCK, R(500, 0, 600, 300), 2);
  const uint16_t h = page.Block(LN_HTEXTBLOCK, R(0, 400, 600, 500), 2);
  const uint16_t title = page.Block(LN_HTITLE, R(0, 600, 600, 650), 1);
  const uint16_t picture = page.Region(LN_PICTURE, R(0, 700, 600, 800), 0);
  Xod2Sld stage;
  ASSERT_TRUE(stage.GrowColumn(&page.tree()));
  // Title and picture are not gathered and keep their places at the root, so the new columns are
  // found after them.
  const uint16_t hColumn = page->GetNextId(picture);
  const uint16_t vColumn = page->GetNextId(hColumn);
  // The horizontal column comes first although its block was created last. In the vertical column
  // the block on the right leads, although the left one was created before it.
  EXPECT_EQ(page.Outline(), "0#0{4#" + Id(title) + " 15#" + Id(picture) + " 8#" + Id(hColumn) +
                                "{10#" + Id(h) + "} 9#" + Id(vColumn) + "{11#" + Id(right) +
                                " 11#" + Id(left) + "}}");
}

TEST(GrowColumn, FailedColumnInsertionReportsLackOfMemory) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 200), 1);
  // A vertical block waits as well, so going on to the vertical pass after the failure could still
  // change the page.
  page.Block(LN_VTEXTBLOCK, R(500, 0, 600, 300), 1);
  page.FillToCapacity();
  const std::string before = page.Outline();
  Xod2Sld stage;
  // Adding the column to a full tree needs memory, and that request is made to fail before any
  // block has been moved.
  QP_FailAfter(1, true);
  const bool ok = stage.GrowColumn(&page.tree());
  QP_ClearFailure();
  EXPECT_FALSE(ok);
  EXPECT_EQ(stage.errorCode, 2);
  // The outline must match the one taken before the call: a failed stage leaves no empty column
  // behind and no block out of its place.
  EXPECT_EQ(page.Outline(), before);
  EXPECT_EQ(page->GetParentId(a), 0);
}

}  // namespace
