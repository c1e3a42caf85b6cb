// Title and body classification that stops counting a block's lines once
// the score is settled, against the full count: random pages of blocks
// whose elongation puts the line count at which the score turns to 0 near
// the block's own count (long blocks too), both directions, with zero
// sizes, zero and inverted extents and a page mean of 0 now and then.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "layout/Xod2Sld.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/PassForm.h"

namespace {

using dstest::R;

void ScoredPage(dstest::ColumnPage& page, uint32_t seed) {
  dstest::RandomDraw d(seed);
  const bool meanZero = d.OneIn(10);
  for (int b = d.Int(1, 12); b > 0; --b) {
    const bool vertical = d.OneIn(3);
    const int lines = d.OneIn(4) ? d.Int(0, 3) : d.Int(1, 400);
    // Elongation at which `lines` lines (give or take a few) just score 0.
    const int settle = lines + d.Int(-4, 4);
    const int32_t across = d.Int(1, 20);
    int32_t along = static_cast<int32_t>((27.1886 * settle - 17.8205 - 33.7509) / 0.2338 * across);
    along = std::max(0, along + d.Int(-30, 30));
    QP_RECT_T r = vertical ? R(0, 0, across, along) : R(0, 0, along, across);
    if (d.OneIn(12)) r = d.OneIn(2) ? R(5, 5, 5, 5) : R(50, 60, 10, d.Int(0, 70));
    const uint16_t size = d.OneIn(10) ? 0 : static_cast<uint16_t>(d.Int(40, 160));
    const uint16_t samples = meanZero && size != 0 ? 0 : static_cast<uint16_t>(d.Int(0, 20));
    page.Block(vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, r, lines, 0, size, samples);
  }
  if (meanZero) page.Block(LN_HTEXTBLOCK, R(0, 0, 10, 10), 1, 0, 0, 5);
}

TEST(ClassifyTitleAndBody, SettledCountsGiveTheKindsOfTheFullCount) {
  int titles = 0, bodies = 0;
  for (uint32_t seed = 1; seed <= 800; ++seed) {
    SCOPED_TRACE(seed);
    dstest::ColumnPage counted, settled;
    ScoredPage(counted, seed);
    ScoredPage(settled, seed);
    Xod2Sld full, stopping;
    full.literalForms = ds::kLiteralArticle;
    full.ClassifyTitleAndBody(&counted.tree());
    stopping.ClassifyTitleAndBody(&settled.tree());
    ASSERT_EQ(dstest::CompareSlots(counted.tree(), settled.tree()), "");
    for (uint16_t c = counted->GetFirstChildId(0); counted->IsLive(c); c = counted->GetNextId(c)) {
      const uint16_t kind = counted->GetAt(c).kind();
      titles += kind == LN_HTITLE || kind == LN_VTITLE ? 1 : 0;
      bodies += kind == LN_HTEXTBLOCK || kind == LN_VTEXTBLOCK ? 1 : 0;
    }
  }
  EXPECT_GT(titles, 1000);
  EXPECT_GT(bodies, 1000);
}

}  // namespace
