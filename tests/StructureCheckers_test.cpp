// Structure checkers: the token dumps of an SLD tree and of a UDA.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore/SldTreeChecker.h"
#include "restore/UdaChecker.h"
#include "support/CheckerTokens.h"
#include "support/Fixtures.h"

namespace {

using dstest::LNode;
using dstest::R;

// The checkers hand back the context pointer they were constructed with, so it has to be the
// address of a std::vector<std::string>. The token text is copied into the vector and does not
// have to outlive the call.
void Collect(void* context, const char* token) {
  static_cast<std::vector<std::string>*>(context)->push_back(token);
}

class StructureCheckersTest : public ::testing::Test {
 protected:
  // The tree starts with its root, which takes id 0; that is why the tests pass 0 as the parent of
  // top-level nodes.
  StructureCheckersTest() {
    LNODE root = LNode(LN_ROOT, R(0, 0, 100, 100));
    sld.tree.AddRoot(root);
  }
  // Returns the new node's id, so calls nest from the outside in: Add(Add(table, LN_CELL),
  // LN_HLINE) puts a line into a cell of the table.
  uint16_t Add(uint16_t parent, uint16_t kind) {
    LNODE n = LNode(kind, R(0, 0, 1, 1));
    return sld.tree.AddLastBelow(n, parent);
  }
  uint16_t AddParagraph(uint16_t parent, uint16_t paraType) {
    LNODE n = LNode(LN_PARAGRAPH, R(0, 0, 1, 1));
    n.setParaType(paraType);
    return sld.tree.AddLastBelow(n, parent);
  }

  SLD sld;
};

TEST_F(StructureCheckersTest, SldTokensFollowTheWalk) {
  const uint16_t header = Add(0, LN_HEADER);
  const uint16_t headerColumn = Add(header, LN_HCOLUMN);
  const uint16_t headerBlock = Add(headerColumn, LN_HTEXTBLOCK);
  Add(Add(headerBlock, LN_HLINE), LN_CHAR);  // characters are not visited
  Add(header, LN_PICTURE);
  const uint16_t article = Add(0, LN_ARTICLE);
  Add(article, LN_VTITLE);
  const uint16_t set = Add(article, LN_VCOLUMNSET);
  const uint16_t column = Add(set, LN_VCOLUMN);
  const uint16_t block = Add(column, LN_VTEXTBLOCK);
  Add(AddParagraph(block, PARA_WHOLE), LN_VLINE);
  const uint16_t table = Add(0, LN_TABLE);
  Add(Add(table, LN_CELL), LN_HLINE);
  const uint16_t unknown = Add(0, 18);  // no token, content still visited
  Add(unknown, LN_HTITLE);
  Add(0, LN_FOOTER);

  // The literal is broken up to follow the nesting. Kind 18 leaves no trace of its own, but its
  // title still gives the second {TT}; the first comes from the vertical title in the article, so
  // both title kinds share a token.
  EXPECT_EQ(dstest::SldTokens(&sld),
            "\n{R"
            "{Header{C{TB{L}TB}C}{PIC}Header}"
            "\n{A{TT}{CS{C{TB{PT{L}P}TB}C}CS}A}\n"
            "{TAB{Cell{L}CELL}TAB}"
            "{TT}"
            "{FooterFooter}"
            "R}\n");
  // The tree overload walks the same way.
  EXPECT_EQ(dstest::SldTokens(&sld.tree), dstest::SldTokens(&sld));
}

TEST_F(StructureCheckersTest, EachTokenReachesTheSinkOnItsOwn) {
  struct Case {
    uint16_t paraType;
    const char* token;
  } cases[] = {
      {PARA_WHOLE, "{PT"}, {PARA_FIRST_PART, "{PTC"}, {PARA_LAST_PART, "{PCT"},
      {PARA_MIDDLE_PART, "{PCTC"}, {0, "{P"}, {9, "{P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // The fixture has already added a root. Freeing first gives each case a tree with a single
    // paragraph, again below id 0.
    sld.Free();
    LNODE root = LNode(LN_ROOT, R(0, 0, 100, 100));
    sld.tree.AddRoot(root);
    AddParagraph(0, c.paraType);
    std::vector<std::string> tokens;
    SldTreeChecker checker(&Collect, &tokens);
    EXPECT_TRUE(checker.Execute(&sld));
    // Comparing a vector instead of joined text pins where one token ends and the next begins: the
    // line breaks belong to the root's tokens, and P} closes all paragraph types alike. Types 0
    // and 9 fall back to the plain {P.
    EXPECT_EQ(tokens, (std::vector<std::string>{"\n{R", c.token, "P}", "R}\n"}));
  }
}

TEST_F(StructureCheckersTest, NothingToWalkOrNowhereToWrite) {
  SldTreeChecker dropping;  // null sink: tokens are dropped
  EXPECT_TRUE(dropping.Execute(&sld));

  SLD empty;
  std::vector<std::string> tokens;
  SldTreeChecker checker(&Collect, &tokens);
  // Without a root the walk fails before the first token, so not even the root's opening token
  // reaches the sink.
  EXPECT_FALSE(checker.Execute(&empty));
  EXPECT_FALSE(checker.Execute(static_cast<LTree*>(nullptr)));
  EXPECT_TRUE(tokens.empty());
}

TEST(UdaChecker, OneTokenPerStructureRecord) {
  UDA uda;
  // The records form a flat list, so there are no closing tokens. Twelve records give eight
  // tokens: the word, the two characters and the unknown kind 9 give none.
  for (int kind : {NODE_PAGE, NODE_ZONE, NODE_REGION, NODE_CELL, NODE_REGION, NODE_PARA,
                        NODE_LINE, NODE_WORD, NODE_CHAR, NODE_CHAR, 9, NODE_LINE}) {
    JNODE n;
    n.setKind(static_cast<uint16_t>(kind));
    ASSERT_GE(uda.Add(n), 0);
  }
  std::vector<std::string> tokens;
  UdaChecker checker(&Collect, &tokens);
  EXPECT_TRUE(checker.Execute(&uda));
  EXPECT_EQ(tokens, (std::vector<std::string>{"{Page", "{Zone", "{Region", "{Cell", "{Region",
                                              "{Para", "{Line", "{Line"}));

  UDA empty;
  EXPECT_EQ(dstest::UdaTokens(&empty), "");
  UdaChecker dropping;
  EXPECT_TRUE(dropping.Execute(&uda));
}

}  // namespace
