// Union checkers of column growth and column merge: may a column be
// widened to take in a candidate node without covering a foreign line?
//
// Execute(sld, column, candidate) copies the column's and the candidate's
// rectangles from the tree, forms their union and walks the whole tree
// from the root. A text line of the checker's direction that intersects
// the union but neither of the two rectangles blocks: the result is then
// false and the walk stops at once. The column's own subtree and the
// candidate's subtree are not looked into; titles, lines of the other
// direction, pictures, tables, headers, footers, column sets and articles
// never block (their subtrees are skipped). Returns true when nothing
// blocks. Reads only, allocates nothing. This walk is the literal form of
// the check; ColumnUnionChecks below chooses between it and the index.
// REQUIRES: `column` and `candidate` are live ids of `sld`.
#ifndef DOCSTRUCT_LAYOUT_COLUMNUNIONCHECKER_H_
#define DOCSTRUCT_LAYOUT_COLUMNUNIONCHECKER_H_

#include <cstdint>

#include "layout/ColumnUnionIndex.h"
#include "layout/SLD.h"
#include "tree/JTreeClient.h"

// Horizontal writing: LN_HCOLUMN, LN_HTEXTBLOCK, LN_HLINE.
class HColumnUnionChecker : JTreeClient {
 public:
  bool Execute(LTree* tree, uint16_t column, uint16_t candidate);
  int32_t OnEnterNode(uint16_t id) override;

  // The line that stopped the last Execute that returned false.
  uint16_t blocker = ds::kNoNode;

 private:
  LTree* sld = nullptr;
  uint16_t column = 0;
  uint16_t candidate = 0;
  uint8_t passed = 1;
  QP_RECT_T unionRect{};
  QP_RECT_T columnRect{};
  QP_RECT_T candidateRect{};
};

// Vertical writing: LN_VCOLUMN, LN_VTEXTBLOCK, LN_VLINE.
class VColumnUnionChecker : JTreeClient {
 public:
  bool Execute(LTree* tree, uint16_t column, uint16_t candidate);
  int32_t OnEnterNode(uint16_t id) override;

  // The line that stopped the last Execute that returned false.
  uint16_t blocker = ds::kNoNode;

 private:
  LTree* sld = nullptr;
  uint16_t column = 0;
  uint16_t candidate = 0;
  uint8_t passed = 1;
  QP_RECT_T unionRect{};
  QP_RECT_T columnRect{};
  QP_RECT_T candidateRect{};
};

// The union checks of one column growth or column merge pass, in the form
// the stage's literal-form mask selects. With ds::kLiteralColumnUnion set
// every check is the walk above. Otherwise a ColumnUnionIndex per
// direction is built at the first check of that direction and answers the
// checks; when its storage cannot be had the walk answers them all, and a
// check the index cannot answer (ColumnUnionIndex::Answer::kUnknown) is
// answered by the walk. The answers are those of the walk in every case.
// The pass may move, add and change nodes between checks as column growth
// and merge do (the index's validity rules, ColumnUnionIndex.h). Allocates
// the index storage from the memory service; frees it when destroyed.
class ColumnUnionChecks {
 public:
  // With `holdersKept` the pass promises what ColumnUnionIndex::Build's
  // `reachableOnly` asks (the tree changes only as column growth changes
  // it): the indexes then leave out the lines the walk can never reach.
  explicit ColumnUnionChecks(uint32_t literalForms, bool holdersKept = false);

  // True when `candidate` may join `column`: the answer of
  // HColumnUnionChecker (`horizontal`) or VColumnUnionChecker. When the
  // answer is false and `blocker` is given, *blocker becomes a line that
  // blocks: reached by the walk, overlapping the union and neither
  // rectangle.
  // REQUIRES: `column` and `candidate` are live ids of `sld`; one tree per
  // object.
  bool UnionIsFree(LTree* sld, uint16_t column, uint16_t candidate, bool horizontal,
                   uint16_t* blocker = nullptr);

  // The nearest line beyond the column's far edge in its lane
  // (ColumnUnionIndex::Nearest), from the index of the direction: true
  // with *line, *rect and *owner when the index names one; false when
  // there is none, when the checks are literal, or when the index cannot
  // tell (nothing may then be concluded from it).
  // REQUIRES: as UnionIsFree; the column's rectangle is not empty.
  bool NearestBeyond(LTree* sld, uint16_t column, bool horizontal, uint16_t* line,
                     QP_RECT_T* rect, uint16_t* owner);

  // Whether every check is the literal walk.
  bool Literal() const { return literal; }

 private:
  enum class State : uint8_t { kNotBuilt, kReady, kUnavailable };
  // The index of the direction, built at its first use; null when the
  // checks are literal or its storage cannot be had.
  ColumnUnionIndex* Index(const LTree* sld, bool horizontal);
  bool literal;
  bool holdersKept;
  State hState = State::kNotBuilt;
  State vState = State::kNotBuilt;
  ColumnUnionIndex hIndex;
  ColumnUnionIndex vIndex;
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNUNIONCHECKER_H_
