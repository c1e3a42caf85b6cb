// Column-set collection: a walk from the root that appends each column set
// it meets and does not look inside it; every other node is descended. A
// failed growth of the id array stops the walk, and the search fails.
#include "restore/ColumnFinder.h"

bool ColumnFinder::Execute(LTree* tree) {
  tree_ = tree;
  return RunWalk(tree, this) == WalkResult::kCompleted;
}

int32_t ColumnFinder::OnEnterNode(uint16_t id) {
  const uint16_t kind = tree_->RecordAt(id).kind();
  if ((kind == LN_HLINE || kind == LN_VLINE) &&
      !ds::UseLiteral(literalForms, ds::kLiteralColumnSetWalk))
    return WALK_SKIP;
  if (kind != LN_HCOLUMNSET && kind != LN_VCOLUMNSET) return WALK_CONTINUE;
  return columnSets.Add(id) < 0 ? WALK_STOP : WALK_SKIP;
}
