// Region mode: every input region becomes one node of the SLD root.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"

namespace {

using dstest::DumpTree;
using dstest::R;
using dstest::XChar;
using dstest::XLine;
using dstest::XRegion;

// Region 0: horizontal text, three lines; 1: picture; 2: table with one
// cell and line; 3: vertical region without lines; 4: vertical region
// holding a horizontal line.
struct RegionPage : dstest::TwoTrees {
  // XOD slots of the five regions, filled in by the constructor in page order; the expected dumps
  // are built from some of them.
  uint16_t text = 0, picture = 0, table = 0, empty = 0, mixed = 0;
  RegionPage() {
    LNODE header = dstest::LNode(LN_HEADER, R(0, 0, 100, 5));
    L(header);  // made earlier by the header and footer pass

    // The number 0x20000 has its low 16 bits all zero, so the order key expected later is 0 and
    // not the full number.
    XNODE t = XRegion(XN_HREGION, R(10, 10, 500, 100), 0x20000);
    // Differs from the region's own rectangle on every edge, so the test can tell which of the two
    // ends up as the block's region rectangle.
    t.setOrigRect(R(12, 8, 505, 110));
    text = X(t);
    XNODE l1 = XLine(XN_HLINE, R(20, 20, 300, 30), 200, 80);
    l1.setSizeSamples(3);
    const uint16_t x1 = X(l1, text);
    X(XChar('a', R(20, 20, 30, 30)), x1);
    XNODE l2 = XLine(XN_HLINE, R(15, 40, 400, 50), 360, 120);
    X(l2, text);
    XNODE l3 = XLine(XN_HLINE, R(30, 60, 450, 70), 520, 100);
    // With zero samples this line's size of 100 has no weight in the block's average, yet its
    // rectangle still widens the union to 450 and 70.
    l3.setSizeSamples(0);
    X(l3, text);

    XNODE pic = XRegion(XN_PICTURE, R(10, 200, 100, 300), 1);
    pic.setOrigRect(R(11, 201, 101, 301));
    picture = X(pic);

    table = X(XRegion(XN_TABLE, R(0, 400, 100, 500), 2));
    // The cell and its line are inserted right after the table, so they take slots table + 1 and
    // table + 2, as the XOD dump expects.
    const uint16_t cell = X(XRegion(XN_CELL, R(0, 400, 100, 500)), table);
    X(XLine(XN_HLINE, R(5, 405, 50, 415)), cell);

    empty = X(XRegion(XN_VREGION, R(600, 10, 700, 900), 3));
    mixed = X(XRegion(XN_VREGION, R(800, 10, 900, 900), 4));
    // A horizontal line under a vertical region shows that the block's kind follows the region
    // while the line keeps its own kind.
    X(XLine(XN_HLINE, R(810, 20, 890, 40)), mixed);
  }
};

TEST(AssignTextBlock, OneNodePerRegionInInputOrder) {
  RegionPage p;
  Xod2Sld stage;
  stage.options = 1;
  ASSERT_TRUE(stage.AssignTextBlock(&p.xod, &p.sld));

  // Each entry is kind#slot with children in braces. Slots follow insertion order, so the header
  // holds 1 and the stage's nodes 2 to 13; the lookups by number below rely on this.
  EXPECT_EQ(DumpTree(p.sld),
            "0#0{21#1 10#2{12#3{14#4} 12#5 12#6} 15#7 16#8{17#9{12#10}} 11#11 11#12{12#13}}");
  // Text regions and their lines leave the XOD; pictures and tables stay.
  EXPECT_EQ(DumpTree(p.xod), "0#0{3#" + std::to_string(p.picture) + " 4#" +
                                 std::to_string(p.table) + "{8#" + std::to_string(p.table + 1) +
                                 "{5#" + std::to_string(p.table + 2) + "}}}");

  const LNODE block = p.sld.GetAt(2);
  EXPECT_EQ(block.rect(), R(15, 20, 450, 70)) << "union of the lines";
  EXPECT_EQ(block.regionRect(), R(12, 8, 505, 110)) << "the input region";
  EXPECT_EQ(block.orderKey(), 0) << "low 16 bits of the region number";
  EXPECT_EQ(block.mark(), 1);
  EXPECT_EQ(block.fontSize(), 90) << "(80 x 3 + 120 x 1) / 4";
  EXPECT_EQ(block.sizeSamples(), 4);
  EXPECT_EQ(p.sld.GetAt(3).centerLine(), 200) << "first line first";
  EXPECT_EQ(p.sld.GetAt(6).centerLine(), 520);

  const LNODE pic = p.sld.GetAt(7);
  EXPECT_EQ(pic.rect(), R(10, 200, 100, 300));
  EXPECT_EQ(pic.origRect(), R(11, 201, 101, 301));
  EXPECT_EQ(pic.regionIndex(), 1);
  EXPECT_EQ(pic.inHeaderFooter(), 0);

  const LNODE none = p.sld.GetAt(11);
  // There are no lines to unite, so the rectangle stays zero, and only the region rectangle still
  // tells where the block was.
  EXPECT_EQ(none.rect(), R(0, 0, 0, 0)) << "a region without lines";
  EXPECT_EQ(none.regionRect(), R(600, 10, 700, 900));
  EXPECT_EQ(none.fontSize(), 0);
  EXPECT_EQ(none.sizeSamples(), 0);
  EXPECT_EQ(none.mark(), 1);
  EXPECT_EQ(none.orderKey(), 3);
}

TEST(AssignTextBlock, EmptyPage) {
  dstest::TwoTrees t;
  Xod2Sld stage;
  EXPECT_TRUE(stage.AssignTextBlock(&t.xod, &t.sld));
  EXPECT_EQ(DumpTree(t.sld), "0#0");
  EXPECT_EQ(stage.errorCode, 0);
}

TEST(AssignTextBlock, FailedInsertionStopsWithError2) {
  const int failing = dstest::SweepAfterSetup(
      []() {
        auto p = std::make_unique<RegionPage>();
        // Fill the slot array so that every further insertion needs storage.
        p->sld.growBy = 1;
        // Padding goes on until no slot is free, so the stage's first insertion already has to
        // grow the array, and growing by one slot makes each later insertion do the same.
        while (p->sld.count < p->sld.capacity) {
          LNODE pad = dstest::LNode(LN_PICTURE, R(0, 0, 0, 0));
          p->L(pad);
        }
        return p;
      },
      [](RegionPage& p) {
        // Counted after the padding, so the difference holds only the stage's nodes: 5 for the
        // text region, 1 for the picture, 3 for the table, 1 for the empty region and 2 for the
        // mixed one, 12 in all.
        const int32_t before = p.sld.count;
        Xod2Sld stage;
        if (!stage.AssignTextBlock(&p.xod, &p.sld)) return stage.errorCode;
        EXPECT_EQ(p.sld.count - before, 12);
        return 0;
      });
  EXPECT_EQ(failing, 12) << "one failing run per node made";
}

}  // namespace
