// Line-spacing normalisation: the centre lines of every text block are
// put on an even grid around their mean.
#include "restore/LineSpaceNormalizer.h"

#include <gtest/gtest.h>

#include <vector>

#include "restore/Sld2Uda.h"
#include "support/Fixtures.h"
#include "support/RestoreFixtures.h"

namespace {

using dstest::R;
using dstest::RestoreBuilder;

// Reads the centres in child order, so a comparison checks which line got which centre as well as
// the values.
std::vector<uint16_t> Centres(const LTree& t, uint16_t block) {
  std::vector<uint16_t> out;
  for (uint16_t id : dstest::Children(t, block)) out.push_back(t.GetAt(id).centerLine());
  return out;
}

// Expected centres follow from the integer mean and the pitch, which is the first-to-last distance
// over the number of gaps. For 800, 900, 1030 the mean is 910 and the pitch 230 / 2 = 115, giving
// 795, 910, 1025. For four lines the mean is 952 and the pitch 310 / 3 = 103; the first centre is
// 952 - 309 / 2 = 798, both divisions dropping the fraction. Centres that fall from line to line
// give a negative pitch, -19 in the vertical case.
TEST(LineSpaceNormalizer, BlocksGetEvenPitchAroundTheirMean) {
  struct Case {
    const char* name;
    uint16_t kind;
    std::vector<uint16_t> in, out;
  } cases[] = {
      {"three horizontal lines", LN_HTEXTBLOCK, {800, 900, 1030}, {795, 910, 1025}},
      {"four lines, odd half pitch", LN_HTEXTBLOCK, {800, 900, 1000, 1110}, {798, 901, 1004, 1107}},
      {"one line keeps its centre", LN_HTEXTBLOCK, {777}, {777}},
      {"vertical lines right to left", LN_VTEXTBLOCK, {400, 380, 362}, {399, 380, 361}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t col = b.Node(0, LN_HCOLUMN, R(0, 0, 500, 500));
    const uint16_t block = b.Block(col, c.kind, R(0, 0, 500, 500), 96);
    // All lines share one rectangle, so only the centre tells them apart and the expected grid
    // cannot come from the rectangles.
    for (uint16_t centre : c.in) b.LineAt(block, R(10, 20, 30, 40), 96, centre);
    Sld2Uda stage;
    stage.NormalizeLineSpace(&t);
    EXPECT_EQ(Centres(t, block), c.out);
    for (uint16_t id : dstest::Children(t, block))
      EXPECT_EQ(dstest::ToString(t.GetAt(id).rect()), "(10,20,30,40)") << "line rectangles stay";
  }
}

TEST(LineSpaceNormalizer, ReachesBlocksEverywhereButLeavesTitles) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t title = b.Block(0, LN_HTITLE, R(0, 0, 500, 100), 96);
  b.LineAt(title, R(0, 0, 500, 10), 96, 800);
  b.LineAt(title, R(0, 0, 500, 10), 96, 1030);
  const uint16_t table = b.Node(0, LN_TABLE, R(0, 200, 500, 400));
  const uint16_t cell = b.Node(table, LN_CELL, R(0, 200, 500, 400));
  // This block hangs directly below a cell, with no column between, while the header's block sits
  // in a column; the pass must reach both.
  const uint16_t inCell = b.Block(cell, LN_HTEXTBLOCK, R(0, 200, 500, 400), 96);
  for (int centre : {800, 900, 1030}) b.LineAt(inCell, R(0, 0, 500, 10), 96, static_cast<uint16_t>(centre));
  const uint16_t header = b.Node(0, LN_HEADER, R(0, 0, 500, 50));
  const uint16_t hcol = b.Node(header, LN_HCOLUMN, R(0, 0, 500, 50));
  const uint16_t inHeader = b.Block(hcol, LN_HTEXTBLOCK, R(0, 0, 500, 50), 96);
  for (int centre : {100, 150, 230}) b.LineAt(inHeader, R(0, 0, 500, 10), 96, static_cast<uint16_t>(centre));
  ASSERT_TRUE(b.ok());

  Sld2Uda stage;
  stage.NormalizeLineSpace(&t);
  // The header's centres have mean 160 and pitch 130 / 2 = 65.
  EXPECT_EQ(Centres(t, title), (std::vector<uint16_t>{800, 1030}));
  EXPECT_EQ(Centres(t, inCell), (std::vector<uint16_t>{795, 910, 1025}));
  EXPECT_EQ(Centres(t, inHeader), (std::vector<uint16_t>{95, 160, 225}));
}

// Not even a root is added, so the pass must accept a tree without nodes and add none.
TEST(LineSpaceNormalizer, EmptyTreeIsLeftAlone) {
  LTree t;
  Sld2Uda stage;
  stage.NormalizeLineSpace(&t);
  EXPECT_EQ(t.count, 0);
}

}  // namespace
