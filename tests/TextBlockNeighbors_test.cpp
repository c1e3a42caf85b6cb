/*
 * Checks how text blocks are linked into rows. FindHNeighbors and FindVNeighbors take one block
 * and store in it the previous and next neighbour, a neighbour count and the outermost centre
 * lines of itself and the blocks that qualified. The connect functions then follow these links and
 * spread the figures along the row, so the tests search all the blocks of a row before they
 * connect any. Centre lines are in eighths of a pixel.
 */
#include "layout/TextBlockNeighbors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"

namespace {

using dstest::ColumnPage;
using dstest::R;

constexpr uint16_t kNone = 65535;

// Expected row figures, in the order ExpectRow compares them. In vertical rows first holds the
// largest centre line and last the smallest.
struct Row {
  uint16_t prev, next, first, last, count;
};

void ExpectRow(const LNODE& n, const Row& want) {
  EXPECT_EQ(n.prevNeighbor(), want.prev);
  EXPECT_EQ(n.nextNeighbor(), want.next);
  EXPECT_EQ(n.firstCenterLine(), want.first);
  EXPECT_EQ(n.lastCenterLine(), want.last);
  EXPECT_EQ(n.neighborCount(), want.count);
}

TEST(TextBlockNeighbors, LoneBlockKeepsItsOwnLines) {
  ColumnPage page;
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 400), 3);
  FindHNeighbors(&page.tree(), b);
  _CalcHTextBlockConnectParam(&page.tree(), b);
  // Three lines share 300 pixels, so their centres lie at 150, 250 and 350; times 8, the outer two
  // are 1200 and 2800.
  ExpectRow(page.Get(b), {kNone, kNone, 1200, 2800, 0});
}

// A B C left to right, 300 wide with gaps of 20; their lines differ so
// that the row figures show which blocks entered them.
TEST(TextBlockNeighbors, ThreeBlocksSideBySideFormOneRow) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 400), 3);   // 1200 .. 2800
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(420, 90, 720, 410), 4);    // 1040 .. 2960
  const uint16_t c = page.Block(LN_HTEXTBLOCK, R(740, 60, 1040, 440), 8);   // 668 .. 3300
  for (uint16_t id : {a, b, c}) FindHNeighbors(&page.tree(), id);
  // A's distance to C's right edge (640) is not close to C's width.
  ExpectRow(page.Get(a), {kNone, b, 1040, 2960, 1});
  // B touches both others and already has the figures of the full row. A has seen only B, so its
  // range stops at 1040 .. 2960.
  ExpectRow(page.Get(b), {a, c, 668, 3300, 2});
  ExpectRow(page.Get(c), {b, kNone, 668, 3300, 1});

  // A separate loop, because connecting a block reads links that the searches of other blocks have
  // stored. Afterwards all three agree on range and count, while their own links stay.
  for (uint16_t id : {a, b, c}) _CalcHTextBlockConnectParam(&page.tree(), id);
  ExpectRow(page.Get(a), {kNone, b, 668, 3300, 2});
  ExpectRow(page.Get(b), {a, c, 668, 3300, 2});
  ExpectRow(page.Get(c), {b, kNone, 668, 3300, 2});
}

TEST(TextBlockNeighbors, PairGeometry) {
  struct Case {
    const char* name;
    QP_RECT_T b, c;
    bool isPrev, isNext;
  };
  // The gap rule sets the searched block's width against the distance between the two right edges.
  // A gap of 40 gives 140, and the difference of 40 is below 42, three tenths of 140; a gap of 50
  // gives a difference of 50 against 45. The last two cases show that the width check depends on
  // which block is searched.
  const std::vector<Case> cases = {
      {"small gap to the right", R(0, 0, 100, 100), R(110, 0, 210, 100), false, true},
      {"to the left", R(0, 0, 100, 100), R(-110, 0, -10, 100), true, false},
      {"overlapping by one pixel", R(0, 0, 100, 100), R(99, 0, 199, 100), false, false},
      {"vertical spans touch below", R(0, 0, 100, 100), R(110, 100, 210, 200), false, true},
      {"one pixel below", R(0, 0, 100, 100), R(110, 101, 210, 200), false, false},
      {"vertical spans touch above", R(0, 0, 100, 100), R(110, -100, 210, 0), false, true},
      {"one pixel above", R(0, 0, 100, 100), R(110, -100, 210, -1), false, false},
      {"gap 40: |100 - 140| < 42", R(0, 0, 100, 100), R(140, 0, 240, 100), false, true},
      {"gap 50: |100 - 150| not < 45", R(0, 0, 100, 100), R(150, 0, 250, 100), false, false},
      {"111 beside 100 is too wide", R(0, 0, 100, 100), R(105, 0, 216, 100), false, false},
      {"100 beside 111 is close enough", R(105, 0, 216, 100), R(0, 0, 100, 100), true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ColumnPage page;
    const uint16_t b = page.Block(LN_HTEXTBLOCK, k.b, 1);
    const uint16_t c = page.Block(LN_HTEXTBLOCK, k.c, 1);
    FindHNeighbors(&page.tree(), b);
    const LNODE n = page.Get(b);
    EXPECT_EQ(n.prevNeighbor(), k.isPrev ? c : kNone);
    EXPECT_EQ(n.nextNeighbor(), k.isNext ? c : kNone);
    EXPECT_EQ(n.neighborCount(), (k.isPrev || k.isNext) ? 1 : 0);
  }
}

TEST(TextBlockNeighbors, FirstQualifyingBlockWinsButAllWidenTheRow) {
  ColumnPage page;
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(0, 100, 100, 200), 1);      // 1200
  const uint16_t far = page.Block(LN_HTEXTBLOCK, R(115, 60, 215, 160), 1);   // 880
  page.Block(LN_HTEXTBLOCK, R(105, 150, 205, 250), 1);                        // nearer, 1600
  page.Node(LN_HTITLE, R(-110, 100, -10, 200));                               // ignored
  FindHNeighbors(&page.tree(), b);
  // The block met first becomes the neighbour although the second is nearer. Both widen the range,
  // to 880 and 1600, yet the count is 1.
  ExpectRow(page.Get(b), {kNone, far, 880, 1600, 1});
}

TEST(TextBlockNeighbors, VerticalRowsRunTopToBottomWithMaximaFirst) {
  ColumnPage page;
  const uint16_t a = page.Block(LN_VTEXTBLOCK, R(100, 0, 400, 300), 3);    // 2800 .. 1200
  const uint16_t b = page.Block(LN_VTEXTBLOCK, R(40, 320, 460, 620), 2);   // 2840 .. 1160
  const uint16_t side = page.Block(LN_VTEXTBLOCK, R(500, 0, 800, 300), 3);  // beside: overlaps
  for (uint16_t id : {a, b, side}) FindVNeighbors(&page.tree(), id);
  for (uint16_t id : {a, b, side}) _CalcVTextBlockConnectParam(&page.tree(), id);
  ExpectRow(page.Get(a), {kNone, b, 2840, 1160, 1});
  ExpectRow(page.Get(b), {a, kNone, 2840, 1160, 1});
  // Shares A's vertical span, so it lies neither above nor below it and keeps its own lines:
  // centres 750 and 550, times 8.
  ExpectRow(page.Get(side), {kNone, kNone, 6000, 4400, 0});
}

TEST(TextBlockNeighbors, BlockWithoutLinesTakesNoPartInRows) {
  ColumnPage page;
  // The rectangles are those of the small-gap pair that qualifies above; only the missing lines
  // keep these two apart.
  const uint16_t empty = page.Block(LN_HTEXTBLOCK, R(0, 0, 100, 100), 0);
  const uint16_t c = page.Block(LN_HTEXTBLOCK, R(110, 0, 210, 100), 1);
  FindHNeighbors(&page.tree(), empty);
  FindHNeighbors(&page.tree(), c);
  ExpectRow(page.Get(empty), {kNone, kNone, 0, 0, 0});
  ExpectRow(page.Get(c), {kNone, kNone, 400, 400, 0});
}

TEST(TextBlockNeighbors, ConnectionOfAnUnsearchedBlockEnds) {
  // Links that were never set by a search (0, the root) end the chain
  // instead of looping on the root.
  ColumnPage page;
  const uint16_t b = page.Block(LN_HTEXTBLOCK, R(0, 0, 100, 100), 1);
  page.Edit(b, [](LNODE& n) {
    n.setPrevNeighbor(0);
    n.setNextNeighbor(0);
  });
  const LNODE before = page.Get(b);
  _CalcHTextBlockConnectParam(&page.tree(), b);
  _CalcVTextBlockConnectParam(&page.tree(), b);
  const LNODE after = page.Get(b);
  // Comparing all the bytes shows that neither connect function wrote any field.
  EXPECT_EQ(0, std::memcmp(before.bytes_, after.bytes_, sizeof after.bytes_));
}

}  // namespace
