// Seed-line searches.
//
// HXLfinder walks the XOD from the root with bestPos = INT32_MAX:
//  - a horizontal text region is entered unless it belongs to the header or
//    footer, or its top already lies below the best line's top (bestPos <
//    region top: nothing inside can be higher);
//  - a horizontal line with top < bestPos becomes the best;
//  - vertical regions, pictures and tables are skipped;
//  - anything else (the root) is entered.
// VXLfinder is the mirror image: vertical regions entered unless marked or
// their right edge < bestPos, a vertical line with right > bestPos becomes
// the best, horizontal regions, pictures and tables skipped. Its bestPos
// starts at INT32_MIN, the true mirror of the horizontal INT32_MAX: a start
// of 0 would never seed a line whose right edge is 0 or less (a line of
// only blanks, or one left of the page origin), and such lines would stay
// behind in the first document with their characters lost from the output.
// On pages with positive coordinates the result is the same.
// Lines are always skipped after the test (their children are characters).
#include "layout/XLfinder.h"

#include <cstdint>

#include "layout/GrowthIndex.h"

namespace {

bool IsHeaderOrFooter(const XNODE& region) {
  return region.regionMark() == HF_MARK_HEADER || region.regionMark() == HF_MARK_FOOTER;
}

}  // namespace

uint16_t HXLfinder::Execute(XTree* tree, GrowthIndex* index) {
  xod = tree;
  bestPos = 2147483647;
  bestId = ds::kNoNode;
  if (index != nullptr && index->Ready()) return index->Seed(xod, false);
  RunWalk(xod, this);
  return bestId;
}

int32_t HXLfinder::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  switch (n.kind()) {
    case XN_HREGION:
      if (IsHeaderOrFooter(n) || bestPos < n.rect().top) return WALK_SKIP;
      return WALK_CONTINUE;
    case XN_VREGION:
    case XN_PICTURE:
    case XN_TABLE:
      return WALK_SKIP;
    case XN_HLINE:
      if (n.rect().top < bestPos) {
        bestPos = n.rect().top;
        bestId = id;
      }
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}

uint16_t VXLfinder::Execute(XTree* tree, GrowthIndex* index) {
  xod = tree;
  bestPos = INT32_MIN;
  bestId = ds::kNoNode;
  if (index != nullptr && index->Ready()) return index->Seed(xod, true);
  RunWalk(xod, this);
  return bestId;
}

int32_t VXLfinder::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  switch (n.kind()) {
    case XN_VREGION:
      if (IsHeaderOrFooter(n) || n.rect().right < bestPos) return WALK_SKIP;
      return WALK_CONTINUE;
    case XN_HREGION:
    case XN_PICTURE:
    case XN_TABLE:
      return WALK_SKIP;
    case XN_VLINE:
      if (n.rect().right > bestPos) {
        bestPos = n.rect().right;
        bestId = id;
      }
      return WALK_SKIP;
    default:
      return WALK_CONTINUE;
  }
}
