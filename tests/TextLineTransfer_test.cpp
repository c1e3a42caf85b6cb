// Moving lines with their characters into text blocks, and the block
// measures recomputed from the lines.
#include "layout/TextLineTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"

namespace {

using dstest::DumpTree;
using dstest::R;

class LineTransferTest : public ::testing::Test {
 protected:
  // The set-up uses ASSERT_TRUE, which needs a function returning void, so it cannot move into a
  // constructor. Page and root take id 0 in their own trees, and the block becomes node 1 of the
  // SLD.
  void SetUp() override {
    XNODE page;
    page.setKind(XN_PAGE);
    ASSERT_TRUE(xod.AddRoot(page));
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    ASSERT_TRUE(sld.AddRoot(root));
    LNODE blk = dstest::LNode(LN_HTEXTBLOCK, R(0, 0, 0, 0));
    block = sld.AddLastBelow(blk, 0);
  }
  // A line with `chars` characters under a new region of the matching kind.
  uint16_t AddXLine(uint16_t lineKind, QP_RECT_T rect, int chars, uint16_t fontSize = 80,
                    uint8_t samples = 1) {
    XNODE reg = dstest::XRegion(lineKind == XN_HLINE ? XN_HREGION : XN_VREGION, rect);
    const uint16_t r = xod.AddLastBelow(reg, 0);
    XNODE ln = dstest::XLine(lineKind, rect, 100, fontSize);
    // The measures and info fields get values that differ from one another, so a field copied into
    // the wrong place shows up.
    ln.setSizeSamples(samples);
    ln.setCenterSamples(7);
    ln.setLineInfoA(0x1111);
    ln.setLineInfoB(0x2222);
    ln.setLineInfoC(0x33334444u);
    const uint16_t l = xod.AddLastBelow(ln, r);
    for (int i = 0; i < chars; ++i) {
      // Character i has the code 'a' + i and a box 8 wide, placed 10 further right than the one
      // before.
      XNODE c = dstest::XChar(static_cast<uint16_t>('a' + i),
                              R(rect.left + 10 * i, rect.top, rect.left + 10 * i + 8, rect.bottom));
      c.setOrigRect(R(i, i, i + 1, i + 1));
      c.setCharInfoA(-5 - i);
      c.setCharInfoB(static_cast<uint16_t>(0xB00 + i));
      xod.AddLastBelow(c, l);
    }
    return l;
  }
  XTree xod;
  LTree sld;
  uint16_t block = 65535;
};

TEST_F(LineTransferTest, LineMovesWithItsCharactersAndLeavesTheXod) {
  const uint16_t xl = AddXLine(XN_HLINE, R(10, 20, 60, 40), 2, 96, 2);
  // Has to be read before the transfer, since the line is no longer in the XOD afterwards.
  const uint16_t region = xod.GetParentId(xl);
  ASSERT_TRUE(AddXLtoTB(&xod, &sld, xl, block));

  // The dump writes each node as kind#id with its children in braces: root, block, line, then the
  // two characters.
  EXPECT_EQ(DumpTree(sld), "0#0{10#1{12#2{14#3 14#4}}}");
  EXPECT_FALSE(xod.IsLive(xl)) << "the transferred line leaves the XOD";
  EXPECT_EQ(xod.GetFirstChildId(region), 65535);

  const LNODE line = sld.GetAt(2);
  EXPECT_EQ(line.rect(), R(10, 20, 60, 40));
  EXPECT_EQ(line.centerLine(), 100);
  EXPECT_EQ(line.lineFontSize(), 96);
  EXPECT_EQ(line.centerSamples(), 7);
  EXPECT_EQ(line.lineSizeSamples(), 2);
  EXPECT_EQ(line.columnEnd(), 0u);
  EXPECT_EQ(line.lineInfoA(), 0x1111);
  EXPECT_EQ(line.lineInfoB(), 0x2222);
  EXPECT_EQ(line.lineInfoC(), 0x33334444u);

  // Node 4 is the second character, i = 1: its left edge is 10 + 10 = 20, and its signed info
  // value of -5 - 1 comes back as the same 32 bits, unsigned.
  const LNODE c = sld.GetAt(4);
  EXPECT_EQ(c.charCode(), 'b');
  EXPECT_EQ(c.rect(), R(20, 20, 28, 40));
  EXPECT_EQ(c.charOrigRect(), R(1, 1, 2, 2));
  EXPECT_EQ(c.charInfoA(), static_cast<uint32_t>(-6));
  EXPECT_EQ(c.charInfoB(), 0xB01);

  const LNODE b = sld.GetAt(block);
  EXPECT_EQ(b.rect(), R(10, 20, 60, 40)) << "block measures follow the new line";
  EXPECT_EQ(b.fontSize(), 96);
  EXPECT_EQ(b.sizeSamples(), 2);
}

TEST_F(LineTransferTest, LineKindFollowsTheXodLine) {
  const uint16_t h = AddXLine(XN_HLINE, R(0, 0, 10, 10), 0);
  const uint16_t v = AddXLine(XN_VLINE, R(20, 0, 30, 50), 0);
  ASSERT_TRUE(AddXLtoTB(&xod, &sld, v, block));
  ASSERT_TRUE(AddXLtoTB(&xod, &sld, h, block));
  // Lines are appended in the order of transfer, not of creation, so the vertical one comes first.
  // The block's rectangle is the union of both.
  EXPECT_EQ(DumpTree(sld), "0#0{10#1{13#2 12#3}}");
  EXPECT_EQ(sld.GetAt(block).rect(), R(0, 0, 30, 50));
}

TEST_F(LineTransferTest, FreedLineIsRefused) {
  const uint16_t xl = AddXLine(XN_HLINE, R(0, 0, 10, 10), 1);
  xod._RemoveAt(xl);
  EXPECT_FALSE(AddXLtoTB(&xod, &sld, xl, block));
  // The block is still childless: a refused line leaves no empty line node behind.
  EXPECT_EQ(DumpTree(sld), "0#0{10#1}");
}

TEST_F(LineTransferTest, FailedCharacterInsertionKeepsTheLineInTheXod) {
  const uint16_t xl = AddXLine(XN_HLINE, R(0, 0, 30, 10), 3);
  LNODE ln = dstest::LLine(LN_HLINE, R(0, 0, 30, 10), 0, 0);
  // AddXCharInXLtoLL moves only the characters, so the test has to supply the target line itself.
  const uint16_t lLine = sld.AddLastBelow(ln, block);
  // Fill the slot array so that the second character needs more storage.
  sld.growBy = 1;
  // Stops with one slot free, which the first character will take. The padding hangs below the
  // root, so it does not appear in the dump of the line.
  while (sld.count + 1 < sld.capacity) {
    LNODE pad = dstest::LNode(LN_PICTURE, R(0, 0, 0, 0));
    sld.AddLastBelow(pad, 0);
  }
  QP_FailAfter(1, true);
  // The result is kept so that the forced failure can be cleared before the checks, which may
  // allocate memory themselves.
  const bool ok = AddXCharInXLtoLL(&xod, &sld, xl, lLine);
  QP_ClearFailure();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(xod.IsLive(xl)) << "the line stays until all characters moved";
  // The first character took the last free slot, so its id is count - 1.
  EXPECT_EQ(DumpTree(sld, lLine), "12#" + std::to_string(lLine) + "{14#" + std::to_string(sld.count - 1) + "}")
      << "the first character stays";
}

TEST(CalcTBfsct, MeasuresComeFromTheLines) {
  struct Line {
    QP_RECT_T rect;
    uint16_t fontSize;
    uint8_t samples;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    uint16_t oldFontSize;
    uint16_t fontSize;
    uint16_t samples;
    QP_RECT_T rect;
  };
  // The font size is the mean weighted by samples: (80 * 3 + 120 * 1) / 4 = 90, and (80 * 2 + 81)
  // / 3 truncates to 80. An empty rectangle stays out of the union, but its line's samples still
  // count. In the last case the sum is 65535 * 510 = 33422850, far beyond 16 bits.
  const Case cases[] = {
      {"weighted mean 80x3 + 120x1", {{R(0, 0, 50, 10), 80, 3}, {R(5, 20, 40, 30), 120, 1}},
       7, 90, 4, R(0, 0, 50, 30)},
      {"mean truncates", {{R(0, 0, 1, 1), 80, 2}, {R(0, 0, 1, 1), 81, 1}}, 7, 80, 3,
       R(0, 0, 1, 1)},
      {"no samples keep the old size", {{R(0, 0, 5, 5), 80, 0}, {R(0, 10, 5, 15), 90, 0}}, 77,
       77, 0, R(0, 0, 5, 15)},
      {"empty line rectangles do not count", {{R(0, 0, 0, 0), 64, 1}, {R(3, 4, 9, 8), 64, 1}},
       0, 64, 2, R(3, 4, 9, 8)},
      {"no lines give the empty rectangle", {}, 55, 55, 0, R(0, 0, 0, 0)},
      {"products are summed in 32 bits",
       {{R(0, 0, 1, 1), 65535, 255}, {R(0, 0, 1, 1), 65535, 255}}, 0, 65535, 510,
       R(0, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    ASSERT_TRUE(t.AddRoot(root));
    // The old rectangle and the 999 samples match no expected result, so values left from before
    // would be noticed. The old font size may survive only when there are no samples to average.
    LNODE blk = dstest::LNode(LN_VTITLE, R(100, 100, 200, 200));
    blk.setFontSize(c.oldFontSize);
    blk.setSizeSamples(999);
    blk.setMark(1);
    blk.setOrderKey(42);
    const uint16_t b = t.AddLastBelow(blk, 0);
    for (const Line& l : c.lines) {
      LNODE ln = dstest::LLine(LN_VLINE, l.rect, 0, l.fontSize, l.samples);
      t.AddLastBelow(ln, b);
    }
    CalcTBfsct(&t, b);
    const LNODE got = t.GetAt(b);
    EXPECT_EQ(got.fontSize(), c.fontSize);
    EXPECT_EQ(got.sizeSamples(), c.samples);
    EXPECT_EQ(got.rect(), c.rect) << dstest::ToString(got.rect());
    EXPECT_EQ(got.kind(), LN_VTITLE);
    EXPECT_EQ(got.mark(), 1) << "other fields stay";
    EXPECT_EQ(got.orderKey(), 42);
  }
}

TEST(CalcTBfsct, FreeBlockIsNotWritten) {
  LTree t;
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  ASSERT_TRUE(t.AddRoot(root));
  LNODE blk = dstest::LNode(LN_HTEXTBLOCK, R(1, 2, 3, 4));
  const uint16_t b = t.AddLastBelow(blk, 0);
  t._RemoveAt(b);
  CalcTBfsct(&t, b);
  CalcTBfsct(&t, 65535);
  // The slot can still be read after the removal, which is how the test sees that its old
  // rectangle was left alone. A block without lines would otherwise have received the empty
  // rectangle.
  EXPECT_EQ(t.GetAt(b).rect(), R(1, 2, 3, 4));
}

}  // namespace
