// Removal of text lines without characters.
//
// The recogniser may report a text line and then no character for it. Such
// a line has no rectangle of its own and would only disturb the layout
// passes, so it is dropped right after the tree has been built:
//  1. Walk the tree from the root. Picture regions have no lines and are
//     skipped; every line is looked at (also in table cells) and its
//     characters are not entered.
//  2. A line is empty when none of its children is a character node. Its
//     id goes to the list; nothing is removed during the walk.
//  3. After the walk, each listed line that is still live is removed with
//     its subtree.
// If the list cannot grow, the walk ends early; the lines found so far are
// removed and the rest stay in the tree (harmless: a line without
// characters simply gives an empty line rectangle later).
#include "pagenorm/EmptyLineRemover.h"

#include "pagenorm/CIod2Xod.h"

int32_t EmptyLineRemover::OnEnterNode(uint16_t id) {
  const uint16_t kind = xod->RecordAt(id).kind();
  if (kind == XN_PICTURE) return WALK_SKIP;
  if (kind != XN_HLINE && kind != XN_VLINE) return WALK_CONTINUE;

  for (uint16_t c = xod->GetFirstChildId(id); xod->IsLive(c); c = xod->GetNextId(c)) {
    if (xod->RecordAt(c).kind() == XN_CHAR) return WALK_SKIP;
  }
  if (lines_.Add(id) < 0) return WALK_STOP;
  return WALK_SKIP;
}

bool EmptyLineRemover::Execute(XTree* tree) {
  xod = tree;
  lines_.count = 0;
  RunWalk(xod, this, 0);
  for (int32_t i = 0; i < lines_.count; ++i) {
    if (xod->IsLive(lines_[i])) xod->_RemoveAt(lines_[i]);
  }
  return true;
}

bool CIod2Xod::RemoveEmptyLine(XTree* tree) {
  EmptyLineRemover remover;
  remover.Execute(tree);
  return true;
}
