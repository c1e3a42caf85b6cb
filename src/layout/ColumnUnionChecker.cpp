// The union checkers walk the whole SLD once per offered candidate. They
// descend from the root into foreign columns and text blocks of their own
// direction and test each of their lines against the union of the column
// and the candidate; a line counts only if it overlaps neither of the two,
// since a line already touching the column or the candidate is covered
// whether the column grows or not. Every other kind is skipped with its
// subtree, so only body text of the checker's direction can block.
//
// ColumnUnionChecks answers the same question from an index of the lines
// of each direction (ColumnUnionIndex.h), built once per pass, and goes
// back to the walk whenever the index cannot answer.
#include "layout/ColumnUnionChecker.h"

#include "platform/RectUtil.h"
#include "tree/PassForm.h"

namespace {

// True when the line's rectangle makes the union foreign: it intersects
// the union and neither the column nor the candidate.
bool Blocks(const QP_RECT_T& line, const QP_RECT_T& unionRect, const QP_RECT_T& columnRect,
            const QP_RECT_T& candidateRect) {
  QP_RECT_T overlap;
  if (rgW32_IntersectRect(&overlap, &line, &unionRect) == 0) return false;
  if (rgW32_IntersectRect(&overlap, &line, &columnRect) != 0) return false;
  return rgW32_IntersectRect(&overlap, &line, &candidateRect) == 0;
}

// The shared walk decision; the kinds select the direction.
int32_t Decide(LTree* sld, uint16_t id, uint16_t column, uint16_t candidate, uint16_t columnKind,
               uint16_t blockKind, uint16_t lineKind, const QP_RECT_T& unionRect,
               const QP_RECT_T& columnRect, const QP_RECT_T& candidateRect, uint8_t* passed,
               uint16_t* blocker) {
  const LNODE n = sld->GetAt(id);
  const uint16_t kind = n.kind();
  if (kind == LN_ROOT) return WALK_CONTINUE;
  if (kind == columnKind) return id == column ? WALK_SKIP : WALK_CONTINUE;
  if (kind == blockKind) return id == candidate ? WALK_SKIP : WALK_CONTINUE;
  if (kind == lineKind) {
    if (Blocks(n.rect(), unionRect, columnRect, candidateRect)) {
      *passed = 0;
      *blocker = id;
      return WALK_STOP;
    }
    return WALK_CONTINUE;
  }
  return WALK_SKIP;
}

}  // namespace

bool HColumnUnionChecker::Execute(LTree* tree, uint16_t columnId, uint16_t candidateId) {
  sld = tree;
  column = columnId;
  candidate = candidateId;
  columnRect = tree->GetAt(columnId).rect();
  candidateRect = tree->GetAt(candidateId).rect();
  rgW32_UnionRect(&unionRect, &columnRect, &candidateRect);
  passed = 1;
  blocker = ds::kNoNode;
  RunWalk(tree, this);
  return passed != 0;
}

int32_t HColumnUnionChecker::OnEnterNode(uint16_t id) {
  return Decide(sld, id, column, candidate, LN_HCOLUMN, LN_HTEXTBLOCK, LN_HLINE, unionRect,
                columnRect, candidateRect, &passed, &blocker);
}

bool VColumnUnionChecker::Execute(LTree* tree, uint16_t columnId, uint16_t candidateId) {
  sld = tree;
  column = columnId;
  candidate = candidateId;
  columnRect = tree->GetAt(columnId).rect();
  candidateRect = tree->GetAt(candidateId).rect();
  rgW32_UnionRect(&unionRect, &columnRect, &candidateRect);
  passed = 1;
  blocker = ds::kNoNode;
  RunWalk(tree, this);
  return passed != 0;
}

int32_t VColumnUnionChecker::OnEnterNode(uint16_t id) {
  return Decide(sld, id, column, candidate, LN_VCOLUMN, LN_VTEXTBLOCK, LN_VLINE, unionRect,
                columnRect, candidateRect, &passed, &blocker);
}

ColumnUnionChecks::ColumnUnionChecks(uint32_t literalForms, bool keepHolders)
    : literal(ds::UseLiteral(literalForms, ds::kLiteralColumnUnion)), holdersKept(keepHolders) {}

bool ColumnUnionChecks::UnionIsFree(LTree* sld, uint16_t column, uint16_t candidate,
                                    bool horizontal, uint16_t* blocker) {
  if (ColumnUnionIndex* index = Index(sld, horizontal)) {
    const ColumnUnionIndex::Answer answer = index->Query(sld, column, candidate, blocker);
    if (answer != ColumnUnionIndex::Answer::kUnknown)
      return answer == ColumnUnionIndex::Answer::kFree;
  }
  if (horizontal) {
    HColumnUnionChecker checker;
    const bool free = checker.Execute(sld, column, candidate);
    if (blocker != nullptr) *blocker = checker.blocker;
    return free;
  }
  VColumnUnionChecker checker;
  const bool free = checker.Execute(sld, column, candidate);
  if (blocker != nullptr) *blocker = checker.blocker;
  return free;
}

ColumnUnionIndex* ColumnUnionChecks::Index(const LTree* sld, bool horizontal) {
  if (literal) return nullptr;
  State& state = horizontal ? hState : vState;
  ColumnUnionIndex& index = horizontal ? hIndex : vIndex;
  if (state == State::kNotBuilt) {
    state = index.Build(sld, horizontal ? LN_HLINE : LN_VLINE, holdersKept) ? State::kReady
                                                                : State::kUnavailable;
  }
  return state == State::kReady ? &index : nullptr;
}

bool ColumnUnionChecks::NearestBeyond(LTree* sld, uint16_t column, bool horizontal,
                                      uint16_t* line, QP_RECT_T* rect, uint16_t* owner) {
  ColumnUnionIndex* index = Index(sld, horizontal);
  return index != nullptr &&
         index->Nearest(sld, column, line, rect, owner) == ColumnUnionIndex::Answer::kBlocked;
}
