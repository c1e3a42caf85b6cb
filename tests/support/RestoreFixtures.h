// Builders for the small SLD trees of the restoration tests: column sets,
// columns, text blocks and lines with characters, as stage 2 leaves them.
// Every call returns the new node's id, 65535 when the insertion failed;
// ok() tells whether every insertion so far succeeded (for the
// allocation-failure sweeps, which build the tree inside the scenario).
#ifndef DOCSTRUCT_TESTS_SUPPORT_RESTOREFIXTURES_H_
#define DOCSTRUCT_TESTS_SUPPORT_RESTOREFIXTURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "docstruct/docstruct.h"
#include "layout/SLD.h"

namespace dstest {

class RestoreBuilder {
 public:
  // Makes the root (LN_ROOT) of an empty tree.
  explicit RestoreBuilder(LTree& tree);

  bool ok() const { return ok_; }
  LTree& tree() { return t_; }

  // Any record appended as the last child of `parent`.
  uint16_t Add(uint16_t parent, const LNODE& node);
  // A node with only kind and rect set.
  uint16_t Node(uint16_t parent, uint16_t lnKind, QP_RECT_T rect);
  // A text block or title with its fontSize (eighths of a pixel).
  uint16_t Block(uint16_t parent, uint16_t lnKind, QP_RECT_T rect, uint16_t fontSize);
  // A line (LN_HLINE below a horizontal block or title, LN_VLINE below a
  // vertical one) with lineFontSize `fontSize` and the centre line of its
  // rect in eighths of a pixel, holding one visible character 'x' that
  // covers the whole line; `chars` = false leaves the line empty.
  uint16_t Line(uint16_t block, QP_RECT_T rect, uint16_t fontSize, bool chars = true);
  // A character appended to `line`.
  uint16_t Char(uint16_t line, uint16_t code, QP_RECT_T rect);
  // A line whose centre line is given explicitly.
  uint16_t LineAt(uint16_t block, QP_RECT_T rect, uint16_t fontSize, uint16_t centerLine);

 private:
  uint16_t Check(uint16_t id);
  LTree& t_;
  bool ok_ = true;
};

// The children of `id`, in order.
std::vector<uint16_t> Children(const LTree& tree, uint16_t id);
// The code of the last child of a line (0 when it has none).
uint16_t LastCharCode(const LTree& tree, uint16_t line);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_RESTOREFIXTURES_H_
