// Complex text blocks: which simple blocks a complex block absorbs, in
// which order, and what absorbing does to the tree.
#include "layout/ComplexTextBlock.h"

#include <gtest/gtest.h>

#include <vector>

#include "layout/NextSTBtoCTBfinder.h"
#include "support/Fixtures.h"
#include "support/GrowFixtures.h"

namespace {

using dstest::ChildCount;
using dstest::R;
using dstest::SldBuilder;
using dstest::operator==;

struct BlockShape {
  std::vector<uint16_t> centres;  // eighths of a pixel
  int32_t size;                   // line height (width for vertical), pixels
  int32_t from, to;               // extent across the reading direction
};

uint16_t Make(SldBuilder& b, uint16_t kind, const BlockShape& shape) {
  const uint16_t blk = b.Block(kind, R(0, 0, 0, 0));
  for (uint16_t c : shape.centres) {
    const QP_RECT_T r = kind == LN_HTEXTBLOCK ? dstest::HLineRect(c, shape.size, shape.from, shape.to)
                                              : dstest::VLineRect(c, shape.size, shape.from, shape.to);
    b.Line(blk, r, c, static_cast<uint16_t>(8 * shape.size));
  }
  return blk;
}

// A complex block and one candidate below it; does the complex block
// absorb the candidate?
TEST(ComplexTextBlock, HorizontalMergeRules) {
  struct Case {
    const char* name;
    BlockShape complex, candidate;
    bool merged;
  } cases[] = {
      {"pitch 80 both, 80 below: six lines",
       {{800, 880, 960}, 8, 0, 200}, {{1040, 1120, 1200}, 8, 0, 200}, true},
      {"120 below: step 50 % off the pitch",
       {{800, 880, 960}, 8, 0, 200}, {{1080, 1160, 1240}, 8, 0, 200}, false},
      {"pitch 80 below pitch 120, step fits the candidate",
       {{800, 920, 1040}, 8, 0, 200}, {{1120, 1200, 1280}, 8, 0, 200}, false},
      {"pitch 80 below pitch 120, step fits the complex block",
       {{800, 920, 1040}, 8, 0, 200}, {{1160, 1240, 1320}, 8, 0, 200}, false},
      {"single lines of size 80, centres 100 apart",
       {{800}, 10, 0, 200}, {{900}, 10, 0, 200}, true},
      {"single lines of size 80, centres 130 apart",
       {{800}, 10, 0, 200}, {{930}, 10, 0, 200}, false},
      {"single line above a block: step against the block's pitch",
       {{800}, 8, 0, 200}, {{880, 960, 1040}, 8, 0, 200}, true},
      {"single line above a block, step off its pitch",
       {{800}, 8, 0, 200}, {{920, 1000, 1080}, 8, 0, 200}, false},
      {"horizontally apart", {{800, 880, 960}, 8, 0, 200}, {{1040, 1120}, 8, 201, 400}, false},
      {"touching side by side counts as overlap",
       {{800, 880, 960}, 8, 0, 200}, {{1040, 1120}, 8, 200, 400}, true},
      {"lines overlapping vertically: not below",
       {{800, 880, 960}, 8, 0, 200}, {{990, 1070}, 8, 0, 200}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LTree t;
    SldBuilder b(t);
    const uint16_t cpx = Make(b, LN_HTEXTBLOCK, k.complex);
    const uint16_t cand = Make(b, LN_HTEXTBLOCK, k.candidate);
    const int lines = ChildCount(t, cpx) + ChildCount(t, cand);
    GrowComplexHTextBlock(&t, cpx, false);
    EXPECT_EQ(t.GetAt(cpx).mark(), 1);
    EXPECT_EQ(ChildCount(t, cpx), k.merged ? lines : static_cast<int>(k.complex.centres.size()));
    EXPECT_EQ(t.IsLive(cand), !k.merged);
  }
}

// The character-size test, 15 % of the complex block's size (64) in single
// precision: 9 off merges, 10 off does not.
TEST(ComplexTextBlock, CharacterSizeWithinFifteenPercent) {
  for (const auto& [font, merged] : {std::pair{73, true}, {74, false}, {55, true}, {54, false}}) {
    SCOPED_TRACE(font);
    LTree t;
    SldBuilder b(t);
    const uint16_t cpx = Make(b, LN_HTEXTBLOCK, {{800, 880, 960}, 8, 0, 200});
    const uint16_t cand = b.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0));
    for (const uint16_t c : {uint16_t{1040}, uint16_t{1120}})
      b.Line(cand, dstest::HLineRect(c, 8, 0, 200), c, static_cast<uint16_t>(font));
    GrowComplexHTextBlock(&t, cpx, true);
    EXPECT_EQ(t.IsLive(cand), !merged);
  }
}

// Strict pass: the facing lines must overlap too. The complex block's last
// line is short (x 0..50); the candidate's first line starts at x 100.
TEST(ComplexTextBlock, StrictPassNeedsTheFacingLinesToOverlap) {
  for (const bool strict : {true, false}) {
    SCOPED_TRACE(strict ? "strict" : "plain");
    LTree t;
    SldBuilder b(t);
    const uint16_t cpx = b.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0));
    b.Line(cpx, dstest::HLineRect(800, 8, 0, 200), 800, 64);
    b.Line(cpx, dstest::HLineRect(880, 8, 0, 200), 880, 64);
    b.Line(cpx, dstest::HLineRect(960, 8, 0, 50), 960, 64);
    const uint16_t cand = b.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0));
    b.Line(cand, dstest::HLineRect(1040, 8, 100, 200), 1040, 64);
    b.Line(cand, dstest::HLineRect(1120, 8, 0, 200), 1120, 64);
    GrowComplexHTextBlock(&t, cpx, strict);
    EXPECT_EQ(t.IsLive(cand), strict);
  }
}

// Absorbing moves the lines in their order behind the complex block's,
// recomputes its measures and removes the simple block; the search goes on
// from the grown block, so a chain of blocks is absorbed one after another.
TEST(ComplexTextBlock, AbsorbsAChainInPlace) {
  LTree t;
  SldBuilder b(t);
  const uint16_t before = b.Node(LN_PICTURE, R(0, 0, 10, 10));
  const uint16_t cpx = Make(b, LN_HTEXTBLOCK, {{800, 880}, 8, 0, 200});
  const uint16_t second = Make(b, LN_HTEXTBLOCK, {{960}, 8, 0, 200});
  const uint16_t third = Make(b, LN_HTEXTBLOCK, {{1040, 1120}, 8, 0, 200});
  const uint16_t after = b.Node(LN_FOOTER, R(0, 0, 10, 10));
  GrowComplexHTextBlock(&t, cpx, true);
  EXPECT_FALSE(t.IsLive(second));
  EXPECT_FALSE(t.IsLive(third));
  std::vector<uint16_t> centres;
  for (uint16_t l = t.GetFirstChildId(cpx); t.IsLive(l); l = t.GetNextId(l))
    centres.push_back(t.GetAt(l).centerLine());
  EXPECT_EQ(centres, (std::vector<uint16_t>{800, 880, 960, 1040, 1120}));
  const LNODE n = t.GetAt(cpx);
  EXPECT_TRUE(n.rect() == R(0, 96, 200, 144)) << dstest::ToString(n.rect());
  EXPECT_EQ(n.fontSize(), 64);
  EXPECT_EQ(n.sizeSamples(), 5);
  EXPECT_EQ(t.GetNextId(before), cpx);
  EXPECT_EQ(t.GetNextId(cpx), after);
}

TEST(ComplexTextBlock, MarkedBlocksAndNestedBlocksAreNeverAbsorbed) {
  LTree t;
  SldBuilder b(t);
  const uint16_t cpx = Make(b, LN_HTEXTBLOCK, {{800, 880, 960}, 8, 0, 200});
  const uint16_t marked = Make(b, LN_HTEXTBLOCK, {{1040, 1120}, 8, 0, 200});
  LNODE m = t.GetAt(marked);
  m.setMark(1);
  t.SetAt(marked, m);
  const uint16_t col = b.Node(LN_HCOLUMN, R(0, 0, 0, 0));
  const uint16_t inColumn = b.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0), 0, 0, col);
  b.Line(inColumn, dstest::HLineRect(1040, 8, 0, 200), 1040, 64);
  EXPECT_EQ(NextSHTBtoCHTBfinder().Execute(&t, cpx, false), 65535);
  EXPECT_EQ(NextSHTBtoCHTBfinder().Execute(&t, 65535, false), 65535);
}

// Two candidates at the same top, both fitting: the one met last wins. Once
// it is absorbed the other no longer lies wholly below the complex block.
TEST(ComplexTextBlock, AmongEqualTopsTheLastMetWins) {
  LTree t;
  SldBuilder b(t);
  const uint16_t cpx = Make(b, LN_HTEXTBLOCK, {{800, 880, 960}, 8, 0, 400});
  const uint16_t left = Make(b, LN_HTEXTBLOCK, {{1040, 1120}, 8, 0, 190});
  const uint16_t right = Make(b, LN_HTEXTBLOCK, {{1040, 1120}, 8, 210, 400});
  EXPECT_EQ(NextSHTBtoCHTBfinder().Execute(&t, cpx, true), right);
  GrowComplexHTextBlock(&t, cpx, true);
  EXPECT_TRUE(t.IsLive(left));
  EXPECT_FALSE(t.IsLive(right));
}

// Vertical blocks merge leftwards; the step runs from the complex block's
// last line to the candidate's first, centres decreasing.
TEST(ComplexTextBlock, VerticalMergeRules) {
  struct Case {
    const char* name;
    BlockShape complex, candidate;
    bool strict, merged;
  } cases[] = {
      {"pitch 80 both, 80 to the left",
       {{8000, 7920, 7840}, 8, 0, 400}, {{7760, 7680}, 8, 0, 400}, true, true},
      {"120 to the left", {{8000, 7920, 7840}, 8, 0, 400}, {{7720, 7640}, 8, 0, 400}, false, false},
      {"single lines of size 80, 100 apart", {{8000}, 10, 0, 400}, {{7900}, 10, 0, 400}, true,
       true},
      {"single lines of size 80, 130 apart", {{8000}, 10, 0, 400}, {{7870}, 10, 0, 400}, false,
       false},
      {"vertically apart", {{8000, 7920}, 8, 0, 400}, {{7840, 7760}, 8, 401, 800}, false, false},
      {"to the right is not next", {{8000, 7920}, 8, 0, 400}, {{8160, 8080}, 8, 0, 400}, false,
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LTree t;
    SldBuilder b(t);
    const uint16_t cpx = Make(b, LN_VTEXTBLOCK, k.complex);
    const uint16_t cand = Make(b, LN_VTEXTBLOCK, k.candidate);
    GrowComplexVTextBlock(&t, cpx, k.strict);
    EXPECT_EQ(t.IsLive(cand), !k.merged);
    if (k.merged) {
      EXPECT_EQ(t.GetAt(t.GetLastChildId(cpx)).centerLine(), k.candidate.centres.back());
    }
  }
}

TEST(ComplexTextBlock, VerticalStrictPassNeedsTheFacingLinesToOverlap) {
  for (const bool strict : {true, false}) {
    SCOPED_TRACE(strict ? "strict" : "plain");
    LTree t;
    SldBuilder b(t);
    const uint16_t cpx = b.Block(LN_VTEXTBLOCK, R(0, 0, 0, 0));
    b.Line(cpx, dstest::VLineRect(8000, 8, 0, 400), 8000, 64);
    b.Line(cpx, dstest::VLineRect(7920, 8, 0, 100), 7920, 64);  // short last line
    const uint16_t cand = b.Block(LN_VTEXTBLOCK, R(0, 0, 0, 0));
    b.Line(cand, dstest::VLineRect(7840, 8, 150, 400), 7840, 64);
    GrowComplexVTextBlock(&t, cpx, strict);
    EXPECT_EQ(t.IsLive(cand), strict);
  }
}

}  // namespace
