// Obstacle checks between two lines.
//
// span = union of the two lines' rectangles. The XOD check looks first in
// the two lines' own regions (where an obstacle is most likely), then in the
// whole tree; every node of kind picture, table or line other than the two
// lines themselves is tested against span: an intersection fails the check
// and stops the walk, no intersection skips the node (a table's cells are
// not looked into unless the table itself meets span, and then it is the
// obstacle). Regions, cells and characters are descended into.
// The SLD check tests every LN_HLINE / LN_VLINE the same way and descends
// into everything else (blocks, columns, headers, tables, cells).
#include "layout/NextXLtoXLchecker.h"

#include "layout/GrowthIndex.h"
#include "platform/RectUtil.h"

namespace {

bool Meets(const QP_RECT_T& r, const QP_RECT_T& span) {
  QP_RECT_T overlap;
  return rgW32_IntersectRect(&overlap, &r, &span) != 0;
}

}  // namespace

bool NextXLtoXLchecker::Execute(XTree* tree, uint16_t a, uint16_t b, GrowthIndex* index) {
  xod = tree;
  lineA = a;
  lineB = b;
  passed = 1;
  if (!xod->IsLive(a) || !xod->IsLive(b)) return false;  // no pair to check
  const QP_RECT_T ra = xod->GetAt(a).rect();
  const QP_RECT_T rb = xod->GetAt(b).rect();
  rgW32_UnionRect(&span, &ra, &rb);
  if (index != nullptr && index->OwnsLine(a) && index->OwnsLine(b)) {
    passed = index->XodObstacle(xod, span, ra, a, b, false) ? 0 : 1;
    return passed != 0;
  }
  RunWalk(xod, this, xod->GetParentId(lineA));
  if (passed != 0) RunWalk(xod, this, xod->GetParentId(lineB));
  if (passed != 0) RunWalk(xod, this);
  return passed != 0;
}

int32_t NextXLtoXLchecker::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  switch (n.kind()) {
    case XN_PICTURE:
    case XN_TABLE:
    case XN_HLINE:
    case XN_VLINE:
      if (id == lineA || id == lineB) return WALK_CONTINUE;
      if (Meets(n.rect(), span)) {
        passed = 0;
        return WALK_STOP;
      }
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

bool NextXLtoXLcheckerSLD::Execute(XTree* xtree, LTree* ltree, uint16_t a, uint16_t b,
                                   GrowthIndex* index) {
  xod = xtree;
  sld = ltree;
  lineA = a;
  lineB = b;
  passed = 1;
  if (!xod->IsLive(a) || !xod->IsLive(b)) return false;  // no pair to check
  const QP_RECT_T ra = xod->GetAt(a).rect();
  const QP_RECT_T rb = xod->GetAt(b).rect();
  rgW32_UnionRect(&span, &ra, &rb);
  if (index != nullptr && index->SldExact()) {
    passed = index->SldObstacle(sld, span, rb, ds::kNoNode, true) ? 0 : 1;
    return passed != 0;
  }
  RunWalk(sld, this);
  return passed != 0;
}

int32_t NextXLtoXLcheckerSLD::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  switch (n.kind()) {
    case LN_HLINE:
    case LN_VLINE:
      if (Meets(n.rect(), span)) {
        passed = 0;
        return WALK_STOP;
      }
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}
