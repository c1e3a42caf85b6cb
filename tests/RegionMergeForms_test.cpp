// Column merge and column-set merge with their starts taken from one list
// in input (creation) order, held against the finders' walks on random
// region-mode SLD trees, slot for slot; the list's own answers against the
// finders on trees changed in place; and refused list storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "layout/ColumnFinder.h"
#include "layout/FinderOrder.h"
#include "layout/TBfinder.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/FormCompare.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

// A region-mode page before column merge: regions of both directions in
// input order with few distinct order values (ties), some not to be merged
// (mark 0, regionState 1); blocks holding lines (foreign lines for the
// union checks); pictures and tables as obstacles, tables with cells;
// regions inside an article (reached by the walk) or inside a header,
// footer or an old column (never reached); rows of pictures stepping down
// the page; the page now and then far out in negative or 32-bit-extreme
// coordinates, or a region with an all-zero box.
uint16_t Add(LTree& t, LNODE n, uint16_t parent) { return t.AddLastBelow(n, parent); }

struct RegionPage {
  LTree t;

  explicit RegionPage(uint32_t seed) {
    dstest::RandomDraw d(seed);
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    t.AddRoot(root);
    const int32_t orders = d.OneIn(3) ? d.Int(1, 6) : 60000;
    const int32_t shift = d.OneIn(6) ? (d.OneIn(2) ? -d.Int(1000, 100000) : 2147483647 - 20000) : 0;
    // Shapes: 0 random, 1 a staircase of pictures each 300 lower, 2 rows of
    // regions side by side at one size and pitch (many columns of one row
    // make a set).
    const int shape = d.Int(0, 2);
    const bool staircase = shape == 1;
    const int32_t perRow = d.Int(1, 5), pitch = d.Int(300, 420);
    int32_t y = 0, placed = 0;
    auto box = [&]() {
      if (d.OneIn(25)) return R(0, 0, 0, 0);
      int32_t left = 0, top = 0, w = 300, h = d.Int(10, 240);
      if (shape == 2) {
        left = (placed % perRow) * pitch + (d.OneIn(4) ? d.Int(-20, 20) : 0);
        top = (placed / perRow) * 300;
        h = 250;
        if (d.OneIn(5)) w = d.Int(200, 400);
      } else if (staircase) {
        left = d.Int(0, 2) * 400;
        top = (y += 300);
      } else {
        left = d.Int(0, 3) * d.Int(100, 400);
        top = d.OneIn(3) ? y : (y += d.Int(0, 250));
        if (!d.OneIn(3)) w = d.Int(20, 500);
      }
      ++placed;
      const int64_t l = int64_t{left} + shift, tp = int64_t{top} % 15000 + shift / 2;
      return R(static_cast<int32_t>(l), static_cast<int32_t>(tp),
               static_cast<int32_t>(std::min<int64_t>(l + w, 2147483647)),
               static_cast<int32_t>(std::min<int64_t>(tp + h, 2147483647)));
    };
    // Input order: random values (few of them on some pages: ties), or on
    // the rows the order of placement with a tie now and then.
    auto order = [&]() {
      if (shape == 2) return static_cast<uint16_t>(placed - (d.OneIn(8) ? 2 : 1));
      return static_cast<uint16_t>(d.Int(0, orders));
    };
    auto region = [&](uint16_t parent) {
      const int what = staircase ? (d.OneIn(5) ? 0 : 6) : shape == 2 ? (d.OneIn(6) ? d.Int(0, 9) : 0) : d.Int(0, 9);
      const QP_RECT_T r = box();
      if (what < 6) {
        static const uint16_t kinds[] = {LN_HTEXTBLOCK, LN_HTEXTBLOCK, LN_HTITLE,
                                         LN_VTEXTBLOCK, LN_VTITLE, LN_HTEXTBLOCK};
        LNODE b = dstest::LNode(kinds[what], r);
        b.setMark(d.OneIn(10) ? 0 : 1);
        b.setOrderKey(order());
        b.setNeighborCount(static_cast<uint16_t>(d.Int(0, 2)));
        const uint16_t id = t.AddLastBelow(b, parent);
        for (int l = d.Int(0, 2); l > 0; --l) {
          const uint16_t kind = what >= 3 && what <= 4 ? LN_VLINE : LN_HLINE;
          Add(t, dstest::LNode(kind, d.OneIn(8) ? R(0, 0, 0, 0) : r), id);
        }
      } else {
        LNODE p = dstest::LNode(d.OneIn(2) ? LN_PICTURE : LN_TABLE, r);
        p.setRegionIndex(order());
        p.setRegionState(d.OneIn(10) ? 1 : 0);
        const uint16_t id = t.AddLastBelow(p, parent);
        if (p.kind() == LN_TABLE && d.OneIn(2)) {
          const uint16_t cell = Add(t, dstest::LNode(LN_CELL, r), id);
          Add(t, dstest::LNode(LN_HLINE, r), cell);
        }
      }
    };
    for (int n = d.Int(0, 80); n > 0; --n) {
      const int where = d.Int(0, 29);
      if (where == 0) {
        const uint16_t a = Add(t, dstest::LNode(LN_ARTICLE, R(0, 0, 0, 0)), 0);
        for (int k = d.Int(1, 3); k > 0; --k) region(a);
        // An old column in the article: the column finder reaches it.
        if (d.OneIn(2)) Add(t, dstest::LNode(d.OneIn(2) ? LN_HCOLUMN : LN_VCOLUMN, box()), a);
      } else if (where == 1) {
        static const uint16_t kinds[] = {LN_HEADER, LN_FOOTER, LN_HCOLUMN, LN_VCOLUMN};
        const uint16_t h = Add(t, dstest::LNode(kinds[d.Int(0, 3)], box()), 0);
        region(h);
      } else {
        region(0);
      }
    }
  }
};

struct Outcome {
  bool ok = false;
  int32_t code = 0;
};

Outcome Merge(LTree& t, uint32_t literalForms, uint16_t options = 1) {
  Xod2Sld stage;
  stage.options = options;
  stage.literalForms = literalForms;
  Outcome r;
  r.ok = stage.MergeColumn(&t) && stage.MergeColumnSet(&t);
  r.code = stage.errorCode;
  return r;
}

// The walks of the searches and the walks to the end of a parent.
constexpr uint32_t kWalks = ds::kLiteralColumnUnion | ds::kLiteralArticle | ds::kLiteralCharAppend;

TEST(RegionMergeForms, ListedStartsGiveTheColumnsAndSetsOfTheWalks) {
  int64_t columns = 0, joined = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE(seed);
    RegionPage walked(seed), listed(seed);
    const Outcome a = Merge(walked.t, kWalks);
    const Outcome b = Merge(listed.t, ds::kLiteralNone);
    ASSERT_EQ(a.ok, b.ok);
    ASSERT_EQ(a.code, b.code);
    ASSERT_EQ(CompareSlots(walked.t, listed.t), "");
    for (int32_t i = 0; i < walked.t.count; ++i) {
      const uint16_t id = static_cast<uint16_t>(i);
      if (!walked.t.IsLive(id)) continue;
      const uint16_t kind = walked.t.GetAt(id).kind();
      if (kind != LN_HCOLUMN && kind != LN_VCOLUMN) continue;
      ++columns;
      const uint16_t parent = walked.t.GetParentId(id);
      if (walked.t.GetFirstChildId(parent) != id) ++joined;
    }
  }
  // Many columns, and many of them in sets beside others, or the
  // comparison shows little.
  EXPECT_GT(columns, 30000);
  EXPECT_GT(joined, 3000);
}

// Outside region mode the finders search by position and find nothing:
// both forms leave the tree as it was.
TEST(RegionMergeForms, PositionModeFindsNothingInBothForms) {
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    RegionPage before(seed), walked(seed), listed(seed);
    Merge(walked.t, kWalks, 0);
    Merge(listed.t, ds::kLiteralNone, 0);
    ASSERT_EQ(CompareSlots(before.t, walked.t), "") << seed;
    ASSERT_EQ(CompareSlots(before.t, listed.t), "") << seed;
  }
}

// The list's answers against the finders after each answer is taken out
// of reach, and after an answer was changed in place (order value, mark,
// region state, kind): a changed node turns the list off and the answers
// are the walk's.
TEST(RegionMergeForms, ListAnswersAsTheFindersDoAfterChangesInPlace) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    SCOPED_TRACE(seed);
    RegionPage page(seed);
    LTree& t = page.t;
    const bool columns = seed % 2 == 0;
    if (columns) {
      // The columns of column merge at the root, before any set.
      Xod2Sld stage;
      stage.options = 1;
      ASSERT_TRUE(stage.MergeColumn(&t));
    }
    FinderOrder list(columns ? FinderOrder::Finder::kColumns : FinderOrder::Finder::kBlocks);
    ASSERT_TRUE(list.Collect(&t, 1));
    dstest::RandomDraw d(seed * 7u + 1u);
    // Answers leave the walk's reach as in the passes: into a column (a set).
    const uint16_t shelf =
        Add(t, dstest::LNode(columns ? LN_HCOLUMNSET : LN_HCOLUMN, R(0, 0, 0, 0)), 0);
    for (int step = 0; step < 200; ++step) {
      TBfinder blocks;
      CColumnFinder cols;
      const uint16_t expected = columns ? cols.Execute(&t, 1) : blocks.Execute(&t, 1, 1);
      ASSERT_EQ(list.Next(), expected) << "step " << step;
      if (expected == ds::kNoNode) break;
      if (d.OneIn(6)) {
        // Change the answer in place, where it stays.
        const uint16_t id = expected;
        LNODE n = t.GetAt(id);
        switch (d.Int(0, 3)) {
          case 0:
            n.setOrderKey(static_cast<uint16_t>(n.orderKey() + 1));
            n.setColumnIndex(static_cast<uint16_t>(n.columnIndex() + 1));
            break;
          case 1:
            n.setMark(static_cast<uint16_t>(n.mark() ^ 1u));
            break;
          case 2:
            n.setRegionState(static_cast<uint16_t>(n.regionState() ^ 1u));
            n.setRegionIndex(static_cast<uint16_t>(n.regionIndex() ^ 1u));
            break;
          default:
            n.setKind(n.kind() == LN_HTEXTBLOCK ? LN_HTITLE : LN_HTEXTBLOCK);
            break;
        }
        t.SetAt(id, n);
      } else {
        ASSERT_EQ(t.MoveLastBelow(expected, shelf), 1);
      }
    }
  }
}

// Refused storage for the list: the passes walk as the literal form does,
// with the same tree, and nothing is left allocated. The pages stay below
// the tree's first 1024 slots, so the refused requests are the passes'.
TEST(RegionMergeForms, RefusedListFallsBackToTheWalks) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    RegionPage walked(seed);
    Merge(walked.t, kWalks);
    ASSERT_LE(walked.t.count, 1024);
    for (int32_t n = 1; n <= 6; ++n) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", request " << n);
      RegionPage refused(seed);
      const int64_t blocks = QP_LiveBlocks();
      QP_FailAfter(n, n % 2 == 0);
      const Outcome r = Merge(refused.t, ds::kLiteralNone);
      QP_ClearFailure();
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(QP_LiveBlocks(), blocks);
      ASSERT_EQ(CompareSlots(walked.t, refused.t), "");
    }
  }
}

// Whole pages in both modes: every benchmark family (pictures, staircases
// of pictures, tables with and without cells, bands, a region per line or
// paragraph, vertical and Korean pages) at about 1500 nodes, also with
// another seed and line pitch and shifted to negative coordinates.
TEST(RegionMergeForms, BenchmarkFamiliesGiveTheSameBytes) {
  int pages = 0;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    for (uint32_t variant = 0; variant < 3; ++variant) {
      dstest::PageShape shape = dstest::SizedShape(family, 1500);
      shape.seed += variant;
      if (variant == 1) shape.linePitch += shape.charHeight / 3;
      if (variant == 2) shape.offsetX = shape.offsetY = -5000;
      const dstest::SyntheticPage page = dstest::MakePage(shape);
      for (const uint16_t mode : {uint16_t{0}, uint16_t{OPTION_KEEP_REGIONS}}) {
        SCOPED_TRACE(std::string(family.name) + ", variant " + std::to_string(variant) +
                     ", options " + std::to_string(mode));
        const uint16_t options =
            static_cast<uint16_t>(mode | (shape.hangul ? OPTION_KOREAN_WORDS : 0));
        const dstest::FormRun indexed = dstest::RunWithForms(
            page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralNone);
        const dstest::FormRun literal = dstest::RunWithForms(
            page.nodes, page.width, page.height, page.resolution, options, kWalks);
        ASSERT_EQ(dstest::CompareRuns(literal, indexed), "");
        ++pages;
      }
    }
  }
  EXPECT_GE(pages, 120);
}

}  // namespace
