// Next-line searches.
//
// NextHXLtoHXLfinder::Execute(xod, sld, cur):
//  1. bestId = none; walk the subtree of cur's region, then the whole XOD
//     from the root, keeping bestId from the first walk into the second (a
//     candidate found in the region prunes most of the page in the second).
//  2. A horizontal region is entered unless its bottom lies above cur's
//     bottom (it cannot hold a line below cur), or its top lies below the
//     best line's top (nothing in it can be nearer).
//  3. A horizontal line is a candidate when its top >= cur's bottom. It is
//     passed over when the best so far is strictly nearer (candidate top >
//     best top); then, in this order, the font test (IsSimilar with cur's
//     fontSize as the reference, thFontSizeErr), the XOD obstacle check and
//     the SLD obstacle check; a candidate passing all three becomes the best.
//     Equal tops are tested again, so the last one met wins.
//  4. Everything else is skipped (vertical regions and lines, pictures,
//     tables).
// NextVXLtoVXLfinder mirrors below into left of: vertical regions entered
// only if their left <= cur's left and not when their right < best's right;
// candidates are vertical lines with right <= cur's left, passed over when
// their right < best's right.
// A current line whose fontSize is 0 has no successor (no size is within a
// fraction of 0).
#include "layout/NextXLtoXLfinder.h"

#include "layout/GrowthIndex.h"
#include "layout/NextXLtoXLchecker.h"
#include "tree/IsSimilar.h"

namespace {

// Character size of a candidate against the current line's (the reference):
// a relative difference of 20 % or more is another typeface size.
constexpr float thFontSizeErr = 0.2f;

// The size test and both obstacle checks, in this order.
bool Continues(XTree* xod, LTree* sld, uint16_t current, uint16_t candidate,
               const XNODE& cur, const XNODE& cand, GrowthIndex* index) {
  if (!IsSimilar(static_cast<int32_t>(cand.fontSize()), static_cast<int32_t>(cur.fontSize()),
                 thFontSizeErr))
    return false;
  if (!NextXLtoXLchecker().Execute(xod, current, candidate, index)) return false;
  return NextXLtoXLcheckerSLD().Execute(xod, sld, current, candidate, index);
}

// The indexed form: candidates nearest first, the first passing wins.
// A fence of the current line (an obstacle across its reading path)
// refuses the candidates it blocks before the tests: they would fail the
// first document's obstacle check (the tests are pure and joined by "and",
// so deciding one first changes nothing), and the search ends where every
// later candidate is blocked. On pages of many columns this keeps the
// search to the lines before the next line of the current one's column
// instead of every line below it. The fence from the lines next to the
// current one costs no search and is taken first, so that the lines of
// other columns just below the current one are refused without a check;
// when there is none, the fence is searched for once a candidate has
// failed.
uint16_t FirstContinuing(XTree* xod, LTree* sld, uint16_t current, GrowthIndex* index,
                         bool vertical) {
  const XNODE cur = xod->GetAt(current);
  // No size is within a fraction of a reference of 0 or less, so such a
  // line (a line of blanks) has no successor: the walk tests every line
  // below it and takes none.
  if (static_cast<int32_t>(cur.fontSize()) <= 0) return ds::kNoNode;
  const int32_t bound = vertical ? cur.rect().left : cur.rect().bottom;
  GrowthIndex::Fence fence;
  bool fenced = index->NeighbourFence(xod, current, vertical, fence);
  auto accept = [&](uint16_t candidate) {
    const XNODE cand = xod->GetAt(candidate);
    if (fence.Blocks(cand.rect(), candidate, vertical)) {
      index->NoteFenceHit(xod, fence);
      return false;
    }
    if (Continues(xod, sld, current, candidate, cur, cand, index)) return true;
    if (!fenced) {
      fenced = true;
      index->FenceOf(xod, current, vertical, fence);
    }
    return false;
  };
  if (fenced) return index->FirstBehindFence(xod, vertical, current, bound, fence, accept);
  return index->FirstAcceptedBefore(xod, vertical, bound, fence.limit, accept);
}

}  // namespace

uint16_t NextHXLtoHXLfinder::Execute(XTree* xtree, LTree* ltree, uint16_t current,
                                     GrowthIndex* index) {
  xod = xtree;
  sld = ltree;
  currentId = current;
  bestId = ds::kNoNode;
  lines = index;
  if (!xod->IsLive(currentId)) return ds::kNoNode;
  if (index != nullptr && index->CandidatesExact(xod, false)) {
    bestId = FirstContinuing(xod, sld, currentId, index, false);
    return bestId;
  }
  RunWalk(xod, this, xod->GetParentId(currentId));
  RunWalk(xod, this);
  return bestId;
}

int32_t NextHXLtoHXLfinder::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  const XNODE cur = xod->GetAt(currentId);
  const bool haveBest = bestId != ds::kNoNode;
  switch (n.kind()) {
    case XN_PAGE:
      return WALK_CONTINUE;
    case XN_HREGION:
      if (n.rect().bottom < cur.rect().bottom) return WALK_SKIP;
      if (haveBest && xod->GetAt(bestId).rect().top < n.rect().top) return WALK_SKIP;
      return WALK_CONTINUE;
    case XN_HLINE:
      if (n.rect().top < cur.rect().bottom) return WALK_SKIP;
      if (haveBest && n.rect().top > xod->GetAt(bestId).rect().top) return WALK_SKIP;
      if (Continues(xod, sld, currentId, id, cur, n, lines)) bestId = id;
      return WALK_SKIP;
    default:
      return WALK_SKIP;
  }
}

uint16_t NextVXLtoVXLfinder::Execute(XTree* xtree, LTree* ltree, uint16_t current,
                                     GrowthIndex* index) {
  xod = xtree;
  sld = ltree;
  currentId = current;
  bestId = ds::kNoNode;
  lines = index;
  if (!xod->IsLive(currentId)) return ds::kNoNode;
  if (index != nullptr && index->CandidatesExact(xod, true)) {
    bestId = FirstContinuing(xod, sld, currentId, index, true);
    return bestId;
  }
  RunWalk(xod, this, xod->GetParentId(currentId));
  RunWalk(xod, this);
  return bestId;
}

int32_t NextVXLtoVXLfinder::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  const XNODE cur = xod->GetAt(currentId);
  const bool haveBest = bestId != ds::kNoNode;
  switch (n.kind()) {
    case XN_PAGE:
      return WALK_CONTINUE;
    case XN_VREGION:
      if (!(n.rect().left <= cur.rect().left)) return WALK_SKIP;
      if (haveBest && n.rect().right < xod->GetAt(bestId).rect().right) return WALK_SKIP;
      return WALK_CONTINUE;
    case XN_VLINE:
      if (!(n.rect().right <= cur.rect().left)) return WALK_SKIP;
      if (haveBest && n.rect().right < xod->GetAt(bestId).rect().right) return WALK_SKIP;
      if (Continues(xod, sld, currentId, id, cur, n, lines)) bestId = id;
      return WALK_SKIP;
    default:
      return WALK_SKIP;
  }
}
