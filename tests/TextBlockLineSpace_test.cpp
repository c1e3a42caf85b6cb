// Line pitch and mean centre line of a block, from its lines' centre lines
// in child order. Text-block growth and complex blocks compare steps
// against these pitches, so the values for out-of-order lines (the
// vertical pitch keeps its sign and wraps to 16 bits), the truncation
// toward zero and the 65535 of a block without lines all matter.
#include "layout/TextBlockLineSpace.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/Fixtures.h"
#include "support/GrowFixtures.h"

namespace {

using dstest::R;
using dstest::SldBuilder;

TEST(TextBlockLineSpace, PitchesAndMeanCentreFromTheLines) {
  struct Case {
    const char* name;
    std::vector<uint16_t> centres;  // eighths of a pixel, in child order
    uint16_t hPitch, vPitch, centre;
  } cases[] = {
      {"no lines", {}, 65535, 65535, 0},
      {"one line", {777}, 0, 0, 777},
      {"vertical order, right to left", {400, 380, 362}, 19, 19, 380},
      {"top to bottom: the vertical pitch stays negative, -115 as 16 bits",
       {800, 900, 1030}, 115, 65421, 910},
      {"bottom to top: the horizontal pitch takes the absolute value",
       {1030, 900, 800}, 115, 115, 910},
      {"quotients truncate toward zero: 310 / 3 and -310 / 3",
       {800, 900, 1000, 1110}, 103, 65433, 952},
      {"only the first and last line count for the pitch", {800, 5000, 880}, 40, 65496, 2226},
      {"the centre sum goes past 16 bits", {65535, 65535, 65533}, 1, 1, 65534},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LTree t;
    SldBuilder b(t);
    const uint16_t block = b.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0));
    for (const uint16_t c : k.centres) b.Line(block, R(0, 0, 10, 10), c, 80);
    EXPECT_EQ(CalcHTBlinespace(&t, block), k.hPitch);
    EXPECT_EQ(CalcVTBlinespace(&t, block), k.vPitch);
    EXPECT_EQ(CalcTBcenterline(&t, block), k.centre);
  }
}

TEST(TextBlockLineSpace, BlockNotInUseCountsAsWithoutLines) {
  LTree t;
  SldBuilder b(t);
  const uint16_t block = b.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0));
  b.Line(block, R(0, 0, 10, 10), 800, 80);
  b.Line(block, R(0, 20, 10, 30), 880, 80);
  t._RemoveAt(block);
  for (const uint16_t id : {block, uint16_t{65535}}) {
    EXPECT_EQ(CalcHTBlinespace(&t, id), 65535);
    EXPECT_EQ(CalcVTBlinespace(&t, id), 65535);
    EXPECT_EQ(CalcTBcenterline(&t, id), 0);
  }
}

}  // namespace
