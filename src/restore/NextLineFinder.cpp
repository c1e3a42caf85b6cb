// Next line in reading order: a depth-first walk that notes when it has
// passed the previous line and stops at the first line after it.
#include "restore/NextLineFinder.h"

#include "restore/LineWalk.h"
#include "tree/PassForm.h"

uint16_t NextLineFinder::Execute(LTree* tree, uint16_t subtree, uint16_t prevLine) {
  tree_ = tree;
  prevLine_ = prevLine;
  // Without a previous line the walk counts as already past it, so the first line met is the
  // result.
  passed_ = prevLine == ds::kNoNode;
  found_ = ds::kNoNode;
  RunWalk(tree, this, subtree);
  return found_;
}

int32_t NextLineFinder::OnEnterNode(uint16_t id) {
  switch (tree_->GetAt(id).kind()) {
    case LN_PICTURE:
    case LN_TABLE:
    case LN_PARAGRAPH:
      return WALK_SKIP;
    case LN_HLINE:
    case LN_VLINE:
      // Tested before the comparison below, so that the previous line is not returned as its own
      // successor.
      if (passed_) {
        found_ = id;
        return WALK_STOP;
      }
      if (id == prevLine_) passed_ = true;
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

uint16_t NextLineFinder::Continue(const LTree* tree, uint16_t subtree, uint16_t prevLine) {
  const LineWalk walk(tree, subtree, true);
  if (prevLine == ds::kNoNode) return walk.First();
  // A previous line inside a table, say, is not entered by the walk; the result is then 65535,
  // just as Execute finds nothing when passed_ stays false.
  return walk.Enters(prevLine) ? walk.NextAfter(prevLine) : ds::kNoNode;
}

uint16_t NextLineFinder::Find(LTree* tree, uint16_t subtree, uint16_t prevLine,
                              uint32_t literalForms) {
  // By default the search resumes at prevLine through the links, sparing a walk over everything
  // before it.
  if (!ds::UseLiteral(literalForms, ds::kLiteralNextLine)) return Continue(tree, subtree, prevLine);
  NextLineFinder finder;
  return finder.Execute(tree, subtree, prevLine);
}
