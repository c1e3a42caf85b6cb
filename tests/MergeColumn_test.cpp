/*
 * Checks how text blocks, titles and pictures are gathered into columns when Xod2Sld::MergeColumn
 * runs with options set to 1. Tests fill a RegionPage through Text and Picture, and the order of
 * those calls is the input order, since both draw on one counter. The merge rewrites the tree in
 * place, so ids taken beforehand are looked up again afterwards in the child lists that Columns
 * returns. The out-of-memory test drives a stage of its own, because Merge returns only the result
 * and drops the error code.
 */
#include "layout/MergeColumn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"

namespace {

using dstest::ColumnPage;
using dstest::R;
using dstest::ToString;

std::string Id(uint16_t id) { return std::to_string(id); }

// A region-mode page: blocks and regions appended in input order.
class RegionPage : public ColumnPage {
 public:
  // The order key comes from the counter shared with Picture, so swapping two calls in a test
  // changes the input order even when the rectangles stay the same.
  uint16_t Text(uint16_t kind, QP_RECT_T rect, uint16_t neighborCount = 0) {
    const uint16_t id = Block(kind, rect, 2);
    const uint16_t order = next_++;
    Edit(id, [&](LNODE& n) {
      n.setOrderKey(order);
      n.setNeighborCount(neighborCount);
    });
    return id;
  }
  uint16_t Picture(QP_RECT_T rect) { return Region(LN_PICTURE, rect, next_++); }

  // The columns at the root: "index:children" each, in root order.
  std::vector<std::string> Columns() {
    std::vector<std::string> out;
    for (uint16_t c = tree().GetFirstChildId(0); tree().IsLive(c); c = tree().GetNextId(c)) {
      const LNODE n = Get(c);
      // Root children of other kinds are skipped, so a block left at the root shows up only by its
      // absence from the lists. The index is read from the record rather than counted, which lets
      // the expected strings check numbering and root order together.
      if (n.kind() == LN_HCOLUMN || n.kind() == LN_VCOLUMN) {
        out.push_back(std::to_string(n.columnIndex()) + ":" + Children(c));
      }
    }
    return out;
  }

  bool Merge() {
    Xod2Sld stage;
    stage.options = 1;
    return stage.MergeColumn(&tree());
  }

 private:
  uint16_t next_ = 0;
};

using Columns = std::vector<std::string>;

TEST(MergeColumn, FollowingBlockBelowJoinsColumnZero) {
  RegionPage page;
  const uint16_t a = page.Text(LN_HTEXTBLOCK, R(100, 100, 400, 200));
  const uint16_t b = page.Text(LN_HTEXTBLOCK, R(100, 220, 400, 400));
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(a) + " " + Id(b)}));
  const uint16_t column = page->GetFirstChildId(0);
  EXPECT_EQ(page.Get(column).kind(), LN_HCOLUMN);
  // The column's rectangle is the union of its members: tops 100 and 220, bottoms 200 and 400 give
  // 100 to 400.
  EXPECT_EQ(ToString(page.Get(column).rect()), ToString(R(100, 100, 400, 400)));
}

TEST(MergeColumn, TitlesInColumns) {
  struct Case {
    const char* name;
    std::vector<uint16_t> kinds;  // stacked top to bottom in input order
    std::vector<uint16_t> after;  // kinds after the merge
  };
  const uint16_t T = LN_HTITLE;
  const uint16_t B = LN_HTEXTBLOCK;
  const std::vector<Case> cases = {
      {"a title start keeps its kind", {T, B}, {T, B}},
      {"a title after a text block becomes a text block", {B, T}, {B, B}},
      {"a title directly after a title start stays a title", {T, T, B, T}, {T, T, B, B}},
      {"a title after a title after a title start becomes a text block", {T, T, T}, {T, T, B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionPage page;
    std::vector<uint16_t> ids;
    int32_t top = 100;
    for (uint16_t kind : c.kinds) {
      // Blocks are 50 high at steps of 60, so each starts 10 below the one before and position
      // never ends the column; only the kinds differ between cases.
      ids.push_back(page.Text(kind, R(100, top, 400, top + 50)));
      top += 60;
    }
    ASSERT_TRUE(page.Merge());
    ASSERT_EQ(page.Columns().size(), 1u);
    std::string members;
    for (uint16_t id : ids) members += (members.empty() ? "" : " ") + Id(id);
    EXPECT_EQ(page.Columns()[0], "0:" + members);
    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(page.Get(ids[i]).kind(), c.after[i]);
    }
  }
}

TEST(MergeColumn, TitleStartSeparatedFromTheNextTitleByAPicture) {
  RegionPage page;
  const uint16_t t1 = page.Text(LN_HTITLE, R(100, 100, 400, 150));
  const uint16_t p = page.Picture(R(500, 100, 700, 150));
  const uint16_t t2 = page.Text(LN_HTITLE, R(100, 160, 400, 210));
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(t1) + " " + Id(p) + " " + Id(t2)}));
  // Two titles in a row at the start would both stay titles, but the picture that joined in
  // between makes this one count as a later title.
  EXPECT_EQ(page.Get(t2).kind(), LN_HTEXTBLOCK);
}

// B's top at 200 lies above A's bottom at 300, so B starts column 1. C's top at 500 is below B's
// bottom at 400 and joins B.
TEST(MergeColumn, BlockAboveTheBottomEndsTheColumn) {
  RegionPage page;
  const uint16_t a = page.Text(LN_HTEXTBLOCK, R(100, 100, 400, 300));
  const uint16_t b = page.Text(LN_HTEXTBLOCK, R(500, 200, 800, 400));   // beside A
  const uint16_t c = page.Text(LN_HTEXTBLOCK, R(500, 500, 800, 600));
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(a), "1:" + Id(b) + " " + Id(c)}));
}

TEST(MergeColumn, PictureBesideTheColumnJoinsIt) {
  RegionPage page;
  const uint16_t a = page.Text(LN_HTEXTBLOCK, R(100, 100, 400, 300));
  const uint16_t p = page.Picture(R(500, 100, 700, 300));
  const uint16_t b = page.Text(LN_HTEXTBLOCK, R(100, 320, 400, 500));
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(a) + " " + Id(p) + " " + Id(b)}));
  // A picture that joined a running column reads 0 here; one that got a column of its own reads 1
  // in the two tests that follow.
  EXPECT_EQ(page.Get(p).regionState(), 0);
  EXPECT_EQ(ToString(page.Get(page->GetFirstChildId(0)).rect()),
            ToString(R(100, 100, 700, 500)));
}

// Joining P to A would span 100 to 700 and swallow B at 400 to 500, which is not in the column. P
// therefore starts column 1, and B, later in input order, gets column 2 although it lies higher.
TEST(MergeColumn, PictureWhoseUnionCoversAForeignLineEndsTheColumn) {
  RegionPage page;
  const uint16_t a = page.Text(LN_HTEXTBLOCK, R(100, 100, 400, 300));
  const uint16_t p = page.Picture(R(100, 600, 400, 700));
  const uint16_t b = page.Text(LN_HTEXTBLOCK, R(100, 400, 400, 500));  // between A and P
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(a), "1:" + Id(p), "2:" + Id(b)}));
  EXPECT_EQ(page.Get(p).regionState(), 1);
}

TEST(MergeColumn, PictureFirstInInputOrderGetsAColumnOfItsOwn) {
  RegionPage page;
  const uint16_t p = page.Picture(R(100, 100, 700, 300));
  const uint16_t a = page.Text(LN_HTEXTBLOCK, R(100, 400, 300, 600));
  const uint16_t b = page.Text(LN_HTEXTBLOCK, R(400, 400, 600, 600));
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(p), "1:" + Id(a), "2:" + Id(b)}));
  EXPECT_EQ(page.Get(p).regionState(), 1);
  // The picture's column is a copy of the picture record as it was found.
  LNODE expected = page.Get(p);
  // The picture now reads 1 while its column still holds 0, so the copy was taken before the
  // picture was marked. Kind and index are the other two fields that may differ; memcmp holds
  // every remaining byte to the picture's.
  expected.setRegionState(0);
  expected.setKind(LN_HCOLUMN);
  expected.setColumnIndex(0);
  const LNODE column = page.Get(page->GetParentId(p));
  EXPECT_EQ(0, std::memcmp(column.bytes_, expected.bytes_, sizeof expected.bytes_));
}

// B starts 20 below A and would fit under it, but V comes between them in input order and closes
// A's column for good.
TEST(MergeColumn, BlockOfTheOtherDirectionEndsTheColumn) {
  RegionPage page;
  const uint16_t a = page.Text(LN_HTEXTBLOCK, R(100, 100, 400, 300));
  const uint16_t v = page.Text(LN_VTEXTBLOCK, R(800, 100, 900, 600));
  const uint16_t b = page.Text(LN_HTEXTBLOCK, R(100, 320, 400, 500));
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(a), "1:" + Id(v), "2:" + Id(b)}));
  EXPECT_EQ(page.Get(page->GetParentId(v)).kind(), LN_VCOLUMN);
}

// Unlike a block that ends the column, X is skipped: B, later in input order, still joins A, and X
// is left to start column 1.
TEST(MergeColumn, BlockFailingTheContinuationTestIsPassedOver) {
  RegionPage page;
  const uint16_t a = page.Text(LN_HTEXTBLOCK, R(100, 100, 400, 200), 2);
  const uint16_t x = page.Text(LN_HTEXTBLOCK, R(500, 220, 800, 280), 1);  // 1 against 2
  const uint16_t b = page.Text(LN_HTEXTBLOCK, R(100, 300, 400, 500), 2);
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(a) + " " + Id(b), "1:" + Id(x)}));
}

// For vertical text the next block must lie to the left: the title's right edge 480 is left of
// 500, and the last block's 400 is left of 420. The horizontal block then opens its own column.
TEST(MergeColumn, VerticalColumnsRunLeftwards) {
  RegionPage page;
  const uint16_t r = page.Text(LN_VTEXTBLOCK, R(500, 0, 600, 300));
  const uint16_t vt = page.Text(LN_VTITLE, R(420, 0, 480, 300));
  const uint16_t l = page.Text(LN_VTEXTBLOCK, R(300, 0, 400, 300));
  const uint16_t h = page.Text(LN_HTEXTBLOCK, R(0, 400, 600, 500));
  ASSERT_TRUE(page.Merge());
  EXPECT_EQ(page.Columns(), (Columns{"0:" + Id(r) + " " + Id(vt) + " " + Id(l), "1:" + Id(h)}));
  EXPECT_EQ(page.Get(vt).kind(), LN_VTEXTBLOCK);
}

TEST(MergeColumn, FailedColumnInsertionReportsLackOfMemory) {
  for (const bool pictureFirst : {false, true}) {
    SCOPED_TRACE(pictureFirst ? "picture start" : "text start");
    RegionPage page;
    const uint16_t first = pictureFirst ? page.Picture(R(100, 100, 400, 200))
                                        : page.Text(LN_HTEXTBLOCK, R(100, 100, 400, 200));
    // With no free slot left, inserting the column node has to ask for memory, which makes the
    // refusal land on that insertion. Text and picture starts are both tried.
    page.FillToCapacity();
    Xod2Sld stage;
    stage.options = 1;
    QP_FailAfter(1, true);
    const bool ok = stage.MergeColumn(&page.tree());
    QP_ClearFailure();
    EXPECT_FALSE(ok);
    EXPECT_EQ(stage.errorCode, 2);
    // The failed merge leaves the first item directly under the root, and a picture is not marked
    // as having its own column.
    EXPECT_EQ(page->GetParentId(first), 0);
    EXPECT_EQ(page.Get(first).regionState(), 0);
  }
}

}  // namespace
