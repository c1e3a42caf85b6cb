// Obstacle checks between a block and a candidate line.
//
// span = union of the candidate line's rectangle and the block's rect.
// XOD check, by kind:
//  - root: descend;
//  - text regions: descend only when the region meets span;
//  - pictures, tables, lines: the candidate itself is passed over; any other
//    that meets span fails the check and stops the walk; one that misses it
//    is skipped;
//  - anything else (cells, characters): descend.
// The block's own lines have already left the XOD, so they never count.
// SLD check, by kind:
//  - kinds above LN_PICTURE (tables, cells, paragraphs, headers, footers):
//    descend;
//  - lines and pictures: meeting span fails the check and stops the walk,
//    otherwise skip;
//  - text blocks: the block being grown is skipped (its own lines are no
//    obstacles); another block is looked into only when it meets span;
//  - anything else (root, articles, columns, titles): descend.
#include "layout/NextXLtoTBchecker.h"

#include "layout/GrowthIndex.h"
#include "platform/RectUtil.h"

namespace {

bool Meets(const QP_RECT_T& r, const QP_RECT_T& span) {
  QP_RECT_T overlap;
  return rgW32_IntersectRect(&overlap, &r, &span) != 0;
}

// span of a line and a block; false when either is missing.
bool SpanOf(XTree* xod, LTree* sld, uint16_t line, uint16_t block, QP_RECT_T& span) {
  if (!xod->IsLive(line) || !sld->IsLive(block)) return false;
  const QP_RECT_T rl = xod->GetAt(line).rect();
  const QP_RECT_T rb = sld->GetAt(block).rect();
  rgW32_UnionRect(&span, &rl, &rb);
  return true;
}

}  // namespace

bool NextXLtoTBcheckerXOD::Execute(XTree* xtree, LTree* ltree, uint16_t line, uint16_t block,
                                   GrowthIndex* index) {
  xod = xtree;
  lineId = line;
  passed = 1;
  if (!SpanOf(xtree, ltree, line, block, span)) return false;
  if (index != nullptr && index->Ready()) {
    passed = index->BlockXodObstacle(xod, span, line, block) ? 0 : 1;
    return passed != 0;
  }
  RunWalk(xod, this);
  return passed != 0;
}

int32_t NextXLtoTBcheckerXOD::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  switch (n.kind()) {
    case XN_PAGE:
      return WALK_CONTINUE;
    case XN_HREGION:
    case XN_VREGION:
      return Meets(n.rect(), span) ? WALK_CONTINUE : WALK_SKIP;
    case XN_PICTURE:
    case XN_TABLE:
    case XN_HLINE:
    case XN_VLINE:
      if (id == lineId) return WALK_SKIP;
      if (Meets(n.rect(), span)) {
        passed = 0;
        return WALK_STOP;
      }
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

bool NextXLtoTBcheckerSLD::Execute(XTree* xtree, LTree* ltree, uint16_t line, uint16_t block,
                                   GrowthIndex* index) {
  sld = ltree;
  blockId = block;
  passed = 1;
  if (!SpanOf(xtree, ltree, line, block, span)) return false;
  if (index != nullptr && index->SldExact()) {
    passed = index->BlockSldObstacle(sld, span, xtree->GetAt(line).rect(), line, blockId) ? 0 : 1;
    return passed != 0;
  }
  RunWalk(sld, this);
  return passed != 0;
}

int32_t NextXLtoTBcheckerSLD::OnEnterNode(uint16_t id) {
  const LNODE n = sld->GetAt(id);
  const uint16_t kind = n.kind();
  if (kind > LN_PICTURE) return WALK_CONTINUE;
  switch (kind) {
    case LN_HLINE:
    case LN_VLINE:
    case LN_PICTURE:
      if (Meets(n.rect(), span)) {
        passed = 0;
        return WALK_STOP;
      }
      return WALK_SKIP;
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK:
      if (id == blockId) return WALK_SKIP;
      return Meets(n.rect(), span) ? WALK_CONTINUE : WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}
