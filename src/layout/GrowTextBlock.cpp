// Text-block growth (grow mode): text blocks are grown from the individual
// lines of the XOD, horizontal text first, then vertical text, and finally
// merged into complex blocks.
//
// A phase (horizontal shown; vertical mirrors it with the rightmost line as
// seed, lines following leftwards and centres decreasing) repeats until the
// seed search finds no line:
//  1. l0 = the topmost line still in the XOD; l1 = the line after it and
//     l2 = the line after l1 (next-line search, 65535 when none).
//  2. How many lines the block takes at once, from the centre lines:
//     no l1: one; no l2: two; otherwise with A = c1 - c0 and B = c2 - c1
//     (16-bit differences): A > B x thBestCut: one (the seed stands apart);
//     else B > A x thBestCut: two (a pair that ends before l2); else three.
//  3. A new all-zero block is put first below the SLD root, and the chosen
//     lines are put first below it in the order l2, l1, l0, so that the
//     block reads l0, l1, l2; each line's characters follow it and the line
//     leaves the XOD. The block's rect and font fields are then computed.
//  4. Only a block that took three lines (a regular start) is extended,
//     line by line, with the block extension search.
// Then the complex-block passes: for each direction, every block is in
// turn the start of a complex block in the strict pass (facing lines must
// overlap), the marks are cleared, and the plain pass runs likewise.
//
// Since every block goes first below the root, the root's children end up:
// vertical blocks, newest first; horizontal blocks, newest first; then the
// header and footer nodes made before. A failed insertion sets errorCode 2
// and ends the pass at once; what was made so far stays.
//
// Unless the literal line searches are asked for, the seed, next-line and
// extension searches and their obstacle checks ask a growth index built as
// the pass starts (every placed line is reported to it); the complex-block
// passes likewise ask an index of the root's blocks, built for the strict
// pass and kept for the plain one. Where an index cannot be had (storage)
// or cannot answer exactly, the walks run: same result.
#include "layout/ComplexBlockIndex.h"
#include "layout/ComplexTextBlock.h"
#include "layout/GrowthIndex.h"
#include "layout/NextXLtoTBfinder.h"
#include "layout/NextXLtoXLfinder.h"
#include "layout/TBfinder.h"
#include "layout/TextLineTransfer.h"
#include "layout/XLfinder.h"
#include "layout/Xod2Sld.h"
#include "tree/Wrap.h"

namespace {

// Start rule: a gap wider than thBestCut times the other gap (both in
// eighths of a pixel, the other gap the reference) separates the lines
// around it; within that ratio the first three lines are one regular block.
constexpr float thBestCut = 1.15f;

constexpr uint16_t kOk = 0;
constexpr uint16_t kNoMemory = 2;

// How many of the lines l0, l1, l2 start the block.
int LinesToTake(uint16_t l1, uint16_t l2, uint16_t gapA, uint16_t gapB) {
  if (l1 == ds::kNoNode) return 1;
  if (l2 == ds::kNoNode) return 2;
  const float a = static_cast<float>(gapA);
  const float b = static_cast<float>(gapB);
  if (a > b * thBestCut) return 1;
  if (b > a * thBestCut) return 2;
  return 3;
}

// Makes the block and puts the first `take` of `lines` into it, in reading
// order. Returns the block's id, or 65535 when an insertion failed.
uint16_t StartBlock(XTree* xod, LTree* sld, uint16_t blockKind, const uint16_t (&lines)[3],
                    int take, uint32_t literalForms) {
  LNODE block;
  block.setKind(blockKind);
  const uint16_t blockId = sld->AddFirstBelow(block, 0);
  if (blockId == ds::kNoNode) return ds::kNoNode;
  for (int i = take - 1; i >= 0; --i) {
    LNODE line = MakeLineNode(xod->GetAt(lines[i]));
    const uint16_t lineId = sld->AddFirstBelow(line, blockId);
    if (lineId == ds::kNoNode) return ds::kNoNode;
    if (!AddXCharInXLtoLL(xod, sld, lines[i], lineId, literalForms)) return ds::kNoNode;
  }
  CalcTBfsct(sld, blockId);
  return blockId;
}

// The block's last child, found from `known` (a child of the block): the
// line just appended follows it, so the chain of siblings is a step long
// instead of the whole block.
uint16_t LastChildFrom(const LTree* sld, uint16_t block, uint16_t known) {
  if (!sld->IsLive(known) || sld->GetParentId(known) != block) return sld->GetLastChildId(block);
  uint16_t c = known;
  while (sld->IsLive(sld->GetNextId(c))) c = sld->GetNextId(c);
  return c;
}

// One phase. Horizontal: HXLfinder / NextHXLtoHXLfinder / NextHXLtoHTBfinder
// with gaps c1 - c0 and c2 - c1; vertical: the V classes with c0 - c1 and
// c1 - c2.
template <typename SeedFinder, typename NextLineFinder, typename Extender, bool kVertical>
uint16_t GrowPhase(XTree* xod, LTree* sld, uint16_t blockKind, uint32_t literalForms,
                   GrowthIndex* index) {
  SeedFinder seeds;
  NextLineFinder nextLine;
  Extender extender;
  for (;;) {
    const uint16_t l0 = seeds.Execute(xod, index);
    if (l0 == ds::kNoNode) return kOk;
    const uint16_t l1 = nextLine.Execute(xod, sld, l0, index);
    const uint16_t l2 = l1 == ds::kNoNode ? ds::kNoNode : nextLine.Execute(xod, sld, l1, index);
    uint16_t gapA = 0;
    uint16_t gapB = 0;
    if (l2 != ds::kNoNode) {
      const uint16_t c0 = xod->GetAt(l0).centerLine();
      const uint16_t c1 = xod->GetAt(l1).centerLine();
      const uint16_t c2 = xod->GetAt(l2).centerLine();
      gapA = kVertical ? ds::Sub16(c0, c1) : ds::Sub16(c1, c0);
      gapB = kVertical ? ds::Sub16(c1, c2) : ds::Sub16(c2, c1);
    }
    const int take = LinesToTake(l1, l2, gapA, gapB);
    const uint16_t lines[3] = {l0, l1, l2};
    const uint16_t block = StartBlock(xod, sld, blockKind, lines, take, literalForms);
    if (block == ds::kNoNode) return kNoMemory;
    if (index != nullptr) {
      for (uint16_t c = sld->GetFirstChildId(block); sld->IsLive(c); c = sld->GetNextId(c))
        index->AddPlacedLine(sld, c, block);
    }
    if (take < 3) continue;
    TBLineAppender appender(xod, sld, block, literalForms);
    uint16_t last = sld->GetLastChildId(block);
    for (uint16_t next = extender.Execute(xod, sld, block, index); next != ds::kNoNode;
         next = extender.Execute(xod, sld, block, index)) {
      if (!appender.Add(next)) return kNoMemory;
      if (index == nullptr) continue;
      last = LastChildFrom(sld, block, last);
      index->AddPlacedLine(sld, last, block);
    }
  }
}

void ClearRootBlockMarks(LTree* sld, uint16_t blockKind) {
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    LNODE n = sld->GetAt(c);
    if (n.kind() != blockKind) continue;
    n.setMark(0);
    sld->SetAt(c, n);
  }
}

// One complex-block pass: every block found in turn starts a complex block.
// Given an index of the root's blocks (ready for the pass), it finds the
// starts and the blocks to absorb; otherwise the walks do.
template <typename Finder>
void ComplexPass(LTree* sld, bool strict, ComplexBlockIndex* blocks,
                 void (*grow)(LTree*, uint16_t, bool, ComplexBlockIndex*)) {
  if (blocks != nullptr) {
    for (uint16_t b = blocks->Start(sld); b != ds::kNoNode; b = blocks->Start(sld))
      grow(sld, b, strict, blocks);
    return;
  }
  Finder finder;
  for (uint16_t b = finder.Execute(sld, 0, 0); b != ds::kNoNode; b = finder.Execute(sld, 0, 0))
    grow(sld, b, strict, nullptr);
}

bool HasRootBlock(const LTree* sld, uint16_t blockKind) {
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    if (sld->RecordAt(c).kind() == blockKind) return true;
  }
  return false;
}

// Both complex-block passes of one direction. A page without a block of
// the direction at the root has nothing for them to find or mark (the
// passes touch only blocks of their own direction), so the indexed form
// leaves them out. The index built for the strict pass serves the plain
// pass too, brought up to date (Reopen); where it cannot be, a new one is
// built, and without one the walks run.
template <typename Finder>
void GrowComplexBlocks(LTree* sld, uint16_t blockKind, bool indexed,
                       void (*grow)(LTree*, uint16_t, bool, ComplexBlockIndex*)) {
  if (indexed && !HasRootBlock(sld, blockKind)) return;
  const bool vertical = blockKind == LN_VTEXTBLOCK;
  ComplexBlockIndex blocks;
  const bool strictIndexed = indexed && blocks.Build(sld, vertical);
  ComplexPass<Finder>(sld, true, strictIndexed ? &blocks : nullptr, grow);
  ClearRootBlockMarks(sld, blockKind);
  const bool plainIndexed =
      indexed && ((strictIndexed && blocks.Reopen(sld)) || blocks.Build(sld, vertical));
  ComplexPass<Finder>(sld, false, plainIndexed ? &blocks : nullptr, grow);
}

}  // namespace

bool Xod2Sld::GrowTextBlock(XTree* xod, LTree* sld) {
  GrowthIndex lines;
  GrowthIndex* index = nullptr;
  if (!ds::UseLiteral(literalForms, ds::kLiteralLineSearch) && lines.Build(xod, sld))
    index = &lines;
  uint16_t rc = GrowPhase<HXLfinder, NextHXLtoHXLfinder, NextHXLtoHTBfinder, false>(
      xod, sld, LN_HTEXTBLOCK, literalForms, index);
  if (rc == kOk)
    rc = GrowPhase<VXLfinder, NextVXLtoVXLfinder, NextVXLtoVTBfinder, true>(
        xod, sld, LN_VTEXTBLOCK, literalForms, index);
  if (rc != kOk) {
    errorCode = rc;
    return false;
  }
  const bool indexed = !ds::UseLiteral(literalForms, ds::kLiteralComplexBlock);
  GrowComplexBlocks<HTBfinder>(sld, LN_HTEXTBLOCK, indexed, GrowComplexHTextBlock);
  GrowComplexBlocks<VTBfinder>(sld, LN_VTEXTBLOCK, indexed, GrowComplexVTextBlock);
  return true;
}
