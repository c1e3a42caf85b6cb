// The block neighbour search from its index by span, and the article
// check from its block list, held against the scanning forms on random
// SLD trees, slot for slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "layout/GrowArticle.h"
#include "layout/TextBlockNeighbors.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

using Draw = dstest::RandomDraw;

// A block of `lines` lines spread over its rectangle.
uint16_t AddBlock(LTree& t, uint16_t parent, uint16_t kind, QP_RECT_T rect, int lines, Draw& d) {
  LNODE b = dstest::LNode(kind, rect);
  const uint16_t id = t.AddLastBelow(b, parent);
  for (int i = 0; i < lines; ++i) {
    LNODE l = dstest::LLine(kind == LN_VTEXTBLOCK ? LN_VLINE : LN_HLINE, rect,
                            static_cast<uint16_t>(d.Int(0, 65535)), 80);
    t.AddLastBelow(l, id);
  }
  return id;
}

// ---- Block neighbours ----------------------------------------------------

// Rows of columns of about one width with small gaps (so that many blocks
// qualify, several on one side, some with equal rectangles), both
// directions, blocks without lines, titles and pictures among them, and
// odd rectangles.
void NeighbourPage(LTree& t, uint32_t seed) {
  Draw d(seed);
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  t.AddRoot(root);
  const int32_t width = d.Int(40, 400);
  const int32_t pitch = width + d.Int(0, width / 3);
  for (int n = d.Int(1, 40); n > 0; --n) {
    const int what = d.Int(0, 19);
    const bool vertical = what < 6;
    const int32_t along = d.Int(0, 8) * pitch + d.Int(-3, 3);
    const int32_t across = d.Int(0, 6) * d.Int(20, 120);
    const int32_t w = width + d.Int(-width / 8, width / 8);
    const int32_t h = d.Int(0, 300);
    QP_RECT_T r = vertical ? R(across, along, across + h, along + w) : R(along, across, along + w, across + h);
    if (d.OneIn(10)) r = d.OddRect();
    const uint16_t kind = what == 19 ? LN_HTITLE : what == 18 ? LN_PICTURE
                                                 : vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
    AddBlock(t, 0, kind, r, d.OneIn(8) ? 0 : d.Int(1, 3), d);
    if (d.OneIn(6)) AddBlock(t, 0, kind, r, 1, d);  // the same rectangle again
  }
}

void FindAll(LTree& t, uint32_t literalForms) {
  FindRootBlockNeighbors(&t, literalForms);
}

TEST(FindRootBlockNeighbors, IndexGivesTheRowsOfTheScan) {
  int linked = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE(seed);
    LTree scanned, indexed;
    NeighbourPage(scanned, seed);
    NeighbourPage(indexed, seed);
    FindAll(scanned, ds::kLiteralBlockNeighbors);
    FindAll(indexed, ds::kLiteralNone);
    ASSERT_EQ(CompareSlots(scanned, indexed), "");
    for (uint16_t c = scanned.GetFirstChildId(0); scanned.IsLive(c); c = scanned.GetNextId(c))
      linked += scanned.GetAt(c).nextNeighbor() != ds::kNoNode ? 1 : 0;
  }
  EXPECT_GT(linked, 10000) << "the pages must have rows to find";
}

// Without storage for the index every search scans, with the same rows.
TEST(FindRootBlockNeighbors, ScansWhenTheIndexCannotBeHad) {
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    for (int n : {1, 2}) {
      LTree scanned, refused;
      NeighbourPage(scanned, seed);
      NeighbourPage(refused, seed);
      FindAll(scanned, ds::kLiteralBlockNeighbors);
      const int64_t blocks = QP_LiveBlocks();
      QP_FailAfter(n, false);
      FindAll(refused, ds::kLiteralNone);
      QP_ClearFailure();
      EXPECT_EQ(QP_LiveBlocks(), blocks);
      ASSERT_EQ(CompareSlots(scanned, refused), "") << "seed " << seed << ", request " << n;
    }
  }
}

// ---- Article check -------------------------------------------------------

// Titles, column sets of columns of blocks, blocks at the root, tables
// with blocks in cells, now and then a block inside a block or inside a
// title, all crowded into a small area so that unions cover blocks often.
struct ArticlePage {
  LTree t;
  std::vector<uint16_t> titles, sets;

  explicit ArticlePage(uint32_t seed) {
    Draw d(seed);
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    t.AddRoot(root);
    auto rect = [&d]() {
      if (d.OneIn(12)) return d.OddRect();
      const int32_t l = d.Int(0, 1000);
      const int32_t top = d.Int(0, 1000);
      return R(l, top, l + d.Int(0, 400), top + d.Int(0, 300));
    };
    for (int n = d.Int(1, 14); n > 0; --n) {
      switch (d.Int(0, 4)) {
        case 0:
          titles.push_back(AddBlock(t, 0, d.OneIn(3) ? LN_VTITLE : LN_HTITLE, rect(), 1, d));
          if (d.OneIn(5)) AddBlock(t, titles.back(), LN_HTEXTBLOCK, rect(), 1, d);
          break;
        case 1: {
          LNODE s = dstest::LNode(d.OneIn(3) ? LN_VCOLUMNSET : LN_HCOLUMNSET, rect());
          const uint16_t set = t.AddLastBelow(s, 0);
          sets.push_back(set);
          for (int c = d.Int(0, 3); c > 0; --c) {
            LNODE col = dstest::LNode(LN_HCOLUMN, rect());
            const uint16_t column = t.AddLastBelow(col, set);
            for (int b = d.Int(0, 3); b > 0; --b) AddBlock(t, column, LN_HTEXTBLOCK, rect(), 2, d);
          }
          break;
        }
        case 2: {
          LNODE tb = dstest::LNode(LN_TABLE, rect());
          const uint16_t table = t.AddLastBelow(tb, 0);
          LNODE cl = dstest::LNode(LN_CELL, rect());
          const uint16_t cell = t.AddLastBelow(cl, table);
          AddBlock(t, cell, LN_HTEXTBLOCK, rect(), 1, d);
          break;
        }
        default: {
          const uint16_t b = AddBlock(t, 0, d.OneIn(4) ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, rect(), 2, d);
          if (d.OneIn(6)) AddBlock(t, b, LN_HTEXTBLOCK, rect(), 1, d);
        }
      }
    }
  }
};

TEST(TitleColSetIndex, AnswersAsTheWalkingChecker) {
  int refused = 0, passed = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE(seed);
    ArticlePage p(seed);
    TitleColSetIndex index;
    ASSERT_TRUE(index.Build(&p.t));
    for (uint16_t title : p.titles) {
      for (uint16_t set : p.sets) {
        TitleColSetChecker checker;
        const bool walked = checker.Execute(&p.t, title, set);
        ASSERT_EQ(index.Passes(&p.t, title, set), walked) << "title " << title << ", set " << set;
        (walked ? passed : refused) += 1;
      }
    }
  }
  EXPECT_GT(refused, 1000);
  EXPECT_GT(passed, 1000);
}

// The whole pass in both forms, and with the list's storage refused.
TEST(GrowArticle, BlockListGivesTheArticlesOfTheWalk) {
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE(seed);
    ArticlePage walked(seed), listed(seed), refused(seed);
    Xod2Sld literal, stage, starved;
    literal.literalForms = ds::kLiteralArticle;
    ASSERT_TRUE(literal.GrowArticle(&walked.t));
    ASSERT_TRUE(stage.GrowArticle(&listed.t));
    ASSERT_EQ(CompareSlots(walked.t, listed.t), "");
    QP_FailAfter(1, false);
    const bool ok = starved.GrowArticle(&refused.t);
    QP_ClearFailure();
    // The trees have room for the articles: the one request is the list.
    ASSERT_TRUE(ok);
    ASSERT_EQ(CompareSlots(walked.t, refused.t), "");
  }
}

}  // namespace
