// Page header and footer: the decision (HFApartor), the transfer into the
// SLD (XHFTansmitter) and the pass that joins them.
#include "layout/HFApartor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "layout/XHFTansmitter.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"

namespace {

using dstest::DumpTree;
using dstest::R;
using dstest::XRegion;

// Table row for one region. Its position in the vector becomes its region number, so reordering
// rows changes the input order that region mode looks at.
struct Region {
  uint16_t kind;
  int32_t left, top, right, bottom;
  uint8_t mark;  // expected regionMark afterwards
};

// Builds the regions in order (numbered 0, 1, ...) under an XOD root, runs
// the decision and checks every region's mark.
void ExpectMarks(const std::vector<Region>& regions, uint16_t mode = 0) {
  dstest::TwoTrees t(false);
  std::vector<uint16_t> ids;
  for (size_t i = 0; i < regions.size(); ++i) {
    const Region& r = regions[i];
    ids.push_back(t.X(XRegion(r.kind, R(r.left, r.top, r.right, r.bottom),
                              static_cast<int32_t>(i))));
  }
  HFApartor a;
  // A failed ASSERT here returns from this helper only; the calling loop goes on with its next
  // case.
  ASSERT_TRUE(a.Execute(&t.xod, mode));
  // The expected flag word is built from the table, not from the tree: 1 for a header, 2 for a
  // footer, so the first band case below expects 3.
  int32_t found = 0;
  for (size_t i = 0; i < regions.size(); ++i) {
    EXPECT_EQ(t.xod.GetAt(ids[i]).regionMark(), regions[i].mark) << "region " << i;
    if (regions[i].mark == HF_MARK_HEADER) found |= 1;
    if (regions[i].mark == HF_MARK_FOOTER) found |= 2;
  }
  EXPECT_EQ(a.hfFound, found);
}

// A body region spanning the whole content area 0-1000 (band 200); it is
// never a candidate.
constexpr Region kBody{XN_HREGION, 0, 0, 1000, 1000, 0};

TEST(HFApartor, BandsAndClusters) {
  struct Case {
    const char* name;
    std::vector<Region> regions;
  };
  // With a band of 200 the limits lie at y 200 and 800: a bottom of 210 or a top of 790 crosses
  // them and gets no mark. In the case where no region may open after a close, the third region
  // opens at 35, after the first closed at 30; only the first, already closed by then, is marked,
  // and the second, still open, is not.
  const Case cases[] = {
      {"the four band candidates",
       {kBody,
        {XN_HREGION, 0, 20, 100, 40, HF_MARK_HEADER},
        {XN_HREGION, 200, 20, 300, 210, 0},
        {XN_HREGION, 0, 810, 100, 830, HF_MARK_FOOTER},
        {XN_HREGION, 200, 790, 300, 830, 0}}},
      {"apart: the cluster ends when nothing is open",
       {kBody, {XN_HREGION, 0, 10, 100, 30, HF_MARK_HEADER}, {XN_HREGION, 0, 40, 100, 60, 0}}},
      {"overlapping regions form one cluster",
       {kBody,
        {XN_HREGION, 0, 10, 100, 30, HF_MARK_HEADER},
        {XN_HREGION, 200, 20, 300, 40, HF_MARK_HEADER}}},
      {"no region opens after one has closed",
       {kBody,
        {XN_HREGION, 0, 10, 100, 30, HF_MARK_HEADER},
        {XN_HREGION, 200, 20, 300, 40, 0},
        {XN_HREGION, 400, 35, 500, 45, 0}}},
      {"touching regions: the top edge sorts first",
       {kBody,
        {XN_HREGION, 0, 10, 100, 30, HF_MARK_HEADER},
        {XN_HREGION, 200, 30, 300, 50, HF_MARK_HEADER}}},
      {"footer cluster from the bottom",
       {kBody,
        {XN_HREGION, 0, 940, 100, 960, 0},
        {XN_HREGION, 0, 970, 100, 990, HF_MARK_FOOTER}}},
      {"input order does not matter",
       {{XN_HREGION, 0, 40, 100, 60, 0}, kBody, {XN_HREGION, 0, 10, 100, 30, HF_MARK_HEADER}}},
  };
  for (const Case& c : cases) {
    // ExpectMarks reports failures at its own lines, so the trace is what tells which case failed.
    SCOPED_TRACE(c.name);
    ExpectMarks(c.regions);
  }
}

TEST(HFApartor, SeparatorPictures) {
  struct Case {
    const char* name;
    std::vector<Region> regions;
  };
  // The content is 1000 wide, so a separator must be wider than 800: 801 and 900 qualify, 800 does
  // not. Beyond a separator the height limits are off, which is why text 70 high (20 to 90) is
  // marked in the first case and the same region is refused in the other two.
  const Case cases[] = {
      {"wide pictures cut off everything beyond them, whatever the heights",
       {kBody,
        {XN_HREGION, 0, 20, 100, 90, HF_MARK_HEADER},
        {XN_PICTURE, 0, 100, 801, 110, HF_MARK_HEADER},
        {XN_HREGION, 0, 120, 100, 140, 0},
        {XN_HREGION, 0, 860, 100, 880, 0},
        {XN_PICTURE, 100, 890, 1000, 900, HF_MARK_FOOTER},
        {XN_HREGION, 0, 910, 100, 990, HF_MARK_FOOTER}}},
      {"4/5 of the width exactly is no separator",
       {kBody,
        {XN_HREGION, 0, 20, 100, 90, 0},
        {XN_PICTURE, 0, 100, 800, 110, 0},
        {XN_HREGION, 0, 120, 100, 140, 0}}},
      {"a wide text region is no separator",
       {kBody, {XN_HREGION, 0, 20, 100, 90, 0}, {XN_HREGION, 0, 100, 900, 110, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMarks(c.regions);
  }
}

TEST(HFApartor, HeightLimitsOfClusterRegions) {
  struct Case {
    const char* name;
    Region region;
  };
  // Against content 1000 high both limits are strict: header text must stay below 50 and footer
  // text below 60. Pictures are exempt, so heights of 140 and 150 pass as long as they lie inside
  // the band.
  const Case cases[] = {
      {"header 49 high", {XN_HREGION, 0, 10, 100, 59, HF_MARK_HEADER}},
      {"header 50 high", {XN_HREGION, 0, 10, 100, 60, 0}},
      {"header 60 high", {XN_VREGION, 0, 10, 100, 70, 0}},
      {"tall header picture", {XN_PICTURE, 0, 10, 100, 150, HF_MARK_HEADER}},
      {"footer 59 high", {XN_HREGION, 0, 941, 100, 1000, HF_MARK_FOOTER}},
      {"footer 60 high", {XN_HREGION, 0, 940, 100, 1000, 0}},
      {"tall footer picture", {XN_PICTURE, 0, 850, 100, 1000, HF_MARK_FOOTER}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMarks({kBody, c.region});
  }
}

TEST(HFApartor, NothingToFind) {
  struct Case {
    const char* name;
    std::vector<Region> regions;
  };
  // Finding nothing is a success: Execute returns true, the marks stay 0 and the flag word is 0.
  // Tables get no mark even when they lie at the very top of the page.
  const Case cases[] = {
      {"no regions", {}},
      {"tables only", {{XN_TABLE, 0, 0, 100, 20, 0}, {XN_TABLE, 0, 500, 100, 1000, 0}}},
      {"no candidate", {kBody, {XN_HREGION, 0, 300, 100, 600, 0}}},
      {"a table is no content", {{XN_TABLE, 0, 0, 100, 20, 0}, {XN_HREGION, 0, 100, 100, 900, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMarks(c.regions);
  }
  HFApartor a;
  dstest::TwoTrees t(false);
  // A tree holding only its root succeeds and leaves both bounds all zero, whereas a tree without
  // a root makes Execute return false.
  ASSERT_TRUE(a.Execute(&t.xod, 0));
  EXPECT_EQ(a.GetHBound(), R(0, 0, 0, 0));
  EXPECT_EQ(a.GetFBound(), R(0, 0, 0, 0));
  XTree empty;
  EXPECT_FALSE(a.Execute(&empty, 0)) << "no root to walk";
}

TEST(HFApartor, RegionModeKeepsOnlyHeadersThatOpenTheInputOrder) {
  // Regions 0 and 2 are both in the header cluster; in region mode region 2
  // does not follow region 0 in input order and loses its mark.
  const std::vector<Region> regions = {
      {XN_HREGION, 0, 10, 100, 30, HF_MARK_HEADER},
      kBody,
      {XN_HREGION, 200, 20, 300, 40, 0},
      {XN_HREGION, 0, 950, 100, 980, HF_MARK_FOOTER},
  };
  ExpectMarks(regions, 1);
  std::vector<Region> growMode = regions;
  // The geometry is unchanged (10 to 30 overlaps 20 to 40), so outside region mode the body
  // numbered between the two regions does not matter and both stay in the header.
  growMode[2].mark = HF_MARK_HEADER;
  ExpectMarks(growMode, 0);

  // Footers must close the input order: the footer region is not last.
  ExpectMarks({kBody, {XN_HREGION, 0, 950, 100, 980, 0}, {XN_HREGION, 0, 300, 100, 600, 0}}, 1);
}

TEST(HFApartor, SimpleCompareOrdersByCoordinateThenEdge) {
  // Fields are item, coordinate, edge. At coordinate 30 the edge 0 goes before the edge 1, which
  // lets touching regions join one cluster. The coordinate 65535 must come last, so it may not be
  // compared as a signed 16-bit -1.
  HFEvent ev[] = {{0, 30, 1}, {1, 30, 0}, {2, 65535, 0}, {3, 10, 1}, {4, 0, 0}};
  std::qsort(ev, 5, sizeof(HFEvent), SimpleCompare);
  const uint16_t order[] = {4, 3, 1, 0, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ev[i].itemIndex, order[i]) << i;
  // The item index is no tie-breaker: items 0 and 9 compare equal, so qsort may leave such events
  // in either order.
  const HFEvent a{0, 30, 0}, b{9, 30, 0};
  EXPECT_EQ(SimpleCompare(&a, &b), 0);
}

// A page with a header text region (one line, two characters), a header
// picture, a body region, a vertical footer region and a table.
struct HFPage : dstest::TwoTrees {
  uint16_t header = 0, picture = 0, body = 0, footer = 0, table = 0;
  // The creation order fixes the XOD slots the dumps rely on: after root 0 the header text takes 1
  // to 4 (region, line, two characters), the picture 5 and the body 6 to 10.
  HFPage() {
    header = TextRegion(R(10, 10, 300, 30), 0, 2);
    XNODE h = xod.GetAt(header);
    // Made to differ from the working rectangle so that the test can tell which of the two ends up
    // in rect() and which in regionRect().
    h.setOrigRect(R(11, 12, 301, 32));
    xod.SetAt(header, h);
    picture = X(XRegion(XN_PICTURE, R(400, 5, 500, 40), 1));
    body = TextRegion(R(0, 100, 1000, 900), 2, 3);
    table = X(XRegion(XN_TABLE, R(0, 920, 100, 930), 3));
    footer = TextRegion(R(900, 950, 920, 1000), 4, 1, true);
  }
};

TEST(ApartHeaderFooter, MovesHeaderAndFooterIntoTheSld) {
  HFPage p;
  Xod2Sld stage;
  ASSERT_TRUE(stage.ApartHeaderFooter(&p.xod, &p.sld));

  // Each node reads kind#slot{children}. The header and footer nodes take slots 1 and 2 before any
  // content is moved, so content starts at 3. Text arrives as column, block, line and characters,
  // while a picture hangs directly below the header.
  EXPECT_EQ(DumpTree(p.sld), "0#0{21#1{8#3{10#4{12#5{14#6 14#7}}} 15#8} 22#2{9#9{11#10{13#11{14#12}}}}}");
  // The remaining nodes keep their old slots; removing the marked regions renumbers nothing.
  EXPECT_EQ(DumpTree(p.xod), "0#0{1#" + std::to_string(p.body) + "{5#" +
                                 std::to_string(p.body + 1) + "{7#8 7#9 7#10}} 4#" +
                                 std::to_string(p.table) + "}")
      << "marked regions leave the XOD";

  // Left comes from the text (10), while top, right and bottom come from the picture (5, 500, 40).
  EXPECT_EQ(p.sld.GetAt(1).rect(), R(10, 5, 500, 40)) << "union of the header regions";
  EXPECT_EQ(p.sld.GetAt(2).rect(), R(900, 950, 920, 1000));

  const LNODE column = p.sld.GetAt(3);
  EXPECT_EQ(column.rect(), R(10, 10, 300, 30));
  EXPECT_EQ(column.regionRect(), R(0, 0, 0, 0)) << "a column has only its rectangle";
  EXPECT_EQ(column.orderKey(), 0);

  const LNODE block = p.sld.GetAt(4);
  EXPECT_EQ(block.rect(), R(10, 10, 300, 30));
  EXPECT_EQ(block.regionRect(), R(11, 12, 301, 32));
  EXPECT_EQ(block.mark(), 0);
  EXPECT_EQ(block.fontSize(), 0);
  // Slot 10 is the footer's block, and its key is the footer's region number. The header could not
  // show this, since its number 0 looks like an unset key.
  EXPECT_EQ(p.sld.GetAt(10).orderKey(), 4);

  const LNODE pic = p.sld.GetAt(8);
  EXPECT_EQ(pic.inHeaderFooter(), 1);
  EXPECT_EQ(pic.regionIndex(), 1);
  EXPECT_EQ(pic.origRect(), R(400, 5, 500, 40));

  // The font size is found on the line, not on the block above it, which reads 0.
  EXPECT_EQ(p.sld.GetAt(5).lineFontSize(), 64) << "lines keep their attributes";
  EXPECT_EQ(p.sld.GetAt(7).charCode(), 'b');
}

// The header bound is the union of the whole cluster, 10 to 30 and 20 to 40, and is not shrunk
// when region mode takes the mark of region 2 away again. Only region 0 is moved.
TEST(ApartHeaderFooter, RegionModeHeaderKeepsTheRectangleOfTheRefusedRegion) {
  dstest::TwoTrees t;
  const uint16_t r0 = t.TextRegion(R(0, 10, 100, 30), 0);
  t.TextRegion(R(0, 0, 1000, 1000), 1);
  const uint16_t r2 = t.TextRegion(R(200, 20, 300, 40), 2);
  Xod2Sld stage;
  stage.options = 1;
  ASSERT_TRUE(stage.ApartHeaderFooter(&t.xod, &t.sld));
  EXPECT_EQ(DumpTree(t.sld), "0#0{21#1{8#2{10#3{12#4{14#5}}}}}");
  EXPECT_EQ(t.sld.GetAt(1).rect(), R(0, 10, 300, 40));
  EXPECT_FALSE(t.xod.IsLive(r0));
  EXPECT_TRUE(t.xod.IsLive(r2)) << "the refused header stays in the body";
  EXPECT_EQ(t.xod.GetAt(r2).regionMark(), 0);
}

TEST(ApartHeaderFooter, NoHeaderLeavesBothTreesAlone) {
  dstest::TwoTrees t;
  t.TextRegion(R(0, 0, 1000, 1000), 0);
  // The table lies in the top band and is only 10 high, yet it must not become a header.
  t.X(XRegion(XN_TABLE, R(0, 0, 100, 10), 1));
  const std::string before = DumpTree(t.xod);
  Xod2Sld stage;
  ASSERT_TRUE(stage.ApartHeaderFooter(&t.xod, &t.sld));
  EXPECT_EQ(DumpTree(t.sld), "0#0");
  EXPECT_EQ(DumpTree(t.xod), before);
}

// The marks are set by hand, so this checks the transfer without the decision. A target of 65535
// means no node, and the header text must then add nothing to the SLD, while the footer picture
// still moves below its target.
TEST(XHFTansmitter, MarksWithoutTargetStayInTheBody) {
  dstest::TwoTrees t;
  const uint16_t h = t.TextRegion(R(0, 0, 10, 10), 0);
  XNODE x = t.xod.GetAt(h);
  x.setRegionMark(HF_MARK_HEADER);
  t.xod.SetAt(h, x);
  const uint16_t f = t.X(XRegion(XN_PICTURE, R(0, 90, 10, 100), 1));
  x = t.xod.GetAt(f);
  x.setRegionMark(HF_MARK_FOOTER);
  t.xod.SetAt(f, x);
  LNODE footer = dstest::LNode(LN_FOOTER, R(0, 90, 10, 100));
  const uint16_t footerId = t.L(footer);
  XHFTansmitter tr;
  ASSERT_TRUE(tr.Execute(&t.xod, &t.sld, 65535, footerId));
  EXPECT_EQ(DumpTree(t.sld), "0#0{22#1{15#2}}");
}

// Builds a page with `pictures` one-pixel header pictures side by side and a
// footer text region with one line, runs the pass and checks its outcome.
// `sldGrowth` 1 makes every SLD insertion need new storage.
int HeaderFooterScenario(int pictures, int32_t sldGrowth) {
  XOD xod;
  SLD sld;
  sld.tree.minCapacity = sldGrowth;
  sld.tree.growBy = sldGrowth;
  XNODE page;
  page.setKind(XN_PAGE);
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  if (!xod.tree.AddRoot(page) || !sld.tree.AddRoot(root)) return 2;
  XNODE body = XRegion(XN_HREGION, R(0, 0, 1000, 1000), 0);
  if (xod.tree.AddLastBelow(body, 0) == 65535) return 2;
  for (int i = 0; i < pictures; ++i) {
    // All pictures span y 10 to 30, so they are open at the same time and the open list grows to
    // the number of pictures.
    XNODE reg = XRegion(XN_PICTURE, R(i, 10, i + 1, 30), i + 1);
    if (xod.tree.AddLastBelow(reg, 0) == 65535) return 2;
  }
  XNODE foot = XRegion(XN_HREGION, R(0, 950, 100, 990), pictures + 1);
  const uint16_t f = xod.tree.AddLastBelow(foot, 0);
  XNODE line = dstest::XLine(XN_HLINE, R(0, 950, 100, 990));
  if (f == 65535 || xod.tree.AddLastBelow(line, f) == 65535) return 2;

  Xod2Sld stage;
  if (!stage.ApartHeaderFooter(&xod.tree, &sld.tree)) {
    // The only failure the pass may report here is code 2.
    EXPECT_EQ(stage.errorCode, 2);
    return stage.errorCode;
  }
  // The root, the header and footer nodes, the pictures, then column, block and line of the footer
  // text: 9 nodes for 3 pictures.
  EXPECT_EQ(sld.tree.count, 1 + 2 + pictures + 3);
  EXPECT_EQ(DumpTree(xod.tree), "0#0{1#1}") << "only the body stays";
  return 0;
}

TEST(ApartHeaderFooter, AllocationFailuresFailThePassAndLeakNothing) {
  {
    SCOPED_TRACE("item, event and open lists past their first block");
    EXPECT_GE(dstest::SweepAllocationFailures([]() { return HeaderFooterScenario(1100, 1024); }),
              8);
  }
  {
    SCOPED_TRACE("every SLD insertion");
    // With a growth of 1, the insertions after the root are 2 zones, 3 pictures and 3 footer text
    // nodes, 8 in all.
    EXPECT_GE(dstest::SweepAllocationFailures([]() { return HeaderFooterScenario(3, 1); }), 8);
  }
}

}  // namespace
