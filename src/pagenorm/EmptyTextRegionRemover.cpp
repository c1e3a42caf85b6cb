// Removal of text regions without lines, with renumbering.
//
// Once the empty lines are gone, a text region may have no child left. It
// is dropped so that the layout passes meet only regions with text, and
// the sequence numbers of the regions are closed up again:
//  1. Walk the tree from the root. Pictures, tables and cells are skipped
//     (they stay even when empty); a horizontal or vertical text region
//     without a first child goes to the list; its subtree is not entered.
//  2. If the list could not grow, the pass fails before changing anything.
//  3. For each listed region in list order: every region with a greater
//     regionIndex is lowered by one (using the listed region's current,
//     already lowered index), then the region is removed.
// Because each removal renumbers before the next one is handled, the kept
// regions end with the indices 0, 1, 2, ... in input order: of regions 0
// to 4 where 1 and 3 are empty, the kept ones 0, 2 and 4 become 0, 1, 2.
//
// Step 3 costs a pass over the root's children per listed region. When
// those children carry the indices 0, 1, 2, ... in sibling order (as the
// tree is built), the indices stay distinct and in sibling order through
// every step, so a region (kept or listed) is lowered once for each listed
// region before it, and nothing else: RemoveInOnePass writes exactly those
// values, then removes the listed regions in list order, which leaves the
// tree as the step-by-step form does. Any other numbering takes step 3.
#include "pagenorm/EmptyTextRegionRemover.h"

#include "pagenorm/CIod2Xod.h"
#include "tree/PassForm.h"

int32_t EmptyTextRegionRemover::OnEnterNode(uint16_t id) {
  const XNODE node = xod->GetAt(id);
  switch (node.kind()) {
    case XN_PICTURE:
    case XN_TABLE:
    case XN_CELL:
      return WALK_SKIP;
    case XN_HREGION:
    case XN_VREGION:
      if (xod->entries[id].firstChild == ds::kNoNode && regions_.Add(id) < 0) return WALK_STOP;
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

bool EmptyTextRegionRemover::Execute(XTree* tree) {
  xod = tree;
  regions_.count = 0;
  if (RunWalk(xod, this, 0) == WalkResult::kStopped) return false;
  if (regions_.count == 0) return true;
  if (!ds::UseLiteral(literalForms, ds::kLiteralRegionNumbers) && RemoveInOnePass()) return true;
  for (int32_t i = 0; i < regions_.count; ++i) {
    const uint16_t id = regions_[i];
    if (AdjustRegionIndex(id) && xod->IsLive(id)) xod->_RemoveAt(id);
  }
  return true;
}

bool EmptyTextRegionRemover::RemoveInOnePass() {
  // The walk lists the empty regions in sibling order; check that, and the
  // numbering, before changing anything.
  int32_t position = 0;
  int32_t listed = 0;
  for (uint16_t c = xod->GetFirstChildId(0); xod->IsLive(c); c = xod->GetNextId(c), ++position) {
    if (xod->GetAt(c).regionIndex() != position) return false;
    if (listed < regions_.count && regions_[listed] == c) ++listed;
  }
  if (listed != regions_.count) return false;
  listed = 0;
  for (uint16_t c = xod->GetFirstChildId(0); xod->IsLive(c); c = xod->GetNextId(c)) {
    if (listed > 0) {
      XNODE node = xod->GetAt(c);
      node.setRegionIndex(node.regionIndex() - listed);
      xod->SetAt(c, node);
    }
    if (listed < regions_.count && regions_[listed] == c) ++listed;
  }
  for (int32_t i = 0; i < regions_.count; ++i) xod->_RemoveAt(regions_[i]);
  return true;
}

bool EmptyTextRegionRemover::AdjustRegionIndex(uint16_t region) {
  if (xod == nullptr || !xod->IsLive(region)) return false;
  const XNODE removed = xod->GetAt(region);
  if (removed.kind() != XN_HREGION && removed.kind() != XN_VREGION) return false;

  const int32_t r = removed.regionIndex();
  for (uint16_t c = xod->GetFirstChildId(0); xod->IsLive(c); c = xod->GetNextId(c)) {
    XNODE node = xod->GetAt(c);
    if (node.regionIndex() > r) {
      node.setRegionIndex(node.regionIndex() - 1);
      xod->SetAt(c, node);
    }
  }
  return true;
}

bool CIod2Xod::RemoveEmptyTextRegion(XTree* tree) {
  EmptyTextRegionRemover remover;
  remover.literalForms = literalForms;
  if (!remover.Execute(tree)) {
    errorCode = DS_ERR_NO_MEMORY;
    return false;
  }
  return true;
}
