/*
 * Fills small XOD and SLD trees with lines whose rectangle, centre and font size agree with each
 * other. Each builder adds its root on construction, and later nodes hang below id 0 or below an
 * id returned by an earlier call. The At and block helpers derive the rectangle from a centre in
 * eighths of a pixel and pass everything on to the plain Line calls. Lines therefore need their
 * region or block to exist first.
 */
#include "support/GrowFixtures.h"

#include "layout/TextLineTransfer.h"
#include "support/Fixtures.h"

namespace dstest {

// Both divisions drop the remainder, so the centre is exact only when its half pixel matches the
// height's parity. Centre 800 with h = 20 gives 90 to 110, and centre 804 with h = 21 gives 90 to
// 111, whose middle is 100.5.
QP_RECT_T HLineRect(uint16_t centre8, int32_t h, int32_t left, int32_t right) {
  const int32_t top = centre8 / 8 - h / 2;
  return R(left, top, right, top + h);
}

QP_RECT_T VLineRect(uint16_t centre8, int32_t w, int32_t top, int32_t bottom) {
  const int32_t left = centre8 / 8 - w / 2;
  return R(left, top, left + w, bottom);
}

XodBuilder::XodBuilder(XTree& tree) : t_(tree) {
  XNODE page;
  page.setKind(XN_PAGE);
  // Region appends below id 0, so the root has to go in before anything else.
  t_.AddRoot(page);
}

uint16_t XodBuilder::Region(uint16_t xnKind, QP_RECT_T rect, uint8_t regionMark) {
  // The counter is shared by all region kinds and advances even when the insertion fails, so
  // indices start at 0 and do not repeat within one builder.
  XNODE r = XRegion(xnKind, rect, regions_++);
  r.setRegionMark(regionMark);
  return t_.AddLastBelow(r, 0);
}

uint16_t XodBuilder::Line(uint16_t xnKind, uint16_t region, QP_RECT_T rect, uint16_t centerLine,
                          uint16_t fontSize) {
  XNODE l = XLine(xnKind, rect, centerLine, fontSize);
  const uint16_t id = t_.AddLastBelow(l, region);
  XNODE c = XChar(0xAC00, rect);
  t_.AddLastBelow(c, id);
  return id;
}

uint16_t XodBuilder::HLine(uint16_t region, QP_RECT_T rect, uint16_t centerLine,
                           uint16_t fontSize) {
  return Line(XN_HLINE, region, rect, centerLine, fontSize);
}

uint16_t XodBuilder::VLine(uint16_t region, QP_RECT_T rect, uint16_t centerLine,
                           uint16_t fontSize) {
  return Line(XN_VLINE, region, rect, centerLine, fontSize);
}

uint16_t XodBuilder::HLineAt(uint16_t region, uint16_t centre8, int32_t h, int32_t left,
                             int32_t right) {
  // The size is the height in eighths of a pixel, so h = 20 gives 160. Heights above 8191 would
  // not fit in 16 bits.
  return HLine(region, HLineRect(centre8, h, left, right), centre8,
               static_cast<uint16_t>(8 * h));
}

uint16_t XodBuilder::VLineAt(uint16_t region, uint16_t centre8, int32_t w, int32_t top,
                             int32_t bottom) {
  return VLine(region, VLineRect(centre8, w, top, bottom), centre8,
               static_cast<uint16_t>(8 * w));
}

SldBuilder::SldBuilder(LTree& tree) : t_(tree) {
  LNODE root = LNode(LN_ROOT, R(0, 0, 0, 0));
  t_.AddRoot(root);
}

uint16_t SldBuilder::Node(uint16_t lnKind, QP_RECT_T rect, uint16_t parent) {
  LNODE n = LNode(lnKind, rect);
  return t_.AddLastBelow(n, parent);
}

uint16_t SldBuilder::Block(uint16_t lnKind, QP_RECT_T rect, uint16_t mark, uint16_t orderKey,
                           uint16_t parent) {
  LNODE n = LNode(lnKind, rect);
  n.setMark(mark);
  n.setOrderKey(orderKey);
  return t_.AddLastBelow(n, parent);
}

uint16_t SldBuilder::Region(uint16_t lnKind, QP_RECT_T rect, uint16_t regionIndex,
                            uint16_t regionState, uint16_t parent) {
  LNODE n = LNode(lnKind, rect);
  n.setRegionIndex(regionIndex);
  n.setRegionState(regionState);
  return t_.AddLastBelow(n, parent);
}

uint16_t SldBuilder::Line(uint16_t block, QP_RECT_T rect, uint16_t centerLine,
                          uint16_t fontSize) {
  const uint16_t kind = t_.GetAt(block).kind() == LN_HTEXTBLOCK ? LN_HLINE : LN_VLINE;
  LNODE l = LLine(kind, rect, centerLine, fontSize);
  const uint16_t id = t_.AddLastBelow(l, block);
  // Recalculated after every line, so the block matches its lines at any point and a rectangle
  // given to Block is only provisional once lines follow.
  CalcTBfsct(&t_, block);
  return id;
}

uint16_t SldBuilder::HBlock(std::initializer_list<uint16_t> centres, int32_t h, int32_t left,
                            int32_t right, uint16_t mark) {
  // The empty rectangle is a placeholder that the Line calls below replace; with no centres it
  // stays as it is.
  const uint16_t b = Block(LN_HTEXTBLOCK, R(0, 0, 0, 0), mark);
  for (uint16_t c : centres) Line(b, HLineRect(c, h, left, right), c, static_cast<uint16_t>(8 * h));
  return b;
}

uint16_t SldBuilder::VBlock(std::initializer_list<uint16_t> centres, int32_t w, int32_t top,
                            int32_t bottom, uint16_t mark) {
  const uint16_t b = Block(LN_VTEXTBLOCK, R(0, 0, 0, 0), mark);
  for (uint16_t c : centres) Line(b, VLineRect(c, w, top, bottom), c, static_cast<uint16_t>(8 * w));
  return b;
}

namespace {
template <typename Tree>
int Count(const Tree& t, uint16_t id) {
  int n = 0;
  // A childless node yields an id that is not live at once, so the count is 0.
  for (uint16_t c = t.GetFirstChildId(id); t.IsLive(c); c = t.GetNextId(c)) ++n;
  return n;
}
}  // namespace

int ChildCount(const LTree& tree, uint16_t id) { return Count(tree, id); }
int ChildCount(const XTree& tree, uint16_t id) { return Count(tree, id); }

}  // namespace dstest
