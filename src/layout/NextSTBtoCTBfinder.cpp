// Complex-block searches.
//
// NextSHTBtoCHTBfinder::Execute(sld, complex, strict) copies the complex
// block's record, takes the centre line of its last line and its line pitch
// (CalcHTBlinespace), and walks the whole SLD. OnEnterNode(n):
//  1. the root: descend;
//  2. only an LN_HTEXTBLOCK with mark 0 whose top >= the complex block's
//     bottom is examined; every other node is skipped, so only the root's
//     own blocks are ever candidates;
//  3. passed over when the best so far is strictly nearer (n's top > best's
//     top);
//  4. strict pass: the complex block's last line and n's first line must
//     overlap horizontally (touching counts);
//  5. n and the complex block must overlap horizontally (touching counts);
//  6. line step = n's first centre - lastCenter, p = n's own pitch:
//       complex pitch != 0: p (when not 0) and the step must both be within
//         thLineSpaceErr of the complex pitch;
//       complex pitch 0, p != 0: the step must be within thLineSpaceErr of p;
//       both 0 (two single lines): the step must be within thLineFontErr of
//         the complex block's fontSize;
//  7. n's fontSize within thFontSizeErr of the complex block's;
//  8. n becomes the best (equal tops: the last met wins).
// The cheap geometric tests come first; the pitch of a candidate costs a
// pass over its lines.
// NextSVTBtoCVTBfinder mirrors this leftwards: candidates are LN_VTEXTBLOCKs
// with right <= the complex block's left, passed over when their right <
// best's right; the overlaps are vertical; the step is lastCenter - n's
// first centre; the pitches come from CalcVTBlinespace.
#include "layout/NextSTBtoCTBfinder.h"

#include "layout/ComplexBlockIndex.h"
#include "layout/TextBlockLineSpace.h"
#include "tree/IsSimilar.h"

namespace {

// A candidate's pitch and its step from the complex block, against the
// complex block's pitch (or the candidate's own when the complex block has
// one line), in eighths of a pixel: 15 % off is another spacing.
constexpr float thLineSpaceErr = 0.15f;
// Candidate's mean character size against the complex block's (the
// reference): 15 % off is another typeface size.
constexpr float thFontSizeErr = 0.15f;
// Two single lines: the step between them against the complex block's
// character size (the reference); within half a size of one size is the
// spacing of consecutive lines.
constexpr float thLineFontErr = 0.5f;

// Step 6 for a candidate whose pitch is `p`.
bool ContinuesPitch(int32_t step, uint16_t p, uint16_t linePitch, uint16_t complexFont) {
  const int32_t pitch = linePitch;
  if (pitch != 0) {
    if (p != 0 && !IsSimilar(static_cast<int32_t>(p), pitch, thLineSpaceErr)) return false;
    return IsSimilar(step, pitch, thLineSpaceErr);
  }
  if (p != 0) return IsSimilar(step, static_cast<int32_t>(p), thLineSpaceErr);
  return IsSimilar(step, static_cast<int32_t>(complexFont), thLineFontErr);
}

bool SimilarFont(uint16_t n, uint16_t complex) {
  return IsSimilar(static_cast<int32_t>(n), static_cast<int32_t>(complex), thFontSizeErr);
}

// Last line of a block, or 65535.
uint16_t LastLine(const LTree* sld, uint16_t block) {
  const uint16_t last = sld->GetLastChildId(block);
  return sld->IsLive(last) ? last : ds::kNoNode;
}

// Steps 4 to 7 for a candidate block of either direction.
struct Absorption {
  LTree* sld;
  uint16_t complexId;
  bool strict;
  const LNODE& complex;
  uint16_t lastCenter;
  uint16_t linePitch;
  bool vertical;

  bool Takes(uint16_t id) const {
    // A block has at least one line; one without is no candidate.
    const uint16_t first = sld->GetFirstChildId(id);
    if (!sld->IsLive(first)) return false;
    const LNODE nFirst = sld->GetAt(first);
    const QP_RECT_T nr = sld->GetAt(id).rect();
    const QP_RECT_T cr = complex.rect();
    const QP_RECT_T f = nFirst.rect();
    if (strict) {
      const QP_RECT_T cLast = sld->GetAt(LastLine(sld, complexId)).rect();
      const bool facing = vertical ? cLast.bottom >= f.top && f.bottom >= cLast.top
                                   : cLast.right >= f.left && cLast.left <= f.right;
      if (!facing) return false;
    }
    const bool across = vertical ? cr.top <= nr.bottom && nr.top <= cr.bottom
                                 : nr.right >= cr.left && nr.left <= cr.right;
    if (!across) return false;
    const int32_t c = static_cast<int32_t>(nFirst.centerLine());
    const int32_t last = static_cast<int32_t>(lastCenter);
    const int32_t step = vertical ? last - c : c - last;
    const uint16_t pitch = vertical ? CalcVTBlinespace(sld, id) : CalcHTBlinespace(sld, id);
    if (!ContinuesPitch(step, pitch, linePitch, complex.fontSize())) return false;
    return SimilarFont(sld->GetAt(id).fontSize(), complex.fontSize());
  }

  // The indexed form reads what the index keeps of a candidate instead of
  // the tree (an open block does not change while the pass runs, so its
  // pitch is computed once, when the index is built). The
  // tests are pure and joined by "and", so they are reordered to put the
  // cheapest first: the overlap across the reading direction (which the
  // index's span already narrows), the character size, the facing lines,
  // then the pitch.
  bool Takes(ComplexBlockIndex::Block& n, int32_t lastLo, int32_t lastHi) const {
    if (n.hasLine == 0) return false;
    const QP_RECT_T cr = complex.rect();
    const int32_t lo = vertical ? cr.top : cr.left;
    const int32_t hi = vertical ? cr.bottom : cr.right;
    if (!(n.hi >= lo && n.lo <= hi)) return false;
    if (!SimilarFont(n.fontSize, complex.fontSize())) return false;
    if (strict && !(lastHi >= n.firstLo && lastLo <= n.firstHi)) return false;
    const int32_t c = static_cast<int32_t>(n.firstCentre);
    const int32_t last = static_cast<int32_t>(lastCenter);
    return ContinuesPitch(vertical ? last - c : c - last, n.pitch, linePitch, complex.fontSize());
  }

  // Candidates nearest first from the blocks whose extent meets the
  // complex block's (whose last line is `lastLine`), the first taken wins. With a pitch, only a block whose
  // first line lies within the pitch's tolerance of one pitch beyond
  // lastCenter can be taken (a window with a margin of a unit; the test
  // itself decides); without one, only a block whose reach holds
  // lastCenter.
  uint16_t FirstTaken(ComplexBlockIndex* index, uint16_t lastLine) const {
    const QP_RECT_T cr = complex.rect();
    const QP_RECT_T cLast = sld->GetAt(lastLine).rect();
    const int32_t lastLo = vertical ? cLast.top : cLast.left;
    const int32_t lastHi = vertical ? cLast.bottom : cLast.right;
    const int32_t bound = vertical ? cr.left : cr.bottom;
    const int32_t spanLo = vertical ? cr.top : cr.left;
    const int32_t spanHi = vertical ? cr.bottom : cr.right;
    auto takes = [&](ComplexBlockIndex::Block& n) { return Takes(n, lastLo, lastHi); };
    if (linePitch == 0) return index->FirstAcceptedReaching(bound, spanLo, spanHi, lastCenter, takes);
    const int32_t pitch = linePitch;
    const int32_t slack = static_cast<int32_t>(static_cast<float>(pitch) * thLineSpaceErr) + 1;
    const int32_t centre = vertical ? lastCenter - pitch : lastCenter + pitch;
    return index->FirstAcceptedNear(bound, spanLo, spanHi, centre - slack, centre + slack, takes);
  }
};

// Execute's indexed form for either direction: fills in the finder's copy
// of the complex block, its last line's centre and its pitch (from the
// first line's centre, the last line's and the number of lines), and asks
// the index. `known` lines are used when they still end the block.
uint16_t IndexedBest(LTree* sld, uint16_t complexId, bool strict, bool vertical,
                     ComplexBlockIndex* index, const ComplexBlockLines* known, LNODE& complexCopy,
                     uint16_t& lastCenter, uint16_t& linePitch) {
  const ComplexBlockLines lines = known != nullptr && known->EndsBlock(sld, complexId)
                                      ? *known
                                      : ComplexBlockLines::Of(sld, complexId);
  if (lines.last == ds::kNoNode) return ds::kNoNode;
  complexCopy = sld->GetAt(complexId);
  lastCenter = sld->GetAt(lines.last).centerLine();
  const int32_t first = sld->GetAt(sld->GetFirstChildId(complexId)).centerLine();
  const int32_t last = lastCenter;
  linePitch = vertical ? VTBlinespaceOf(lines.count, first, last)
                       : HTBlinespaceOf(lines.count, first, last);
  return Absorption{sld, complexId, strict, complexCopy, lastCenter, linePitch, vertical}
      .FirstTaken(index, lines.last);
}

}  // namespace

ComplexBlockLines ComplexBlockLines::Of(const LTree* sld, uint16_t block) {
  ComplexBlockLines lines;
  for (uint16_t id = sld->GetFirstChildId(block); sld->IsLive(id); id = sld->GetNextId(id)) {
    lines.last = id;
    ++lines.count;
  }
  return lines;
}

bool ComplexBlockLines::EndsBlock(const LTree* sld, uint16_t block) const {
  if (last == ds::kNoNode) return count == 0 && !sld->IsLive(sld->GetFirstChildId(block));
  return sld->IsLive(last) && sld->GetParentId(last) == block &&
         !sld->IsLive(sld->GetNextId(last));
}

// The step s to the candidate's first line that the tests can pass:
//  - a candidate with a pitch p: |s - p| < thLineSpaceErr * p, within
//    (float) (p * thLineSpaceErr) + 1 of p;
//  - a candidate of one line: |s - F| < thLineFontErr * F for the complex
//    block's size F, and F within thFontSizeErr of F itself relative to the
//    candidate's size f, so f / (1 + err) < F < f / (1 - err); each bound
//    is widened by two units for the rounding of single precision. No size
//    F passes against f = 0.
// Then the centre is first - s (first + s for vertical text, whose step
// runs leftwards).
bool OneLineReach(uint16_t first, uint16_t pitch, uint16_t fontSize, bool vertical, int32_t& lo,
                  int32_t& hi) {
  int32_t stepLo, stepHi;
  if (pitch != 0) {
    const int32_t slack = static_cast<int32_t>(static_cast<float>(pitch) * thLineSpaceErr) + 1;
    stepLo = pitch - slack;
    stepHi = pitch + slack;
  } else {
    if (fontSize == 0) return false;
    const float f = static_cast<float>(fontSize);
    const int32_t sizeLo = static_cast<int32_t>(f / (1.0f + thFontSizeErr)) - 2;
    const int32_t sizeHi = static_cast<int32_t>(f / (1.0f - thFontSizeErr)) + 2;
    stepLo = static_cast<int32_t>(static_cast<float>(sizeLo) * (1.0f - thLineFontErr)) - 2;
    stepHi = static_cast<int32_t>(static_cast<float>(sizeHi) * (1.0f + thLineFontErr)) + 2;
  }
  const int32_t c = first;
  lo = vertical ? c + stepLo : c - stepHi;
  hi = vertical ? c + stepHi : c - stepLo;
  return true;
}

uint16_t NextSHTBtoCHTBfinder::Execute(LTree* tree, uint16_t complex, bool strictTest,
                                       ComplexBlockIndex* index, const ComplexBlockLines* lines) {
  sld = tree;
  complexId = complex;
  strict = strictTest ? 1 : 0;
  bestId = ds::kNoNode;
  if (index != nullptr) {
    bestId = IndexedBest(sld, complexId, strict != 0, false, index, lines, complexCopy, lastCenter,
                         linePitch);
    return bestId;
  }
  const uint16_t last = LastLine(sld, complexId);
  if (last == ds::kNoNode) return ds::kNoNode;
  complexCopy = sld->GetAt(complexId);
  lastCenter = sld->GetAt(last).centerLine();
  linePitch = CalcHTBlinespace(sld, complexId);
  RunWalk(sld, this);
  return bestId;
}

int32_t NextSHTBtoCHTBfinder::OnEnterNode(uint16_t id) {
  if (id == 0) return WALK_CONTINUE;
  const LNODE n = sld->GetAt(id);
  const QP_RECT_T nr = n.rect();
  const QP_RECT_T cr = complexCopy.rect();
  if (n.kind() != LN_HTEXTBLOCK || n.mark() != 0 || !(nr.top >= cr.bottom)) return WALK_SKIP;
  if (bestId != ds::kNoNode && nr.top > sld->GetAt(bestId).rect().top) return WALK_SKIP;
  if (!Absorption{sld, complexId, strict != 0, complexCopy, lastCenter, linePitch, false}.Takes(id))
    return WALK_SKIP;
  bestId = id;
  return WALK_CONTINUE;  // its lines are skipped by the kind test
}

uint16_t NextSVTBtoCVTBfinder::Execute(LTree* tree, uint16_t complex, bool strictTest,
                                       ComplexBlockIndex* index, const ComplexBlockLines* lines) {
  sld = tree;
  complexId = complex;
  strict = strictTest ? 1 : 0;
  bestId = ds::kNoNode;
  if (index != nullptr) {
    bestId = IndexedBest(sld, complexId, strict != 0, true, index, lines, complexCopy, lastCenter,
                         linePitch);
    return bestId;
  }
  const uint16_t last = LastLine(sld, complexId);
  if (last == ds::kNoNode) return ds::kNoNode;
  complexCopy = sld->GetAt(complexId);
  lastCenter = sld->GetAt(last).centerLine();
  linePitch = CalcVTBlinespace(sld, complexId);
  RunWalk(sld, this);
  return bestId;
}

int32_t NextSVTBtoCVTBfinder::OnEnterNode(uint16_t id) {
  if (id == 0) return WALK_CONTINUE;
  const LNODE n = sld->GetAt(id);
  const QP_RECT_T nr = n.rect();
  const QP_RECT_T cr = complexCopy.rect();
  if (n.kind() != LN_VTEXTBLOCK || n.mark() != 0 || !(nr.right <= cr.left)) return WALK_SKIP;
  if (bestId != ds::kNoNode && nr.right < sld->GetAt(bestId).rect().right) return WALK_SKIP;
  if (!Absorption{sld, complexId, strict != 0, complexCopy, lastCenter, linePitch, true}.Takes(id))
    return WALK_SKIP;
  bestId = id;
  return WALK_CONTINUE;
}
