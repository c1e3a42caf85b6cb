// A whole page through the exported entry point: a title over three
// columns of body text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstruct/docstruct.h"
#include "support/Fixtures.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

// One text region per column, `lines` lines of 12 characters 20 x 30 at a
// pitch of 24, one line every 40 pixels from `top`.
void Column(PageBuilder& page, int32_t left, int32_t top, int lines) {
  page.Region(REGION_HTEXT, R(left, top, left + 300, top + 40 * lines));
  for (int i = 0; i < lines; ++i) {
    page.TextLine(u"lorem ipsum.", left + 6, top + 40 * i + 5, 20, 30, 24);
  }
}

struct Zone {
  uint16_t kind;
  uint16_t count, width, gap;
};

std::vector<Zone> Zones(const tagDSREQUEST& req) {
  std::vector<Zone> zones;
  for (int32_t i = 0; i < req.outNodeCount; ++i) {
    const QP_NODE_T& n = req.outNodes[i];
    if (n.kind != NODE_ZONE) continue;
    zones.push_back({n.u.zone.zoneKind, n.u.zone.u.columns.columnCount,
                     n.u.zone.u.columns.columnWidth, n.u.zone.u.columns.columnGap});
  }
  return zones;
}

TEST(ColumnsPage, TitleOverThreeColumnsBecomesATitleZoneAndOneColumnZone) {
  PageBuilder page;
  page.Page();
  page.Region(REGION_HTEXT, R(100, 40, 1040, 130));
  page.TextLine(u"HEADLINE", 300, 50, 60, 70, 70);
  for (int32_t x : {100, 420, 740}) Column(page, x, 200, 15);
  tagDSREQUEST req = page.Request(1200, 1000, 300, 0);
  ASSERT_EQ(UnderstandDocStruct(&req), DS_OK);
  const std::vector<Zone> zones = Zones(req);
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].kind, ZONE_TITLE);
  EXPECT_EQ(zones[1].kind, ZONE_COLUMNS);
  EXPECT_EQ(zones[1].count, 3);
  // Each column spans its lines: 12 characters at a pitch of 24 from x + 6.
  const int width = 11 * 24 + 20;
  EXPECT_EQ(zones[1].width, width);
  EXPECT_EQ(zones[1].gap, (740 + 6 + width - (100 + 6) - 3 * width) / 2);
  // The title zone is followed by its region of horizontal text.
  int32_t title = 0;
  while (req.outNodes[title].kind != NODE_ZONE) ++title;
  ASSERT_LT(title + 1, req.outNodeCount);
  EXPECT_EQ(req.outNodes[title + 1].kind, NODE_REGION);
  EXPECT_EQ(req.outNodes[title + 1].u.region.regionKind, REGION_HTEXT);
  SafeFreeNodes(req.outNodes);
}

}  // namespace
