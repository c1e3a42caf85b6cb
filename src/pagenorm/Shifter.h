// Shifter: removes the page slope by shearing the rectangles of the
// characters, tables and cells of the XOD.
//
// Reads and writes only `rect` of XN_CHAR (except spaces), XN_TABLE and
// XN_CELL nodes; `origRect` and everything else stay. A move that would
// take a rectangle off the page (left < 0 or right > pageWidth; top < 0
// or bottom > pageHeight) is dropped for that axis only. Lines and text
// regions are not moved (their bounds are recomputed afterwards), nor are
// pictures. Never fails; allocates nothing.
#ifndef DOCSTRUCT_PAGENORM_SHIFTER_H_
#define DOCSTRUCT_PAGENORM_SHIFTER_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"
#include "tree/Wrap.h"

class Shifter : public XnodeHandler {
 public:
  using XnodeHandler::Execute;

  int32_t OnEnterNode(uint16_t id) override;
  int32_t OnLeaveNode(uint16_t) override { return WALK_CONTINUE; }
  // Not used by the pipeline; returns 0 and does nothing.
  virtual bool Execute(XOD* document);
  // Takes the page limits from `document`, stores `pageSlope` and walks the
  // document's tree, moving every rectangle it owns. Always true.
  bool Execute(XOD* document, double pageSlope);
  // Execute without the walk, for a walk shared with the line passes:
  // takes the page limits and the slope; OnEnterNode then moves the node
  // it is given.
  void Begin(XOD* document, double pageSlope);
  // The figures of one shear, held apart from the pass so that a loop
  // over many characters keeps them in registers: the records are byte
  // arrays, and a store into one may alias any field read through a
  // pointer, which would then be read again after every move.
  struct Shear {
    double slope;
    double q;  // rounding offset for the slope's sign
    int32_t pageWidth;
    int32_t pageHeight;

    // Moves the node's rect when it is a character other than a space, a
    // table or a cell.
    void Move(XNODE& node) const {
      const uint16_t kind = node.kind();
      if (kind != XN_TABLE && kind != XN_CHAR && kind != XN_CELL) return;
      if (kind == XN_CHAR && node.charCode() == kSpaceCode) return;

      QP_RECT_T r = node.rect();
      const int32_t cx = ds::Sar32(ds::Add32(r.left, r.right), 1);
      const int32_t cy = ds::Sar32(ds::Add32(r.top, r.bottom), 1);
      const int32_t dx = ds::TruncToI32(static_cast<double>(cy) * slope + q);
      const int32_t dy = ds::TruncToI32(static_cast<double>(cx) * slope + q);

      const int32_t left = ds::Add32(r.left, dx);
      const int32_t right = ds::Add32(r.right, dx);
      if (!(left < 0 || right > pageWidth)) {
        r.left = left;
        r.right = right;
      }
      const int32_t top = ds::Sub32(r.top, dy);
      const int32_t bottom = ds::Sub32(r.bottom, dy);
      if (!(top < 0 || bottom > pageHeight)) {
        r.top = top;
        r.bottom = bottom;
      }
      node.setRect(r);
    }
  };
  Shear Figures() const {
    return Shear{slope, slope > 0.0 ? kRoundOffset : -kRoundOffset, pageWidth, pageHeight};
  }
  // The step OnEnterNode takes on a node, for a loop that holds the
  // record already.
  void Move(XNODE& node) const { Figures().Move(node); }

  int32_t pageWidth = 0;   // right limit for moved rectangles
  int32_t pageHeight = 0;  // bottom limit for moved rectangles
  double slope = 0.0;      // the page slope to remove

 private:
  static constexpr uint16_t kSpaceCode = 32;
  // Rounding offset added before truncation, pixels.
  static constexpr double kRoundOffset = 0.5;
};

#endif  // DOCSTRUCT_PAGENORM_SHIFTER_H_
