// Column growth.
//
// Xod2Sld::GrowColumn(sld):
//  1. Horizontal phase: the topmost horizontal text block with mark 1 that
//     is not yet in a column (HTBfinder by position) starts a column
//     (GrowHColumn); repeat until none is left.
//  2. Vertical phase: the same with the rightmost vertical block
//     (VTBfinder) and GrowVColumn.
//  A failed column insertion sets errorCode 2 and ends the pass at once;
//  the columns made so far stay. The finders skip columns, so a block
//  leaves their reach as soon as it stands in one.
//
// One set of union checks (ColumnUnionChecker.h) serves the whole pass,
// so the index of each direction is built once, of the lines the walk
// can reach. Unless the literal form
// is selected, the starts of each phase come from one walk
// (ColumnStarts.h) instead of one finder walk per column.
//
// GrowHColumn(sld, start) makes the column and repeats growth passes over
// the root's children in sibling order (the next sibling is read before a
// child is moved). A pass offers every horizontal text block that starts
// at or below the column's current bottom to the union checker and then to
// the continuation test; an accepted block joins at once, so blocks later
// in the same pass meet the grown column. A block that only continues the
// column once another has joined is taken by a later pass; growth ends
// with the first pass that takes nothing. GrowVColumn is the same with
// "wholly to the left of the column" as the position test.
//
// Because nothing but absorption changes the column or the root's chain
// during growth, a block that fails a pass fails every later pass until
// the column grows in a way that touches the reason, and the fast form
// (ColumnCandidates.h) offers a pass only the blocks whose reason was
// touched. The position test fails for good once it fails: a non-empty
// column only grows, so its bottom only moves down (its left only moves
// left). The continuation test reads the column's neighbour count and its
// extent along the lines only; the count changes only while it is 0 (a
// lone column taking a row's figures), so some refusals stand for good or
// until the count changes (RefusalHold below). A union that covered a foreign line still
// covers it while the line stays outside the column's subtree and the
// column's rectangle: the union only grows. A column that starts with an
// empty rectangle (its first growth can shrink it to the block's box)
// takes the plain passes, over the listed blocks, until a block gives it
// a rectangle; the fast form goes on from the next block.
//
// Most blocks of a page cannot join a given column at all: a foreign line
// right below the column (left of it) lies inside the union of the column
// with every block beyond that line. So a column first asks the union
// index for the nearest line beyond it in its lane and enters only the
// blocks placed before that line (and the line's owner, whose own line
// does not block it); the rest wait, as if held on that line, and when it
// joins the column or the column grows over it the next nearest line is
// asked for. Of the blocks placed before the line, those of other lanes
// that reach past the line's near edge (beside it, below its top; left of
// its right edge for vertical writing) without overlapping it cover it
// with their union too, and wait the same way. A column thus looks at the
// blocks around its own foot, not at every block below it or beside the
// lane.
//
// The continuation test compares how the column and the block sit in
// their rows (neighborCount, from the neighbour search): two lone blocks
// always continue; a lone column continues into a row block that spans its
// width, and then takes that row's figures; a column from a row takes a
// lone block lying within its width; two row members need the same
// neighbour count, width and right edge. The margins of the one-sided
// cases are compared in single precision with not-greater-than tests.
#include "layout/GrowColumn.h"

#include <algorithm>

#include "layout/ColumnCandidates.h"
#include "layout/ColumnStarts.h"
#include "layout/ColumnUnionChecker.h"
#include "layout/TBfinder.h"
#include "layout/Xod2Sld.h"
#include "platform/RectUtil.h"
#include "tree/IsSimilar.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

// Margin of the one-sided continuation cases, as a fraction of the width
// (height) of the wider party: the block's when a lone column meets a row
// block, the column's when a row column meets a lone block. Also the
// IsSimilar tolerance of widths and far edges when both stand in rows.
constexpr float thColumnSpanErr = 0.1f;

// Edges of a rectangle along the line direction (left/right for
// horizontal writing, top/bottom for vertical writing).
struct Span {
  int32_t head;  // left (H), top (V)
  int32_t tail;  // right (H), bottom (V)
};

Continuation TestContinuation(const LNODE& column, const LNODE& block, Span col, Span blk) {
  const uint16_t bigK = column.neighborCount();
  const uint16_t k = block.neighborCount();
  const int32_t colSize = ds::Sub32(col.tail, col.head);
  const int32_t blkSize = ds::Sub32(blk.tail, blk.head);
  if (bigK == 0 && k == 0) return Continuation::kAccepted;
  if (bigK == 0) {
    const float t = thColumnSpanErr * static_cast<float>(blkSize);
    const bool spans = static_cast<float>(ds::Sub32(col.tail, blk.tail)) <= t &&
                       static_cast<float>(ds::Sub32(blk.head, col.head)) <= t;
    return spans ? Continuation::kAcceptedTakingRow : Continuation::kRefused;
  }
  if (k == 0) {
    const float t = thColumnSpanErr * static_cast<float>(colSize);
    const bool within = static_cast<float>(ds::Sub32(blk.tail, col.tail)) <= t &&
                        static_cast<float>(ds::Sub32(col.head, blk.head)) <= t;
    return within ? Continuation::kAccepted : Continuation::kRefused;
  }
  const bool same = bigK == k && IsSimilar(colSize, blkSize, thColumnSpanErr) &&
                    IsSimilar(col.tail, blk.tail, thColumnSpanErr);
  return same ? Continuation::kAccepted : Continuation::kRefused;
}

// The direction-dependent parts of a column.
struct ColumnAxis {
  uint16_t columnKind;
  uint16_t blockKind;
  bool horizontal;
};
constexpr ColumnAxis kHAxis{LN_HCOLUMN, LN_HTEXTBLOCK, true};
constexpr ColumnAxis kVAxis{LN_VCOLUMN, LN_VTEXTBLOCK, false};

// Does the block lie where the column goes on: at or below its bottom
// (H), wholly to its left (V)?
bool IsAfterColumn(const QP_RECT_T& column, const QP_RECT_T& block, const ColumnAxis& axis) {
  return axis.horizontal ? column.bottom <= block.top : block.right <= column.left;
}

// The growth passes over the root's children, every child offered to
// every pass: the reference form.
void GrowByPasses(LTree* sld, uint16_t column, LNODE* col, const ColumnAxis& axis,
                  ColumnUnionChecks* checks, uint16_t* columnLast) {
  bool absorbed = true;
  while (absorbed) {
    absorbed = false;
    uint16_t c = sld->GetFirstChildId(0);
    while (sld->IsLive(c)) {
      const uint16_t next = sld->GetNextId(c);
      const LNODE cn = sld->GetAt(c);
      if (cn.kind() == axis.blockKind && IsAfterColumn(col->rect(), cn.rect(), axis) &&
          checks->UnionIsFree(sld, column, c, axis.horizontal)) {
        const Continuation verdict =
            axis.horizontal ? TestHContinuation(*col, cn) : TestVContinuation(*col, cn);
        if (verdict != Continuation::kRefused) {
          AbsorbIntoColumn(sld, column, col, c, verdict == Continuation::kAcceptedTakingRow,
                           columnLast);
          absorbed = true;
        }
      }
      c = next;
    }
  }
}

// Releases the blocks held on any node below `top` (the lines of a block
// that joined the column), in preorder by the sibling and parent links.
void ReleaseSubtree(const LTree* sld, uint16_t top, ColumnCandidates* candidates) {
  uint16_t n = sld->GetFirstChildId(top);
  for (int32_t steps = 0; sld->IsLive(n) && n != top && steps < sld->count; ++steps) {
    candidates->ReleaseLine(n);
    const uint16_t child = sld->GetFirstChildId(n);
    if (sld->IsLive(child)) {
      n = child;
      continue;
    }
    while (sld->IsLive(n) && n != top && !sld->IsLive(sld->GetNextId(n))) n = sld->GetParentId(n);
    if (n == top || !sld->IsLive(n)) break;
    n = sld->GetNextId(n);
  }
}

// The extent of a node along the lines.
Span SpanOf(const LNODE& n, const ColumnAxis& axis) {
  const QP_RECT_T r = n.rect();
  return axis.horizontal ? Span{r.left, r.right} : Span{r.top, r.bottom};
}

// Edges this far from 0 give differences that do not wrap around.
bool Tame(Span s) {
  constexpr int32_t kTame = 1 << 29;
  return s.head > -kTame && s.head < kTame && s.tail > -kTame && s.tail < kTame;
}

// What a refusal of the continuation test waits for. A column of a row
// (neighbour count K > 0) keeps its count, since only a lone column takes
// a row's figures: a row block with another count is refused for good. A
// lone column refuses a row block that it is not spanned by, and the
// column only widens, so the refusal stands until the column takes a row
// (while no edge difference can wrap around). Everything else may change
// with the column's extent.
ColumnCandidates::Hold RefusalHold(const LNODE& column, const LNODE& block,
                                   const ColumnAxis& axis) {
  const uint16_t bigK = column.neighborCount();
  const uint16_t k = block.neighborCount();
  if (bigK == 0 && k > 0 && Tame(SpanOf(column, axis)) && Tame(SpanOf(block, axis)))
    return ColumnCandidates::kRow;
  return ColumnCandidates::kShape;
}

// What the continuation test reads of the column.
bool SameShape(const LNODE& a, const LNODE& b, const ColumnAxis& axis) {
  const QP_RECT_T ra = a.rect();
  const QP_RECT_T rb = b.rect();
  const bool extent = axis.horizontal ? ra.left == rb.left && ra.right == rb.right
                                      : ra.top == rb.top && ra.bottom == rb.bottom;
  return extent && a.neighborCount() == b.neighborCount();
}

// The nearest line beyond the column in its lane (ColumnUnionIndex::
// Nearest) and what it stands for: every listed block placed at or beyond
// `edge` except the line's owner covers the line with its union with the
// column, so the union check refuses it; so does every other block with
// a rectangle that reaches past the line's near edge without overlapping
// the line (ColumnCandidates::EnterBand). The line keeps blocking them
// while it stays outside the column's subtree and rectangle: the column
// only grows, so its union with a block only grows, and the line lies
// wholly beyond the block's near edge, so it never overlaps the block.
struct Lane {
  bool held = false;  // a line was named; otherwise every block is entered
  uint16_t line = ds::kNoNode;
  QP_RECT_T rect{};
  int64_t edge = 0;
};

// The column's far edge as a place (ColumnCandidates::Place).
int64_t FarEdge(const QP_RECT_T& column, const ColumnAxis& axis) {
  return axis.horizontal ? column.bottom : -static_cast<int64_t>(column.left);
}

// Names the nearest line beyond the column and enters every block placed
// between the column's far edge and that line, and the line's owner (all
// blocks beyond the far edge when no line is named).
void EnterUpToLane(LTree* sld, uint16_t column, const LNODE& col, const ColumnAxis& axis,
                   ColumnUnionChecks* checks, ColumnCandidates* candidates, Lane* lane) {
  uint16_t owner = ds::kNoNode;
  lane->held =
      checks->NearestBeyond(sld, column, axis.horizontal, &lane->line, &lane->rect, &owner);
  if (lane->held) {
    lane->edge = axis.horizontal ? lane->rect.bottom : -static_cast<int64_t>(lane->rect.left);
    const int32_t own = candidates->PositionOf(owner);
    if (own >= 0) candidates->Enter(sld, own);
  }
  candidates->EnterBand(sld, FarEdge(col.rect(), axis), lane->held ? lane->edge : INT64_MAX,
                        lane->held ? &lane->rect : nullptr, axis.horizontal);
}

// Whether the lane's line stopped blocking: it joined the column's
// subtree, or the grown column overlaps it.
bool LaneOpened(const LTree* sld, uint16_t column, const QP_RECT_T& col, const Lane& lane) {
  if (!lane.held) return false;
  const QP_RECT_T& r = lane.rect;
  if (std::max(r.left, col.left) < std::min(r.right, col.right) &&
      std::max(r.top, col.top) < std::min(r.bottom, col.bottom))
    return true;
  uint16_t p = sld->GetParentId(lane.line);
  for (int32_t steps = 0; sld->IsLive(p) && steps < sld->count; ++steps) {
    if (p == column) return true;
    if (p == 0) return false;
    p = sld->GetParentId(p);
  }
  return false;
}

// The plain passes of a column with an empty rectangle, over the listed
// blocks still at the root (the root's blocks of the direction, in
// sibling order): true with *resume the place after the block that gave
// the column a non-empty rectangle, false when a pass took nothing while
// the rectangle stayed empty (growth is over).
bool GrowWhileEmpty(LTree* sld, uint16_t column, LNODE* col, const ColumnAxis& axis,
                    ColumnCandidates* candidates, uint16_t* columnLast, int32_t* resume) {
  // A column alike took nothing before: this one takes nothing either.
  if (candidates->TookNothing(col->rect(), col->neighborCount())) return false;
  for (bool absorbed = true, first = true; absorbed; first = false) {
    absorbed = false;
    // Blocks before the first one still at the root have left it for good.
    for (int32_t i = candidates->FirstAtRoot(sld); i < candidates->Size(); ++i) {
      const uint16_t c = candidates->Id(i);
      if (!sld->IsLive(c) || sld->GetParentId(c) != 0) continue;
      // The union of the empty rectangle with the block's is the block's
      // (or empty), so no line lies in it outside both: the union check
      // passes without being asked.
      const LNODE cn = sld->GetAt(c);
      if (cn.kind() != axis.blockKind || !IsAfterColumn(col->rect(), cn.rect(), axis)) continue;
      const Continuation verdict =
          axis.horizontal ? TestHContinuation(*col, cn) : TestVContinuation(*col, cn);
      if (verdict == Continuation::kRefused) continue;
      AbsorbIntoColumn(sld, column, col, c, verdict == Continuation::kAcceptedTakingRow,
                       columnLast);
      absorbed = true;
      const QP_RECT_T r = col->rect();
      if (!rgW32_IsRectEmpty(&r)) {
        *resume = i + 1;
        return true;
      }
    }
    if (first && !absorbed) candidates->NoteTookNothing(col->rect(), col->neighborCount());
  }
  return false;
}

// The same passes offering only the blocks that may join (see the notes
// at the top). A column enters only the blocks placed up to the nearest
// line beyond it in its lane, the others wait for that line to stop
// blocking. The two tests of a block, the union check and the
// continuation test, are pure and joined by "and", so the cheap
// continuation test goes first without changing any verdict. False when
// the candidate list cannot be had (nothing changed).
bool GrowByCandidates(LTree* sld, uint16_t column, LNODE* col, const ColumnAxis& axis,
                      ColumnUnionChecks* checks, ColumnCandidates* candidates,
                      uint16_t* columnLast) {
  if (!candidates->Ready(sld, axis.blockKind)) return false;
  // A column that starts with an empty rectangle goes through the plain
  // passes until a block gives it one; the pass that did goes on from the
  // next block, and another pass follows, as in the plain form.
  int32_t first = 0;
  const QP_RECT_T start = col->rect();
  if (rgW32_IsRectEmpty(&start) &&
      !GrowWhileEmpty(sld, column, col, axis, candidates, columnLast, &first))
    return true;
  bool again = first > 0;
  candidates->Rewind();
  Lane lane;
  EnterUpToLane(sld, column, *col, axis, checks, candidates, &lane);
  bool absorbed = true;
  while (absorbed) {
    absorbed = again;
    again = false;
    const int32_t from = first;
    first = 0;
    for (int32_t i = candidates->NextActive(from); i >= 0; i = candidates->NextActive(i + 1)) {
      const uint16_t c = candidates->Id(i);
      const LNODE cn = sld->GetAt(c);
      if (!IsAfterColumn(col->rect(), cn.rect(), axis)) {
        candidates->Drop(i);
        continue;
      }
      const Continuation verdict =
          axis.horizontal ? TestHContinuation(*col, cn) : TestVContinuation(*col, cn);
      if (verdict == Continuation::kRefused) {
        if (col->neighborCount() > 0 && cn.neighborCount() > 0 &&
            col->neighborCount() != cn.neighborCount()) {
          candidates->Drop(i);
        } else {
          candidates->HoldOn(RefusalHold(*col, cn, axis), i);
        }
        continue;
      }
      uint16_t blocker = ds::kNoNode;
      if (!checks->UnionIsFree(sld, column, c, axis.horizontal, &blocker)) {
        if (sld->IsLive(blocker)) candidates->HoldOnLine(i, blocker, sld->GetAt(blocker).rect());
        continue;
      }
      const LNODE before = *col;
      AbsorbIntoColumn(sld, column, col, c, verdict == Continuation::kAcceptedTakingRow,
                       columnLast);
      candidates->Drop(i);
      absorbed = true;
      if (!SameShape(before, *col, axis)) {
        candidates->Release(ColumnCandidates::kShape);
        if (col->neighborCount() != before.neighborCount() || !Tame(SpanOf(*col, axis)))
          candidates->Release(ColumnCandidates::kRow);
      }
      // A line that blocked stops blocking once it stands in the column's
      // subtree or overlaps the column.
      ReleaseSubtree(sld, c, candidates);
      candidates->ReleaseOverlapping(col->rect());
      if (LaneOpened(sld, column, col->rect(), lane))
        EnterUpToLane(sld, column, *col, axis, checks, candidates, &lane);
    }
  }
  return true;
}

bool GrowOneColumn(LTree* sld, uint16_t startBlock, const ColumnAxis& axis,
                   ColumnUnionChecks* checks, ColumnCandidates* candidates, uint16_t* rootLast) {
  // Without the pass's checks, the walking ones of this column alone (made
  // only then: a set of checks holds two indexes to set up and release).
  if (checks == nullptr) {
    ColumnUnionChecks literal(ds::kLiteralColumnUnion);
    return GrowOneColumn(sld, startBlock, axis, &literal, candidates, rootLast);
  }
  LNODE col = sld->GetAt(startBlock);
  col.setKind(axis.columnKind);
  const uint16_t column = AppendToRoot(sld, col, rootLast);
  if (column == ds::kNoNode) return false;
  sld->MoveLastBelow(startBlock, column);
  // The column's chain ends at the block just moved under it; absorptions
  // go after the remembered end instead of walking the chain, unless the
  // literal appends are asked for (no remembered root child either).
  uint16_t last = startBlock;
  uint16_t* columnLast = rootLast != nullptr ? &last : nullptr;
  const bool fast = candidates != nullptr && !checks->Literal();
  if (!fast || !GrowByCandidates(sld, column, &col, axis, checks, candidates, columnLast))
    GrowByPasses(sld, column, &col, axis, checks, columnLast);
  return true;
}

}  // namespace

Continuation TestHContinuation(const LNODE& column, const LNODE& block) {
  const QP_RECT_T c = column.rect();
  const QP_RECT_T b = block.rect();
  return TestContinuation(column, block, Span{c.left, c.right}, Span{b.left, b.right});
}

Continuation TestVContinuation(const LNODE& column, const LNODE& block) {
  const QP_RECT_T c = column.rect();
  const QP_RECT_T b = block.rect();
  return TestContinuation(column, block, Span{c.top, c.bottom}, Span{b.top, b.bottom});
}

void AbsorbIntoColumn(LTree* sld, uint16_t column, LNODE* columnRecord, uint16_t node,
                      bool takeRow, uint16_t* columnLast) {
  const LNODE n = sld->GetAt(node);
  QP_RECT_T r = columnRecord->rect();
  const QP_RECT_T nr = n.rect();
  rgW32_UnionRect(&r, &r, &nr);
  columnRecord->setRect(r);
  if (takeRow) {
    columnRecord->setFirstCenterLine(n.firstCenterLine());
    columnRecord->setLastCenterLine(n.lastCenterLine());
    columnRecord->setNeighborCount(n.neighborCount());
  }
  // After the remembered end of the chain (a live child whose next is
  // kNoNode), the move links exactly as MoveLastBelow does.
  const uint16_t last = columnLast != nullptr ? *columnLast : ds::kNoNode;
  if (sld->IsLive(last) && sld->GetParentId(last) == column &&
      sld->GetNextId(last) == ds::kNoNode) {
    sld->MoveAfter(node, last);
  } else {
    sld->MoveLastBelow(node, column);
  }
  if (columnLast != nullptr) *columnLast = node;
  sld->SetAt(column, *columnRecord);
}

uint16_t AppendToRoot(LTree* sld, const LNODE& record, uint16_t* rootLast) {
  LNODE copy = record;
  if (rootLast == nullptr) return sld->AddLastBelow(copy, 0);
  return sld->AddLastBelowAfter(copy, 0, rootLast);
}

bool GrowHColumn(LTree* sld, uint16_t startBlock, ColumnUnionChecks* checks,
                 ColumnCandidates* candidates, uint16_t* rootLast) {
  return GrowOneColumn(sld, startBlock, kHAxis, checks, candidates, rootLast);
}
bool GrowVColumn(LTree* sld, uint16_t startBlock, ColumnUnionChecks* checks,
                 ColumnCandidates* candidates, uint16_t* rootLast) {
  return GrowOneColumn(sld, startBlock, kVAxis, checks, candidates, rootLast);
}

bool Xod2Sld::GrowColumn(LTree* sld) {
  // Growth only moves blocks of the direction into new columns at the
  // root, from the root or from where the finders look for starts, so the
  // lines the walk cannot reach now (a title's, a header's) mostly stay
  // out of its reach: the indexes leave those out.
  ColumnUnionChecks checks(literalForms, true);
  ColumnCandidates candidates;  // made again for each phase
  ColumnStarts starts;
  uint16_t last = ds::kNoNode;
  uint16_t* rootLast = ds::UseLiteral(literalForms, ds::kLiteralCharAppend) ? nullptr : &last;
  for (const bool horizontal : {true, false}) {
    // The finder's answers of the whole phase from one walk, or one walk
    // of the finder per column.
    const bool listed = !checks.Literal() && starts.Collect(sld, horizontal, 1);
    candidates.Forget();
    for (;;) {
      uint16_t start = ds::kNoNode;
      if (listed) {
        start = starts.Next(sld);
      } else if (horizontal) {
        HTBfinder finder;
        start = finder.Execute(sld, 1, 0);
      } else {
        VTBfinder finder;
        start = finder.Execute(sld, 1, 0);
      }
      if (start == ds::kNoNode) break;
      const bool made = horizontal ? GrowHColumn(sld, start, &checks, &candidates, rootLast)
                                   : GrowVColumn(sld, start, &checks, &candidates, rootLast);
      if (!made) {
        errorCode = 2;
        return false;
      }
    }
  }
  return true;
}
