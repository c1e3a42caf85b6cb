// The indexed searches against their literal forms, on whole pages: every
// output byte and the result code must be the same whichever form runs,
// for each search alone and for all of them together.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/FormCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

// Forms that ExpectSameForms runs one at a time. A form missing here gets no run of its own, so a
// mismatch could not be pinned to it.
constexpr uint32_t kForms[] = {
    ds::kLiteralColumnUnion, ds::kLiteralLineSearch,     ds::kLiteralComplexBlock,
    ds::kLiteralCharAppend,  ds::kLiteralBlockStats,     ds::kLiteralArticle,
    ds::kLiteralBlockNeighbors, ds::kLiteralLineEnds,    ds::kLiteralNextLine,
    ds::kLiteralTreeGrowth,  ds::kLiteralRegionNumbers,  ds::kLiteralHeaderFooter,
    ds::kLiteralOutputWalk,
    ds::kLiteralColumnSetWalk,
};

// Xorshift generator: advances the caller's state in place and returns a value from 0 to n - 1.
// Neither n nor s may be zero; a zero state stays zero through all three shifts and would yield 0
// for good.
uint32_t Draw(uint32_t& s, uint32_t n) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s % n;
}

// A small page of random shape; the seed decides everything.
dstest::PageShape RandomShape(uint32_t seed) {
  // Unsigned arithmetic wraps here, and the added 1 gives seed 0 a usable state of 1. Each Draw
  // moves s on, so adding, dropping or reordering a draw below changes the pages that the existing
  // seeds stand for.
  uint32_t s = seed * 2654435761u + 1;
  dstest::PageShape p;
  p.name = "random";
  p.seed = seed;
  p.columns = 1 + static_cast<int32_t>(Draw(s, 4));
  p.linesPerColumn = 2 + static_cast<int32_t>(Draw(s, 14));
  p.charsPerLine = 3 + static_cast<int32_t>(Draw(s, 30));
  p.paragraphLines = 1 + static_cast<int32_t>(Draw(s, 6));
  p.title = Draw(s, 2) == 0;
  p.verticalLines = Draw(s, 3) == 0 ? static_cast<int32_t>(Draw(s, 6)) : 0;
  if (Draw(s, 3) == 0) {
    p.tableRows = 1 + static_cast<int32_t>(Draw(s, 3));
    p.tableCols = 1 + static_cast<int32_t>(Draw(s, 3));
  }
  p.pictures = static_cast<int32_t>(Draw(s, 3));
  p.hangul = Draw(s, 4) == 0;
  // The sizes build on each other so that width <= height <= pitch: width is 6 to 35, height adds
  // 0 to 11, pitch adds 0 to 39. Width 20 with draws 5 and 10 gives height 25 and pitch 35.
  p.charWidth = 6 + static_cast<int32_t>(Draw(s, 30));
  p.charHeight = p.charWidth + static_cast<int32_t>(Draw(s, 12));
  p.linePitch = p.charHeight + static_cast<int32_t>(Draw(s, 40));
  p.skewPerMille = static_cast<int32_t>(Draw(s, 5)) - 2;
  p.headerFooter = Draw(s, 3) == 0;
  return p;
}

// Makes 16 runs for each of four option values, 64 a page, with the all-literal run as the
// yardstick. A failed ASSERT leaves only this function, so the calling loop still goes on to its
// next page.
void ExpectSameForms(const dstest::SyntheticPage& page, const std::string& name) {
  for (uint16_t options = 0; options < 4; ++options) {
    const dstest::FormRun indexed = dstest::RunWithForms(page.nodes, page.width, page.height,
                                                         page.resolution, options, ds::kLiteralNone);
    const dstest::FormRun literal = dstest::RunWithForms(page.nodes, page.width, page.height,
                                                         page.resolution, options, ds::kLiteralAll);
    ASSERT_EQ(dstest::CompareRuns(literal, indexed), "") << name << " options " << options;
    for (uint32_t form : kForms) {
      const dstest::FormRun one = dstest::RunWithForms(page.nodes, page.width, page.height,
                                                       page.resolution, options, form);
      ASSERT_EQ(dstest::CompareRuns(literal, one), "")
          << name << " options " << options << " literal form " << form;
    }
  }
}

TEST(LiteralForms, StandardPagesGiveTheSameBytes) {
  for (const dstest::PageShape& shape : dstest::StandardShapes()) {
    if (std::string(shape.name) == "huge") continue;  // covered by the benchmark
    ExpectSameForms(dstest::MakePage(shape), shape.name);
  }
}

TEST(LiteralForms, RandomPagesGiveTheSameBytes) {
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    ExpectSameForms(dstest::MakePage(RandomShape(seed)), "seed " + std::to_string(seed));
  }
}

}  // namespace
