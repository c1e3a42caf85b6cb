// Line-head normalisation: line heads of similar blocks in a column snap
// to the mean of each window; a line led by a narrow mark ending near the
// mean is pulled to it as well.
#include "restore/LineHeadNormalizer.h"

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

// A line of `block` from `left` to x = 400 at row `row`, led by a space
// (empty rect) and then the character `code` ending at `firstRight`.
uint16_t HeadLine(RestoreBuilder& b, uint16_t block, int32_t left, uint16_t code,
                  int32_t firstRight, int row, uint16_t fontSize = 96) {
  const int32_t y = 20 * row;
  const uint16_t line = b.Line(block, R(left, y, 400, y + 12), fontSize, false);
  b.Char(line, ' ', R(0, 0, 0, 0));
  b.Char(line, code, R(left, y, firstRight, y + 12));
  b.Char(line, 'z', R(390, y, 400, y + 12));
  return line;
}

std::vector<int32_t> Lefts(const LTree& t, const std::vector<uint16_t>& lines) {
  std::vector<int32_t> out;
  for (uint16_t id : lines) out.push_back(t.GetAt(id).rect().left);
  return out;
}

TEST(LineHeadNormalizer, HeadsSnapToTheWindowMean) {
  struct Line {
    int32_t left;
    uint16_t code;
    int32_t firstRight;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<int32_t> out;
  } cases[] = {
      {"three heads in the first window", {{100, 'a', 110}, {102, 'a', 112}, {103, 'a', 113}},
       {101, 101, 101}},
      // 101 + 2 x 6 = 113 is the furthest end of a leading mark.
      {"indented line led by a dash ending at 113",
       {{100, 'a', 110}, {102, 'a', 112}, {103, 'a', 113}, {112, '-', 113}},
       {101, 101, 101, 101}},
      {"dash ending at 114", {{100, 'a', 110}, {102, 'a', 112}, {103, 'a', 113}, {112, '-', 114}},
       {101, 101, 101, 112}},
      {"indented line led by a letter",
       {{100, 'a', 110}, {102, 'a', 112}, {103, 'a', 113}, {112, 'A', 113}},
       {101, 101, 101, 112}},
      {"full-width digit counts as a letter",
       {{100, 'a', 110}, {102, 'a', 112}, {103, 'a', 113}, {112, 0xFF11, 113}},
       {101, 101, 101, 112}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t col = b.Node(0, LN_HCOLUMN, R(100, 0, 400, 400));
    const uint16_t block = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 400, 400), 96);
    std::vector<uint16_t> lines;
    int row = 0;
    for (const Line& l : c.lines) lines.push_back(HeadLine(b, block, l.left, l.code, l.firstRight, row++));
    ASSERT_TRUE(b.ok());
    Sld2Uda stage;
    stage.NormalizeLineHead(&t);
    EXPECT_EQ(Lefts(t, lines), c.out);
    EXPECT_EQ(t.GetAt(block).mark(), LineHeadNormalizer::kGroupMark);
    EXPECT_EQ(t.GetAt(lines[0]).rect().right, 400) << "only the head moves";
  }
}

TEST(LineHeadNormalizer, VerticalColumnsUseTopsWithoutTheLetterTest) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t col = b.Node(0, LN_VCOLUMN, R(0, 100, 400, 500));
  const uint16_t block = b.Block(col, LN_VTEXTBLOCK, R(0, 100, 400, 500), 96);
  std::vector<uint16_t> lines;
  int x = 380;
  for (int32_t top : {100, 102, 103, 112}) {
    const uint16_t line = b.Line(block, R(x, top, x + 12, 500), 96, false);
    b.Char(line, 'A', R(x, top, x + 12, top + 1));
    lines.push_back(line);
    x -= 20;
  }
  ASSERT_TRUE(b.ok());
  Sld2Uda stage;
  stage.NormalizeLineHead(&t);
  for (uint16_t id : lines) EXPECT_EQ(t.GetAt(id).rect().top, 101);
}

TEST(LineHeadNormalizer, GroupsGrowAsTheColumnsBlocksAreTaken) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t col = b.Node(0, LN_HCOLUMN, R(100, 0, 400, 600));
  // 96 and 160 eighths are not similar: block a is first normalised alone
  // (tol 6), then block c joins the group and, with c's tol of 10, one
  // window takes the lines of both.
  const uint16_t a = b.Block(col, LN_HTEXTBLOCK, R(100, 0, 400, 100), 96);
  const uint16_t title = b.Block(col, LN_HTITLE, R(100, 100, 400, 200), 96);
  const uint16_t c = b.Block(col, LN_HTEXTBLOCK, R(104, 200, 400, 300), 160);
  const uint16_t zero = b.Block(col, LN_HTEXTBLOCK, R(100, 300, 400, 400), 0);
  const uint16_t a1 = HeadLine(b, a, 100, 'a', 110, 0), a2 = HeadLine(b, a, 103, 'a', 113, 1);
  const uint16_t t1 = HeadLine(b, title, 102, 'a', 112, 5);
  const uint16_t c1 = HeadLine(b, c, 104, 'a', 114, 10, 160), c2 = HeadLine(b, c, 108, 'a', 118, 11, 160);
  const uint16_t z1 = HeadLine(b, zero, 100, 'a', 110, 15), z2 = HeadLine(b, zero, 102, 'a', 112, 16);
  ASSERT_TRUE(b.ok());

  Sld2Uda stage;
  stage.NormalizeLineHead(&t);
  // a: 100, 103 -> 101; then (101 + 101 + 104 + 108) / 4 = 103.
  EXPECT_EQ(Lefts(t, {a1, a2, c1, c2}), (std::vector<int32_t>{103, 103, 103, 103}));
  EXPECT_EQ(Lefts(t, {t1, z1, z2}), (std::vector<int32_t>{102, 100, 102}));
  EXPECT_EQ(t.GetAt(zero).mark(), 0) << "size 0 is similar to nothing";
}

// The window position is 16 bits wide; groups that reach past 65535 or
// below 0 must not make the sweep run for ever, and the lines within reach
// are normalised as usual.
TEST(LineHeadNormalizer, SweepEndsForCoordinatesOutside16Bits) {
  struct Case {
    const char* name;
    QP_RECT_T block;
    std::vector<int32_t> in, out;
  } cases[] = {
      {"group reaching past 65535", R(100, 0, 70000, 400), {100, 102, 103, 69990},
       {101, 101, 101, 69990}},
      {"group reaching from below 0 past 65535", R(-50, 0, 70000, 400), {-50, 100, 102},
       {-50, 100, 102}},
      {"group wholly below 0", R(-500, 0, -100, 400), {-500, -498}, {-500, -498}},
      // The last window below the wrap holds 65536 twice: a mean whose
      // low 16 bits are 0 changes nothing.
      {"window mean of 65536", R(65533, 0, 65700, 400), {65536, 65536}, {65536, 65536}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t col = b.Node(0, LN_HCOLUMN, c.block);
    const uint16_t block = b.Block(col, LN_HTEXTBLOCK, c.block, 96);
    std::vector<uint16_t> lines;
    int row = 0;
    for (int32_t left : c.in) {
      const int32_t y = 20 * row++;
      const uint16_t line = b.Line(block, R(left, y, c.block.right, y + 12), 96, false);
      b.Char(line, 'a', R(left, y, left + 10, y + 12));
      lines.push_back(line);
    }
    ASSERT_TRUE(b.ok());
    Sld2Uda stage;
    stage.NormalizeLineHead(&t);
    EXPECT_EQ(Lefts(t, lines), c.out);
  }
}

// The sweep as first written, kept as the reference: every window of the
// grid from the group's least head is taken in turn, empty or not.
class WindowByWindowHeads : SimilarBlockGroup {
 public:
  WindowByWindowHeads(LTree* tree, uint16_t column, bool vertical)
      : SimilarBlockGroup(tree, column, vertical, LineHeadNormalizer::kGroupMark) {}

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
    int32_t pos = ds::Lo16(lo);
    while (pos < hi) {
      Window(pos, tol);
      if (pos + tol > 65535) break;
      pos += tol;
    }
  }

  void SetHead(uint16_t line, int32_t head) {
    LNODE n = tree_->GetAt(line);
    QP_RECT_T r = n.rect();
    (vertical_ ? r.top : r.left) = head;
    n.setRect(r);
    tree_->SetAt(line, n);
  }

  bool LeadsWithMark(uint16_t line, int32_t mean, int32_t tol) {
    const uint16_t c = FindFirstConcreteChar(tree_, line);
    if (!tree_->IsLive(c)) return false;
    const LNODE ch = tree_->GetAt(c);
    if (Tail(ch.rect()) > mean + 2 * tol) return false;
    return vertical_ || !IsNumberLetter(static_cast<wchar_t>(ch.charCode()));
  }

  void Window(int32_t pos, int32_t tol) {
    const int32_t end = pos + tol;
    int64_t sum = 0;
    int32_t count = 0;
    ForGroupLines([&](uint16_t l) {
      const int32_t h = Head(tree_->GetAt(l).rect());
      if (pos <= h && h < end) {
        sum += h;
        ++count;
      }
    });
    if (count == 0) return;
    const uint16_t mean = ds::Lo16(sum / count);
    if (mean == 0) return;
    ForGroupLines([&](uint16_t l) {
      const int32_t h = Head(tree_->GetAt(l).rect());
      if (h < pos) return;
      if (h < end || LeadsWithMark(l, mean, tol)) SetHead(l, mean);
    });
  }

};

// The reference pass over the columns below the root.
// Passing over the empty windows leaves exactly the tree that taking
// every window leaves, on random columns of every reach: tiny type,
// groups across the 16-bit limit, below 0 and far beyond 16 bits.
TEST(LineHeadNormalizer, SkippingEmptyWindowsLeavesTheSameTree) {
  dstest::ExpectSameAsReference(
      {1u, 2u, 3u, 4u}, [](LTree& t) { Sld2Uda().NormalizeLineHead(&t); },
      [](LTree& t, uint16_t column, bool vertical) { WindowByWindowHeads(&t, column, vertical).Run(); });
}

}  // namespace
