// The continuing line walk of the paragraph passes against the walks from
// the subtree's start: the same next line and the same paragraph end for
// every query on random column sets (tables, pictures, paragraphs, lines
// out of place, free slots), and the same tree after paragraph-end cutting
// and paragraph formation in either form (lines moved as runs or one by
// one), also when memory runs out.
#include "restore/LineWalk.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/QPMemory.h"
#include "restore/ColumnParaCoiner.h"
#include "restore/NextLineFinder.h"
#include "restore/Sld2Uda.h"
#include "support/Fixtures.h"
#include "support/LineEndFixtures.h"
#include "support/RestoreFixtures.h"
#include "tree/PassForm.h"

namespace {

using dstest::R;
using dstest::RestoreBuilder;

int Pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A line of `block` at row `row` with a few characters, ending with a
// carriage return now and then.
void AddLine(RestoreBuilder& b, std::mt19937& rng, uint16_t parent, bool vertical, int row) {
  const int32_t y = 20 * row + Pick(rng, -3, 3);
  const int32_t head = 100 + (Pick(rng, 0, 3) == 0 ? Pick(rng, 5, 40) : Pick(rng, 0, 3));
  const int32_t tail = 500 - (Pick(rng, 0, 3) == 0 ? Pick(rng, 5, 200) : Pick(rng, 0, 3));
  const QP_RECT_T r = vertical ? R(y, head, y + 12, tail) : R(head, y, tail, y + 12);
  const uint16_t line = b.LineAt(b.tree().IsLive(parent) ? parent : 0, r, 96,
                                 static_cast<uint16_t>((y + 6) * 8));
  const int chars = Pick(rng, 0, 3);
  for (int c = 0; c < chars; ++c) b.Char(line, 'a', r);
  if (Pick(rng, 0, 4) == 0) b.Char(line, 13, r);
}

// Root, one to three column sets of columns holding text blocks, titles,
// pictures, tables with cells of lines, paragraphs already formed, lines
// directly under a column; some slots are freed afterwards.
void BuildRandomSets(LTree& t, std::mt19937& rng) {
  RestoreBuilder b(t);
  int row = 0;
  const int sets = Pick(rng, 1, 3);
  for (int s = 0; s < sets; ++s) {
    const bool vertical = Pick(rng, 0, 3) == 0;
    const uint16_t set = b.Node(0, vertical ? LN_VCOLUMNSET : LN_HCOLUMNSET, R(100, 0, 500, 2000));
    const int columns = Pick(rng, 1, 3);
    for (int c = 0; c < columns; ++c) {
      const uint16_t col = b.Node(set, vertical ? LN_VCOLUMN : LN_HCOLUMN, R(100, 0, 500, 2000));
      const int items = Pick(rng, 0, 5);
      for (int i = 0; i < items; ++i) {
        const int what = Pick(rng, 0, 9);
        if (what < 5) {
          const uint16_t block = b.Block(col, vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK,
                                         R(100, 0, 500, 2000), Pick(rng, 0, 3) == 0 ? 160 : 96);
          const int lines = Pick(rng, 0, 6);
          for (int l = 0; l < lines; ++l) AddLine(b, rng, block, vertical, row++);
          if (Pick(rng, 0, 5) == 0) {  // lines already in a paragraph
            const uint16_t para = b.Node(block, LN_PARAGRAPH, R(100, 0, 500, 40));
            AddLine(b, rng, para, vertical, row++);
          }
        } else if (what == 5) {
          const uint16_t title = b.Block(col, vertical ? LN_VTITLE : LN_HTITLE, R(100, 0, 500, 40), 200);
          AddLine(b, rng, title, vertical, row++);
        } else if (what == 6) {
          const uint16_t table = b.Node(col, LN_TABLE, R(100, 0, 500, 100));
          const uint16_t cell = b.Node(table, LN_CELL, R(100, 0, 500, 100));
          const uint16_t block = b.Block(cell, LN_HTEXTBLOCK, R(100, 0, 500, 100), 96);
          AddLine(b, rng, block, false, row++);
        } else if (what == 7) {
          const uint16_t pic = b.Node(col, LN_PICTURE, R(100, 0, 500, 100));
          if (Pick(rng, 0, 1) == 0) AddLine(b, rng, pic, vertical, row++);
        } else {
          AddLine(b, rng, col, vertical, row++);  // a line out of place
        }
      }
    }
  }
  ASSERT_TRUE(b.ok());
  const int freed = Pick(rng, 0, 2);
  for (int i = 0; i < freed && t.count > 2; ++i)
    t._RemoveAt(static_cast<uint16_t>(Pick(rng, 1, t.count - 1)));
}

TEST(LineWalk, ContinuedWalksAnswerAsWalksFromTheStart) {
  std::mt19937 rng(41);
  int found = 0;
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE(::testing::Message() << "tree " << i);
    LTree t;
    BuildRandomSets(t, rng);
    std::vector<uint16_t> starts = {0, static_cast<uint16_t>(Pick(rng, 0, t.count + 1))};
    for (uint16_t c = t.GetFirstChildId(0); t.IsLive(c); c = t.GetNextId(c)) starts.push_back(c);
    for (uint16_t start : starts) {
      for (int32_t q = -1; q <= t.count; ++q) {
        const uint16_t query = q < 0 ? ds::kNoNode : static_cast<uint16_t>(q);
        SCOPED_TRACE(::testing::Message() << "start " << start << " query " << query);
        NextLineFinder next;
        const uint16_t expected = next.Execute(&t, start, query);
        ASSERT_EQ(NextLineFinder::Continue(&t, start, query), expected);
        if (expected != ds::kNoNode) ++found;
        ParaEndLineFinder end;
        ASSERT_EQ(ParaEndLineFinder::Continue(&t, start, query), end.Execute(&t, start, query));
      }
    }
  }
  EXPECT_GT(found, 10000);  // the queries are not idle
}

// Whole passes: cutting and paragraph formation leave the same tree and
// give the same result whichever walk they use, and whether the lines of
// a paragraph move as one run or one by one.
TEST(LineWalk, ParagraphPassesLeaveTheSameTree) {
  const uint32_t literalForms[] = {ds::kLiteralNextLine,
                                   ds::kLiteralNextLine | ds::kLiteralCharAppend};
  std::mt19937 rng(42);
  for (int i = 0; i < 2000; ++i) {
    const uint32_t seed = static_cast<uint32_t>(rng());
    for (uint32_t forms : literalForms) {
      SCOPED_TRACE(::testing::Message() << "tree " << i << " forms " << forms);
      LTree continued, literal;
      std::mt19937 build(seed), again(seed);
      BuildRandomSets(continued, build);
      BuildRandomSets(literal, again);
      Sld2Uda fast;
      Sld2Uda slow;
      slow.literalForms = forms;
      ASSERT_EQ(fast.CutSection(&continued), slow.CutSection(&literal));
      ASSERT_EQ(fast.CoinPara(&continued), slow.CoinPara(&literal));
      ASSERT_EQ(dstest::FirstTreeDifference(continued, literal), "");
    }
  }
}

// Without memory, at every allocation in turn: both forms stop at the same
// mark or paragraph with the same result and leave the same tree. The
// trees grow one slot at a time, so every insertion asks for memory.
TEST(LineWalk, ParagraphPassesFailAlikeWithoutMemory) {
  std::mt19937 rng(43);
  int failed = 0;
  for (int i = 0; i < 200; ++i) {
    const uint32_t seed = static_cast<uint32_t>(rng());
    for (int32_t n = 1; n <= 40; ++n) {
      SCOPED_TRACE(::testing::Message() << "tree " << i << " allocation " << n);
      const int64_t blocks = QP_LiveBlocks();
      {
        LTree continued, literal;
        for (LTree* t : {&continued, &literal}) {
          t->minCapacity = 1;
          t->growBy = 1;
          std::mt19937 build(seed);
          BuildRandomSets(*t, build);
        }
        Sld2Uda fast;
        Sld2Uda slow;
        slow.literalForms = ds::kLiteralNextLine | ds::kLiteralCharAppend;
        QP_FailAfter(n, false);
        const bool fastOk = fast.CutSection(&continued) && fast.CoinPara(&continued);
        QP_FailAfter(n, false);
        const bool slowOk = slow.CutSection(&literal) && slow.CoinPara(&literal);
        QP_ClearFailure();
        ASSERT_EQ(fastOk, slowOk);
        ASSERT_EQ(fast.errorCode, slow.errorCode);
        ASSERT_EQ(dstest::FirstTreeDifference(continued, literal), "");
        if (!fastOk) ++failed;
      }
      ASSERT_EQ(QP_LiveBlocks(), blocks);
    }
  }
  EXPECT_GT(failed, 1000);  // the failures land inside the passes
}

}  // namespace
