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

// The union of rectangles as uniting them one by one into the all-zero
// rectangle gives it: an empty rectangle on either side is ignored and two
// empty ones give all zero. Kept in four values and a flag, so that a loop
// over a line's characters copies no rectangle per character.
class RectBound {
 public:
  void Add(const QP_RECT_T& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (!any_) {
      left_ = r.left;
      top_ = r.top;
      right_ = r.right;
      bottom_ = r.bottom;
      any_ = true;
      return;
    }
    if (r.left < left_) left_ = r.left;
    if (r.top < top_) top_ = r.top;
    if (r.right > right_) right_ = r.right;
    if (r.bottom > bottom_) bottom_ = r.bottom;
  }
  // A character counts for its line's bound unless it is a space.
  void AddInk(const XNODE& ch) {
    if (ch.kind() == XN_CHAR && ch.charCode() != kSpaceCode) Add(ch.rect());
  }
  QP_RECT_T Result() const { return QP_RECT_T{left_, top_, right_, bottom_}; }

 private:
  static constexpr uint16_t kSpaceCode = 32;
  bool any_ = false;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t right_ = 0;
  int32_t bottom_ = 0;
};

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
