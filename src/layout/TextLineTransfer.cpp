// Line and character transfer from the XOD into the SLD.
//
// A line moves by copying its record into a new LN_HLINE / LN_VLINE
// appended under the target block, copying each of its characters into a
// new LN_CHAR under that line, and then removing the line (with its
// characters) from the XOD, so that no later line search finds it again
// or counts it as an obstacle. The block's rectangle and its font
// statistics are then recomputed from all of its lines:
//   sizeSamples = sum of the lines' sizeSamples (16-bit, wrapping),
//   fontSize    = sum(sizeSamples x fontSize) / sizeSamples, low 16 bits,
//                 kept as it was when no line has a sample,
//   rect        = union of the lines' rectangles from the empty rectangle.
// Nothing made is taken back on failure; the callers report error 2.
//
// The sums and the union are a left-to-right fold over the lines, so a
// block that only ever gains lines at its end can carry them forward:
// TBLineAppender adds each new line to the running fold instead of
// walking all lines again, and appends after the line it appended last
// instead of walking to the end of the block. Both give the same trees.
#include "layout/TextLineTransfer.h"

#include "platform/RectUtil.h"
#include "tree/Wrap.h"

LNODE MakeLineNode(const XNODE& xLine) {
  LNODE n;
  n.setKind(xLine.kind() == XN_HLINE ? LN_HLINE : LN_VLINE);
  n.setRect(xLine.rect());
  n.setCenterLine(xLine.centerLine());
  n.setLineFontSize(xLine.fontSize());
  n.setCenterSamples(xLine.centerSamples());
  n.setLineSizeSamples(xLine.sizeSamples());
  n.setLineInfoA(xLine.lineInfoA());
  n.setLineInfoB(xLine.lineInfoB());
  n.setLineInfoC(xLine.lineInfoC());
  return n;
}

namespace {

// The fields of a character node that come from the XOD character; every
// other field of `n` is left as it is (0 in a node built for a character).
void FillCharNode(LNODE& n, const XNODE& xChar) {
  n.setKind(LN_CHAR);
  n.setRect(xChar.rect());
  n.setCharCode(xChar.charCode());
  n.setCharInfoA(static_cast<uint32_t>(xChar.charInfoA()));
  n.setCharInfoB(xChar.charInfoB());
  n.setCharOrigRect(xChar.origRect());
}

// Every character appended by walking the line's characters to its end,
// and the line removed by walking to its last character.
bool AddCharsWalking(XTree* xod, LTree* sld, uint16_t xLine, uint16_t lLine) {
  for (uint16_t c = xod->GetFirstChildId(xLine); xod->IsLive(c); c = xod->GetNextId(c)) {
    LNODE chr = MakeCharNode(xod->RecordAt(c));
    if (sld->AddLastBelow(chr, lLine) == ds::kNoNode) return false;
  }
  xod->_RemoveAt(xLine);
  return true;
}

// The line's end is looked up once, for its first new character. From
// then on the character appended last is the end as long as its next
// link is not live (the test AddLastBelowAfter makes before it trusts a
// remembered end), so the next one goes straight after it; the record is
// built once and only its character fields are rewritten. The removal
// starts at the character copied last.
bool AddCharsAfterLast(XTree* xod, LTree* sld, uint16_t xLine, uint16_t lLine) {
  uint16_t xLast = ds::kNoNode;
  uint16_t c = xod->GetFirstChildId(xLine);
  if (xod->IsLive(c)) {
    LNODE chr = MakeCharNode(xod->RecordAt(c));
    // A line without children (as every new line) takes its first
    // character as its first child, which is where the lookup of its end
    // would put it.
    uint16_t last = ds::kNoNode;
    const uint16_t first = sld->GetFirstChildId(lLine) == ds::kNoNode
                               ? sld->AddFirstBelow(chr, lLine)
                               : sld->AddLastBelowAfter(chr, lLine, &last);
    if (first == ds::kNoNode) return false;
    last = first;
    xLast = c;
    // A character appended after `last` takes over its next link. When
    // that link is 65535 (as at the end of every chain these operations
    // build), every later append gets it too, so none of them can find a
    // live node after the end: the test is made only otherwise.
    const bool openEnd = sld->entries[last].next == ds::kNoNode;
    for (c = xod->entries[c].next; xod->IsLive(c); c = xod->entries[c].next) {
      FillCharNode(chr, xod->entries[c].record);
      if (!openEnd && sld->IsLive(sld->entries[last].next)) {
        if (sld->AddLastBelowAfter(chr, lLine, &last) == ds::kNoNode) return false;
      } else {
        last = openEnd ? sld->AddAfterEnd(chr, last) : sld->AddAfter(chr, last);
        if (last == ds::kNoNode) return false;
      }
      xLast = c;
    }
  }
  xod->_RemoveAtAfter(xLine, xLast);
  return true;
}

}  // namespace

LNODE MakeCharNode(const XNODE& xChar) {
  LNODE n;
  FillCharNode(n, xChar);
  return n;
}

bool AddXLtoTB(XTree* xod, LTree* sld, uint16_t xLine, uint16_t block) {
  // A line that is no longer in the XOD has no record to copy.
  if (!xod->IsLive(xLine)) return false;
  LNODE line = MakeLineNode(xod->GetAt(xLine));
  const uint16_t lLine = sld->AddLastBelow(line, block);
  if (lLine == ds::kNoNode) return false;
  if (!AddXCharInXLtoLL(xod, sld, xLine, lLine, ds::kLiteralCharAppend)) return false;
  CalcTBfsct(sld, block);
  return true;
}

bool AddXCharInXLtoLL(XTree* xod, LTree* sld, uint16_t xLine, uint16_t lLine,
                      uint32_t literalForms) {
  if (ds::UseLiteral(literalForms, ds::kLiteralCharAppend)) {
    return AddCharsWalking(xod, sld, xLine, lLine);
  }
  return AddCharsAfterLast(xod, sld, xLine, lLine);
}

void CalcTBfsct(LTree* sld, uint16_t block) {
  if (!sld->IsLive(block)) return;
  TBStats stats;
  stats.AddChildren(sld, block);
  stats.StoreInto(sld, block);
}

void TBStats::Add(const LNODE& line) {
  const uint8_t n = line.lineSizeSamples();
  samples = ds::Add16(samples, n);
  weighted = ds::Add32(weighted, ds::Mul32(n, line.lineFontSize()));
  const QP_RECT_T r = line.rect();
  rgW32_UnionRect(&box, &box, &r);
}

void TBStats::AddChildren(const LTree* sld, uint16_t block) {
  for (uint16_t c = sld->GetFirstChildId(block); sld->IsLive(c); c = sld->GetNextId(c))
    Add(sld->RecordAt(c));
}

void TBStats::StoreInto(LTree* sld, uint16_t block) const {
  // Three fields written in place: a block that is not live is left alone.
  LNODE* b = sld->RecordPtr(block);
  if (b == nullptr) return;
  if (samples != 0) b->setFontSize(ds::Lo16(ds::Div32(weighted, samples)));
  b->setSizeSamples(samples);
  b->setRect(box);
}

TBLineAppender::TBLineAppender(XTree* xod, LTree* sld, uint16_t block, uint32_t literalForms)
    : xod_(xod), sld_(sld), block_(block), literalForms_(literalForms) {}

bool TBLineAppender::Add(uint16_t xLine) {
  if (!xod_->IsLive(xLine)) return false;
  LNODE line = MakeLineNode(xod_->GetAt(xLine));
  const uint16_t lLine = ds::UseLiteral(literalForms_, ds::kLiteralCharAppend)
                             ? sld_->AddLastBelow(line, block_)
                             : sld_->AddLastBelowAfter(line, block_, &lastLine_);
  if (lLine == ds::kNoNode) return false;
  if (!AddXCharInXLtoLL(xod_, sld_, xLine, lLine, literalForms_)) {
    folded_ = false;  // the line is in the block but not in the sums
    return false;
  }
  if (ds::UseLiteral(literalForms_, ds::kLiteralBlockStats)) {
    CalcTBfsct(sld_, block_);
    return true;
  }
  if (Current(lLine)) {
    stats_.Add(sld_->RecordAt(lLine));
    foldedLast_ = lLine;
  } else {
    Refold();
  }
  Store();
  return true;
}

void TBLineAppender::Finish() {
  if (ds::UseLiteral(literalForms_, ds::kLiteralBlockStats)) {
    CalcTBfsct(sld_, block_);
    return;
  }
  if (!sld_->IsLive(block_)) return;
  const uint16_t last = sld_->GetLastChildId(block_);
  if (!folded_ || foldedLast_ != (sld_->IsLive(last) ? last : ds::kNoNode)) Refold();
  Store();
}

void TBLineAppender::Refold() {
  stats_ = TBStats{};
  stats_.AddChildren(sld_, block_);
  const uint16_t last = sld_->GetLastChildId(block_);
  foldedLast_ = sld_->IsLive(last) ? last : ds::kNoNode;
  folded_ = true;
}

// The running sums stand for every line before `newLine` when `newLine`
// follows the last line folded (a block not yet folded is folded from its
// lines first).
bool TBLineAppender::Current(uint16_t newLine) const {
  return folded_ && sld_->GetPrevId(newLine) == foldedLast_;
}

void TBLineAppender::Store() { stats_.StoreInto(sld_, block_); }
