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

  int32_t pageWidth = 0;   // right limit for moved rectangles
  int32_t pageHeight = 0;  // bottom limit for moved rectangles
  double slope = 0.0;      // the page slope to remove
};

#endif  // DOCSTRUCT_PAGENORM_SHIFTER_H_
