// A page with a running head over a rule and a page number at the foot,
// through the C API in both modes: the head comes back as the first zone
// of the output, the page number as the last, each holding only its own
// regions, and the body text lies between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstruct/docstruct.h"
#include "support/Fixtures.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

// 2000 x 3000 at 300 dpi; characters 40 x 40 at a 44-pixel pitch. Region
// rectangles are the unions of their characters, so working and input
// rectangles agree and both modes give the same output rectangles.
//   head:  "Chapter" at y 100-140, then a rule 1800 x 6 at y 160 (wider
//          than 4/5 of the content width, so it separates the head);
//   body:  eight lines of ten letters, 'a' to 'h', at a 60-pixel pitch
//          from y 400;
//   foot:  the page number "12" at y 2900-2940.
PageBuilder HeadedPage() {
  PageBuilder b;
  b.Page();
  b.Region(REGION_HTEXT, R(100, 100, 404, 140));
  b.TextLine(u"Chapter", 100, 100, 40, 40, 44);
  b.Region(REGION_PICTURE, R(100, 160, 1900, 166));
  b.Region(REGION_HTEXT, R(100, 400, 536, 860));
  for (int i = 0; i < 8; ++i) {
    b.TextLine(std::u16string(10, static_cast<char16_t>(u'a' + i)), 100, 400 + 60 * i, 40, 40,
               44);
  }
  b.Region(REGION_HTEXT, R(980, 2900, 1064, 2940));
  b.TextLine(u"12", 980, 2900, 40, 40, 44);
  return b;
}

// One output zone with what follows it up to the next zone.
struct Zone {
  uint16_t kind;
  QP_RECT_T rect;
  std::u16string text;           // character codes in output order
  std::vector<uint8_t> regions;  // region kinds in output order
};

std::vector<Zone> Zones(const tagDSREQUEST& req) {
  std::vector<Zone> zones;
  for (int i = 0; i < req.outNodeCount; ++i) {
    const QP_NODE_T& n = req.outNodes[i];
    if (n.kind == NODE_ZONE) zones.push_back({n.u.zone.zoneKind, n.u.zone.u.rect, u"", {}});
    if (zones.empty()) continue;
    if (n.kind == NODE_CHAR) zones.back().text += static_cast<char16_t>(n.u.chr.charCode);
    if (n.kind == NODE_REGION) zones.back().regions.push_back(n.u.region.regionKind);
  }
  return zones;
}

TEST(HeaderFooterPage, HeadFirstAndPageNumberLastInBothModes) {
  std::u16string body;
  for (int i = 0; i < 8; ++i) body += std::u16string(10, static_cast<char16_t>(u'a' + i));

  for (uint16_t options : {uint16_t{0}, uint16_t{OPTION_KEEP_REGIONS}}) {
    SCOPED_TRACE(options == 0 ? "grow mode" : "region mode");
    PageBuilder b = HeadedPage();
    tagDSREQUEST req = b.Request(2000, 3000, 300, options);
    ASSERT_EQ(UnderstandDocStruct(&req), DS_OK);
    ASSERT_GE(req.outNodeCount, 2);
    EXPECT_EQ(req.outNodes[0].kind, NODE_PAGE);
    EXPECT_EQ(req.outNodes[1].kind, NODE_ZONE) << "the head opens the page";
    const std::vector<Zone> zones = Zones(req);
    SafeFreeNodes(req.outNodes);

    ASSERT_GE(zones.size(), 3u);
    const Zone& head = zones.front();
    EXPECT_EQ(head.kind, ZONE_HEADER);
    EXPECT_TRUE(dstest::operator==(head.rect, R(100, 100, 1900, 166)))
        << "head text and rule together: " << dstest::ToString(head.rect);
    EXPECT_TRUE(head.text == u"Chapter");
    EXPECT_EQ(head.regions, (std::vector<uint8_t>{REGION_HTEXT, REGION_PICTURE}))
        << "the rule stays inside the head zone";

    const Zone& foot = zones.back();
    EXPECT_EQ(foot.kind, ZONE_FOOTER);
    EXPECT_TRUE(dstest::operator==(foot.rect, R(980, 2900, 1064, 2940)))
        << dstest::ToString(foot.rect);
    EXPECT_TRUE(foot.text == u"12");
    EXPECT_EQ(foot.regions, (std::vector<uint8_t>{REGION_HTEXT}));

    std::u16string between;
    for (size_t i = 1; i + 1 < zones.size(); ++i) {
      EXPECT_NE(zones[i].kind, ZONE_HEADER) << "zone " << i;
      EXPECT_NE(zones[i].kind, ZONE_FOOTER) << "zone " << i;
      between += zones[i].text;
    }
    EXPECT_TRUE(between == body) << "the body lies between head and foot, in reading order";
  }
}

}  // namespace
