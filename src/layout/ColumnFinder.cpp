// Each finder resets its best values, walks the tree from the root and
// considers every column of its kinds that it reaches: the candidate's
// subtree is skipped after it is considered, as are the subtrees listed in
// the header, so a column already inside a set is never reached. Every
// other kind is descended into.
#include "layout/ColumnFinder.h"

namespace {

// Subtrees every column finder skips: titles, pictures, tables, headers
// and footers hold no free column.
bool SkippedByAll(uint16_t kind) {
  return kind == LN_HTITLE || kind == LN_VTITLE || kind == LN_PICTURE || kind == LN_TABLE ||
         kind == LN_HEADER || kind == LN_FOOTER;
}

}  // namespace

uint16_t HColumnFinder::Execute(LTree* tree, uint16_t order) {
  sld = tree;
  byOrder = static_cast<uint16_t>(order & 1u);
  found = ds::kNoNode;
  bestPos = 2147483647;
  bestOrder = 2147483647;
  RunWalk(tree, this);
  return found;
}

int32_t HColumnFinder::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  const uint16_t kind = n.kind();
  if (kind == LN_HCOLUMN) {
    if (byOrder != 0) {
      if (n.columnIndex() < bestOrder) {
        found = id;
        bestOrder = n.columnIndex();
      }
    } else if (n.rect().left < bestPos) {
      found = id;
      bestPos = n.rect().left;
    }
    return WALK_SKIP;
  }
  if (SkippedByAll(kind) || kind == LN_HCOLUMNSET || kind == LN_VCOLUMN) return WALK_SKIP;
  return WALK_CONTINUE;
}

uint16_t VColumnFinder::Execute(LTree* tree, uint16_t order) {
  sld = tree;
  byOrder = static_cast<uint16_t>(order & 1u);
  found = ds::kNoNode;
  bestPos = 2147483647;
  bestOrder = 2147483647;
  RunWalk(tree, this);
  return found;
}

int32_t VColumnFinder::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  const uint16_t kind = n.kind();
  if (kind == LN_VCOLUMN) {
    if (byOrder != 0) {
      if (n.columnIndex() < bestOrder) {
        found = id;
        bestOrder = n.columnIndex();
      }
    } else if (n.rect().top < bestPos) {
      found = id;
      bestPos = n.rect().top;
    }
    return WALK_SKIP;
  }
  if (SkippedByAll(kind) || kind == LN_VCOLUMNSET || kind == LN_HCOLUMN) return WALK_SKIP;
  return WALK_CONTINUE;
}

uint16_t CColumnFinder::Execute(LTree* tree, uint16_t order) {
  sld = tree;
  byOrder = static_cast<uint16_t>(order & 1u);
  found = ds::kNoNode;
  bestOrder = 2147483647;
  RunWalk(tree, this);
  return found;
}

int32_t CColumnFinder::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  const uint16_t kind = n.kind();
  if (kind == LN_HCOLUMN || kind == LN_VCOLUMN) {
    if (byOrder != 0 && n.columnIndex() < bestOrder) {
      found = id;
      bestOrder = n.columnIndex();
    }
    return WALK_SKIP;
  }
  if (SkippedByAll(kind) || kind == LN_HCOLUMNSET || kind == LN_VCOLUMNSET) return WALK_SKIP;
  return WALK_CONTINUE;
}
