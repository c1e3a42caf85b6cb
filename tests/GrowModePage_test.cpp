// A whole page in grow mode: the input goes through the normalisation stage
// and the text-block growth (root order checked in the SLD), and through
// the C API (regions and lines checked in the output).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tree/IOD.h"
#include "docstruct/docstruct.h"
#include "layout/SLD.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "pagenorm/XOD.h"
#include "support/Fixtures.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

constexpr char16_t kHangul[] = u"가나다라마바사아자차";

// A 2000 x 3000 page: a one-line running head at the top, two horizontal
// text regions (four lines at a 60-pixel pitch, then two lines at 80
// pixels far below), a vertical text region of three lines on the right
// and a one-character page number at the bottom. Characters are Hangul,
// 40 x 40 pixels at a 44-pixel pitch.
PageBuilder MixedPage() {
  PageBuilder b;
  b.Page();
  b.Region(REGION_HTEXT, R(100, 100, 300, 140));
  b.TextLine(u"가나다", 100, 100, 40, 40, 44);
  b.Region(REGION_HTEXT, R(100, 400, 600, 640));
  for (int i = 0; i < 4; ++i) b.TextLine(kHangul, 100, 400 + 60 * i, 40, 40, 44);
  b.Region(REGION_HTEXT, R(100, 1200, 600, 1320));
  for (int i = 0; i < 2; ++i) b.TextLine(kHangul, 100, 1200 + 80 * i, 40, 40, 44);
  b.Region(REGION_VTEXT, R(1700, 400, 1900, 850));
  for (int i = 0; i < 3; ++i) {
    b.Line();
    const int32_t x = 1840 - 60 * i;
    for (int j = 0; j < 10; ++j) b.Char(0xAC00, R(x, 400 + 44 * j, x + 40, 440 + 44 * j));
  }
  b.Region(REGION_HTEXT, R(1000, 2900, 1040, 2940));
  b.TextLine(u"일", 1000, 2900, 40, 40, 44);
  return b;
}

// The SLD root's children: blocks as "H{centres}" / "V{centres}", other
// kinds by number.
std::string RootChildren(const LTree& s) {
  std::ostringstream o;
  for (uint16_t b = s.GetFirstChildId(0); s.IsLive(b); b = s.GetNextId(b)) {
    if (b != s.GetFirstChildId(0)) o << " ";
    const uint16_t kind = s.GetAt(b).kind();
    if (kind != LN_HTEXTBLOCK && kind != LN_VTEXTBLOCK) {
      o << kind;
      continue;
    }
    o << (kind == LN_HTEXTBLOCK ? "H{" : "V{");
    for (uint16_t l = s.GetFirstChildId(b); s.IsLive(l); l = s.GetNextId(l))
      o << (l == s.GetFirstChildId(b) ? "" : " ") << s.GetAt(l).centerLine();
    o << "}";
  }
  return o.str();
}

// Stage 1, then the first steps of stage 2 up to the growth: vertical
// blocks newest first, horizontal blocks newest first, header, footer.
TEST(GrowModePage, RootOrderAfterGrowth) {
  PageBuilder b = MixedPage();
  tagDSREQUEST req = b.Request(2000, 3000);
  tagIOD iod;
  iod.nodes = req.nodes;
  iod.nodeCount = req.nodeCount;
  iod.resolution = req.resolution;
  iod.pageWidth = req.pageWidth;
  iod.pageHeight = req.pageHeight;
  XOD xod;
  CIod2Xod stage1;
  ASSERT_TRUE(stage1.Execute(&iod, &xod));
  SLD sld;
  LNODE root;
  root.setKind(LN_ROOT);
  ASSERT_TRUE(sld.tree.AddRoot(root));
  Xod2Sld stage2;
  ASSERT_TRUE(stage2.ApartHeaderFooter(&xod.tree, &sld.tree));
  ASSERT_TRUE(stage2.GrowTextBlock(&xod.tree, &sld.tree));
  // Centres in eighths of a pixel: a horizontal line at top y has
  // (2y + 40) x 4; a vertical line at left x has (2x + 40) x 4.
  EXPECT_EQ(RootChildren(sld.tree),
            "V{14880 14400 13920} H{9760 10400} H{3360 3840 4320 4800} 21 22");
}

struct OutRegion {
  uint8_t kind;
  QP_RECT_T rect;
  int lines;
};

// Through the C API: every text region of the output with its line count,
// in output order.
TEST(GrowModePage, RegionsAndLinesThroughTheApi) {
  PageBuilder b = MixedPage();
  tagDSREQUEST req = b.Request(2000, 3000);
  ASSERT_EQ(UnderstandDocStruct(&req), DS_OK);
  std::vector<OutRegion> regions;
  std::vector<uint16_t> zones;
  for (int i = 0; i < req.outNodeCount; ++i) {
    const QP_NODE_T& n = req.outNodes[i];
    if (n.kind == NODE_ZONE) zones.push_back(n.u.zone.zoneKind);
    if (n.kind == NODE_REGION) regions.push_back({n.u.region.regionKind, n.u.region.rect, 0});
    if (n.kind == NODE_LINE && !regions.empty()) ++regions.back().lines;
  }
  SafeFreeNodes(req.outNodes);

  const std::vector<OutRegion> expected = {
      {REGION_HTEXT, R(100, 100, 228, 140), 1},    // header
      {REGION_HTEXT, R(100, 400, 536, 620), 4},    // first block
      {REGION_HTEXT, R(100, 1200, 536, 1320), 2},  // second block
      {REGION_VTEXT, R(1720, 400, 1880, 836), 3},  // vertical block
      {REGION_HTEXT, R(1000, 2900, 1040, 2940), 1},  // footer
  };
  ASSERT_EQ(regions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(regions[i].kind, expected[i].kind);
    EXPECT_TRUE(dstest::operator==(regions[i].rect, expected[i].rect))
        << dstest::ToString(regions[i].rect);
    EXPECT_EQ(regions[i].lines, expected[i].lines);
  }
  EXPECT_EQ(zones.front(), ZONE_HEADER);
  EXPECT_EQ(zones.back(), ZONE_FOOTER);
}

}  // namespace
