// Line bounds (XLBcalc) and region bounds (XRBcalc).
#include "pagenorm/XLBcalc.h"

#include <gtest/gtest.h>

#include <string>

#include "pagenorm/CIod2Xod.h"
#include "support/Fixtures.h"

namespace {

using dstest::R;
using dstest::ToString;

// The rectangles are picked so that a node wrongly counted, or a stale one left in place, would
// move an expected edge.
TEST(CalcRgnLineBound, LinesFromTheirInkAndTextRegionsFromTheirLines) {
  XTree t;
  XNODE page;
  ASSERT_TRUE(t.AddRoot(page));
  // Taking the node by value gives AddLastBelow a named object to work on, so the helpers'
  // temporaries can be passed straight in.
  auto add = [&](XNODE n, uint16_t parent) { return t.AddLastBelow(n, parent); };
  const QP_RECT_T stale = R(1, 2, 3, 4);  // input rectangles the passes must replace
  const uint16_t text = add(dstest::XRegion(XN_HREGION, R(0, 0, 5000, 5000)), 0);
  const uint16_t line1 = add(dstest::XLine(XN_HLINE, stale), text);
  add(dstest::XChar(0xAC00, R(10, 20, 50, 60)), line1);
  add(dstest::XChar(32, R(0, 0, 900, 900)), line1);  // a space never counts
  // A zero rectangle taken into the union would pull the line's left and top to 0 instead of 10
  // and 15.
  add(dstest::XChar(9, R(0, 0, 0, 0)), line1);
  add(dstest::XChar('a', R(60, 15, 80, 55)), line1);
  const uint16_t line2 = add(dstest::XLine(XN_HLINE, stale), text);
  add(dstest::XChar(13, R(0, 0, 0, 0)), line2);
  add(dstest::XChar('b', R(10, 100, 30, 130)), line2);
  add(dstest::XChar('-', R(500, 90, 500, 600)), line2);  // no width: ignored, not all zero
  const uint16_t flat = add(dstest::XLine(XN_HLINE, stale), text);
  add(dstest::XChar('_', R(300, 300, 340, 300)), flat);  // ink without height only
  const uint16_t spaces = add(dstest::XLine(XN_HLINE, stale), text);
  add(dstest::XChar(32, R(200, 200, 210, 210)), spaces);

  // Starting from a nonzero rectangle shows that a text region without lines is cleared, not
  // skipped.
  const uint16_t empty = add(dstest::XRegion(XN_VREGION, R(7, 7, 70, 70)), 0);
  const uint16_t picture = add(dstest::XRegion(XN_PICTURE, R(5, 5, 9, 9)), 0);
  const uint16_t table = add(dstest::XRegion(XN_TABLE, R(0, 300, 400, 500)), 0);
  const uint16_t cell = add(dstest::XRegion(XN_CELL, R(0, 300, 200, 500)), table);
  const uint16_t cellLine = add(dstest::XLine(XN_HLINE, stale), cell);
  add(dstest::XChar('c', R(20, 320, 40, 350)), cellLine);

  CIod2Xod stage;
  // Region bounds depend on finished line bounds: with the stale (1,2,3,4) still in a line, the
  // text region's left would come out as 1, not 10.
  stage.CalcRgnLineBound(&t);
  EXPECT_EQ(ToString(t.GetAt(line1).rect()), "(10,15,80,60)");
  EXPECT_EQ(ToString(t.GetAt(line2).rect()), "(10,100,30,130)");
  EXPECT_EQ(ToString(t.GetAt(spaces).rect()), "(0,0,0,0)");
  EXPECT_EQ(ToString(t.GetAt(flat).rect()), "(0,0,0,0)") << "empty rectangles only: all zero";
  // Union of line1 (10,15,80,60) and line2 (10,100,30,130). The all-zero rectangles of flat and
  // spaces must stay out of it, or left and top would drop to 0.
  EXPECT_EQ(ToString(t.GetAt(text).rect()), "(10,15,80,130)");
  EXPECT_EQ(ToString(t.GetAt(empty).rect()), "(0,0,0,0)") << "no lines: all zero";
  EXPECT_EQ(ToString(t.GetAt(picture).rect()), "(5,5,9,9)");
  EXPECT_EQ(ToString(t.GetAt(table).rect()), "(0,300,400,500)");
  EXPECT_EQ(ToString(t.GetAt(cell).rect()), "(0,300,200,500)");
  EXPECT_EQ(ToString(t.GetAt(cellLine).rect()), "(20,320,40,350)") << "lines in cells too";
  EXPECT_EQ(ToString(t.GetAt(text).origRect()), "(0,0,5000,5000)");
}

}  // namespace
