// The stage-3 searches (line-end sweeps, next-line and paragraph-end
// walks, paragraph appends, the column-set collection) in both forms on
// whole pages of the benchmark's shapes at 2000 nodes: long columns of
// many blocks, one region per paragraph, narrow columns, vertical and
// Korean text, blank lines, shifted coordinates, header and footer bands,
// tables and pictures. Every page must analyse and give the same bytes
// either way.
#include <gtest/gtest.h>

#include <string>

#include "support/FormCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

constexpr uint32_t kStage3Forms = ds::kLiteralLineEnds | ds::kLiteralNextLine |
                                   ds::kLiteralCharAppend | ds::kLiteralColumnSetWalk;

TEST(Stage3Forms, BenchmarkShapesGiveTheSameBytes) {
  int pages = 0;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const dstest::PageShape shape = dstest::SizedShape(family, 2000);
    const std::string name = shape.name;
    const dstest::SyntheticPage page = dstest::MakePage(shape);
    for (int regions : {0, 1}) {
      const uint16_t options = static_cast<uint16_t>(regions | (shape.hangul ? OPTION_KOREAN_WORDS : 0));
      SCOPED_TRACE(name + (regions ? " regions" : " grow"));
      const dstest::FormRun indexed = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralNone);
      const dstest::FormRun literal = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, options, kStage3Forms);
      ASSERT_EQ(indexed.code, DS_OK);
      ASSERT_EQ(dstest::CompareRuns(literal, indexed), "");
      ++pages;
    }
  }
  EXPECT_GE(pages, 20);
}

}  // namespace
