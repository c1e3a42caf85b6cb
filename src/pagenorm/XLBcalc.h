// XLBcalc and XRBcalc: line and region bounds of the XOD.
//
// The input gives no rectangle for a text line, and a text region's input
// rectangle need not match its text. XLBcalc sets every line's rect to the
// union of its non-space characters; XRBcalc then sets every text region's
// rect to the union of its children. Both read and write only `rect`,
// never fail and allocate nothing. Run in this order (XLBcalc first).
#ifndef DOCSTRUCT_PAGENORM_XLBCALC_H_
#define DOCSTRUCT_PAGENORM_XLBCALC_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"

// Line bounds: each XN_HLINE / XN_VLINE (also in table cells) gets the
// union of the rects of its characters other than spaces, from the
// all-zero rectangle; a line without such a character gets all zero.
class XLBcalc : public XnodeHandler {
 public:
  int32_t OnEnterNode(uint16_t id) override;
};

// Region bounds: each XN_HREGION / XN_VREGION gets the union of the rects
// of all its children (all zero without children). Pictures and tables
// keep their rectangles.
class XRBcalc : public XnodeHandler {
 public:
  int32_t OnEnterNode(uint16_t id) override;
};

#endif  // DOCSTRUCT_PAGENORM_XLBCALC_H_
