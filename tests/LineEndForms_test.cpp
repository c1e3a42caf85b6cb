// The line-end sweeps in their two forms: the table of each column's lines
// (the default) and the literal walk of the tree leave the same tree on
// random columns of every reach, also when the table's storage cannot be
// had and the sweep falls back to the literal form.
#include <gtest/gtest.h>

#include "platform/QPMemory.h"
#include "restore/LineHeadNormalizer.h"
#include "restore/LineTailNormalizer.h"
#include "restore/Sld2Uda.h"
#include "support/LineEndFixtures.h"
#include "tree/PassForm.h"

namespace {

// Runs one stage-3 normaliser on the whole tree with the given forms;
// with `failAfter` > 0, that allocation and every later one fail.
void RunPass(LTree& t, bool tails, uint32_t forms, int32_t failAfter) {
  Sld2Uda stage;
  stage.literalForms = forms;
  if (failAfter > 0) QP_FailAfter(failAfter, true);
  if (tails) {
    stage.NormalizeLineTail(&t);
  } else {
    stage.NormalizeLineHead(&t);
  }
  QP_ClearFailure();
}

void LiteralColumn(LTree& t, uint16_t column, bool vertical, bool tails) {
  if (tails) {
    if (vertical) LineTailNormalizer::NormalizeVColumnLineTail(&t, column, ds::kLiteralLineEnds);
    else LineTailNormalizer::NormalizeHColumnLineTail(&t, column, ds::kLiteralLineEnds);
  } else {
    if (vertical) LineHeadNormalizer::NormalizeVColumnLineHead(&t, column, ds::kLiteralLineEnds);
    else LineHeadNormalizer::NormalizeHColumnLineHead(&t, column, ds::kLiteralLineEnds);
  }
}

TEST(LineEndForms, TableAndLiteralSweepsLeaveTheSameTree) {
  for (bool tails : {true, false}) {
    SCOPED_TRACE(tails ? "tails" : "heads");
    dstest::ExpectSameAsReference(
        {11u, 12u, 13u, 14u}, [&](LTree& t) { RunPass(t, tails, ds::kLiteralNone, 0); },
        [&](LTree& t, uint16_t column, bool vertical) { LiteralColumn(t, column, vertical, tails); });
  }
}

// Without the table the column is swept in the literal form; without the
// order of a long sweep (a later allocation refused) the sweep goes on
// asking every line. Either way the tree is the same, and nothing leaks.
TEST(LineEndForms, WithoutStorageTheSweepGivesTheSameTree) {
  const int64_t before = QP_LiveBlocks();
  for (bool tails : {true, false}) {
    for (int32_t failAfter : {1, 2, 4, 5}) {
      SCOPED_TRACE(::testing::Message() << (tails ? "tails" : "heads") << ", allocation "
                                        << failAfter << " refused");
      dstest::ExpectSameAsReference(
          {11u, 12u}, [&](LTree& t) { RunPass(t, tails, ds::kLiteralNone, failAfter); },
          [&](LTree& t, uint16_t column, bool vertical) { LiteralColumn(t, column, vertical, tails); });
    }
  }
  EXPECT_EQ(QP_LiveBlocks(), before);
}

}  // namespace
