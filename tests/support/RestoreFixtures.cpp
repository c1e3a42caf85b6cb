/*
 * Appends records to a tree, with one failure flag shared by all insertions. The typed helpers
 * fill a record and pass it to Add, which ends in Check. Once an insertion yields 65535 the flag
 * stays false, and later calls return 65535 without touching the tree, so ok() can be tested once
 * at the end. Two free functions read children back.
 */
#include "support/RestoreFixtures.h"

#include "support/Fixtures.h"

namespace dstest {

RestoreBuilder::RestoreBuilder(LTree& tree) : t_(tree) {
  LNODE root = LNode(LN_ROOT, R(0, 0, 0, 0));
  ok_ = t_.AddRoot(root);
}

uint16_t RestoreBuilder::Check(uint16_t id) {
  if (id == 65535) ok_ = false;
  return id;
}

uint16_t RestoreBuilder::Add(uint16_t parent, const LNODE& node) {
  if (!ok_) return 65535;
  LNODE copy = node;
  return Check(t_.AddLastBelow(copy, parent));
}

uint16_t RestoreBuilder::Node(uint16_t parent, uint16_t lnKind, QP_RECT_T rect) {
  return Add(parent, LNode(lnKind, rect));
}

uint16_t RestoreBuilder::Block(uint16_t parent, uint16_t lnKind, QP_RECT_T rect,
                               uint16_t fontSize) {
  LNODE n = LNode(lnKind, rect);
  n.setFontSize(fontSize);
  return Add(parent, n);
}

uint16_t RestoreBuilder::LineAt(uint16_t block, QP_RECT_T rect, uint16_t fontSize,
                                uint16_t centerLine) {
  // Tested before GetAt, as `block` may itself be the 65535 of a failed insertion.
  if (!ok_) return 65535;
  const uint16_t blockKind = t_.GetAt(block).kind();
  const bool vertical = blockKind == LN_VTEXTBLOCK || blockKind == LN_VTITLE;
  return Add(block, LLine(vertical ? LN_VLINE : LN_HLINE, rect, centerLine, fontSize));
}

uint16_t RestoreBuilder::Line(uint16_t block, QP_RECT_T rect, uint16_t fontSize, bool chars) {
  if (!ok_) return 65535;
  const uint16_t blockKind = t_.GetAt(block).kind();
  const bool vertical = blockKind == LN_VTEXTBLOCK || blockKind == LN_VTITLE;
  // Sum of both edges, twice the centre; times 4 gives eighths: top 10 and bottom 20 give 30 * 4 =
  // 120 = 15 * 8. The cast keeps the low 16 bits, so centres from 8192 pixels up wrap.
  const int64_t mid = vertical ? (static_cast<int64_t>(rect.left) + rect.right)
                               : (static_cast<int64_t>(rect.top) + rect.bottom);
  const uint16_t line = LineAt(block, rect, fontSize, static_cast<uint16_t>(mid * 4));
  if (chars) Char(line, 'x', rect);
  return line;
}

uint16_t RestoreBuilder::Char(uint16_t line, uint16_t code, QP_RECT_T rect) {
  return Add(line, LChar(code, rect));
}

std::vector<uint16_t> Children(const LTree& tree, uint16_t id) {
  std::vector<uint16_t> out;
  for (uint16_t c = tree.GetFirstChildId(id); tree.IsLive(c); c = tree.GetNextId(c))
    out.push_back(c);
  return out;
}

uint16_t LastCharCode(const LTree& tree, uint16_t line) {
  const uint16_t c = tree.GetLastChildId(line);
  return tree.IsLive(c) ? tree.GetAt(c).charCode() : 0;
}

}  // namespace dstest
