// Reading-order adjustment: header first, footer last, and with the input
// regions kept, titles, pictures and single-cell tables lifted out of each
// article's first column.
#include "restore/LNodeOrderAdjustor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "restore/Sld2Uda.h"
#include "support/Fixtures.h"
#include "support/RestoreFixtures.h"
#include "tree/PassForm.h"

namespace {

using dstest::Children;
using dstest::DumpTree;
using dstest::R;
using dstest::RestoreBuilder;

const QP_RECT_T kBox = R(0, 0, 10, 10);

void Adjust(LTree& t, uint16_t options) {
  Sld2Uda stage;
  stage.options = options;
  stage.AdjustLNodeSequence(&t);
}

TEST(LNodeOrderAdjustor, HeaderGoesFirstAndFooterLast) {
  for (int options : {0, OPTION_KEEP_REGIONS}) {
    SCOPED_TRACE(options);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t pic = b.Node(0, LN_PICTURE, kBox);
    const uint16_t footer = b.Node(0, LN_FOOTER, kBox);
    const uint16_t header = b.Node(0, LN_HEADER, kBox);
    const uint16_t article = b.Node(0, LN_ARTICLE, kBox);
    ASSERT_TRUE(b.ok());
    Adjust(t, static_cast<uint16_t>(options));
    EXPECT_EQ(Children(t, 0), (std::vector<uint16_t>{header, pic, article, footer}));
  }
  // A footer already last stays; without a header nothing else moves.
  LTree t;
  RestoreBuilder b(t);
  const uint16_t pic = b.Node(0, LN_PICTURE, kBox);
  const uint16_t footer = b.Node(0, LN_FOOTER, kBox);
  Adjust(t, 0);
  EXPECT_EQ(Children(t, 0), (std::vector<uint16_t>{pic, footer}));
}

TEST(LNodeOrderAdjustor, OfSeveralHeadersOrFootersTheLastMetMoves) {
  LTree t;
  RestoreBuilder b(t);
  const uint16_t pic = b.Node(0, LN_PICTURE, kBox);
  const uint16_t h1 = b.Node(0, LN_HEADER, kBox);
  const uint16_t h2 = b.Node(0, LN_HEADER, kBox);
  const uint16_t f1 = b.Node(0, LN_FOOTER, kBox);
  const uint16_t f2 = b.Node(0, LN_FOOTER, kBox);
  const uint16_t article = b.Node(0, LN_ARTICLE, kBox);
  ASSERT_TRUE(b.ok());
  Adjust(t, 0);
  EXPECT_EQ(Children(t, 0), (std::vector<uint16_t>{h2, pic, h1, f1, article, f2}));
}

// An article whose first column holds title T1, block B, title T2,
// picture P, a table with one cell and a table with two cells.
struct Article {
  LTree t;
  RestoreBuilder b{t};
  uint16_t article = b.Node(0, LN_ARTICLE, kBox);
  uint16_t set = b.Node(article, LN_HCOLUMNSET, kBox);
  uint16_t col = b.Node(set, LN_HCOLUMN, kBox);
  uint16_t t1 = b.Block(col, LN_HTITLE, kBox, 96);
  uint16_t block = b.Block(col, LN_HTEXTBLOCK, kBox, 96);
  uint16_t t2 = b.Block(col, LN_VTITLE, kBox, 96);
  uint16_t pic = b.Node(col, LN_PICTURE, kBox);
  uint16_t table1 = b.Node(col, LN_TABLE, kBox);
  uint16_t cell1 = b.Node(table1, LN_CELL, kBox);
  uint16_t table2 = b.Node(col, LN_TABLE, kBox);
  uint16_t cell2a = b.Node(table2, LN_CELL, kBox);
  uint16_t cell2b = b.Node(table2, LN_CELL, kBox);
  uint16_t col2 = b.Node(set, LN_HCOLUMN, kBox);
  uint16_t pic2 = b.Node(col2, LN_PICTURE, kBox);
};

TEST(LNodeOrderAdjustor, KeptRegionsLiftTitlesPicturesAndSingleCellTables) {
  Article a;
  ASSERT_TRUE(a.b.ok());
  Adjust(a.t, OPTION_KEEP_REGIONS);
  EXPECT_EQ(Children(a.t, a.article),
            (std::vector<uint16_t>{a.table1, a.pic, a.t1, a.t2, a.set}));
  EXPECT_EQ(Children(a.t, a.col), (std::vector<uint16_t>{a.block, a.table2}));
  EXPECT_EQ(Children(a.t, a.col2), (std::vector<uint16_t>{a.pic2})) << "only the first column";

  Article plain;
  const std::string before = DumpTree(plain.t);
  Adjust(plain.t, 0);
  EXPECT_EQ(DumpTree(plain.t), before) << "without kept regions nothing is lifted";
}

TEST(LNodeOrderAdjustor, EmptiedColumnAndSetAreRemoved) {
  struct Case {
    const char* name;
    bool secondColumn;
  } cases[] = {{"the set's only column", false}, {"a set with another column", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LTree t;
    RestoreBuilder b(t);
    const uint16_t article = b.Node(0, LN_ARTICLE, kBox);
    const uint16_t set = b.Node(article, LN_HCOLUMNSET, kBox);
    const uint16_t col = b.Node(set, LN_HCOLUMN, kBox);
    const uint16_t pic = b.Node(col, LN_PICTURE, kBox);
    const uint16_t col2 = c.secondColumn ? b.Node(set, LN_HCOLUMN, kBox) : ds::kNoNode;
    if (c.secondColumn) b.Block(col2, LN_HTEXTBLOCK, kBox, 96);
    ASSERT_TRUE(b.ok());
    Adjust(t, OPTION_KEEP_REGIONS);
    EXPECT_FALSE(t.IsLive(col));
    EXPECT_TRUE(t.IsLive(pic));
    if (c.secondColumn) {
      EXPECT_EQ(Children(t, article), (std::vector<uint16_t>{pic, set}));
      EXPECT_EQ(Children(t, set), (std::vector<uint16_t>{col2}));
    } else {
      EXPECT_EQ(Children(t, article), (std::vector<uint16_t>{pic}));
      EXPECT_FALSE(t.IsLive(set));
    }
  }
}

TEST(LNodeOrderAdjustor, ArticlesWithoutSetOrColumnAreLeftAlone) {
  LTree t;
  RestoreBuilder b(t);
  b.Node(0, LN_ARTICLE, kBox);                   // no children
  const uint16_t a2 = b.Node(0, LN_ARTICLE, kBox);
  b.Node(a2, LN_HCOLUMNSET, kBox);               // a set without columns
  const uint16_t a3 = b.Node(0, LN_ARTICLE, kBox);
  const uint16_t title = b.Block(a3, LN_HTITLE, kBox, 96);  // no set first
  b.Block(title, LN_HTITLE, kBox, 96);
  const uint16_t footer = b.Node(0, LN_FOOTER, kBox);
  b.Node(0, LN_PICTURE, kBox);
  ASSERT_TRUE(b.ok());
  Adjust(t, OPTION_KEEP_REGIONS);
  EXPECT_EQ(t.GetLastChildId(0), footer);
  EXPECT_EQ(DumpTree(t, a2) + DumpTree(t, a3), "1#2{6#3}1#4{4#5{4#6}}");
}

// A random tree of the kinds the search looks into and those it does not,
// headers and footers at any depth (inside skipped nodes too), with some
// subtrees removed so that freed slots are reused and ids do not follow
// the order of the tree.
void RandomTree(LTree& t, uint32_t seed) {
  static constexpr uint16_t kKinds[] = {
      LN_ARTICLE,    LN_HCOLUMNSET, LN_VCOLUMNSET, LN_HCOLUMN, LN_VCOLUMN, LN_HEADER, LN_FOOTER,
      LN_HTITLE,     LN_VTITLE,     LN_HTEXTBLOCK, LN_PICTURE, LN_TABLE,   LN_CELL,   LN_PARAGRAPH,
      LN_VTEXTBLOCK, LN_HLINE};
  std::mt19937 rng(seed);
  RestoreBuilder b(t);
  std::vector<uint16_t> nodes{0};
  const int32_t n = 1 + static_cast<int32_t>(rng() % 60);
  for (int32_t i = 0; i < n; ++i) {
    if (nodes.size() > 2 && rng() % 8 == 0) {
      const uint16_t victim = nodes[1 + rng() % (nodes.size() - 1)];
      t._RemoveAt(victim);
      std::erase_if(nodes, [&](uint16_t id) { return !t.IsLive(id); });
      continue;
    }
    const uint16_t parent = nodes[rng() % nodes.size()];
    const uint16_t kind = kKinds[rng() % std::size(kKinds)];
    nodes.push_back(b.Node(parent, kind, kBox));
  }
  ASSERT_TRUE(b.ok());
}

// The search of the slots against the tree walk, and the whole pass in
// both forms, on thousands of random trees.
TEST(LNodeOrderAdjustor, SlotSearchMatchesTreeWalk) {
  for (uint32_t seed = 1; seed <= 4000; ++seed) {
    SCOPED_TRACE(seed);
    LTree t;
    RandomTree(t, seed);
    LNodeOrderAdjustor walk(&t);
    ASSERT_EQ(RunWalk(&t, &walk), WalkResult::kCompleted);
    LNodeOrderAdjustor slots(&t);
    ASSERT_TRUE(slots.FindHeaderFooter());
    EXPECT_EQ(slots.header, walk.header);
    EXPECT_EQ(slots.footer, walk.footer);

    for (bool keep : {false, true}) {
      LTree literal;
      LTree indexed;
      RandomTree(literal, seed);
      RandomTree(indexed, seed);
      LNodeOrderAdjustor a(&literal);
      a.literalForms = ds::kLiteralOutputWalk;
      a.Execute(keep);
      LNodeOrderAdjustor c(&indexed);
      c.Execute(keep);
      ASSERT_EQ(DumpTree(indexed), DumpTree(literal)) << keep;
    }
  }
  // A tree without a live root: nothing found, nothing changed.
  LTree empty;
  LNodeOrderAdjustor none(&empty);
  EXPECT_FALSE(none.FindHeaderFooter());
  none.Execute(true);
  EXPECT_EQ(none.header, ds::kNoNode);
}

}  // namespace
