// Moving text lines with their characters from the XOD into the SLD, and
// the block measures recomputed from the lines.
#ifndef DOCSTRUCT_LAYOUT_TEXTLINETRANSFER_H_
#define DOCSTRUCT_LAYOUT_TEXTLINETRANSFER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "pagenorm/XOD.h"

// Field mappings XNODE -> LNODE (every other field 0).
LNODE MakeLineNode(const XNODE& xLine);  // LN_HLINE for XN_HLINE, else LN_VLINE
LNODE MakeCharNode(const XNODE& xChar);  // LN_CHAR

// Appends the line `xLine` (with its characters) as the last child of the
// text block `block`, removes it from the XOD and brings the block's
// rectangle and font fields up to date. False when an insertion failed,
// or when `xLine` is no longer a node of the XOD (nothing is made then).
bool AddXLtoTB(XTree* xod, LTree* sld, uint16_t xLine, uint16_t block);
// Copies the characters of `xLine` under `lLine`, then removes `xLine`
// from the XOD. False when an insertion failed (what was made stays and
// `xLine` stays in the XOD).
bool AddXCharInXLtoLL(XTree* xod, LTree* sld, uint16_t xLine, uint16_t lLine);
// Recomputes rect, fontSize and sizeSamples of a text block or title from
// its children.
void CalcTBfsct(LTree* sld, uint16_t block);

#endif  // DOCSTRUCT_LAYOUT_TEXTLINETRANSFER_H_
