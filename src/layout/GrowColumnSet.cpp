// Column-set growth (grow mode).
//
// Xod2Sld::GrowColumnSet(sld):
//  1. The leftmost horizontal column not yet in a set (HColumnFinder by
//     position) starts a set (GrowHColumnSet); repeat until none is left.
//  2. The same with the topmost vertical column (VColumnFinder) and
//     GrowVColumnSet.
//  A failed set insertion sets errorCode 2 and ends the pass at once.
//  Each phase runs from candidate lists (ColumnSetCandidates: the finder's
//  starts from one walk, the root's columns by near and far edge), with the same
//  sets; by the walks below under ds::kLiteralArticle or when the lists
//  cannot be had.
//
// GrowHColumnSet makes the set and repeats passes over the root's children
// in sibling order (next sibling read before a child is moved). A column
// joins when it stands wholly to the right of the set and overlaps it
// vertically, its width is close to the running mean of the members'
// widths, and the step from the set's right edge to the column's right
// edge (its width plus the gap) is close to that mean too, so the gap
// stays small and the pitch regular. The tests use the working copy of
// the set, which grows at every absorption; the record is stored once,
// after the last pass. Because every free column of the page is offered in
// every pass, the order of the columns in the tree does not matter.
//
// The running mean is (mean x n + width) / (n + 1) with n the members
// before the new one, the numerator kept to its low 16 bits: sets whose
// members add up to more than 65535 pixels wrap there.
#include "layout/GrowColumnSet.h"

#include "layout/ColumnFinder.h"
#include "layout/ColumnSetCandidates.h"
#include "layout/GrowColumn.h"
#include "layout/Xod2Sld.h"
#include "platform/RectUtil.h"
#include "tree/IsSimilar.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

// Tolerance of a new column's width (height), pixels, against the set's
// running mean (the reference): the columns of one set share one size.
constexpr float thWidthErr = 0.1f;
// Tolerance of the step from the set's far edge to the column's far edge,
// pixels, against the mean (the reference): the step is width plus gap,
// so this keeps the gap below about a third of the column width.
constexpr float thWidthGapErr = 0.35f;

struct Extent {
  int32_t head;  // left (H), top (V)
  int32_t tail;  // right (H), bottom (V)
  int32_t crossHead;  // top (H), left (V)
  int32_t crossTail;  // bottom (H), right (V)
};

Extent ExtentOf(const QP_RECT_T& r, bool horizontal) {
  if (horizontal) return Extent{r.left, r.right, r.top, r.bottom};
  return Extent{r.top, r.bottom, r.left, r.right};
}

bool GrowOneSet(LTree* sld, uint16_t startColumn, bool horizontal, uint16_t* rootLast) {
  ColumnSetDraft set;
  if (!StartColumnSet(sld, startColumn, horizontal, &set, rootLast)) return false;
  const uint16_t columnKind = horizontal ? LN_HCOLUMN : LN_VCOLUMN;
  bool absorbed = true;
  while (absorbed) {
    absorbed = false;
    uint16_t c = sld->GetFirstChildId(0);
    while (sld->IsLive(c)) {
      const uint16_t next = sld->GetNextId(c);
      const LNODE cn = sld->GetAt(c);
      if (cn.kind() == columnKind && LiesBesideColumnSet(set, cn) && MatchesColumnSet(set, cn)) {
        AbsorbIntoColumnSet(sld, &set, c);
        absorbed = true;
      }
      c = next;
    }
  }
  sld->SetAt(set.id, set.record);
  return true;
}

}  // namespace

bool StartColumnSet(LTree* sld, uint16_t startColumn, bool horizontal, ColumnSetDraft* set,
                    uint16_t* rootLast) {
  LNODE rec = sld->GetAt(startColumn);
  const Extent e = ExtentOf(rec.rect(), horizontal);
  rec.setKind(horizontal ? LN_HCOLUMNSET : LN_VCOLUMNSET);
  rec.setMeanColumnSize(ds::Lo16(ds::Sub32(e.tail, e.head)));
  const uint16_t id = AppendToRoot(sld, rec, rootLast);
  if (id == ds::kNoNode) return false;
  sld->MoveFirstBelow(startColumn, id);
  set->id = id;
  set->record = rec;
  set->members = 1;
  set->horizontal = horizontal;
  return true;
}

bool LiesBesideColumnSet(const ColumnSetDraft& set, const LNODE& column) {
  const Extent s = ExtentOf(set.record.rect(), set.horizontal);
  const Extent c = ExtentOf(column.rect(), set.horizontal);
  return s.tail <= c.head && s.crossHead <= c.crossTail && c.crossHead <= s.crossTail;
}

bool MatchesColumnSet(const ColumnSetDraft& set, const LNODE& column) {
  const Extent s = ExtentOf(set.record.rect(), set.horizontal);
  const Extent c = ExtentOf(column.rect(), set.horizontal);
  const int32_t mean = set.record.meanColumnSize();
  return IsSimilar(ds::Sub32(c.tail, c.head), mean, thWidthErr) &&
         IsSimilar(ds::Sub32(c.tail, s.tail), mean, thWidthGapErr);
}

void AbsorbIntoColumnSet(LTree* sld, ColumnSetDraft* set, uint16_t column) {
  const QP_RECT_T cr = sld->GetAt(column).rect();
  QP_RECT_T r = set->record.rect();
  rgW32_UnionRect(&r, &r, &cr);
  set->record.setRect(r);
  const Extent c = ExtentOf(cr, set->horizontal);
  const int64_t n = set->members;
  const uint16_t numerator =
      ds::Lo16(static_cast<int64_t>(set->record.meanColumnSize()) * n + ds::Sub32(c.tail, c.head));
  set->record.setMeanColumnSize(static_cast<uint16_t>(numerator / (n + 1)));
  set->members += 1;
  sld->MoveLastBelow(column, set->id);
}

bool GrowHColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast) {
  return GrowOneSet(sld, startBlock, true, rootLast);
}
bool GrowVColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast) {
  return GrowOneSet(sld, startBlock, false, rootLast);
}

namespace {

// One phase by walks: the finder walks the tree for every set and the
// set grows by passes over the root's children. False when a set node
// cannot be inserted.
bool GrowPhaseByWalks(LTree* sld, bool horizontal, uint16_t* rootLast) {
  for (;;) {
    uint16_t start = ds::kNoNode;
    if (horizontal) {
      HColumnFinder finder;
      start = finder.Execute(sld, 0);
    } else {
      VColumnFinder finder;
      start = finder.Execute(sld, 0);
    }
    if (start == ds::kNoNode) return true;
    if (!(horizontal ? GrowHColumnSet(sld, start, rootLast) : GrowVColumnSet(sld, start, rootLast)))
      return false;
  }
}

// One phase from the candidate lists: the same sets, started in the same
// order, with the same absorptions. Falls back to the walks when the
// lists cannot be had (nothing has changed then).
bool GrowPhase(LTree* sld, bool horizontal, uint16_t* rootLast) {
  ColumnSetCandidates candidates;
  if (!candidates.Collect(sld, horizontal)) return GrowPhaseByWalks(sld, horizontal, rootLast);
  for (uint16_t start = candidates.NextStart(sld); start != ds::kNoNode;
       start = candidates.NextStart(sld)) {
    ColumnSetDraft set;
    if (!StartColumnSet(sld, start, horizontal, &set, rootLast)) return false;
    candidates.Grow(sld, &set);
    sld->SetAt(set.id, set.record);
  }
  return true;
}

}  // namespace

bool Xod2Sld::GrowColumnSet(LTree* sld) {
  uint16_t last = ds::kNoNode;
  uint16_t* rootLast = ds::UseLiteral(literalForms, ds::kLiteralCharAppend) ? nullptr : &last;
  const bool byWalks = ds::UseLiteral(literalForms, ds::kLiteralArticle);
  for (const bool horizontal : {true, false}) {
    if (!(byWalks ? GrowPhaseByWalks(sld, horizontal, rootLast)
                  : GrowPhase(sld, horizontal, rootLast))) {
      errorCode = 2;
      return false;
    }
  }
  return true;
}
