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

LNODE MakeCharNode(const XNODE& xChar) {
  LNODE n;
  n.setKind(LN_CHAR);
  n.setRect(xChar.rect());
  n.setCharCode(xChar.charCode());
  n.setCharInfoA(static_cast<uint32_t>(xChar.charInfoA()));
  n.setCharInfoB(xChar.charInfoB());
  n.setCharOrigRect(xChar.origRect());
  return n;
}

bool AddXLtoTB(XTree* xod, LTree* sld, uint16_t xLine, uint16_t block) {
  // A line that is no longer in the XOD has no record to copy.
  if (!xod->IsLive(xLine)) return false;
  LNODE line = MakeLineNode(xod->GetAt(xLine));
  const uint16_t lLine = sld->AddLastBelow(line, block);
  if (lLine == ds::kNoNode) return false;
  if (!AddXCharInXLtoLL(xod, sld, xLine, lLine)) return false;
  CalcTBfsct(sld, block);
  return true;
}

bool AddXCharInXLtoLL(XTree* xod, LTree* sld, uint16_t xLine, uint16_t lLine) {
  uint16_t c = xod->GetFirstChildId(xLine);
  while (xod->IsLive(c)) {
    LNODE chr = MakeCharNode(xod->GetAt(c));
    if (sld->AddLastBelow(chr, lLine) == ds::kNoNode) return false;
    c = xod->GetNextId(c);
  }
  if (xod->IsLive(xLine)) xod->_RemoveAt(xLine);
  return true;
}

void CalcTBfsct(LTree* sld, uint16_t block) {
  if (!sld->IsLive(block)) return;
  uint16_t w = 0;
  int32_t s = 0;
  QP_RECT_T box{0, 0, 0, 0};
  uint16_t c = sld->GetFirstChildId(block);
  while (sld->IsLive(c)) {
    const LNODE child = sld->GetAt(c);
    const uint8_t samples = child.lineSizeSamples();
    w = ds::Add16(w, samples);
    s = ds::Add32(s, ds::Mul32(samples, child.lineFontSize()));
    const QP_RECT_T r = child.rect();
    rgW32_UnionRect(&box, &box, &r);
    c = sld->GetNextId(c);
  }
  LNODE b = sld->GetAt(block);
  if (w != 0) b.setFontSize(ds::Lo16(ds::Div32(s, w)));
  b.setSizeSamples(w);
  b.setRect(box);
  sld->SetAt(block, b);
}
