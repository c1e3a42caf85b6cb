// The line-end sweeps' record reads: the first and last visible character
// of a line as the line tables find them, and the marking of a
// similar-block group, all reading slots in place, against the searches
// they replace, on random trees that have been edited (children removed and moved, so that free
// slots, stale links and ids past the slots in use are about).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "restore/KoreanCharClass.h"
#include "restore/SimilarBlockGroup.h"
#include "support/Fixtures.h"
#include "support/LineEndFixtures.h"

namespace {

int32_t Pick(std::mt19937& rng, int32_t lo, int32_t hi) {
  return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// The tree takes records by reference.
uint16_t Add(LTree& t, LNODE n, uint16_t parent) { return t.AddLastBelow(n, parent); }
bool AddRoot(LTree& t) {
  LNODE root = dstest::LNode(LN_ROOT, dstest::R(0, 0, 3000, 3000));
  return t.AddRoot(root);
}

// Removes and moves a few random nodes below the root (never the root).
void EditRandomly(LTree& t, std::mt19937& rng, int32_t edits) {
  for (int32_t i = 0; i < edits && t.count > 2; ++i) {
    const uint16_t a = static_cast<uint16_t>(Pick(rng, 1, t.count - 1));
    const uint16_t b = static_cast<uint16_t>(Pick(rng, 0, t.count - 1));
    switch (Pick(rng, 0, 2)) {
      case 0: t._RemoveAt(a); break;
      case 1: t.MoveAfter(a, b); break;
      default: t.MoveLastBelow(a, b); break;
    }
  }
}

// Every id of the tree, those just past it, and 65535.
std::vector<uint16_t> AllIds(const LTree& t) {
  std::vector<uint16_t> ids;
  for (int32_t id = 0; id < t.count + 2; ++id) ids.push_back(static_cast<uint16_t>(id));
  ids.push_back(ds::kNoNode);
  return ids;
}

// Lines of characters whose right edges are 0 (empty), negative or
// positive, some characters with children of their own; then edited.
TEST(LineEndRecords, VisibleCharsInPlaceAreTheWalksAnswers) {
  std::mt19937 rng(101);
  const int32_t rights[] = {0, 0, 1, -1, 7, INT32_MIN, INT32_MAX};
  int32_t visibleFound = 0;
  int32_t noneFound = 0;
  for (int32_t round = 0; round < 2000; ++round) {
    LTree t;
    ASSERT_TRUE(AddRoot(t));
    const int32_t lines = Pick(rng, 1, 4);
    for (int32_t l = 0; l < lines; ++l) {
      const uint16_t line = Add(t, dstest::LNode(LN_HLINE, dstest::R(0, 0, 100, 10)), 0);
      ASSERT_NE(line, ds::kNoNode);
      const int32_t chars = Pick(rng, 0, 6);
      for (int32_t c = 0; c < chars; ++c) {
        const int32_t right = rights[Pick(rng, 0, 6)];
        const uint16_t ch = Add(t, dstest::LChar('a', dstest::R(0, 0, right, 10)), line);
        ASSERT_NE(ch, ds::kNoNode);
        if (Pick(rng, 0, 9) == 0) {
          ASSERT_NE(Add(t, dstest::LChar('b', dstest::R(0, 0, 5, 10)), ch), ds::kNoNode);
        }
      }
    }
    EditRandomly(t, rng, Pick(rng, 0, 6));
    // A tree read from a stream may link a character onward to a free
    // slot or past the slots in use: both searches stop there.
    if (Pick(rng, 0, 3) == 0) {
      std::vector<uint16_t> off;
      for (uint16_t id : AllIds(t))
        if (id != 0 && !t.IsLive(id)) off.push_back(id);
      t.entries[Pick(rng, 1, t.count - 1)].next = off[Pick(rng, 0, static_cast<int32_t>(off.size()) - 1)];
    }
    for (uint16_t id : AllIds(t)) {
      ASSERT_EQ(FindFirstConcreteCharInPlace(&t, id), FindFirstConcreteChar(&t, id))
          << "line " << id << "\n" << dstest::DumpTree(t);
      const uint16_t walked = FindLastConcreteChar(&t, id);
      ASSERT_EQ(FindLastConcreteCharInPlace(&t, id), walked) << "line " << id << "\n"
                                                             << dstest::DumpTree(t);
      if (t.IsLive(id) && t.GetAt(id).kind() == LN_HLINE) {
        (walked == ds::kNoNode ? noneFound : visibleFound) += 1;
      }
    }
  }
  // Both answers occur often, so the comparison is not idle.
  EXPECT_GT(visibleFound, 1000);
  EXPECT_GT(noneFound, 500);
}

// The marking as first written: each child's record copied out, changed
// and written back.
void MarkByCopy(LTree* tree, uint16_t column, uint16_t fontSize, uint16_t mark) {
  for (uint16_t b = tree->GetFirstChildId(column); tree->IsLive(b); b = tree->GetNextId(b)) {
    LNODE n = tree->GetAt(b);
    if (n.kind() != LN_HTEXTBLOCK && n.kind() != LN_VTEXTBLOCK) continue;
    if (!IsSimilar(static_cast<int32_t>(n.fontSize()), static_cast<int32_t>(fontSize),
                   SimilarBlockGroup::thFontSizeErr))
      continue;
    n.setMark(mark);
    tree->SetAt(b, n);
  }
}

// Builds the same random tree into both: the line-end columns, blocks of
// the other direction and of other kinds added to each column, and
// random marks already on the children; then the same edits.
void BuildTwice(LTree& a, LTree& b, std::mt19937& rng) {
  const std::mt19937 start = rng;
  for (LTree* t : {&a, &b}) {
    rng = start;
    ASSERT_TRUE(dstest::BuildRandomLineEndColumns(*t, rng));
    const uint16_t kinds[] = {LN_HTEXTBLOCK, LN_VTEXTBLOCK, LN_PICTURE, LN_HTITLE};
    const uint16_t sizes[] = {0, 96, 100, 104, 160, 65535};
    for (uint16_t c = t->GetFirstChildId(0); t->IsLive(c); c = t->GetNextId(c)) {
      for (int32_t k = Pick(rng, 0, 3); k > 0; --k) {
        LNODE n = dstest::LNode(kinds[Pick(rng, 0, 3)], dstest::R(0, 0, 50, 50));
        n.setFontSize(sizes[Pick(rng, 0, 5)]);
        ASSERT_NE(t->AddLastBelow(n, c), ds::kNoNode);
      }
      for (uint16_t x = t->GetFirstChildId(c); t->IsLive(x); x = t->GetNextId(x)) {
        if (Pick(rng, 0, 2) == 0) t->RecordPtr(x)->setMark(static_cast<uint16_t>(Pick(rng, 0, 3)));
      }
    }
    EditRandomly(*t, rng, Pick(rng, 0, 3));
  }
}

// The marks of the children of `column`, in child order.
std::vector<uint16_t> ChildMarks(const LTree& t, uint16_t column) {
  std::vector<uint16_t> marks;
  for (uint16_t x = t.GetFirstChildId(column); t.IsLive(x); x = t.GetNextId(x))
    marks.push_back(t.GetAt(x).mark());
  return marks;
}

TEST(LineEndRecords, MarkingInPlaceLeavesTheTreeOfTheCopyingMark) {
  std::mt19937 rng(202);
  int32_t marked = 0;
  for (int32_t round = 0; round < 500; ++round) {
    LTree inPlace;
    LTree copied;
    BuildTwice(inPlace, copied, rng);
    if (HasFatalFailure()) return;
    // Every live node is marked for the sizes of its own children and for
    // one drawn anew, as the sweeps mark a column, with a mark of their
    // kind.
    for (uint16_t c = 0; c < inPlace.count; ++c) {
      if (!inPlace.IsLive(c)) continue;
      std::vector<uint16_t> sizes{static_cast<uint16_t>(Pick(rng, 0, 200))};
      for (uint16_t x = inPlace.GetFirstChildId(c); inPlace.IsLive(x); x = inPlace.GetNextId(x))
        sizes.push_back(inPlace.GetAt(x).fontSize());
      const uint16_t mark = static_cast<uint16_t>(Pick(rng, 1, 3));
      for (uint16_t size : sizes) {
        const std::vector<uint16_t> before = ChildMarks(copied, c);
        SimilarBlockGroup::Mark(&inPlace, c, size, mark);
        MarkByCopy(&copied, c, size, mark);
        ASSERT_EQ(dstest::FirstTreeDifference(inPlace, copied), "")
            << "node " << c << ", size " << size;
        if (ChildMarks(copied, c) != before) ++marked;
      }
    }
  }
  // Many markings change marks, so the comparison is not idle.
  EXPECT_GT(marked, 1000);
}

}  // namespace
