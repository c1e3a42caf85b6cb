// The text-block finders: position and order modes, marks, what is never
// entered, and the tie rule.
#include "layout/TBfinder.h"

#include <gtest/gtest.h>

#include "support/Fixtures.h"
#include "support/GrowFixtures.h"

namespace {

using dstest::R;
using dstest::SldBuilder;

// 65535 is the finders' answer for no node. It has to come back from a tree without entries and
// from one that holds no blocks, in position mode (order 0) and in order mode (order 1) alike.
TEST(TBfinder, EmptyTreesGiveNoNode) {
  LTree none;  // no entries at all
  LTree rootOnly;
  SldBuilder b(rootOnly);
  for (LTree* t : {&none, &rootOnly}) {
    for (const uint16_t order : {uint16_t{0}, uint16_t{1}}) {
      EXPECT_EQ(HTBfinder().Execute(t, 0, order), 65535);
      EXPECT_EQ(VTBfinder().Execute(t, 0, order), 65535);
      EXPECT_EQ(TBfinder().Execute(t, 0, order), 65535);
    }
  }
}

TEST(TBfinder, HorizontalByPositionTakesTheLeastTopFirstMetAmongEquals) {
  LTree t;
  SldBuilder b(t);
  const uint16_t art = b.Node(LN_ARTICLE, R(0, 0, 0, 0));
  const uint16_t set = b.Node(LN_HCOLUMNSET, R(0, 0, 0, 0), art);
  b.Block(LN_HTEXTBLOCK, R(0, 300, 100, 400));
  // Sits two levels down, in a column set inside an article, so finding it shows that the search
  // descends through both.
  const uint16_t first = b.Block(LN_HTEXTBLOCK, R(0, 200, 100, 250), 0, 0, set);
  b.Block(LN_HTEXTBLOCK, R(50, 200, 100, 250));  // same top, met later
  const uint16_t marked = b.Block(LN_HTEXTBLOCK, R(0, 10, 100, 20), 1);  // topmost, marked
  // This node and those after it have top 0, above the expected 200. If the search accepted a
  // wrong kind or entered a column, header or table, the answer would change.
  b.Block(LN_VTEXTBLOCK, R(0, 0, 100, 20));
  b.Block(LN_HTITLE, R(0, 0, 100, 20));
  const uint16_t col = b.Node(LN_HCOLUMN, R(0, 0, 0, 0));
  b.Block(LN_HTEXTBLOCK, R(0, 0, 100, 20), 0, 0, col);  // already in a column
  const uint16_t hdr = b.Node(LN_HEADER, R(0, 0, 0, 0));
  b.Block(LN_HTEXTBLOCK, R(0, 0, 100, 20), 0, 0, hdr);
  const uint16_t table = b.Region(LN_TABLE, R(0, 0, 100, 100), 0);
  const uint16_t cell = b.Node(LN_CELL, R(0, 0, 100, 100), table);
  b.Block(LN_HTEXTBLOCK, R(0, 0, 100, 20), 0, 0, cell);
  b.Region(LN_PICTURE, R(0, 0, 100, 10), 0);

  EXPECT_EQ(HTBfinder().Execute(&t, 0, 0), first);
  EXPECT_EQ(HTBfinder().Execute(&t, 0, 2), first) << "only bit 0 of byOrder counts";
  EXPECT_EQ(HTBfinder().Execute(&t, 1, 0), marked) << "the marked block for mark 1";
}

TEST(TBfinder, VerticalByPositionTakesTheGreatestRight) {
  LTree t;
  SldBuilder b(t);
  b.Block(LN_VTEXTBLOCK, R(-50, 0, 0, 100));  // right edge 0: never found
  EXPECT_EQ(VTBfinder().Execute(&t, 0, 0), 65535);
  // Right edge 300 wins: the block reaching 500 has mark 1 and the one reaching 900 is horizontal.
  const uint16_t a = b.Block(LN_VTEXTBLOCK, R(100, 0, 300, 100));
  b.Block(LN_VTEXTBLOCK, R(200, 0, 300, 100));  // same right, met later
  b.Block(LN_VTEXTBLOCK, R(400, 0, 500, 100), 1);
  b.Block(LN_HTEXTBLOCK, R(400, 0, 900, 100));
  EXPECT_EQ(VTBfinder().Execute(&t, 0, 0), a);
  // The only block with mark 1 is vertical, so the horizontal finder has no candidate.
  EXPECT_EQ(HTBfinder().Execute(&t, 1, 0), 65535);
}

// Order mode: text blocks by orderKey, pictures and tables by regionIndex,
// the latter only while their regionState differs from the wanted mark.
TEST(TBfinder, OrderModeComparesOrderKeysAndRegionIndexes) {
  LTree t;
  SldBuilder b(t);
  // For blocks the last two numbers are the mark and the order key; for regions they are the
  // region index and the region state.
  b.Block(LN_HTEXTBLOCK, R(0, 0, 10, 10), 1, 5);
  b.Block(LN_VTEXTBLOCK, R(0, 0, 10, 10), 1, 4);
  const uint16_t title2 = b.Block(LN_VTITLE, R(0, 0, 10, 10), 1, 2);
  b.Block(LN_HTEXTBLOCK, R(0, 0, 10, 10), 0, 0);          // wrong mark
  // Index 1 would beat title 2 and picture 3 if the state did not exclude it.
  b.Region(LN_PICTURE, R(0, 0, 10, 10), 1, 1);            // regionState = mark
  const uint16_t pic3 = b.Region(LN_PICTURE, R(0, 0, 10, 10), 3, 0);
  const uint16_t col = b.Node(LN_VCOLUMN, R(0, 0, 0, 0));
  b.Block(LN_VTEXTBLOCK, R(0, 0, 10, 10), 1, 0, col);     // in a column

  EXPECT_EQ(HTBfinder().Execute(&t, 1, 1), pic3) << "picture 3 before block 5";
  EXPECT_EQ(VTBfinder().Execute(&t, 1, 1), pic3) << "picture 3 before block 4";
  EXPECT_EQ(TBfinder().Execute(&t, 1, 1), title2) << "titles compete in TBfinder";
  EXPECT_EQ(TBfinder().Execute(&t, 1, 0), 65535) << "TBfinder has no position mode";

  LTree u;
  SldBuilder c(u);
  const uint16_t first = c.Block(LN_HTEXTBLOCK, R(0, 0, 10, 10), 1, 7);
  c.Region(LN_TABLE, R(0, 0, 10, 10), 7, 0);  // equal order: first met wins
  EXPECT_EQ(TBfinder().Execute(&u, 1, 1), first);
  EXPECT_EQ(HTBfinder().Execute(&u, 1, 1), first);
}

TEST(TBfinder, ExecuteStartsAfreshEachTime) {
  LTree t;
  SldBuilder b(t);
  const uint16_t a = b.Block(LN_HTEXTBLOCK, R(0, 100, 10, 110));
  // One finder serves both searches, so a best node left over from the first would show up in the
  // second.
  HTBfinder f;
  EXPECT_EQ(f.Execute(&t, 0, 0), a);
  // n is a copy; the new mark reaches the tree only through SetAt.
  LNODE n = t.GetAt(a);
  n.setMark(1);
  t.SetAt(a, n);
  EXPECT_EQ(f.Execute(&t, 0, 0), 65535);
}

}  // namespace
