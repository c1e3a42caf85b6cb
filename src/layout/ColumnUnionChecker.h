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
// blocks. Reads only, allocates nothing.
// REQUIRES: `column` and `candidate` are live ids of `sld`.
#ifndef DOCSTRUCT_LAYOUT_COLUMNUNIONCHECKER_H_
#define DOCSTRUCT_LAYOUT_COLUMNUNIONCHECKER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

// Horizontal writing: LN_HCOLUMN, LN_HTEXTBLOCK, LN_HLINE.
class HColumnUnionChecker : JTreeClient {
 public:
  bool Execute(LTree* tree, uint16_t column, uint16_t candidate);
  int32_t OnEnterNode(uint16_t id) override;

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

 private:
  LTree* sld = nullptr;
  uint16_t column = 0;
  uint16_t candidate = 0;
  uint8_t passed = 1;
  QP_RECT_T unionRect{};
  QP_RECT_T columnRect{};
  QP_RECT_T candidateRect{};
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNUNIONCHECKER_H_
