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
#include "platform/RectUtil.h"

namespace {
constexpr uint16_t kSpace = 32;
}  // namespace

int32_t XLBcalc::OnEnterNode(uint16_t id) {
  XNODE line = xod->GetAt(id);
  if (line.kind() != XN_HLINE && line.kind() != XN_VLINE) return WALK_CONTINUE;

  QP_RECT_T bound{0, 0, 0, 0};
  for (uint16_t c = xod->GetFirstChildId(id); xod->IsLive(c); c = xod->GetNextId(c)) {
    const XNODE& ch = xod->RecordAt(c);
    if (ch.kind() != XN_CHAR || ch.charCode() == kSpace) continue;
    const QP_RECT_T r = ch.rect();
    rgW32_UnionRect(&bound, &bound, &r);
  }
  line.setRect(bound);
  xod->SetAt(id, line);
  return WALK_SKIP;
}

int32_t XRBcalc::OnEnterNode(uint16_t id) {
  XNODE region = xod->GetAt(id);
  switch (region.kind()) {
    case XN_PAGE:
      return WALK_CONTINUE;
    case XN_HREGION:
    case XN_VREGION: {
      QP_RECT_T bound{0, 0, 0, 0};
      for (uint16_t c = xod->GetFirstChildId(id); xod->IsLive(c); c = xod->GetNextId(c)) {
        const QP_RECT_T r = xod->RecordAt(c).rect();
        rgW32_UnionRect(&bound, &bound, &r);
      }
      region.setRect(bound);
      xod->SetAt(id, region);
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
