// Reading-order adjustment.
//
//   1. A walk finds the page header and footer.
//   2. The header is moved to the front of the root's children.
//   3. With the input regions kept, for every article A at the root (the
//      next one read before A is worked on): S = A's first child (its
//      column set) and C = S's first child (its first column). C's
//      children are taken in order: the first title becomes A's first
//      child and every further title follows the title moved before it
//      (the titles keep their order); a picture, or a table with exactly
//      one cell, becomes A's first child. A column left empty is removed,
//      and then the column set if it has no column left.
//   4. The footer is moved to the end of the root's children.
//
// A column holding title T1, block B, title T2 and picture P thus gives
// the article the children P, T1, T2, S. An article whose first child is
// not a column set, or whose set has no column, has nothing to lift and
// is left alone.
#include "restore/LNodeOrderAdjustor.h"

#include "restore/Sld2Uda.h"

namespace {

int32_t ChildCount(const LTree* tree, uint16_t id) {
  int32_t n = 0;
  for (uint16_t c = tree->GetFirstChildId(id); tree->IsLive(c); c = tree->GetNextId(c)) ++n;
  return n;
}

// What the header and footer search does at a node of kind `kind`:
// remembers a header or footer in `header` / `footer` and tells whether
// its children are looked at (blocks, titles, pictures, tables, headers
// and footers are not).
bool LookAt(uint16_t kind, uint16_t id, uint16_t* header, uint16_t* footer) {
  switch (kind) {
    case LN_HEADER:
      *header = id;
      return false;
    case LN_FOOTER:
      *footer = id;
      return false;
    case LN_HTITLE:
    case LN_VTITLE:
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK:
    case LN_PICTURE:
    case LN_TABLE:
      return false;
    default:
      return true;
  }
}

}  // namespace

void LNodeOrderAdjustor::Execute(bool keepRegions) {
  header = ds::kNoNode;
  footer = ds::kNoNode;
  if (ds::UseLiteral(literalForms, ds::kLiteralOutputWalk)) {
    if (RunWalk(tree_, this) == WalkResult::kNotStarted) return;
  } else if (!FindHeaderFooter()) {
    return;
  }
  if (tree_->IsLive(header) && tree_->GetFirstChildId(0) != header) tree_->MoveFirstBelow(header, 0);
  if (keepRegions) {
    uint16_t a = tree_->GetFirstChildId(0);
    while (tree_->IsLive(a)) {
      const uint16_t next = tree_->GetNextId(a);
      if (tree_->GetAt(a).kind() == LN_ARTICLE) LiftFirstColumn(a);
      a = next;
    }
  }
  if (tree_->IsLive(footer) && tree_->GetLastChildId(0) != footer) tree_->MoveLastBelow(footer, 0);
}

int32_t LNodeOrderAdjustor::OnEnterNode(uint16_t id) {
  return LookAt(tree_->GetAt(id).kind(), id, &header, &footer) ? WALK_CONTINUE : WALK_SKIP;
}

// The tree walk reads a node's next sibling before it enters the node, and
// the search changes nothing, so going down to the first child and, at a
// node without children to look at, on to the next sibling of the node or
// of its nearest ancestor that has one meets the nodes in the walk's order.
bool LNodeOrderAdjustor::FindHeaderFooter() {
  if (!tree_->IsLive(0)) return false;
  const LTree::Slot* slots = tree_->entries;
  uint16_t id = 0;
  for (;;) {
    const LTree::Slot& slot = slots[id];
    if (LookAt(slot.record.kind(), id, &header, &footer) && tree_->IsLive(slot.firstChild)) {
      id = slot.firstChild;
      continue;
    }
    while (id != 0 && !tree_->IsLive(slots[id].next)) id = slots[id].parent;
    if (id == 0) return true;
    id = slots[id].next;
  }
}

void LNodeOrderAdjustor::LiftFirstColumn(uint16_t article) {
  const uint16_t set = tree_->GetFirstChildId(article);
  if (!tree_->IsLive(set)) return;
  const uint16_t setKind = tree_->GetAt(set).kind();
  if (setKind != LN_HCOLUMNSET && setKind != LN_VCOLUMNSET) return;
  const uint16_t column = tree_->GetFirstChildId(set);
  if (!tree_->IsLive(column)) return;
  uint16_t lastTitle = ds::kNoNode;
  uint16_t c = tree_->GetFirstChildId(column);
  while (tree_->IsLive(c)) {
    const uint16_t next = tree_->GetNextId(c);
    switch (tree_->GetAt(c).kind()) {
      case LN_HTITLE:
      case LN_VTITLE:
        if (lastTitle == ds::kNoNode ? tree_->MoveFirstBelow(c, article)
                                     : tree_->MoveAfter(c, lastTitle))
          lastTitle = c;
        break;
      case LN_PICTURE:
        tree_->MoveFirstBelow(c, article);
        break;
      case LN_TABLE:
        if (ChildCount(tree_, c) == 1) tree_->MoveFirstBelow(c, article);
        break;
      default:
        break;
    }
    c = next;
  }
  if (tree_->IsLive(tree_->GetFirstChildId(column))) return;
  tree_->_RemoveAt(column);
  if (!tree_->IsLive(tree_->GetFirstChildId(set))) tree_->_RemoveAt(set);
}

void Sld2Uda::AdjustLNodeSequence(LTree* tree) {
  LNodeOrderAdjustor adjustor(tree);
  adjustor.literalForms = literalForms;
  adjustor.Execute((options & OPTION_KEEP_REGIONS) != 0);
}
