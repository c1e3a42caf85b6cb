// Block extension searches.
//
// NextHXLtoHTBfinder::Execute(xod, sld, block) copies the block's record,
// takes the centre line of its last line and its line pitch
// (CalcHTBlinespace), and walks the whole XOD:
//  1. root: descend;
//  2. a horizontal region is entered unless its bottom lies above the
//     block's bottom, or its top lies below the best line's top;
//  3. a horizontal line whose top >= the block's bottom is a candidate; it
//     is passed over when the best so far is strictly nearer (greater top);
//     then the tests, each failing one passing it over:
//       a. pitch: IsSimilar(candidate centre - lastCenter, linePitch,
//          thLineSpaceErr), the difference of the two 16-bit centres as a
//          signed value, the block's pitch the reference;
//       b. size: IsSimilar(candidate fontSize, block fontSize, thFontSizeErr);
//       c. nothing of the XOD between the line and the block;
//       d. no other line or picture of the SLD between them;
//       e. look-ahead: the line that would follow the candidate
//          (NextHXLtoHXLfinder); when it lies nearer to the candidate than
//          thNextNearer times the candidate's distance from the block, the
//          candidate rather opens a block of its own.
//     A candidate passing all of them becomes the best (equal tops: the last
//     met wins);
//  4. everything else is skipped.
// NextVXLtoVTBfinder mirrors this leftwards: vertical regions entered only
// if their left <= the block's left and not when their right < best's
// right; candidates are vertical lines with right <= the block's left,
// passed over when their right < best's right; steps are measured from
// lastCenter down to the candidate (vertical centres decrease leftwards),
// the pitch comes from CalcVTBlinespace and the look-ahead from
// NextVXLtoVXLfinder.
// A block whose pitch is 0 (a single line) is never extended: a step is
// never within a fraction of 0. Growth only extends blocks of three lines
// or more.
#include "layout/NextXLtoTBfinder.h"

#include "layout/GrowthIndex.h"
#include "layout/NextXLtoTBchecker.h"
#include "layout/NextXLtoXLfinder.h"
#include "layout/TextBlockLineSpace.h"
#include "tree/IsSimilar.h"

namespace {

// Step from the block's last line to the candidate against the block's line
// pitch (the reference), both in eighths of a pixel: 15 % off is another
// spacing.
constexpr float thLineSpaceErr = 0.15f;
// Candidate's character size against the block's mean size (the reference):
// 23 % off is another typeface size. Wider than the 20 % of the line-to-line
// search because the block's size is a mean over several lines.
constexpr float thFontSizeErr = 0.23f;
// Look-ahead ratio: a candidate whose own successor lies nearer than 0.7
// times the candidate's distance from the block belongs with that successor.
constexpr float thNextNearer = 0.7f;

int32_t Step(uint16_t from, uint16_t to) {
  return static_cast<int32_t>(to) - static_cast<int32_t>(from);
}

// Tests a to d for a candidate at signed step `step` (reading direction).
bool FitsBlock(XTree* xod, LTree* sld, uint16_t blockId, const LNODE& block, uint16_t line,
               const XNODE& cand, int32_t step, uint16_t linePitch, GrowthIndex* index) {
  if (!IsSimilar(step, static_cast<int32_t>(linePitch), thLineSpaceErr)) return false;
  if (!IsSimilar(static_cast<int32_t>(cand.fontSize()), static_cast<int32_t>(block.fontSize()),
                 thFontSizeErr))
    return false;
  if (!NextXLtoTBcheckerXOD().Execute(xod, sld, line, blockId, index)) return false;
  return NextXLtoTBcheckerSLD().Execute(xod, sld, line, blockId, index);
}

// Test e: `ahead` is the successor's distance from the candidate, `behind`
// the candidate's distance from the block's last line.
bool NearerToItsSuccessor(int32_t ahead, int32_t behind) {
  return static_cast<float>(ahead) < static_cast<float>(behind) * thNextNearer;
}

// What a search of one block asks of every candidate.
struct Extension {
  XTree* xod;
  LTree* sld;
  uint16_t blockId;
  const LNODE& block;
  uint16_t lastCenter;
  uint16_t linePitch;
  bool vertical;
  GrowthIndex* index;

  // The candidate's extent across the reading direction misses the
  // block's: a line of another column.
  bool Beside(const QP_RECT_T& r, const QP_RECT_T& box) const {
    return vertical ? r.bottom <= box.top || box.bottom <= r.top
                    : r.right <= box.left || box.right <= r.left;
  }

  // Test e can refuse `line` only when the line the next-line search from
  // it takes has a centre nearer than thNextNearer times `behind`: false
  // when the index bounds that centre (or finds no line to take) beyond
  // that, so the search need not run.
  bool SuccessorMayBeNearer(uint16_t line, const XNODE& cand, int32_t behind) const {
    if (!index->CandidatesExact(xod, vertical)) return true;
    int32_t nearest = 0;
    bool none = false;
    if (!index->NearestCentreBehindFence(xod, line, vertical, nearest, none)) return true;
    if (none) return false;
    const int32_t c = cand.centerLine();
    return NearerToItsSuccessor(vertical ? c - nearest : nearest - c, behind);
  }

  // Tests a to e: the candidate continues the block.
  bool Takes(uint16_t line) const {
    const XNODE n = xod->GetAt(line);
    const uint16_t c = n.centerLine();
    const int32_t behind = vertical ? Step(c, lastCenter) : Step(lastCenter, c);
    if (!FitsBlock(xod, sld, blockId, block, line, n, behind, linePitch, index)) return false;
    if (index != nullptr && !SuccessorMayBeNearer(line, n, behind)) return true;
    const uint16_t next = vertical ? NextVXLtoVXLfinder().Execute(xod, sld, line, index)
                                   : NextHXLtoHXLfinder().Execute(xod, sld, line, index);
    if (next == ds::kNoNode) return true;
    const uint16_t nc = xod->GetAt(next).centerLine();
    return !NearerToItsSuccessor(vertical ? Step(nc, c) : Step(c, nc), behind);
  }

  // The indexed form: candidates nearest first, the first taken wins. Only
  // a line whose step from the block's last line passes the pitch test can
  // be taken, so only centres within the pitch's tolerance of one pitch
  // beyond lastCenter are asked for (a window with a margin of a unit; the
  // test itself decides). A pitch of 0 takes no line.
  // After each failed candidate, and at each line passed over outside the
  // window, until it has one, the search asks for a fence of the block (an
  // obstacle under it, left of it for vertical text): candidates it blocks
  // would fail the first document's obstacle check, so they are refused
  // before the tests (the tests are pure and joined by "and", so deciding
  // one first changes nothing), and the search ends where every later
  // candidate is blocked. When a block ends, the fence is usually the
  // first line below it, and the search ends there.
  uint16_t FirstTaken() const {
    if (linePitch == 0) return ds::kNoNode;
    const QP_RECT_T box = block.rect();
    const int32_t bound = vertical ? box.left : box.bottom;
    const int32_t pitch = linePitch;
    const int32_t slack = static_cast<int32_t>(static_cast<float>(pitch) * thLineSpaceErr) + 1;
    const int32_t centre = vertical ? lastCenter - pitch : lastCenter + pitch;
    // A few pitches (eighths of a pixel) beyond the block.
    const int32_t depth = 3 * (pitch / 8) + 1;
    GrowthIndex::Fence fence;
    bool fenced = false;
    auto fenceBlock = [&] {
      if (!fenced) fenced = index->BlockFenceOf(xod, box, depth, vertical, fence);
    };
    return index->FirstAcceptedNear(
        xod, vertical, bound, centre - slack, centre + slack, fence.limit,
        [&](uint16_t line) {
          const QP_RECT_T r = xod->GetAt(line).rect();
          if (fence.Blocks(r, line, vertical)) return false;
          if (!fenced && Beside(r, box)) {
            fenceBlock();
            if (fence.Blocks(r, line, vertical)) return false;
          }
          if (Takes(line)) return true;
          fenceBlock();
          return false;
        },
        fenceBlock);
  }
};

// Last line of the block, or 65535.
uint16_t LastLine(const LTree* sld, uint16_t block) {
  const uint16_t last = sld->GetLastChildId(block);
  return sld->IsLive(last) ? last : ds::kNoNode;
}

}  // namespace

uint16_t NextHXLtoHTBfinder::Execute(XTree* xtree, LTree* ltree, uint16_t block,
                                     GrowthIndex* index) {
  xod = xtree;
  sld = ltree;
  blockId = block;
  bestId = ds::kNoNode;
  lines = index;
  uint16_t last = ds::kNoNode;
  if (index == nullptr || !index->BlockTail(sld, blockId, false, last, linePitch)) {
    last = LastLine(sld, blockId);
    if (last == ds::kNoNode) return ds::kNoNode;
    linePitch = CalcHTBlinespace(sld, blockId);
  }
  blockCopy = sld->GetAt(blockId);
  lastCenter = sld->GetAt(last).centerLine();
  if (index != nullptr && index->CandidatesExact(xod, false)) {
    const Extension search{xod, sld, blockId, blockCopy, lastCenter, linePitch, false, index};
    bestId = search.FirstTaken();
    return bestId;
  }
  RunWalk(xod, this);
  return bestId;
}

int32_t NextHXLtoHTBfinder::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  const QP_RECT_T block = blockCopy.rect();
  const bool haveBest = bestId != ds::kNoNode;
  switch (n.kind()) {
    case XN_PAGE:
      return WALK_CONTINUE;
    case XN_HREGION:
      if (n.rect().bottom < block.bottom) return WALK_SKIP;
      if (haveBest && xod->GetAt(bestId).rect().top < n.rect().top) return WALK_SKIP;
      return WALK_CONTINUE;
    case XN_HLINE: {
      if (n.rect().top < block.bottom) return WALK_SKIP;
      if (haveBest && n.rect().top > xod->GetAt(bestId).rect().top) return WALK_SKIP;
      if (Extension{xod, sld, blockId, blockCopy, lastCenter, linePitch, false, lines}.Takes(id))
        bestId = id;
      return WALK_SKIP;
    }
    default:
      return WALK_SKIP;
  }
}

uint16_t NextVXLtoVTBfinder::Execute(XTree* xtree, LTree* ltree, uint16_t block,
                                     GrowthIndex* index) {
  xod = xtree;
  sld = ltree;
  blockId = block;
  bestId = ds::kNoNode;
  lines = index;
  uint16_t last = ds::kNoNode;
  if (index == nullptr || !index->BlockTail(sld, blockId, true, last, linePitch)) {
    last = LastLine(sld, blockId);
    if (last == ds::kNoNode) return ds::kNoNode;
    linePitch = CalcVTBlinespace(sld, blockId);
  }
  blockCopy = sld->GetAt(blockId);
  lastCenter = sld->GetAt(last).centerLine();
  if (index != nullptr && index->CandidatesExact(xod, true)) {
    const Extension search{xod, sld, blockId, blockCopy, lastCenter, linePitch, true, index};
    bestId = search.FirstTaken();
    return bestId;
  }
  RunWalk(xod, this);
  return bestId;
}

int32_t NextVXLtoVTBfinder::OnEnterNode(uint16_t id) {
  const XNODE n = xod->GetAt(id);
  const QP_RECT_T block = blockCopy.rect();
  const bool haveBest = bestId != ds::kNoNode;
  switch (n.kind()) {
    case XN_PAGE:
      return WALK_CONTINUE;
    case XN_VREGION:
      if (!(n.rect().left <= block.left)) return WALK_SKIP;
      if (haveBest && n.rect().right < xod->GetAt(bestId).rect().right) return WALK_SKIP;
      return WALK_CONTINUE;
    case XN_VLINE: {
      if (!(n.rect().right <= block.left)) return WALK_SKIP;
      if (haveBest && n.rect().right < xod->GetAt(bestId).rect().right) return WALK_SKIP;
      if (Extension{xod, sld, blockId, blockCopy, lastCenter, linePitch, true, lines}.Takes(id))
        bestId = id;
      return WALK_SKIP;
    }
    default:
      return WALK_SKIP;
  }
}
