// Skew correction by shear.
//
// With the page slope s (dy/dx), a point at horizontal centre cx on a
// tilted line sits cx x s lower than it should, and a point at vertical
// centre cy sits cy x s too far left. Each rectangle is therefore moved as
// a whole, by its centre:
//  1. cx = (l + r) / 2 and cy = (t + b) / 2, by an arithmetic shift of the
//     32-bit sums (so negative sums round down).
//  2. q = +0.5 for a positive slope, -0.5 otherwise; dx = cy x s + q and
//     dy = cx x s + q in double precision, truncated toward zero. So the
//     moves are rounded half away from zero for the slope's sign; with
//     s = 0 both are 0.
//  3. l and r move right by dx unless that takes l below 0 or r beyond the
//     page width; t and b move up by dy unless that takes t below 0 or b
//     beyond the page height. Each axis is judged on its own.
// Only characters (not spaces, which carry no ink and have no rectangle),
// tables and cells are moved: lines and text regions are recomputed from
// their characters afterwards and pictures stay where the input put them.
// Tabs and carriage returns have the all-zero rectangle: their centre is 0
// and both moves truncate to 0, so they stay all zero. The move is inline
// (Shifter::Shear::Move), for the walk that moves a line's characters itself.
#include "pagenorm/Shifter.h"

#include "tree/Wrap.h"

int32_t Shifter::OnEnterNode(uint16_t id) {
  if (XNODE* node = xod->RecordPtr(id)) Move(*node);
  return WALK_CONTINUE;
}

bool Shifter::Execute(XOD*) { return false; }

void Shifter::Begin(XOD* document, double pageSlope) {
  pageWidth = document->pageWidth;
  pageHeight = document->pageHeight;
  slope = pageSlope;
  Attach(&document->tree);
}

bool Shifter::Execute(XOD* document, double pageSlope) {
  if (document == nullptr) return true;
  Begin(document, pageSlope);
  RunWalk(xod, this, 0);
  return true;
}
