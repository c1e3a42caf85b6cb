// Paragraph-end cutting: runs of lines in a column set end with a
// carriage-return mark on their last line.
#include "restore/ColumnSetCutter.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/QPMemory.h"
#include "restore/Sld2Uda.h"
#include "support/Fixtures.h"
#include "support/RestoreFixtures.h"

namespace {

using dstest::R;
using dstest::RestoreBuilder;

struct Span {
  int32_t head, tail;
};

// Indices of the lines whose last child is a run-end mark.
std::vector<int> Marked(const LTree& t, const std::vector<uint16_t>& lines) {
  std::vector<int> out;
  for (size_t i = 0; i < lines.size(); ++i)
    if (dstest::LastCharCode(t, lines[i]) == 13) out.push_back(static_cast<int>(i));
  return out;
}

// One horizontal column set, one column and one block (font size 96, a
// character size of 12 pixels) whose column starts at x = 100; lines 12
// pixels high, 20 pixels apart (adjacent).
struct HPage {
  LTree t;
  RestoreBuilder b{t};
  uint16_t set = b.Node(0, LN_HCOLUMNSET, R(100, 0, 500, 1000));
  uint16_t col = b.Node(set, LN_HCOLUMN, R(100, 0, 500, 1000));
  uint16_t block = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 500, 1000), 96);
  std::vector<uint16_t> lines;

  void Lines(const std::vector<Span>& spans) {
    for (const Span& s : spans) {
      const int32_t y = 20 * static_cast<int32_t>(lines.size());
      lines.push_back(b.Line(block, R(s.head, y, s.tail, y + 12), 96));
    }
  }
  bool Cut() {
    Sld2Uda stage;
    return stage.CutSection(&t);
  }
};

TEST(ColumnSetCutter, RunsEndWhereTheAlignmentPatternSays) {
  struct Case {
    const char* name;
    std::vector<Span> lines;
    std::vector<int> marked;
  } cases[] = {
      {"single line", {{100, 500}}, {0}},
      {"indented, three flush, short (lc cc cc cl)",
       {{130, 500}, {100, 500}, {100, 500}, {100, 500}, {100, 300}}, {4}},
      {"short line (cl) ends the run", {{100, 500}, {100, 300}, {100, 500}}, {1, 2}},
      {"longer next line (cr) ends the run before it", {{100, 300}, {100, 500}}, {0, 1}},
      {"head 5 pixels right coincides (< 0.52 x 12)", {{100, 500}, {105, 500}, {100, 300}}, {2}},
      {"head 7 pixels right does not", {{100, 500}, {107, 500}, {100, 300}}, {1, 2}},
      {"hanging first line (rc)", {{100, 500}, {130, 500}, {130, 500}, {130, 300}}, {3}},
      // Flush lines followed by a pair whose heads differ: the flush lines
      // stay one run, ended at the last of them.
      {"flush run meets an indented line (rc)",
       {{100, 500}, {100, 500}, {130, 500}, {100, 500}, {100, 300}}, {1, 4}},
      {"flush run meets an outdented line (lc)", {{130, 500}, {130, 500}, {100, 500}, {100, 300}},
       {1, 3}},
      {"flush run meets a shifted short line (ll)", {{130, 500}, {130, 500}, {100, 300}, {100, 500}},
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HPage p;
    p.Lines(c.lines);
    ASSERT_TRUE(p.b.ok());
    EXPECT_TRUE(p.Cut());
    EXPECT_EQ(Marked(p.t, p.lines), c.marked);
  }
}

TEST(ColumnSetCutter, PairsContinueOnlyWithSimilarSizesAndAdjacentLines) {
  struct Case {
    const char* name;
    uint16_t size1, size2;  // fontSize of the two lines' blocks
    int32_t height;         // of both lines
    bool continues;
  } cases[] = {
      {"sizes 96 and 160 are similar (83.2 > 64)", 96, 160, 14, true},
      {"sizes 96 and 200 are not (104 is not > 104)", 96, 200, 14, false},
      {"30 pixels apart, height 12: not adjacent (2.5 x 12)", 96, 96, 12, false},
      {"30 pixels apart, height 13: adjacent", 96, 96, 13, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t set = b.Node(0, LN_HCOLUMNSET, R(100, 0, 500, 1000));
    const uint16_t col = b.Node(set, LN_HCOLUMN, R(100, 0, 500, 1000));
    const uint16_t b1 = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 500, 120), c.size1);
    const uint16_t b2 = b.Block(col, LN_HTEXTBLOCK, R(100, 120, 500, 200), c.size2);
    // Centre lines at 100 and 130 pixels; the second line is short (cl).
    const int32_t hi = c.height / 2;
    const uint16_t l1 = b.LineAt(b1, R(100, 100 - hi, 500, 100 - hi + c.height), 96, 800);
    b.Char(l1, 'x', R(100, 94, 500, 106));
    const uint16_t l2 = b.LineAt(b2, R(100, 130 - hi, 300, 130 - hi + c.height), 96, 1040);
    b.Char(l2, 'x', R(100, 124, 300, 136));
    ASSERT_TRUE(b.ok());
    Sld2Uda stage;
    EXPECT_TRUE(stage.CutSection(&t));
    const std::vector<int> expected = c.continues ? std::vector<int>{1} : std::vector<int>{0, 1};
    EXPECT_EQ(Marked(t, {l1, l2}), expected);
  }
}

// Sizes 96 and 160 are similar one way only (64 < 0.52 x 160, but not
// < 0.52 x 96). The flush lines that follow an indented first line (lc)
// need the one-way test; those that follow a hanging first line (rc) need
// both ways, so there the run stops at the block change.
TEST(ColumnSetCutter, HangingFirstLineRunsNeedSimilarSizesBothWays) {
  struct Case {
    const char* name;
    int32_t firstHead, laterHead;
    std::vector<int> marked;
  } cases[] = {
      {"indented first line (lc), then a bigger block", 130, 100, {3}},
      {"hanging first line (rc), then a bigger block", 100, 130, {1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t set = b.Node(0, LN_HCOLUMNSET, R(100, 0, 500, 1000));
    const uint16_t col = b.Node(set, LN_HCOLUMN, R(100, 0, 500, 1000));
    const uint16_t small = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 500, 40), 96);
    const uint16_t big = b.Block(col, LN_HTEXTBLOCK, R(100, 40, 500, 100), 160);
    const std::vector<uint16_t> lines = {
        b.Line(small, R(c.firstHead, 0, 500, 12), 96),
        b.Line(small, R(c.laterHead, 20, 500, 32), 96),
        b.Line(big, R(c.laterHead, 40, 500, 52), 96),
        b.Line(big, R(c.laterHead, 60, 300, 72), 96),  // short: ends the run
    };
    ASSERT_TRUE(b.ok());
    Sld2Uda stage;
    EXPECT_TRUE(stage.CutSection(&t));
    EXPECT_EQ(Marked(t, lines), c.marked);
  }
}

TEST(ColumnSetCutter, VerticalSetsCompareTopsAndBottoms) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t set = b.Node(0, LN_VCOLUMNSET, R(0, 100, 400, 500));
  const uint16_t col = b.Node(set, LN_VCOLUMN, R(0, 100, 400, 500));
  const uint16_t block = b.Block(col, LN_VTEXTBLOCK, R(0, 100, 400, 500), 96);
  // Right to left: an indented first line, two flush lines, a short last
  // line (lc cc cl), then a line that starts a new run.
  const Span spans[] = {{130, 500}, {100, 500}, {100, 500}, {100, 300}, {100, 500}};
  std::vector<uint16_t> lines;
  int32_t x = 380;
  for (const Span& s : spans) {
    lines.push_back(b.Line(block, R(x, s.head, x + 12, s.tail), 96));
    x -= 20;
  }
  ASSERT_TRUE(b.ok());
  Sld2Uda stage;
  EXPECT_TRUE(stage.CutSection(&t));
  EXPECT_EQ(Marked(t, lines), (std::vector<int>{3, 4}));
  // The mark has no extent in the reading direction (top = bottom).
  const uint16_t mark = t.GetLastChildId(lines[3]);
  EXPECT_EQ(dstest::ToString(t.GetAt(mark).rect()), "(320,300,332,300)");
}

TEST(ColumnSetCutter, MarksEveryColumnSetButNotTablesOrPictures) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t set1 = b.Node(0, LN_HCOLUMNSET, R(100, 0, 500, 100));
  const uint16_t col1 = b.Node(set1, LN_HCOLUMN, R(100, 0, 500, 100));
  const uint16_t block1 = b.Block(col1, LN_HTEXTBLOCK, R(100, 0, 500, 12), 96);
  const uint16_t only = b.Line(block1, R(100, 0, 500, 12), 96);
  const uint16_t table = b.Node(col1, LN_TABLE, R(100, 50, 500, 100));
  const uint16_t cell = b.Node(table, LN_CELL, R(100, 50, 500, 100));
  const uint16_t cellLine = b.Line(cell, R(100, 60, 500, 72), 96);
  const uint16_t pic = b.Node(col1, LN_PICTURE, R(100, 80, 500, 100));
  const uint16_t picLine = b.Line(pic, R(100, 80, 500, 92), 96);
  const uint16_t article = b.Node(0, LN_ARTICLE, R(100, 200, 500, 300));
  const uint16_t set2 = b.Node(article, LN_HCOLUMNSET, R(100, 200, 500, 300));
  const uint16_t col2 = b.Node(set2, LN_HCOLUMN, R(100, 200, 500, 300));
  const uint16_t block2 = b.Block(col2, LN_HTEXTBLOCK, R(100, 200, 500, 212), 96);
  const uint16_t empty = b.Line(block2, R(100, 200, 500, 212), 96, false);
  ASSERT_TRUE(b.ok());

  Sld2Uda stage;
  EXPECT_TRUE(stage.CutSection(&t));
  const uint16_t mark = t.GetLastChildId(only);
  EXPECT_EQ(t.GetAt(mark).charCode(), 13);
  EXPECT_EQ(dstest::ToString(t.GetAt(mark).rect()), "(500,0,500,12)");
  EXPECT_EQ(dstest::ToString(t.GetAt(mark).charOrigRect()), "(0,0,0,0)") << "never output";
  EXPECT_NE(dstest::LastCharCode(t, cellLine), 13);
  EXPECT_NE(dstest::LastCharCode(t, picLine), 13);
  // A line without characters still ends its run, with an empty mark.
  ASSERT_EQ(dstest::Children(t, empty).size(), 1u);
  EXPECT_EQ(dstest::LastCharCode(t, empty), 13);
  EXPECT_EQ(dstest::ToString(t.GetAt(t.GetFirstChildId(empty)).rect()), "(0,0,0,0)");
}

TEST(ColumnSetCutter, FailsWithoutRootOrMemory) {
  {
    LTree t;
    Sld2Uda stage;
    EXPECT_FALSE(stage.CutSection(&t));
    EXPECT_EQ(stage.errorCode, DS_ERR_NO_MEMORY);
  }
  // 1023 nodes fill the first block of the tree but one slot: the second
  // of the three marks needs the tree to grow; the set list needs a block
  // of its own.
  const int failing = dstest::SweepAllocationFailures([] {
    LTree t;
    RestoreBuilder b(t);
    const uint16_t set = b.Node(0, LN_HCOLUMNSET, R(100, 0, 500, 1000));
    const uint16_t col = b.Node(set, LN_HCOLUMN, R(100, 0, 500, 1000));
    const uint16_t block = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 500, 1000), 96);
    std::vector<uint16_t> lines;
    for (int32_t y : {100, 200, 300}) lines.push_back(b.Line(block, R(100, y, 500, y + 12), 96));
    for (int i = 0; i < 1013; ++i) b.Char(lines[0], 'x', R(100, 100, 500, 112));
    if (!b.ok()) return DS_ERR_NO_MEMORY;
    EXPECT_EQ(t.count, 1023);
    Sld2Uda stage;
    const bool ok = stage.CutSection(&t);
    EXPECT_FALSE(dstest::DumpTree(t).empty()) << "the tree still walks";
    if (!ok) {
      EXPECT_EQ(stage.errorCode, DS_ERR_NO_MEMORY);
      return stage.errorCode;
    }
    EXPECT_EQ(Marked(t, lines), (std::vector<int>{0, 1, 2}));
    return 0;
  });
  EXPECT_GE(failing, 3) << "tree block, set list and tree growth each failed once";
}

}  // namespace
