// Side neighbours of a text block and the connection parameters of its row.
//
// FindHNeighbors(sld, B) starts B's row figures from its own first and last
// line (prevNeighbor = nextNeighbor = 65535, neighborCount 0,
// firstCenterLine / lastCenterLine = the centerLine of B's first / last
// line) and then looks at every horizontal text block C at the root, in
// sibling order. C stands in B's row when
//   (a) it does not overlap B horizontally (B itself fails here),
//   (b, c) its vertical span touches or overlaps B's,
//   (d) the distance between the right edges is about C's width
//       (IsSimilar(C width, |C.right - B.right|, 0.3)), so the gap is
//       small against the widths,
//   (e) C's width is within 10 % of B's (IsSimilar(C width, B width, 0.1);
//       B is the reference, so the relation need not be symmetric).
// Such a C fills B's left slot (C.left < B.left) or right slot, if that is
// still empty (the first in sibling order wins, not the nearest), and in
// any case widens the row figures by its first and last line. The vertical
// twin exchanges the axes: rows run top to bottom, first lines are the
// rightmost (greatest x), so it takes maxima where the horizontal one takes
// minima.
//
// _CalcHTextBlockConnectParam(sld, B) follows the left chain and the right
// chain from B's slots to their ends, counts the blocks beyond the direct
// neighbours into neighborCount and widens the row figures by each chain
// member's current figures.
//
// The functions read and write records directly, install no visitor,
// allocate nothing and write only B's record.
//
// Edge cases: a block without lines is given an empty row (no neighbours,
// count 0, centre lines 0) and takes part in no row, neither as B nor as a
// candidate, since it has no line to contribute. The chain walk stops at an
// id that is not a live text block of B's direction and after as many steps
// as the tree has slots, so records that were never searched cannot make it
// run away.
#include "layout/TextBlockNeighbors.h"

#include <algorithm>

#include "tree/IsSimilar.h"
#include "tree/Wrap.h"

namespace {

// Tolerance of the gap between two row neighbours: C's width against the
// distance between the two far edges (pixels, the distance is the
// reference). 0.3 lets the gap be up to about 30 % of the pitch.
constexpr float thFarApartErr = 0.3f;
// Tolerance of C's width (pixels) against B's width, the reference: row
// neighbours are columns of one layout and share one width.
constexpr float thWidthSupport = 0.1f;

// The two directions differ in the axis and in which centre line comes
// first; these describe one direction.
struct Axis {
  uint16_t blockKind;
  bool horizontal;
};
constexpr Axis kHorizontal{LN_HTEXTBLOCK, true};
constexpr Axis kVertical{LN_VTEXTBLOCK, false};

// Span of a rectangle along the line direction (width for horizontal
// text) and across it (height).
struct Spans {
  int32_t lo, hi;          // along the row: left/right (H), top/bottom (V)
  int32_t crossLo, crossHi;  // across: top/bottom (H), left/right (V)
};

Spans SpansOf(const QP_RECT_T& r, const Axis& axis) {
  if (axis.horizontal) return Spans{r.left, r.right, r.top, r.bottom};
  return Spans{r.top, r.bottom, r.left, r.right};
}

// The earlier of two row positions: the least y for horizontal lines, the
// greatest x for vertical ones (read right to left).
uint16_t FirstOf(uint16_t a, uint16_t b, const Axis& axis) {
  return axis.horizontal ? std::min(a, b) : std::max(a, b);
}
uint16_t LastOf(uint16_t a, uint16_t b, const Axis& axis) {
  return axis.horizontal ? std::max(a, b) : std::min(a, b);
}

// Centre lines of a block's first and last child line; false when the
// block has no line.
bool LineEnds(const LTree* sld, uint16_t block, uint16_t* first, uint16_t* last) {
  const uint16_t f = sld->GetFirstChildId(block);
  if (!sld->IsLive(f)) return false;
  *first = sld->GetAt(f).centerLine();
  *last = sld->GetAt(sld->GetLastChildId(block)).centerLine();
  return true;
}

void FindNeighbors(LTree* sld, uint16_t block, const Axis& axis) {
  if (sld == nullptr || !sld->IsLive(block)) return;
  LNODE b = sld->GetAt(block);
  uint16_t first = 0;
  uint16_t last = 0;
  const bool hasLines = LineEnds(sld, block, &first, &last);
  b.setPrevNeighbor(ds::kNoNode);
  b.setNextNeighbor(ds::kNoNode);
  b.setFirstCenterLine(first);
  b.setLastCenterLine(last);
  b.setNeighborCount(0);

  const Spans bs = SpansOf(b.rect(), axis);
  const int32_t bWidth = ds::Sub32(bs.hi, bs.lo);
  for (uint16_t c = hasLines ? sld->GetFirstChildId(0) : ds::kNoNode; sld->IsLive(c);
       c = sld->GetNextId(c)) {
    const LNODE cn = sld->GetAt(c);
    if (cn.kind() != axis.blockKind) continue;
    const Spans cs = SpansOf(cn.rect(), axis);
    if (cs.lo < bs.hi && bs.lo < cs.hi) continue;  // (a) overlap along the row
    if (bs.crossHi < cs.crossLo) continue;          // (b) wholly after B across
    if (cs.crossHi < bs.crossLo) continue;          // (c) wholly before B across
    const int32_t cWidth = ds::Sub32(cs.hi, cs.lo);
    if (!IsSimilar(cWidth, ds::Abs32(ds::Sub32(cs.hi, bs.hi)), thFarApartErr)) continue;  // (d)
    if (!IsSimilar(cWidth, bWidth, thWidthSupport)) continue;                            // (e)
    uint16_t cFirst = 0;
    uint16_t cLast = 0;
    if (!LineEnds(sld, c, &cFirst, &cLast)) continue;
    if (cs.lo < bs.lo) {  // (f)
      if (b.prevNeighbor() == ds::kNoNode) {
        b.setPrevNeighbor(c);
        b.setNeighborCount(ds::Add16(b.neighborCount(), 1));
      }
    } else if (b.nextNeighbor() == ds::kNoNode) {
      b.setNextNeighbor(c);
      b.setNeighborCount(ds::Add16(b.neighborCount(), 1));
    }
    b.setFirstCenterLine(FirstOf(b.firstCenterLine(), cFirst, axis));  // (g)
    b.setLastCenterLine(LastOf(b.lastCenterLine(), cLast, axis));
  }
  sld->SetAt(block, b);
}

// Widens b's row figures over the chain that starts at `start` and goes on
// through prevNeighbor (`forward` false) or nextNeighbor (true).
void FollowChain(const LTree* sld, LNODE* b, uint16_t start, bool forward, const Axis& axis) {
  int32_t steps = 0;
  for (uint16_t p = start; p != ds::kNoNode; ++steps) {
    if (!sld->IsLive(p) || steps >= sld->count) break;
    const LNODE pn = sld->GetAt(p);
    if (pn.kind() != axis.blockKind) break;
    if (p != start) b->setNeighborCount(ds::Add16(b->neighborCount(), 1));
    b->setFirstCenterLine(FirstOf(b->firstCenterLine(), pn.firstCenterLine(), axis));
    b->setLastCenterLine(LastOf(b->lastCenterLine(), pn.lastCenterLine(), axis));
    p = forward ? pn.nextNeighbor() : pn.prevNeighbor();
  }
}

void CalcConnectParam(LTree* sld, uint16_t block, const Axis& axis) {
  if (sld == nullptr || !sld->IsLive(block)) return;
  LNODE b = sld->GetAt(block);
  FollowChain(sld, &b, b.prevNeighbor(), false, axis);
  FollowChain(sld, &b, b.nextNeighbor(), true, axis);
  sld->SetAt(block, b);
}

}  // namespace

void FindHNeighbors(LTree* sld, uint16_t block) { FindNeighbors(sld, block, kHorizontal); }
void FindVNeighbors(LTree* sld, uint16_t block) { FindNeighbors(sld, block, kVertical); }
void _CalcHTextBlockConnectParam(LTree* sld, uint16_t block) {
  CalcConnectParam(sld, block, kHorizontal);
}
void _CalcVTextBlockConnectParam(LTree* sld, uint16_t block) {
  CalcConnectParam(sld, block, kVertical);
}
