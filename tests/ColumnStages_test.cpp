// The column, column-set and article passes run one after the other on
// whole pages, as the layout stage runs them after text-block formation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/Xod2Sld.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"

namespace {

using dstest::ColumnPage;
using dstest::R;

std::string Id(uint16_t id) { return std::to_string(id); }

// One text block to place on a page. The kind is the one before the passes run, so both page
// builders use only text-block kinds, and a title is a block that the passes have turned into one.
struct Shape {
  uint16_t kind;
  QP_RECT_T rect;
  int lines;
  uint16_t fontSize;
};

// A title over three columns of two blocks each, and a wide block below.
std::vector<Shape> NewspaperPage() {
  // List order matters: the outline test finds blocks by index. Index 0 is the one-line block in
  // size 200, 1 to 3 the upper blocks from left to right, 4 to 6 those below them, 7 the wide
  // block. Column n therefore holds blocks n and n + 3.
  std::vector<Shape> s = {{LN_HTEXTBLOCK, R(100, 50, 1040, 110), 1, 200}};
  for (int32_t x : {100, 420, 740}) s.push_back({LN_HTEXTBLOCK, R(x, 200, x + 300, 500), 8, 80});
  for (int32_t x : {100, 420, 740}) s.push_back({LN_HTEXTBLOCK, R(x, 520, x + 300, 900), 10, 80});
  s.push_back({LN_HTEXTBLOCK, R(100, 950, 1040, 1100), 4, 80});
  return s;
}

// Horizontal and vertical text mixed, blocks of uneven widths.
std::vector<Shape> MixedPage() {
  std::vector<Shape> s;
  for (int i = 0; i < 4; ++i) {
    const int32_t top = 100 + 260 * i;
    // Gives widths 250, 287, 324 and 271. In the third row the left block ends at 424, 4 pixels
    // past the right block's left edge at 420, so the columns are not cleanly separated there.
    const int32_t width = 250 + (37 * i) % 90;
    s.push_back({LN_HTEXTBLOCK, R(100, top, 100 + width, top + 240), 6, 80});
    s.push_back({LN_HTEXTBLOCK, R(420, top + 10, 420 + width, top + 230), 5, 80});
  }
  s.push_back({LN_VTEXTBLOCK, R(1000, 100, 1100, 600), 3, 80});
  s.push_back({LN_VTEXTBLOCK, R(850, 100, 950, 600), 3, 80});
  s.push_back({LN_VTEXTBLOCK, R(850, 650, 1100, 900), 5, 80});
  s.push_back({LN_VTEXTBLOCK, R(700, 100, 780, 900), 1, 240});
  return s;
}

// The ids stand in the order of the shapes, with the region mode's picture last.
struct Built {
  ColumnPage page;
  std::vector<uint16_t> ids;
};

// Puts the shapes at the root and numbers their order keys from 0 in list order.
void Build(Built& b, const std::vector<Shape>& shapes, bool regionMode) {
  uint16_t order = 0;
  for (const Shape& s : shapes) {
    const uint16_t id = b.page.Block(s.kind, s.rect, s.lines, 0, s.fontSize, 10);
    b.page.Edit(id, [&](LNODE& n) { n.setOrderKey(order); });
    ++order;
    b.ids.push_back(id);
  }
  // The picture lies below both pages' blocks, which end at 1100 or earlier. Its id is listed too,
  // so the parent checks cover it.
  if (regionMode) {
    b.ids.push_back(b.page.Region(LN_PICTURE, R(100, 1200, 400, 1400), order));
  }
}

uint16_t ParentKind(ColumnPage& page, uint16_t id) {
  return page.Get(page->GetParentId(id)).kind();
}

TEST(ColumnStages, EveryBlockEndsInOneColumnEveryColumnInOneSetEverySetInAnArticle) {
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
  };
  const std::vector<Case> cases = {{"newspaper", NewspaperPage()}, {"mixed", MixedPage()}};
  for (const Case& c : cases) {
    for (const bool regionMode : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (regionMode ? ", region mode" : ", grow mode"));
      // The passes rearrange the tree, so each page and mode starts from a fresh one.
      Built b;
      Build(b, c.shapes, regionMode);
      ASSERT_TRUE(dstest::RunColumnStages(&b.page.tree(), regionMode, true));
      int titles = 0;
      for (uint16_t id : b.ids) {
        SCOPED_TRACE(id);
        const uint16_t kind = b.page.Get(id).kind();
        const uint16_t parent = b.page->GetParentId(id);
        if (kind == LN_HTITLE || kind == LN_VTITLE) {
          ++titles;
          // In grow mode a title stays outside the columns, at the root or directly in an article.
          // In region mode it falls through and needs a column like other blocks.
          if (!regionMode) {
            EXPECT_TRUE(parent == 0 || b.page.Get(parent).kind() == LN_ARTICLE);
            continue;
          }
        }
        const uint16_t column = parent;
        const uint16_t colKind = b.page.Get(column).kind();
        ASSERT_TRUE(colKind == LN_HCOLUMN || colKind == LN_VCOLUMN) << colKind;
        const uint16_t setKind = ParentKind(b.page, column);
        ASSERT_TRUE(setKind == LN_HCOLUMNSET || setKind == LN_VCOLUMNSET) << setKind;
        const uint16_t set = b.page->GetParentId(column);
        ASSERT_EQ(ParentKind(b.page, set), LN_ARTICLE);
        ASSERT_EQ(b.page->GetParentId(b.page->GetParentId(set)), 0);
      }
      // Without a title on the page, the branch above would pass untested.
      EXPECT_GT(titles, 0);
      // Nothing but pictures, titles and articles is left at the root.
      for (uint16_t r = b.page->GetFirstChildId(0); b.page->IsLive(r); r = b.page->GetNextId(r)) {
        const uint16_t kind = b.page.Get(r).kind();
        EXPECT_TRUE(kind == LN_ARTICLE || kind == LN_HTITLE || kind == LN_VTITLE) << kind;
      }
    }
  }
}

TEST(ColumnStages, TitleOverThreeColumnsHeadsTheirSet) {
  Built b;
  Build(b, NewspaperPage(), false);
  ASSERT_TRUE(dstest::RunColumnStages(&b.page.tree(), false, true));
  const std::vector<uint16_t>& id = b.ids;
  ASSERT_EQ(b.page.Get(id[0]).kind(), LN_HTITLE);
  // The passes create these nodes, so their ids are read from the result; the outline then checks
  // nesting and order.
  const uint16_t article = b.page->GetFirstChildId(0);
  const uint16_t set = b.page->GetNextId(id[0]);
  ASSERT_TRUE(b.page->IsLive(set));
  const uint16_t c1 = b.page->GetFirstChildId(set);
  const uint16_t c2 = b.page->GetNextId(c1);
  const uint16_t c3 = b.page->GetNextId(c2);
  const uint16_t wideArticle = b.page->GetNextId(article);
  const uint16_t wideSet = b.page->GetFirstChildId(wideArticle);
  const uint16_t wideColumn = b.page->GetFirstChildId(wideSet);
  // Each node is written as kind#id, with its children in braces.
  EXPECT_EQ(b.page.Outline(),
            "0#0{1#" + Id(article) + "{4#" + Id(id[0]) + " 6#" + Id(set) +  //
                "{8#" + Id(c1) + "{10#" + Id(id[1]) + " 10#" + Id(id[4]) + "}" +   //
                " 8#" + Id(c2) + "{10#" + Id(id[2]) + " 10#" + Id(id[5]) + "}" +   //
                " 8#" + Id(c3) + "{10#" + Id(id[3]) + " 10#" + Id(id[6]) + "}}}" +  //
                " 1#" + Id(wideArticle) + "{6#" + Id(wideSet) + "{8#" + Id(wideColumn) +
                "{10#" + Id(id[7]) + "}}}}");
  // The columns span 100 to 400, 420 to 720 and 740 to 1040, each 300 wide.
  EXPECT_EQ(b.page.Get(set).meanColumnSize(), 300);
  // Top 50 comes from the title and bottom 900 from the lower blocks; the wide block, ending at
  // 1100, belongs to the second article.
  EXPECT_EQ(dstest::ToString(b.page.Get(article).rect()),
            dstest::ToString(R(100, 50, 1040, 900)));
}

}  // namespace
