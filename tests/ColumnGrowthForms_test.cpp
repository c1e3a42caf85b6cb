// Column growth and merge, column-set growth and merge, with the blocks
// offered only while they can still join and the root and the columns
// appended to by their remembered last child, held against the plain
// passes (every root child offered to every pass, the chains walked for
// every append) on random pages, slot for slot, and when the storage of
// the fast form cannot be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "layout/ColumnCandidates.h"
#include "layout/ColumnUnionChecker.h"
#include "layout/GrowColumn.h"
#include "platform/QPMemory.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"
#include "support/FormCompare.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

using dstest::ColumnPage;
using dstest::R;

// The search forms this file compares: the column union checks (which
// select the passes) and the root appends.
constexpr uint32_t kPlain = ds::kLiteralColumnUnion | ds::kLiteralCharAppend;

// kDense: many narrow stacks of short blocks (lines of two or three
// characters), tops often equal across the stacks, gaps of a line or
// less, with header and footer bands and a table whose lines the column
// passes never reach.
enum class Shape { kStacks, kScattered, kNearZero, kExtreme, kDense };

class PageDraw : public dstest::RandomDraw {
 public:
  PageDraw(uint32_t seed, Shape shape) : RandomDraw(seed), shape_(shape) {}

  // A block of `kind` with mark 1 (now and then 0) and its lines, at the
  // root or now and then inside an article or a column set; the lines
  // mostly stack inside the block, now and then one is the all-zero box
  // of a line of blanks or lies anywhere.
  uint16_t Block(ColumnPage& page, uint16_t kind, QP_RECT_T r) {
    LNODE b;
    b.setKind(kind);
    b.setRect(r);
    b.setMark(OneIn(15) ? 0 : 1);
    b.setFontSize(static_cast<uint16_t>(Int(20, 90)));
    b.setSizeSamples(static_cast<uint8_t>(Int(1, 20)));
    b.setPrevNeighbor(65535);
    b.setNextNeighbor(65535);
    if (kind == LN_HTITLE || kind == LN_VTITLE) b.setTitleColumnSet(0);
    uint16_t parent = 0;
    if (OneIn(20)) parent = page.Node(OneIn(2) ? LN_ARTICLE : LN_HCOLUMNSET, r);
    const uint16_t id = page->AddLastBelow(b, parent);
    const bool horizontal = kind == LN_HTEXTBLOCK || kind == LN_HTITLE;
    const uint16_t lineKind = horizontal ? LN_HLINE : LN_VLINE;
    const int lines = Int(1, 3);
    for (int i = 0; i < lines; ++i) {
      QP_RECT_T lr = r;
      if (OneIn(9)) {
        lr = R(0, 0, 0, 0);
      } else if (OneIn(12)) {
        lr = Rect();
      } else if (shape_ == Shape::kStacks || shape_ == Shape::kScattered ||
                 shape_ == Shape::kDense) {
        if (horizontal) {
          lr.top = r.top + (r.bottom - r.top) * i / lines;
          lr.bottom = r.top + (r.bottom - r.top) * (i + 1) / lines;
        } else {
          lr.right = r.right - (r.right - r.left) * i / lines;
          lr.left = r.right - (r.right - r.left) * (i + 1) / lines;
        }
      }
      page.Node(lineKind, lr, id);
    }
    return id;
  }

  // A rectangle for the scattered shapes.
  QP_RECT_T Rect() {
    switch (shape_) {
      case Shape::kNearZero: {
        const int32_t l = Int(-60, 60);
        const int32_t t = Int(-60, 60);
        return R(l, t, l + Int(0, 50), t + Int(0, 50));
      }
      case Shape::kExtreme: {
        static constexpr int32_t kEdges[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1,
                                             INT32_MAX};
        int32_t v[4];
        for (int32_t& c : v) c = OneIn(2) ? kEdges[Int(0, 6)] : Int(INT32_MIN, INT32_MAX);
        if (!OneIn(6)) {
          if (v[0] > v[2]) std::swap(v[0], v[2]);
          if (v[1] > v[3]) std::swap(v[1], v[3]);
        }
        return R(v[0], v[1], v[2], v[3]);
      }
      default: {
        const int32_t l = Int(0, 2400);
        const int32_t t = Int(0, 3200);
        return R(l, t, l + Int(1, 700), t + Int(1, 300));
      }
    }
  }

  // A page: stacks of paragraph blocks in a few columns side by side
  // (widths, gaps and edges jittered so that the continuation and set
  // tests go both ways), or blocks anywhere; among them titles, blocks of
  // the other direction, pictures, tables and a header.
  void Fill(ColumnPage& page) {
    if (OneIn(4)) page.Node(LN_HEADER, R(0, 0, 2400, 60));
    if (shape_ == Shape::kStacks) {
      const bool vertical = OneIn(4);
      const int stacks = Int(1, 6);
      const int perStack = Int(1, 14);
      const int32_t pitch = Int(150, 420);
      const int32_t step = OneIn(3) ? 80 : 0;  // equal tops across the stacks
      for (int k = 0; k < stacks * perStack; ++k) {
        // Newest first, as text-block growth leaves them, or shuffled.
        const int n = OneIn(3) ? Int(0, stacks * perStack - 1) : stacks * perStack - 1 - k;
        const int s = n % stacks;
        const int p = n / stacks;
        const int32_t across = 100 + s * pitch + Int(-12, 12);
        const int32_t along = 100 + p * (step != 0 ? step : Int(70, 90));
        const int32_t size = pitch - Int(20, 90);
        const int32_t depth = Int(30, 60);
        const QP_RECT_T r = vertical ? R(2800 - along - depth, across, 2800 - along, across + size)
                                     : R(across, along, across + size, along + depth);
        const uint16_t own = vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
        const uint16_t title = vertical ? LN_VTITLE : LN_HTITLE;
        const uint16_t other = vertical ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
        // Now and then a block of blank lines only, with the all-zero box.
        Block(page, OneIn(12) ? other : (OneIn(10) ? title : own), OneIn(25) ? R(0, 0, 0, 0) : r);
      }
    } else if (shape_ == Shape::kDense) {
      FillDense(page);
    } else {
      static constexpr uint16_t kKinds[] = {LN_HTEXTBLOCK, LN_HTEXTBLOCK, LN_HTEXTBLOCK,
                                            LN_VTEXTBLOCK, LN_VTEXTBLOCK, LN_HTITLE, LN_VTITLE};
      const int blocks = Int(2, 40);
      for (int i = 0; i < blocks; ++i) Block(page, kKinds[Int(0, 6)], Rect());
    }
    const int regions = Int(0, 3);
    for (int i = 0; i < regions; ++i)
      page.Region(OneIn(2) ? LN_PICTURE : LN_TABLE, Rect(), static_cast<uint16_t>(i));
  }

 private:
  void FillDense(ColumnPage& page) {
    const bool vertical = OneIn(3);
    const int stacks = Int(8, 30);
    const int perStack = Int(2, 10);
    const int32_t pitch = Int(30, 70);      // across the stacks
    const int32_t lineStep = Int(18, 26);   // along a stack, per line
    const bool aligned = OneIn(2);          // equal tops across the stacks
    for (const uint16_t band : {uint16_t{LN_HEADER}, uint16_t{LN_FOOTER}}) {
      if (!OneIn(2)) continue;
      const int32_t at = band == LN_HEADER ? 20 : 100 + perStack * 5 * lineStep;
      const uint16_t node = page.Node(band, R(0, at, 100 + stacks * pitch, at + 40));
      page.Node(vertical ? LN_VLINE : LN_HLINE, R(100, at, 100 + stacks * pitch, at + 20), node);
    }
    if (OneIn(3)) {
      const uint16_t table = page.Region(LN_TABLE, R(100, 60, 100 + 3 * pitch, 90), 0);
      page.Node(vertical ? LN_VLINE : LN_HLINE, R(100, 60, 100 + pitch, 90), table);
    }
    for (int k = 0; k < stacks * perStack; ++k) {
      const int n = OneIn(3) ? Int(0, stacks * perStack - 1) : stacks * perStack - 1 - k;
      const int s = n % stacks;
      const int p = n / stacks;
      const int lines = Int(1, 3);
      const int32_t across = 100 + s * pitch + Int(-3, 3);
      const int32_t along = 100 + p * 4 * lineStep + (aligned ? 0 : Int(0, 2 * lineStep));
      const int32_t size = pitch - Int(4, 20);
      const int32_t depth = lines * lineStep - Int(0, 4);
      const QP_RECT_T r = vertical ? R(2800 - along - depth, across, 2800 - along, across + size)
                                   : R(across, along, across + size, along + depth);
      Block(page, OneIn(40) ? (vertical ? LN_HTEXTBLOCK : LN_VTEXTBLOCK)
                            : (vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK),
            OneIn(25) ? R(0, 0, 0, 0) : r);
    }
  }

  Shape shape_;
};

struct Outcome {
  bool ok;
  ColumnPage page;
};

void RunPage(uint32_t seed, Shape shape, bool regionMode, uint32_t forms, Outcome* out) {
  PageDraw d(seed, shape);
  d.Fill(out->page);
  out->ok = dstest::RunColumnStages(&out->page.tree(), regionMode, true, forms);
}

TEST(ColumnGrowthForms, RandomPagesComeOutSlotForSlotAsWithThePlainPasses) {
  for (Shape shape :
       {Shape::kStacks, Shape::kScattered, Shape::kNearZero, Shape::kExtreme, Shape::kDense}) {
    for (uint32_t seed = 1; seed <= 700; ++seed) {
      for (bool regionMode : {false, true}) {
        SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + " seed " +
                     std::to_string(seed) + (regionMode ? " regions" : " grow"));
        Outcome plain;
        RunPage(seed, shape, regionMode, kPlain, &plain);
        // Each form alone: the plain passes with remembered appends, the
        // offered blocks with walked appends, and both fast.
        for (const uint32_t forms :
             {ds::kLiteralNone, ds::kLiteralColumnUnion, ds::kLiteralCharAppend}) {
          SCOPED_TRACE("forms " + std::to_string(forms));
          Outcome fast;
          RunPage(seed, shape, regionMode, forms, &fast);
          ASSERT_EQ(plain.ok, fast.ok);
          ASSERT_EQ(dstest::CompareSlots(plain.page.tree(), fast.page.tree()), "");
        }
      }
    }
  }
}

// A lone column refuses a row block it does not span, and widening only
// makes that worse, unless an edge difference wraps around: here a block
// reaching the right end of the 32-bit range makes the difference of the
// right edges wrap, and the row block joins, as with the plain passes.
TEST(ColumnGrowthForms, ARefusalUndoneByAWrappedEdgeIsOfferedAgain) {
  constexpr int32_t kLeft = -(1 << 29) + 10;
  std::string trees[2];
  for (int fast = 0; fast < 2; ++fast) {
    ColumnPage page;
    const uint16_t start = page.Block(LN_HTEXTBLOCK, R(kLeft, 0, kLeft + 1200, 10));
    const uint16_t row = page.Block(LN_HTEXTBLOCK, R(kLeft, 40, kLeft + 1000, 50));
    page.Block(LN_HTEXTBLOCK, R(kLeft + 2000, 20, INT32_MAX, 30));
    page.Edit(row, [](LNODE& n) { n.setNeighborCount(1); });
    ColumnUnionChecks checks(fast != 0 ? ds::kLiteralNone : ds::kLiteralColumnUnion);
    ColumnCandidates candidates;
    ASSERT_TRUE(GrowHColumn(&page.tree(), start, &checks, fast != 0 ? &candidates : nullptr));
    EXPECT_EQ(page.Get(page->GetParentId(row)).kind(), LN_HCOLUMN);
    trees[fast] = page.Outline();
  }
  EXPECT_EQ(trees[0], trees[1]);
}

// Columns that start from blocks with the same empty box (no width, and
// no block of them lies after another) in one phase: the first, from a
// row block, takes nothing; the second, from a lone block, takes the lone
// blocks below it, as the plain passes do, and is not mistaken for the
// first; the third is like the first.
TEST(ColumnGrowthForms, ColumnsFromBlankBlocksTakeWhatThePlainPassesTake) {
  std::string trees[2];
  uint16_t parents[2][2] = {};
  for (int fast = 0; fast < 2; ++fast) {
    ColumnPage page;
    uint16_t starts[3];
    for (int k = 0; k < 3; ++k) {
      starts[k] = page.Block(LN_HTEXTBLOCK, R(50, 0, 50, 10));
      page.Edit(starts[k], [k](LNODE& n) { n.setNeighborCount(k == 1 ? 0 : 1); });
    }
    const uint16_t lone = page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 150));
    const uint16_t below = page.Block(LN_HTEXTBLOCK, R(100, 200, 400, 250));
    for (const uint16_t b : {lone, below}) page.Edit(b, [](LNODE& n) { n.setNeighborCount(0); });
    ColumnUnionChecks checks(fast != 0 ? ds::kLiteralNone : ds::kLiteralColumnUnion);
    ColumnCandidates candidates;
    for (const uint16_t start : starts)
      ASSERT_TRUE(GrowHColumn(&page.tree(), start, &checks, fast != 0 ? &candidates : nullptr));
    parents[fast][0] = page->GetParentId(lone);
    parents[fast][1] = page->GetParentId(below);
    trees[fast] = page.Outline();
  }
  EXPECT_NE(parents[1][0], 0);
  EXPECT_EQ(parents[1][0], parents[1][1]);
  EXPECT_EQ(parents[0][0], parents[1][0]);
  EXPECT_EQ(trees[0], trees[1]);
}

// A column leaves out the blocks beyond the nearest foreign line below
// (left of) it, except that line's owner: here the nearest line belongs to
// a block that lies wholly beyond it (its line stands outside its box), so
// the union covers only the block's own line and the block joins; a block
// beyond a line of a third block stays out.
TEST(ColumnGrowthForms, TheOwnerOfTheNearestLineBeyondIsStillOffered) {
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const uint16_t kind = horizontal ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
    const uint16_t lineKind = horizontal ? LN_HLINE : LN_VLINE;
    // Rectangles along the growth direction, turned for vertical writing.
    const auto at = [&](int32_t from, int32_t to) {
      return horizontal ? R(100, from, 400, to) : R(1000 - to, 100, 1000 - from, 400);
    };
    std::string trees[2];
    uint16_t parents[2][2] = {};
    for (int fast = 0; fast < 2; ++fast) {
      ColumnPage page;
      const uint16_t start = page.Block(kind, at(0, 50));
      const uint16_t owner = page.Block(kind, at(100, 150), 0);
      page.Node(lineKind, at(60, 90), owner);  // its line, above (right of) its box
      // A narrow row block the lone column refuses; its line blocks `third`.
      const uint16_t row =
          page.Block(kind, horizontal ? R(100, 200, 150, 230) : R(770, 100, 800, 150));
      page.Edit(row, [](LNODE& n) { n.setNeighborCount(1); });
      const uint16_t third = page.Block(kind, at(300, 350));
      ColumnUnionChecks checks(fast != 0 ? ds::kLiteralNone : ds::kLiteralColumnUnion);
      ColumnCandidates candidates;
      ColumnCandidates* list = fast != 0 ? &candidates : nullptr;
      const bool grown = horizontal ? GrowHColumn(&page.tree(), start, &checks, list)
                                    : GrowVColumn(&page.tree(), start, &checks, list);
      ASSERT_TRUE(grown);
      parents[fast][0] = page.Get(page->GetParentId(owner)).kind();
      parents[fast][1] = page.Get(page->GetParentId(third)).kind();
      trees[fast] = page.Outline();
    }
    EXPECT_EQ(parents[1][0], horizontal ? LN_HCOLUMN : LN_VCOLUMN);
    EXPECT_EQ(parents[1][1], LN_ROOT);
    EXPECT_EQ(trees[0], trees[1]);
  }
}

// Each allocation of the column stages failing in turn: a run that still
// succeeds gives the undisturbed tree (the fast forms fall back to the
// plain ones when their storage cannot be had), and nothing leaks.
TEST(ColumnGrowthForms, FailedStorageFallsBackToTheSameTree) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    for (bool regionMode : {false, true}) {
      SCOPED_TRACE(std::to_string(seed) + (regionMode ? " regions" : " grow"));
      Outcome undisturbed;
      RunPage(seed, Shape::kStacks, regionMode, ds::kLiteralNone, &undisturbed);
      ASSERT_TRUE(undisturbed.ok);
      int fellBack = 0;
      for (int32_t n = 1; n <= 12; ++n) {
        Outcome failing;
        PageDraw d(seed, Shape::kStacks);
        d.Fill(failing.page);
        const int64_t before = QP_AllocationCount();
        QP_FailAfter(n, false);
        failing.ok = dstest::RunColumnStages(&failing.page.tree(), regionMode, true);
        QP_FailAfter(0, false);
        if (QP_AllocationCount() - before < n) break;  // nothing failed any more
        if (!failing.ok) continue;  // a tree insertion failed: reported as such
        ++fellBack;
        EXPECT_EQ(dstest::CompareSlots(undisturbed.page.tree(), failing.page.tree()), "")
            << "allocation " << n;
      }
      EXPECT_GT(fellBack, 0);
    }
  }
}

// Whole pages of several lanes: rows of vertical columns (whose lanes lie
// side by side along the growth direction), side-by-side horizontal
// columns, bands broken by headings. A column there leaves out the blocks
// of the other lanes that its lane's nearest line blocks; both modes give
// the bytes of the literal union checks.
TEST(ColumnGrowthForms, PagesOfSeveralLanesGiveTheSameBytes) {
  int pages = 0;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const std::string name = family.name;
    if (name != "vertical" && name != "slow vertical" && name != "slow vertical headings" &&
        name != "slow dense columns" && name != "narrow columns")
      continue;
    const dstest::SyntheticPage page = dstest::MakePage(dstest::SizedShape(family, 3000));
    for (const bool regions : {false, true}) {
      SCOPED_TRACE(name + (regions ? " regions" : " grow"));
      uint16_t options = regions ? OPTION_KEEP_REGIONS : 0;
      if (family.hangul) options = static_cast<uint16_t>(options | OPTION_KOREAN_WORDS);
      const dstest::FormRun indexed = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralNone);
      const dstest::FormRun literal = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralColumnUnion);
      ASSERT_EQ(indexed.code, DS_OK);
      ASSERT_EQ(dstest::CompareRuns(literal, indexed), "");
      ++pages;
    }
  }
  EXPECT_EQ(pages, 10);
}

}  // namespace
