// Paragraph formation: lines of each text block are grouped into
// paragraphs ending at carriage returns or at the end of the block, and
// each paragraph is classified by its indents and its alignment.
#include "restore/ColumnParaCoiner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore/Sld2Uda.h"
#include "support/Fixtures.h"
#include "support/RestoreFixtures.h"

namespace {

using dstest::Children;
using dstest::R;
using dstest::RestoreBuilder;

// A column set with one column (x from 100 to 500).
struct Page {
  LTree t;
  RestoreBuilder b{t};
  uint16_t set = b.Node(0, LN_HCOLUMNSET, R(100, 0, 500, 1000));
  uint16_t col = b.Node(set, LN_HCOLUMN, R(100, 0, 500, 1000));

  uint16_t Block(QP_RECT_T rect, uint16_t fontSize = 96, uint16_t column = 0) {
    return b.Block(column == 0 ? col : column, LN_HTEXTBLOCK, rect, fontSize);
  }
  // A line with one character; `cr` appends a carriage return.
  uint16_t Line(uint16_t block, QP_RECT_T rect, bool cr = false, uint16_t fontSize = 96) {
    const uint16_t line = b.Line(block, rect, fontSize);
    if (cr) b.Char(line, 13, R(rect.right, rect.top, rect.right, rect.bottom));
    return line;
  }
  bool Coin() {
    Sld2Uda stage;
    return stage.CoinPara(&t);
  }
  LNODE At(uint16_t id) const { return t.GetAt(id); }
};

TEST(ColumnParaCoiner, CarriageReturnsAndBlockEndsCloseParagraphs) {
  Page p;
  const uint16_t b1 = p.Block(R(100, 0, 500, 100));
  const uint16_t l1 = p.Line(b1, R(130, 0, 500, 12));
  const uint16_t l2 = p.Line(b1, R(100, 20, 500, 32), true);
  const uint16_t l3 = p.Line(b1, R(100, 40, 500, 52));
  const uint16_t l4 = p.Line(b1, R(100, 60, 400, 72));
  // The next block of the column continues without a carriage return.
  const uint16_t b2 = p.Block(R(100, 100, 500, 200));
  const uint16_t l5 = p.Line(b2, R(100, 100, 500, 112));
  const uint16_t l6 = p.Line(b2, R(100, 120, 300, 132));
  ASSERT_TRUE(p.b.ok());
  ASSERT_TRUE(p.Coin());

  const std::vector<uint16_t> paras = Children(p.t, b1);
  ASSERT_EQ(paras.size(), 2u);
  for (uint16_t id : paras) EXPECT_EQ(p.At(id).kind(), LN_PARAGRAPH);
  EXPECT_EQ(Children(p.t, paras[0]), (std::vector<uint16_t>{l1, l2}));
  EXPECT_EQ(Children(p.t, paras[1]), (std::vector<uint16_t>{l3, l4}));
  EXPECT_EQ(dstest::ToString(p.At(paras[0]).rect()), "(100,0,500,32)");
  EXPECT_EQ(dstest::ToString(p.At(paras[1]).rect()), "(100,40,500,72)");
  const std::vector<uint16_t> paras2 = Children(p.t, b2);
  ASSERT_EQ(paras2.size(), 1u);
  EXPECT_EQ(Children(p.t, paras2[0]), (std::vector<uint16_t>{l5, l6}));
  // Only the last line of the column's last block ends the column.
  for (uint16_t id : {l1, l2, l3, l4, l5}) EXPECT_EQ(p.At(id).columnEnd(), 0u);
  EXPECT_EQ(p.At(l6).columnEnd(), 1u);
}

// Only a carriage return that is a line's very last child ends the
// paragraph there: not one followed by another character or by a child of
// another kind, and a line without children never ends one.
TEST(ColumnParaCoiner, OnlyALastCarriageReturnEndsAParagraph) {
  Page p;
  const uint16_t b1 = p.Block(R(100, 0, 500, 100));
  const uint16_t l1 = p.Line(b1, R(100, 0, 500, 12), true);
  p.b.Char(l1, 'b', R(480, 0, 490, 12));                       // 'x', CR, 'b'
  const uint16_t l2 = p.b.Line(b1, R(100, 20, 500, 32), 96, false);  // no children
  const uint16_t l3 = p.Line(b1, R(100, 40, 500, 52), true);
  p.b.Node(l3, LN_PICTURE, R(100, 40, 110, 52));               // 'x', CR, a picture
  const uint16_t l4 = p.Line(b1, R(100, 60, 500, 72), true);   // 'x', CR
  const uint16_t l5 = p.Line(b1, R(100, 80, 500, 92));
  ASSERT_TRUE(p.b.ok());
  EXPECT_EQ(ParaEndLineFinder::Continue(&p.t, p.set, l1), l4);
  EXPECT_EQ(ParaEndLineFinder::Continue(&p.t, p.set, l2), l4);
  EXPECT_EQ(ParaEndLineFinder::Continue(&p.t, p.set, l5), l5);
  ParaEndLineFinder literal;
  EXPECT_EQ(literal.Execute(&p.t, p.set, l1), l4);
}

TEST(ColumnParaCoiner, TypeFollowsFirstLineIndentAndLastLineShortfall) {
  // Lines of size 160 eighths (20 pixels): an indent counts when it is
  // more than 20 pixels.
  struct Case {
    const char* name;
    int32_t indent, shortfall;
    uint16_t type, firstIndent, lastIndent;
  } cases[] = {
      {"indented and short", 30, 30, PARA_WHOLE, 30, 30},
      {"indent 20 is not indented", 20, 30, PARA_LAST_PART, 0, 30},
      {"shortfall 20 is not short", 30, 20, PARA_FIRST_PART, 30, 0},
      {"neither", 20, 20, PARA_MIDDLE_PART, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    const uint16_t block = p.Block(R(100, 0, 500, 100));
    p.Line(block, R(100 + c.indent, 0, 500, 20), false, 160);
    p.Line(block, R(100, 30, 500 - c.shortfall, 50), false, 160);
    ASSERT_TRUE(p.b.ok());
    ASSERT_TRUE(p.Coin());
    const LNODE para = p.At(p.t.GetFirstChildId(block));
    EXPECT_EQ(para.paraType(), c.type);
    EXPECT_EQ(para.firstIndent(), c.firstIndent);
    EXPECT_EQ(para.lastIndent(), c.lastIndent);
    EXPECT_EQ(para.paraVertical(), 0);
  }
}

TEST(ColumnParaCoiner, AlignmentAgainstTheBlockWithinFourCharacterSizes) {
  // Block size 96 eighths: edges within 96 >> 1 = 48 pixels are flush.
  struct Case {
    const char* name;
    int32_t head, tail;  // distances of the paragraph from the block edges
    uint16_t align, headIndent, tailIndent;
  } cases[] = {
      {"flush, 40 short", 0, 40, ALIGN_JUSTIFY, 0, 0},
      {"flush, 48 short", 0, 48, ALIGN_JUSTIFY, 0, 0},
      {"flush, 50 short", 0, 50, ALIGN_LEFT, 0, 50},
      {"50 in, flush", 50, 0, ALIGN_RIGHT, 50, 0},
      {"50 in, 60 short", 50, 60, ALIGN_CENTER, 50, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    const uint16_t block = p.Block(R(100, 0, 500, 100));
    p.Line(block, R(100 + c.head, 0, 500 - c.tail, 12));
    ASSERT_TRUE(p.b.ok());
    ASSERT_TRUE(p.Coin());
    const LNODE para = p.At(p.t.GetFirstChildId(block));
    EXPECT_EQ(para.paraAlign(), c.align);
    EXPECT_EQ(para.headIndent(), c.headIndent);
    EXPECT_EQ(para.tailIndent(), c.tailIndent);
  }
}

TEST(ColumnParaCoiner, TypesChainDownAColumnButNotAcrossColumns) {
  Page p;
  const uint16_t b1 = p.Block(R(100, 0, 500, 100));
  p.Line(b1, R(130, 0, 500, 12));
  p.Line(b1, R(100, 20, 500, 32), true);  // indented, full: FIRST_PART
  p.Line(b1, R(130, 40, 500, 52));
  p.Line(b1, R(100, 60, 300, 72));  // indented, short: WHOLE -> LAST_PART
  const uint16_t b2 = p.Block(R(100, 100, 500, 200));
  p.Line(b2, R(100, 100, 500, 112));
  p.Line(b2, R(100, 120, 500, 132));  // neither: MIDDLE_PART -> FIRST_PART
  const uint16_t col2 = p.b.Node(p.set, LN_HCOLUMN, R(600, 0, 1000, 1000));
  const uint16_t b3 = p.Block(R(600, 0, 1000, 100), 96, col2);
  p.Line(b3, R(630, 0, 1000, 12));
  p.Line(b3, R(600, 20, 800, 32));  // WHOLE, first of its column: stays
  ASSERT_TRUE(p.b.ok());
  ASSERT_TRUE(p.Coin());

  std::vector<uint16_t> types;
  for (uint16_t block : {b1, b2, b3})
    for (uint16_t para : Children(p.t, block)) types.push_back(p.At(para).paraType());
  EXPECT_EQ(types, (std::vector<uint16_t>{PARA_FIRST_PART, PARA_LAST_PART, PARA_FIRST_PART,
                                          PARA_WHOLE}));
}

TEST(ColumnParaCoiner, VerticalParagraphsMeasureTopsAndBottoms) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t set = b.Node(0, LN_VCOLUMNSET, R(0, 100, 400, 500));
  const uint16_t col = b.Node(set, LN_VCOLUMN, R(0, 100, 400, 500));
  const uint16_t block = b.Block(col, LN_VTEXTBLOCK, R(0, 100, 400, 500), 96);
  b.Line(block, R(380, 130, 392, 500), 96);
  b.Line(block, R(360, 100, 372, 300), 96);
  ASSERT_TRUE(b.ok());
  Sld2Uda stage;
  ASSERT_TRUE(stage.CoinPara(&t));
  const LNODE para = t.GetAt(t.GetFirstChildId(block));
  EXPECT_EQ(para.paraVertical(), 1);
  EXPECT_EQ(para.paraType(), PARA_WHOLE);
  EXPECT_EQ(para.firstIndent(), 30);
  EXPECT_EQ(para.lastIndent(), 200);
  EXPECT_EQ(para.paraAlign(), ALIGN_JUSTIFY);
  EXPECT_EQ(dstest::ToString(para.rect()), "(360,100,392,500)");
}

TEST(ColumnParaCoiner, TablesAndPicturesAreLeftAlone) {
  Page p;
  const uint16_t block = p.Block(R(100, 0, 500, 100));
  p.Line(block, R(100, 0, 500, 12));
  const uint16_t table = p.b.Node(p.col, LN_TABLE, R(100, 200, 500, 300));
  const uint16_t cell = p.b.Node(table, LN_CELL, R(100, 200, 500, 300));
  const uint16_t cellBlock = p.b.Block(cell, LN_HTEXTBLOCK, R(100, 200, 500, 300), 96);
  p.Line(cellBlock, R(100, 200, 500, 212));
  p.Line(cellBlock, R(100, 220, 500, 232));
  p.b.Node(p.col, LN_PICTURE, R(100, 400, 500, 500));
  ASSERT_TRUE(p.b.ok());
  const std::string before = dstest::DumpTree(p.t, table);
  ASSERT_TRUE(p.Coin());
  EXPECT_EQ(dstest::DumpTree(p.t, table), before);
  EXPECT_EQ(p.At(p.t.GetFirstChildId(block)).kind(), LN_PARAGRAPH);
}

TEST(ColumnParaCoiner, FailsWithoutRootOrMemory) {
  {
    LTree t;
    Sld2Uda stage;
    EXPECT_FALSE(stage.CoinPara(&t));
    EXPECT_EQ(stage.errorCode, DS_ERR_NO_MEMORY);
  }
  // 1023 nodes: the first of three paragraphs fills the tree's first
  // block and the second needs it to grow; the set list needs a block of
  // its own.
  const int failing = dstest::SweepAllocationFailures([] {
    Page p;
    const uint16_t block = p.Block(R(100, 0, 500, 100));
    std::vector<uint16_t> lines;
    lines.push_back(p.Line(block, R(100, 0, 500, 12), true));
    lines.push_back(p.Line(block, R(100, 20, 500, 32), true));
    lines.push_back(p.Line(block, R(100, 40, 500, 52)));
    for (int i = 0; i < 1011; ++i) p.b.Char(lines[2], 'x', R(100, 40, 500, 52));
    if (!p.b.ok()) return DS_ERR_NO_MEMORY;
    EXPECT_EQ(p.t.count, 1023);
    Sld2Uda stage;
    const bool ok = stage.CoinPara(&p.t);
    int placed = 0;  // every line stays under its block or one of its paragraphs
    for (uint16_t c : Children(p.t, block)) {
      if (p.At(c).kind() == LN_PARAGRAPH)
        placed += static_cast<int>(Children(p.t, c).size());
      else if (p.At(c).kind() == LN_HLINE)
        ++placed;
    }
    EXPECT_EQ(placed, 3);
    if (!ok) {
      EXPECT_EQ(stage.errorCode, DS_ERR_NO_MEMORY);
      return stage.errorCode;
    }
    EXPECT_EQ(Children(p.t, block).size(), 3u);
    return 0;
  });
  EXPECT_GE(failing, 3) << "tree block, set list and tree growth each failed once";
}

}  // namespace
