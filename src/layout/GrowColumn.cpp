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
// so the index of each direction is built once.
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
// The continuation test compares how the column and the block sit in
// their rows (neighborCount, from the neighbour search): two lone blocks
// always continue; a lone column continues into a row block that spans its
// width, and then takes that row's figures; a column from a row takes a
// lone block lying within its width; two row members need the same
// neighbour count, width and right edge. The margins of the one-sided
// cases are compared in single precision with not-greater-than tests.
#include "layout/GrowColumn.h"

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

bool GrowOneColumn(LTree* sld, uint16_t startBlock, const ColumnAxis& axis,
                   ColumnUnionChecks* checks) {
  ColumnUnionChecks literal(ds::kLiteralColumnUnion);
  if (checks == nullptr) checks = &literal;
  LNODE col = sld->GetAt(startBlock);
  col.setKind(axis.columnKind);
  const uint16_t column = sld->AddLastBelow(col, 0);
  if (column == ds::kNoNode) return false;
  sld->MoveLastBelow(startBlock, column);

  bool absorbed = true;
  while (absorbed) {
    absorbed = false;
    uint16_t c = sld->GetFirstChildId(0);
    while (sld->IsLive(c)) {
      const uint16_t next = sld->GetNextId(c);
      const LNODE cn = sld->GetAt(c);
      if (cn.kind() == axis.blockKind && IsAfterColumn(col.rect(), cn.rect(), axis) &&
          checks->UnionIsFree(sld, column, c, axis.horizontal)) {
        const Continuation verdict =
            axis.horizontal ? TestHContinuation(col, cn) : TestVContinuation(col, cn);
        if (verdict != Continuation::kRefused) {
          AbsorbIntoColumn(sld, column, &col, c, verdict == Continuation::kAcceptedTakingRow);
          absorbed = true;
        }
      }
      c = next;
    }
  }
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
                      bool takeRow) {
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
  sld->MoveLastBelow(node, column);
  sld->SetAt(column, *columnRecord);
}

bool GrowHColumn(LTree* sld, uint16_t startBlock, ColumnUnionChecks* checks) {
  return GrowOneColumn(sld, startBlock, kHAxis, checks);
}
bool GrowVColumn(LTree* sld, uint16_t startBlock, ColumnUnionChecks* checks) {
  return GrowOneColumn(sld, startBlock, kVAxis, checks);
}

bool Xod2Sld::GrowColumn(LTree* sld) {
  ColumnUnionChecks checks(literalForms);
  for (;;) {
    HTBfinder finder;
    const uint16_t start = finder.Execute(sld, 1, 0);
    if (start == ds::kNoNode) break;
    if (!GrowHColumn(sld, start, &checks)) {
      errorCode = 2;
      return false;
    }
  }
  for (;;) {
    VTBfinder finder;
    const uint16_t start = finder.Execute(sld, 1, 0);
    if (start == ds::kNoNode) break;
    if (!GrowVColumn(sld, start, &checks)) {
      errorCode = 2;
      return false;
    }
  }
  return true;
}
