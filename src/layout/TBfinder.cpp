// Text-block finders.
//
// Each finder walks the SLD depth-first from the root and keeps the best
// candidate seen so far:
//  1. Execute resets found (65535), bestOrder (INT32_MAX) and, for the
//     position finders, bestPos (INT32_MAX for the least top, 0 for the
//     greatest right), then walks the tree.
//  2. OnEnterNode looks at the kind of the node. A candidate kind is tested
//     and then always skipped (its lines are of no interest); the kinds that
//     can never hold a candidate for this finder (columns, headers, footers,
//     the other direction's blocks, and titles for HTBfinder and VTBfinder)
//     are skipped; everything else (root, articles, column sets) is
//     descended into.
//  3. Comparisons are strict, so the first of equal candidates in walk order
//     stays the best.
// Pictures and tables compete only in order mode and only while their
// regionState differs from the wanted mark (the column merge marks a picture
// with 1 once it has a column of its own, so asking for mark 1 finds the
// pictures still without one).
#include "layout/TBfinder.h"

namespace {

// Order mode for pictures and tables, shared by the three finders.
bool TakeRegionByOrder(const LNODE& n, uint16_t wantedMark, int32_t& bestOrder) {
  if (n.regionState() == wantedMark) return false;
  if (static_cast<int32_t>(n.regionIndex()) >= bestOrder) return false;
  bestOrder = n.regionIndex();
  return true;
}

}  // namespace

uint16_t HTBfinder::Execute(LTree* tree, uint16_t mark, uint16_t order) {
  sld = tree;
  wantedMark = mark;
  byOrder = static_cast<uint16_t>(order & 1u);
  found = ds::kNoNode;
  bestOrder = 2147483647;
  bestPos = 2147483647;
  RunWalk(sld, this);
  return found;
}

int32_t HTBfinder::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  switch (n.kind()) {
    case LN_HTEXTBLOCK:
      if (n.mark() != wantedMark) return WALK_SKIP;
      if (byOrder != 0) {
        if (static_cast<int32_t>(n.orderKey()) < bestOrder) {
          found = id;
          bestOrder = n.orderKey();
        }
      } else if (n.rect().top < bestPos) {
        found = id;
        bestPos = n.rect().top;
      }
      return WALK_SKIP;
    case LN_PICTURE:
    case LN_TABLE:
      if (byOrder != 0 && TakeRegionByOrder(n, wantedMark, bestOrder)) found = id;
      return WALK_SKIP;
    case LN_HTITLE:
    case LN_VTITLE:
    case LN_HCOLUMN:
    case LN_VCOLUMN:
    case LN_VTEXTBLOCK:
    case LN_HEADER:
    case LN_FOOTER:
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

uint16_t VTBfinder::Execute(LTree* tree, uint16_t mark, uint16_t order) {
  sld = tree;
  wantedMark = mark;
  byOrder = static_cast<uint16_t>(order & 1u);
  found = ds::kNoNode;
  bestOrder = 2147483647;
  bestPos = 0;
  RunWalk(sld, this);
  return found;
}

int32_t VTBfinder::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  switch (n.kind()) {
    case LN_VTEXTBLOCK:
      if (n.mark() != wantedMark) return WALK_SKIP;
      if (byOrder != 0) {
        if (static_cast<int32_t>(n.orderKey()) < bestOrder) {
          found = id;
          bestOrder = n.orderKey();
        }
      } else if (n.rect().right > bestPos) {
        found = id;
        bestPos = n.rect().right;
      }
      return WALK_SKIP;
    case LN_PICTURE:
    case LN_TABLE:
      if (byOrder != 0 && TakeRegionByOrder(n, wantedMark, bestOrder)) found = id;
      return WALK_SKIP;
    case LN_HTITLE:
    case LN_VTITLE:
    case LN_HCOLUMN:
    case LN_VCOLUMN:
    case LN_HTEXTBLOCK:
    case LN_HEADER:
    case LN_FOOTER:
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

uint16_t TBfinder::Execute(LTree* tree, uint16_t mark, uint16_t order) {
  sld = tree;
  wantedMark = mark;
  byOrder = static_cast<uint16_t>(order & 1u);
  found = ds::kNoNode;
  bestOrder = 2147483647;
  RunWalk(sld, this);
  return found;
}

int32_t TBfinder::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  switch (n.kind()) {
    case LN_HTITLE:
    case LN_VTITLE:
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK:
      if (byOrder != 0 && n.mark() == wantedMark &&
          static_cast<int32_t>(n.orderKey()) < bestOrder) {
        found = id;
        bestOrder = n.orderKey();
      }
      return WALK_SKIP;
    case LN_PICTURE:
    case LN_TABLE:
      if (byOrder != 0 && TakeRegionByOrder(n, wantedMark, bestOrder)) found = id;
      return WALK_SKIP;
    case LN_HCOLUMN:
    case LN_VCOLUMN:
    case LN_HEADER:
    case LN_FOOTER:
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}
