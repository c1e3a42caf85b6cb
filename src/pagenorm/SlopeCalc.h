// SlopeCalc: estimates one skew slope for the whole page from the
// character centres of its text lines.
//
// Reads the line rects (XLBcalc must have run) and the characters' rects;
// changes nothing in the tree and allocates nothing. After Execute,
// `slope` is the page slope (dy/dx for horizontal writing, dx/dy for
// vertical), 0 when no line gave an estimate.
#ifndef DOCSTRUCT_PAGENORM_SLOPECALC_H_
#define DOCSTRUCT_PAGENORM_SLOPECALC_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"

class SlopeCalc : public XnodeHandler {
 public:
  int32_t OnEnterNode(uint16_t id) override;
  // Clears the accumulators, walks the tree from the root and sets
  // `slope` = slopeSum / sampleCount (0 without samples). Always true.
  bool Execute(XTree* tree) override;
  // Execute in two halves, for a walk shared with other line passes:
  // Begin clears the accumulators and takes the tree, OnEnterNode is
  // called on every node the walk enters, Finish sets `slope`.
  void Begin(XTree* tree);
  void Finish();

  double slope = 0.0;       // the page slope
  int32_t sampleCount = 0;  // characters that entered the estimate
  double slopeSum = 0.0;    // sum over lines of line slope x line samples
};

#endif  // DOCSTRUCT_PAGENORM_SLOPECALC_H_
