// Line and region bounds.
//
// XLBcalc: on a line, start from the all-zero rectangle and unite it with
// the rect of every character child whose code is not a space, in child
// order; store it as the line's rect and skip the characters. Spaces carry
// no ink; tabs and carriage returns have all-zero rectangles, which the
// union ignores, so none of them ever widens a line. Every other node is
// descended, so lines inside table cells are reached as well.
//
// XRBcalc: on a text region, the union of its children's rects (its lines,
// already bounded by XLBcalc), again from the all-zero rectangle, so a
// region without lines ends all zero. Pictures and tables are skipped:
// they and their cells keep the input rectangles (moved only by skew
// correction).
#include "pagenorm/XLBcalc.h"

#include "pagenorm/CIod2Xod.h"

int32_t XLBcalc::OnEnterNode(uint16_t id) {
  const uint16_t kind = xod->RecordAt(id).kind();
  if (kind != XN_HLINE && kind != XN_VLINE) return WALK_CONTINUE;
  RectBound bound;
  // The loop only reads: the slots and their number are taken once.
  const XTree::Slot* const slots = xod->entries;
  const int32_t count = xod->count;
  for (uint16_t c = xod->GetFirstChildId(id); c != ds::kNoNode && c < count && slots[c].firstChild != 0;
       c = slots[c].next)
    bound.AddInk(slots[c].record);
  if (XNODE* line = xod->RecordPtr(id)) line->setRect(bound.Result());
  return WALK_SKIP;
}

int32_t XRBcalc::OnEnterNode(uint16_t id) {
  switch (xod->RecordAt(id).kind()) {
    case XN_PAGE:
      return WALK_CONTINUE;
    case XN_HREGION:
    case XN_VREGION: {
      RectBound bound;
      for (uint16_t c = xod->GetFirstChildId(id); xod->IsLive(c); c = xod->GetNextId(c))
        bound.Add(xod->RecordAt(c).rect());
      if (XNODE* region = xod->RecordPtr(id)) region->setRect(bound.Result());
      return WALK_SKIP;
    }
    case XN_PICTURE:
    case XN_TABLE:
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

void CIod2Xod::CalcRgnLineBound(XTree* tree) {
  XLBcalc lines;
  lines.Execute(tree);
  XRBcalc regions;
  regions.Execute(tree);
}
