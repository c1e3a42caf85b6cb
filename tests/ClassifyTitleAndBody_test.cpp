/*
 * Checks how ClassifyTitleAndBody turns text blocks into titles from their line count, elongation
 * and font size relative to a page mean. The table-driven test builds a fresh page for each case,
 * runs the stage once, then looks the blocks up by the ids kept at insertion. The other two tests
 * cover text nested in a table cell and a page without text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layout/Xod2Sld.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"

namespace {

using dstest::ColumnPage;
using dstest::R;

struct BlockShape {
  uint16_t kind;
  QP_RECT_T rect;
  int lines;
  uint16_t fontSize;
  // Weight of fontSize in the page mean; a block with 0 adds nothing to the mean.
  uint16_t sizeSamples;
  uint16_t expectedKind;
};

struct PageCase {
  const char* name;
  std::vector<BlockShape> blocks;
};

constexpr uint16_t H = LN_HTEXTBLOCK;
constexpr uint16_t V = LN_VTEXTBLOCK;
constexpr uint16_t HT = LN_HTITLE;
constexpr uint16_t VT = LN_VTITLE;

TEST(ClassifyTitleAndBody, ScoresEveryRootBlockAgainstThePageMean) {
  // The mean weights fontSize by sizeSamples. Sizes 100 and 300 with 10 samples each give 200, so
  // the 300 block, at 1.5 times the mean, becomes a title. In the last case the mean is 100;
  // counting the title would give (10*1000 + 100*10) / 1010, about 10.9, and the body block would
  // score far above it.
  const std::vector<PageCase> cases = {
      {"a one-line block at the mean size is a title", {{H, R(0, 0, 300, 50), 1, 80, 10, HT}}},
      {"two lines need an elongation above 12.0009: 12 stays body",
       {{H, R(0, 0, 1200, 100), 2, 80, 10, H}}},
      {"two lines, elongation 12.01 is a title", {{H, R(0, 0, 1201, 100), 2, 80, 10, HT}}},
      {"three lines with elongation 128 stay body", {{H, R(0, 0, 12800, 100), 3, 80, 10, H}}},
      {"two lines at twice the mean size are a title; sizeSamples 0 is still scored",
       {{H, R(0, 0, 300, 300), 3, 80, 10, H}, {H, R(0, 400, 300, 500), 2, 160, 0, HT}}},
      {"no sizeSamples on the page: nothing changes", {{H, R(0, 0, 300, 50), 1, 80, 0, H}}},
      {"a page mean above 32767 stays positive", {{H, R(0, 0, 300, 50), 1, 40000, 10, HT}}},
      {"page mean 0: nonzero size scores +inf, size 0 scores NaN",
       {{H, R(0, 0, 300, 50), 1, 0, 5, H}, {H, R(0, 100, 300, 400), 5, 40, 0, HT}}},
      {"zero height: +inf with width, NaN without",
       {{H, R(0, 100, 300, 100), 4, 80, 10, HT}, {H, R(0, 200, 0, 200), 1, 80, 10, H}}},
      {"vertical blocks use height over width",
       {{V, R(0, 0, 100, 1201), 2, 80, 10, VT}, {V, R(200, 0, 1401, 100), 2, 80, 10, V}}},
      {"horizontal and vertical blocks share one mean",
       {{H, R(0, 0, 100, 100), 2, 100, 10, H}, {V, R(200, 0, 300, 100), 2, 300, 10, VT}}},
      {"titles take no part in the mean",
       {{HT, R(0, 0, 100, 20), 1, 10, 1000, HT}, {H, R(0, 100, 100, 200), 2, 100, 10, H}}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnPage page;
    std::vector<uint16_t> ids;
    for (const BlockShape& b : c.blocks) {
      // Parent 0 is the root, so the stage sees each block of the table.
      ids.push_back(page.Block(b.kind, b.rect, b.lines, 0, b.fontSize, b.sizeSamples));
    }
    // Taken before the stage runs; every case therefore needs at least one block.
    const LNODE firstBefore = page.Get(ids[0]);
    Xod2Sld stage;
    stage.ClassifyTitleAndBody(&page.tree());
    for (size_t i = 0; i < ids.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(page.Get(ids[i]).kind(), c.blocks[i].expectedKind);
      EXPECT_EQ(page.ChildCount(ids[i]), c.blocks[i].lines);
    }
    // Nothing but the kind changes.
    LNODE firstAfter = page.Get(ids[0]);
    // With the old kind put back, the byte comparison covers everything else in the node.
    firstAfter.setKind(firstBefore.kind());
    EXPECT_EQ(0, std::memcmp(firstAfter.bytes_, firstBefore.bytes_, sizeof firstAfter.bytes_));
  }
}

TEST(ClassifyTitleAndBody, BlocksBelowTheRootAreNeitherCountedNorScored) {
  ColumnPage page;
  // The only block in the mean, so its size equals the mean of 100; with two lines and elongation
  // 1 it stays body.
  const uint16_t body = page.Block(H, R(0, 0, 100, 100), 2, 0, 100, 10);
  const uint16_t table = page.Region(LN_TABLE, R(0, 200, 400, 400), 0);
  const uint16_t cell = page.Node(LN_CELL, R(0, 200, 400, 400), table);
  // Counted, this block would pull the mean down to about 10 and make
  // `body` a title; scored, it would become one itself.
  const uint16_t inCell = page.Block(H, R(0, 200, 400, 220), 1, cell, 10, 1000);
  Xod2Sld stage;
  stage.ClassifyTitleAndBody(&page.tree());
  EXPECT_EQ(page.Get(body).kind(), LN_HTEXTBLOCK);
  EXPECT_EQ(page.Get(inCell).kind(), LN_HTEXTBLOCK);
}

TEST(ClassifyTitleAndBody, EmptyPageIsLeftAlone) {
  ColumnPage page;
  const uint16_t picture = page.Region(LN_PICTURE, R(0, 0, 10, 10), 0);
  Xod2Sld stage;
  stage.ClassifyTitleAndBody(&page.tree());
  EXPECT_EQ(page.Outline(), "0#0{15#" + std::to_string(picture) + "}");
  // Having no text to average is not an error.
  EXPECT_EQ(stage.errorCode, 0);
}

}  // namespace
