// Table transfer from the XOD into the SLD.
#include "layout/XTTransmitter.h"

#include <gtest/gtest.h>

#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"

namespace {

using dstest::DumpTree;
using dstest::R;
using dstest::XChar;
using dstest::XLine;
using dstest::XRegion;

// A page: text region 0, table 1 (cells with 1 line, 3 lines, none),
// picture 2, table 3 without cells.
struct TablePage : dstest::TwoTrees {
  uint16_t table1 = 0, table3 = 0;
  TablePage() {
    TextRegion(R(0, 0, 100, 20), 0);
    table1 = X(XRegion(XN_TABLE, R(0, 30, 300, 200), 0x10001));
    XNODE t = xod.GetAt(table1);
    t.setOrigRect(R(1, 31, 301, 201));
    xod.SetAt(table1, t);

    XNODE cell = XRegion(XN_CELL, R(0, 30, 100, 60));
    cell.setOrigRect(R(2, 32, 102, 62));
    const uint16_t c1 = X(cell, table1);
    const uint16_t l1 = X(XLine(XN_HLINE, R(5, 35, 50, 45)), c1);
    X(XChar('x', R(5, 35, 15, 45)), l1);
    X(XChar('y', R(20, 35, 30, 45)), l1);

    const uint16_t c2 = X(XRegion(XN_CELL, R(100, 30, 300, 200)), table1);
    X(XLine(XN_HLINE, R(110, 40, 200, 50)), c2);
    const uint16_t l22 = X(XLine(XN_HLINE, R(105, 60, 180, 70)), c2);
    X(XChar('z', R(105, 60, 115, 70)), l22);
    X(XLine(XN_HLINE, R(120, 80, 290, 95)), c2);

    X(XRegion(XN_CELL, R(0, 60, 100, 200)), table1);
    X(XRegion(XN_PICTURE, R(0, 300, 50, 350), 2));
    table3 = X(XRegion(XN_TABLE, R(0, 400, 10, 410), 3));
  }
};

TEST(XTTransmitter, TablesBecomeSubtreesInXodOrder) {
  TablePage p;
  LNODE pic = dstest::LNode(LN_PICTURE, R(0, 0, 1, 1));
  p.L(pic);  // an earlier root child: tables are appended after it
  const std::string xodBefore = DumpTree(p.xod);

  XTTransmitter t;
  ASSERT_TRUE(t.Execute(&p.xod, &p.sld, 65535));

  // cell 1: one line straight under the cell; cell 2: a block holding the
  // three lines; cell 3: empty; the cell-less table: a bare LN_TABLE.
  EXPECT_EQ(DumpTree(p.sld),
            "0#0{15#1 16#2{17#3{12#4{14#5 14#6}} 17#7{10#8{12#9 12#10{14#11} 12#12}} 17#13}"
            " 16#14}");
  EXPECT_EQ(DumpTree(p.xod), xodBefore) << "the tables stay in the XOD";

  const LNODE table = p.sld.GetAt(2);
  EXPECT_EQ(table.rect(), R(0, 30, 300, 200));
  EXPECT_EQ(table.origRect(), R(1, 31, 301, 201));
  EXPECT_EQ(table.regionIndex(), 1) << "low 16 bits of the region number";
  EXPECT_EQ(p.sld.GetAt(14).regionIndex(), 3);

  const LNODE cell = p.sld.GetAt(3);
  EXPECT_EQ(cell.rect(), R(0, 30, 100, 60));
  EXPECT_EQ(cell.origRect(), R(2, 32, 102, 62));

  const LNODE block = p.sld.GetAt(8);
  EXPECT_EQ(block.rect(), R(105, 40, 290, 95)) << "union of the three lines";
  EXPECT_EQ(block.fontSize(), 0);
  EXPECT_EQ(block.sizeSamples(), 0);
  EXPECT_EQ(block.mark(), 0);

  EXPECT_EQ(p.sld.GetAt(5).charCode(), 'x');
  EXPECT_EQ(p.sld.GetAt(11).charOrigRect(), R(105, 60, 115, 70));
}

// The root's last child as the caller knows it: right, unknown, stale (a
// node that is no longer last, a node under another parent, a slot out of
// use or out of range). The tables go to the end of the root in every case,
// as when the chain is walked for every table.
TEST(XTTransmitter, RootLastHintNeverChangesWhereTablesGo) {
  TablePage walked;
  walked.L(dstest::LNode(LN_PICTURE, R(0, 0, 1, 1)));
  const uint16_t firstChild = walked.L(dstest::LNode(LN_PICTURE, R(0, 0, 2, 2)));
  const uint16_t grandChild = walked.L(dstest::LNode(LN_CELL, R(0, 0, 1, 1)), firstChild);
  XTTransmitter literal;
  literal.literalForms = ds::kLiteralCharAppend;
  ASSERT_TRUE(literal.Execute(&walked.xod, &walked.sld, 65535));
  const std::string expected = DumpTree(walked.sld);
  ASSERT_EQ(expected.find("0#0{15#1 15#2{17#3} 16#"), 0u) << expected;

  for (const uint16_t hint : {uint16_t{2}, uint16_t{65535}, uint16_t{1}, grandChild,
                              uint16_t{0}, uint16_t{900}}) {
    SCOPED_TRACE(hint);
    TablePage p;
    p.L(dstest::LNode(LN_PICTURE, R(0, 0, 1, 1)));
    const uint16_t c = p.L(dstest::LNode(LN_PICTURE, R(0, 0, 2, 2)));
    p.L(dstest::LNode(LN_CELL, R(0, 0, 1, 1)), c);
    XTTransmitter t;
    t.rootLast = hint;
    ASSERT_TRUE(t.Execute(&p.xod, &p.sld, 65535));
    EXPECT_EQ(DumpTree(p.sld), expected);
  }
}

TEST(XTTransmitter, StartIdTransfersOneTable) {
  TablePage p;
  XTTransmitter t;
  ASSERT_TRUE(t.Execute(&p.xod, &p.sld, p.table3));
  EXPECT_EQ(DumpTree(p.sld), "0#0{16#1}");
}

TEST(XTTransmitter, StartIdNotInUseIsRefused) {
  TablePage p;
  p.xod._RemoveAt(p.table3);
  XTTransmitter t;
  EXPECT_FALSE(t.Execute(&p.xod, &p.sld, p.table3));
  EXPECT_FALSE(t.Execute(&p.xod, &p.sld, static_cast<uint16_t>(p.xod.count)));
  EXPECT_EQ(DumpTree(p.sld), "0#0");
}

TEST(XTTransmitter, PageWithoutTablesOrRegions) {
  dstest::TwoTrees p;
  XTTransmitter t;
  EXPECT_TRUE(t.Execute(&p.xod, &p.sld, 65535));
  p.TextRegion(R(0, 0, 10, 10), 0);
  EXPECT_TRUE(t.Execute(&p.xod, &p.sld, 65535));
  EXPECT_EQ(DumpTree(p.sld), "0#0");
}

TEST(XTTransmitter, FailedInsertionStopsTheTransfer) {
  TablePage p;
  dstest::SweepAllocationFailures([&p]() {
    LTree sld;
    sld.minCapacity = 1;  // every insertion needs new storage
    sld.growBy = 1;
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    if (!sld.AddRoot(root)) return 2;
    XTTransmitter t;
    if (!t.Execute(&p.xod, &sld, 65535)) return 2;
    EXPECT_EQ(sld.count, 14) << "root and 13 table nodes";
    return 0;
  });
}

}  // namespace
