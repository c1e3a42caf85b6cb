// The line-end sweeps in their two forms: the table of each column's lines
// (the default) and the literal walk of the tree leave the same tree on
// random columns of every reach, also when the table's storage cannot be
// had and the sweep falls back to the literal form, and when one table
// serves many columns of a page one after the other.
#include <gtest/gtest.h>

#include <random>

#include "platform/QPMemory.h"
#include "restore/LineHeadNormalizer.h"
#include "restore/LineTailNormalizer.h"
#include "restore/Sld2Uda.h"
#include "support/LineEndFixtures.h"
#include "support/RestoreFixtures.h"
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

// Copies the subtree of `from`'s node `id` below `parent` of `b`.
void CopySubtree(const LTree& from, uint16_t id, dstest::RestoreBuilder& b, uint16_t parent) {
  const uint16_t copy = b.Add(parent, from.GetAt(id));
  for (uint16_t c = from.GetFirstChildId(id); from.IsLive(c); c = from.GetNextId(c))
    CopySubtree(from, c, b, copy);
}

// A page of many random columns (4 to 12, of both directions, of every
// reach), some of them inside a column set, so that a table built for one
// column is built again for columns of every other shape.
bool BuildManyColumns(LTree& tree, std::mt19937& rng) {
  dstest::RestoreBuilder b(tree);
  uint16_t set = 65535;
  const int columns = std::uniform_int_distribution<int>(4, 12)(rng);
  for (int i = 0; i < columns && b.ok(); ++i) {
    LTree one;
    if (!dstest::BuildRandomLineEndColumns(one, rng)) return false;
    if (set == 65535 || rng() % 3 == 0) set = rng() % 2 ? 0 : b.Node(0, LN_HCOLUMNSET, {0, 0, 1, 1});
    for (uint16_t c = one.GetFirstChildId(0); one.IsLive(c); c = one.GetNextId(c))
      CopySubtree(one, c, b, set);
  }
  return b.ok();
}

// Every column of `t` swept in the literal form, one by one.
void LiteralColumns(LTree& t, uint16_t id, bool tails) {
  for (uint16_t c = t.GetFirstChildId(id); t.IsLive(c); c = t.GetNextId(c)) {
    const uint16_t kind = t.GetAt(c).kind();
    if (kind == LN_HCOLUMN || kind == LN_VCOLUMN) {
      LiteralColumn(t, c, kind == LN_VCOLUMN, tails);
    } else {
      LiteralColumns(t, c, tails);
    }
  }
}

// The pass builds one table again for every column: nothing the table
// noted of one column (its group, order, marked sizes, extent) may reach
// the next. With the allocations refused from some point on, the columns
// that need more room than the table holds fall back to the literal form
// and the others still run on the table.
TEST(LineEndForms, OneTableForManyColumnsGivesTheSameTree) {
  const int64_t before = QP_LiveBlocks();
  std::mt19937 rng(21);
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(::testing::Message() << "page " << i);
    std::mt19937 again = rng;
    LTree page;
    LTree reference;
    ASSERT_TRUE(BuildManyColumns(page, rng));
    ASSERT_TRUE(BuildManyColumns(reference, again));
    const int32_t failAfter = i % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 8) + 1;
    for (bool tails : {true, false}) {
      RunPass(page, tails, ds::kLiteralNone, tails ? failAfter : 0);
      LiteralColumns(reference, 0, tails);
      ASSERT_EQ(dstest::FirstTreeDifference(page, reference), "") << (tails ? "tails" : "heads");
    }
  }
  EXPECT_EQ(QP_LiveBlocks(), before);
}

}  // namespace
