// Builders and checks for the column, column-set and article tests: an SLD
// page filled block by block, with lines spread evenly over each block.
#ifndef DOCSTRUCT_TESTS_SUPPORT_COLUMNFIXTURES_H_
#define DOCSTRUCT_TESTS_SUPPORT_COLUMNFIXTURES_H_

#include <cstdint>
#include <functional>
#include <string>

#include "docstruct/docstruct.h"
#include "layout/SLD.h"

namespace dstest {

// An SLD whose root is made by the constructor.
class ColumnPage {
 public:
  ColumnPage();

  LTree& tree() { return sld_.tree; }
  LTree* operator->() { return &sld_.tree; }

  // A text block or title of `kind` under `parent` with `lines` lines that
  // share the rectangle evenly: horizontal lines top to bottom, vertical
  // lines right to left (the first line is the rightmost). A line's
  // centerLine is 8 x its centre (y for horizontal, x for vertical lines).
  // The block carries mark 1, the given fontSize and sizeSamples, and the
  // neighbour slots empty (65535). Returns the id.
  uint16_t Block(uint16_t kind, QP_RECT_T rect, int lines = 1, uint16_t parent = 0,
                 uint16_t fontSize = 80, uint16_t sizeSamples = 10);
  // Any node with kind and rect only.
  uint16_t Node(uint16_t kind, QP_RECT_T rect, uint16_t parent = 0);
  // A picture or table with its regionIndex.
  uint16_t Region(uint16_t kind, QP_RECT_T rect, uint16_t regionIndex, uint16_t parent = 0);

  // Fills the slot array to its capacity with nodes that no column or
  // article pass looks at (characters under a header), so that the next
  // insertion has to grow the storage.
  void FillToCapacity();

  LNODE Get(uint16_t id) const { return sld_.tree.GetAt(id); }
  void Edit(uint16_t id, const std::function<void(LNODE&)>& change);

  // Kinds and ids of the tree, as DumpTree, but without the lines and
  // characters (the structure above the blocks).
  std::string Outline(uint16_t from = 0) const;
  // Ids of the children of `id` in order, e.g. "3 5 7".
  std::string Children(uint16_t id) const;
  int ChildCount(uint16_t id) const;

 private:
  SLD sld_;
};

// The steps of the layout stage after text-block formation, on a prepared
// SLD, in the stage's order: classification (when `classify`), neighbour
// search and connection parameters for every text block at the root, then
// the column and column-set passes of the mode and article growth.
// `literalForms` is the stage's literal-form mask. Returns the result of
// the last pass that ran.
bool RunColumnStages(LTree* sld, bool regionMode, bool classify = false,
                     uint32_t literalForms = 0);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_COLUMNFIXTURES_H_
