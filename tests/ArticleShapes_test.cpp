// Article growth from its lists against the walking form on whole pages of
// the shapes that give it the most work: many headings in one long band of
// vertical text, columns of touching short lines cut into small regions,
// pictures stepping down the page, bands broken by pictures, columns of
// every other line a picture and a column over a row of pictures, each with
// a few other seeds, heading rates and coordinate shifts (below 0 and near
// the end of the 32-bit range), in both modes.
#include <gtest/gtest.h>

#include <string>

#include "docstruct/docstruct.h"
#include "support/FormCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

int32_t TitleZones(const dstest::FormRun& run) {
  int32_t n = 0;
  for (const QP_NODE_T& node : run.nodes)
    n += node.kind == NODE_ZONE && node.u.zone.zoneKind == ZONE_TITLE ? 1 : 0;
  return n;
}

TEST(GrowArticle, HeadedPagesGiveTheBytesOfTheWalks) {
  const char* const families[] = {"slow vertical headings", "slow touching lines",
                                  "slow picture staircase", "slow bands and pictures",
                                  "slow picture breaks",    "slow picture row"};
  int32_t pages = 0, titles = 0;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    bool wanted = false;
    for (const char* f : families) wanted = wanted || family.name == std::string(f);
    if (!wanted) continue;
    for (uint32_t variant = 0; variant < 6; ++variant) {
      dstest::PageShape shape = dstest::SizedShape(family, 2500);
      shape.seed += variant;
      if (variant >= 2) shape.headingEvery = static_cast<int32_t>(variant);
      if (variant == 4) shape.offsetX = shape.offsetY = -3000;
      if (variant == 5) shape.offsetY = 2147483647 - 200000;
      const dstest::SyntheticPage page = dstest::MakePage(shape);
      for (uint16_t mode : {uint16_t{0}, uint16_t{OPTION_KEEP_REGIONS}}) {
        SCOPED_TRACE(std::string(family.name) + ", variant " + std::to_string(variant) + ", options " +
                     std::to_string(mode));
        const uint16_t options = mode | (shape.hangul ? OPTION_KOREAN_WORDS : 0);
        const dstest::FormRun listed = dstest::RunWithForms(page.nodes, page.width, page.height,
                                                            page.resolution, options, ds::kLiteralNone);
        const dstest::FormRun walked = dstest::RunWithForms(
            page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralArticle);
        ASSERT_EQ(dstest::CompareRuns(walked, listed), "");
        titles += TitleZones(listed);
        ++pages;
      }
    }
  }
  EXPECT_EQ(pages, 72);
  // Titles must reach the output in numbers, or the pages test little.
  EXPECT_GT(titles, 1000);
}

}  // namespace
