// The continuing line walk: see LineWalk.h. The steps follow JTree's
// depth-first walk node for node: a node is entered, a line or a skipped
// node ends there (the walk goes on with its next sibling), any other
// node's children are entered in order, and after the last child the walk
// goes on with the parent's next sibling; at the start node it ends.
#include "restore/LineWalk.h"

uint16_t LineWalk::First() const {
  if (!tree_->IsLive(subtree_)) return ds::kNoNode;
  return FirstFrom(subtree_);
}

bool LineWalk::Enters(uint16_t line) const {
  if (!tree_->IsLive(line) || !IsLine(tree_->GetAt(line).kind())) return false;
  if (line == subtree_) return true;
  uint16_t p = tree_->GetParentId(line);
  for (int32_t steps = 0; tree_->IsLive(p) && steps < tree_->count; ++steps) {
    const uint16_t kind = tree_->GetAt(p).kind();
    if (Skips(kind) || IsLine(kind)) return false;
    if (p == subtree_) return true;
    p = tree_->GetParentId(p);
  }
  return false;  // not below the start
}

uint16_t LineWalk::NextAfter(uint16_t node) const {
  const uint16_t n = Following(node);
  return n == ds::kNoNode ? ds::kNoNode : FirstFrom(n);
}

uint16_t LineWalk::Following(uint16_t node) const {
  for (int32_t steps = 0; tree_->IsLive(node) && steps < tree_->count; ++steps) {
    if (node == subtree_) return ds::kNoNode;
    const uint16_t next = tree_->GetNextId(node);
    if (tree_->IsLive(next)) return next;
    node = tree_->GetParentId(node);
  }
  return ds::kNoNode;
}

uint16_t LineWalk::FirstFrom(uint16_t node) const {
  for (int32_t steps = 0; tree_->IsLive(node) && steps <= tree_->count; ++steps) {
    const uint16_t kind = tree_->GetAt(node).kind();
    if (IsLine(kind)) return node;
    const uint16_t child = Skips(kind) ? ds::kNoNode : tree_->GetFirstChildId(node);
    node = tree_->IsLive(child) ? child : Following(node);
  }
  return ds::kNoNode;
}
