// Line-tail normalisation: line ends of similar blocks in a column snap to
// the mean of each window; short lines whose last character starts near
// the mean are drawn out to it.
#include "restore/LineTailNormalizer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "restore/KoreanCharClass.h"
#include "restore/SimilarBlockGroup.h"
#include "restore/Sld2Uda.h"
#include "support/Fixtures.h"
#include "support/LineEndFixtures.h"
#include "support/RestoreFixtures.h"
#include "tree/Wrap.h"

namespace {

using dstest::R;
using dstest::RestoreBuilder;
using dstest::operator==;

// A line of `block` from x = 100 to `right` at row `row`; its last
// visible character starts at `lastLeft` (a space with an empty rect
// follows it, so the visible character is searched for).
uint16_t TailLine(RestoreBuilder& b, uint16_t block, int32_t right, int32_t lastLeft, int row) {
  const int32_t y = 20 * row;
  const uint16_t line = b.Line(block, R(100, y, right, y + 12), 96, false);
  b.Char(line, 'a', R(100, y, 110, y + 12));
  b.Char(line, 'z', R(lastLeft, y, right, y + 12));
  b.Char(line, ' ', R(0, 0, 0, 0));
  return line;
}

std::vector<int32_t> Rights(const LTree& t, const std::vector<uint16_t>& lines) {
  std::vector<int32_t> out;
  for (uint16_t id : lines) out.push_back(t.GetAt(id).rect().right);
  return out;
}

TEST(LineTailNormalizer, TailsSnapToTheWindowMean) {
  struct Line {
    int32_t right, lastLeft;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<int32_t> out;
  } cases[] = {
      {"three tails in the first window", {{500, 490}, {498, 488}, {497, 487}}, {498, 498, 498}},
      {"short line ending with a character near the mean",
       {{500, 490}, {498, 488}, {497, 487}, {492, 488}},
       {498, 498, 498, 498}},
      {"short line whose last character starts too early",
       {{500, 490}, {498, 488}, {497, 487}, {492, 485}},
       {498, 498, 498, 492}},
      {"a later window never shortens a line", {{500, 490}, {499, 490}, {490, 470}}, {499, 499, 490}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t col = b.Node(0, LN_HCOLUMN, R(100, 0, 500, 400));
    const uint16_t block = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 500, 400), 96);
    std::vector<uint16_t> lines;
    int row = 0;
    for (const Line& l : c.lines) lines.push_back(TailLine(b, block, l.right, l.lastLeft, row++));
    ASSERT_TRUE(b.ok());
    Sld2Uda stage;
    stage.NormalizeLineTail(&t);
    EXPECT_EQ(Rights(t, lines), c.out);
    EXPECT_EQ(t.GetAt(block).mark(), LineTailNormalizer::kGroupMark);
    EXPECT_EQ(t.GetAt(lines[0]).rect().left, 100) << "only the tail moves";
  }
}

TEST(LineTailNormalizer, VerticalColumnsUseBottoms) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t col = b.Node(0, LN_VCOLUMN, R(0, 100, 400, 500));
  const uint16_t block = b.Block(col, LN_VTEXTBLOCK, R(0, 100, 400, 500), 96);
  std::vector<uint16_t> lines;
  int x = 380;
  for (int32_t bottom : {500, 498, 497, 492}) {
    const uint16_t line = b.Line(block, R(x, 100, x + 12, bottom), 96, false);
    b.Char(line, 'a', R(x, 100, x + 12, 110));
    b.Char(line, 'z', R(x, bottom - 4, x + 12, bottom));
    lines.push_back(line);
    x -= 20;
  }
  ASSERT_TRUE(b.ok());
  Sld2Uda stage;
  stage.NormalizeLineTail(&t);
  for (uint16_t id : lines) EXPECT_EQ(t.GetAt(id).rect().bottom, 498);
}

TEST(LineTailNormalizer, BlocksOfOneSizeFormAGroupAndOthersStay) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t col = b.Node(0, LN_HCOLUMN, R(100, 0, 500, 600));
  // 96 and 100 eighths are within 5 % of each other; the title, the
  // picture and a block of size 0 are never part of a group.
  const uint16_t a = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 500, 100), 96);
  const uint16_t title = b.Block(col, LN_HTITLE, R(100, 100, 500, 200), 96);
  const uint16_t c = b.Block(col, LN_HTEXTBLOCK, R(100, 200, 500, 300), 100);
  const uint16_t zero = b.Block(col, LN_HTEXTBLOCK, R(100, 300, 500, 400), 0);
  b.Node(col, LN_PICTURE, R(100, 400, 497, 500));
  const uint16_t a1 = TailLine(b, a, 500, 490, 0), a2 = TailLine(b, a, 497, 487, 1);
  const uint16_t t1 = TailLine(b, title, 499, 489, 5);
  const uint16_t c1 = TailLine(b, c, 499, 489, 10), c2 = TailLine(b, c, 496, 486, 11);
  const uint16_t z1 = TailLine(b, zero, 499, 489, 15), z2 = TailLine(b, zero, 497, 487, 16);
  ASSERT_TRUE(b.ok());

  Sld2Uda stage;
  stage.NormalizeLineTail(&t);
  // (500 + 497 + 499 + 496) / 4 = 498 for both blocks of the group.
  EXPECT_EQ(Rights(t, {a1, a2, c1, c2}), (std::vector<int32_t>{498, 498, 498, 498}));
  EXPECT_EQ(Rights(t, {t1, z1, z2}), (std::vector<int32_t>{499, 499, 497}));
  EXPECT_EQ(t.GetAt(zero).mark(), 0);
  EXPECT_EQ(t.GetAt(title).mark(), 0);
}

// The window position is 16 bits wide; groups that reach below 0 or past
// 65535 must not make the sweep run for ever, and the lines within reach
// are normalised as usual.
TEST(LineTailNormalizer, SweepEndsForCoordinatesOutside16Bits) {
  struct Case {
    const char* name;
    QP_RECT_T block;
    std::vector<int32_t> in, out;
  } cases[] = {
      {"group reaching below 0", R(-40, 0, 500, 400), {500, 498, 497}, {498, 498, 498}},
      {"group starting within one step of 0", R(2, 0, 501, 400), {501, 499, 3}, {500, 500, 3}},
      {"group reaching past 65535", R(100, 0, 70000, 400), {70000, 4462, 4460}, {70000, 4461, 4461}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t col = b.Node(0, LN_HCOLUMN, c.block);
    const uint16_t block = b.Block(col, LN_HTEXTBLOCK, c.block, 96);
    std::vector<uint16_t> lines;
    int row = 0;
    for (int32_t right : c.in) {
      const int32_t y = 20 * row++;
      const uint16_t line = b.Line(block, R(c.block.left, y, right, y + 12), 96, false);
      b.Char(line, 'a', R(c.block.left, y, c.block.left + 1, y + 12));
      lines.push_back(line);
    }
    ASSERT_TRUE(b.ok());
    Sld2Uda stage;
    stage.NormalizeLineTail(&t);
    EXPECT_EQ(Rights(t, lines), c.out);
  }
}

// The sweep as first written, kept as the reference: every window of the
// grid down from the group's greatest tail is taken in turn, empty or not.
class WindowByWindowTails : SimilarBlockGroup {
 public:
  WindowByWindowTails(LTree* tree, uint16_t column, bool vertical)
      : SimilarBlockGroup(tree, column, vertical, LineTailNormalizer::kGroupMark) {}

  void Run() {
    ForEachBlock([this](int32_t tol) { Sweep(tol); });
  }

 private:
  int32_t Head(const QP_RECT_T& r) const { return SimilarBlockGroup::Head(r, vertical_); }
  int32_t Tail(const QP_RECT_T& r) const { return SimilarBlockGroup::Tail(r, vertical_); }

  void Sweep(int32_t tol) {
    int32_t lo;
    int32_t hi;
    if (!Extent(lo, hi)) return;
    int32_t pos = ds::Lo16(hi);
    while (pos > lo) {
      Window(pos, tol);
      if (pos - tol < 0) break;
      pos -= tol;
    }
  }

  void SetTail(uint16_t line, int32_t tail) {
    LNODE n = tree_->GetAt(line);
    QP_RECT_T r = n.rect();
    (vertical_ ? r.bottom : r.right) = tail;
    n.setRect(r);
    tree_->SetAt(line, n);
  }

  bool EndsNear(uint16_t line, int32_t mean, int32_t tol) {
    const uint16_t c = FindLastConcreteChar(tree_, line);
    if (!tree_->IsLive(c)) return false;
    return Head(tree_->GetAt(c).rect()) >= mean - 2 * tol;
  }

  void Window(int32_t pos, int32_t tol) {
    const int32_t start = pos - tol;
    int64_t sum = 0;
    int32_t count = 0;
    ForGroupLines([&](uint16_t l) {
      const int32_t t = Tail(tree_->GetAt(l).rect());
      if (start < t && t <= pos) {
        sum += t;
        ++count;
      }
    });
    if (count == 0) return;
    const uint16_t mean = ds::Lo16(sum / count);
    if (mean == 0) return;
    ForGroupLines([&](uint16_t l) {
      const int32_t t = Tail(tree_->GetAt(l).rect());
      if (t > pos) return;
      if (t > start || EndsNear(l, mean, tol)) SetTail(l, mean);
    });
  }

};

// The reference pass over the columns below the root.
// Passing over the empty windows leaves exactly the tree that taking
// every window leaves, on random columns of every reach: tiny type,
// groups across the 16-bit limit, down to and below 0 and far beyond 16
// bits.
TEST(LineTailNormalizer, SkippingEmptyWindowsLeavesTheSameTree) {
  dstest::ExpectSameAsReference(
      {11u, 12u, 13u, 14u}, [](LTree& t) { Sld2Uda().NormalizeLineTail(&t); },
      [](LTree& t, uint16_t column, bool vertical) { WindowByWindowTails(&t, column, vertical).Run(); });
}

}  // namespace
