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

  // The doubled centre (l + r, t + b) of a character other than a space.
  struct Centre {
    int32_t x2;
    int32_t y2;
  };
  // OnEnterNode on the line `id`, whose rect is stored already, from the
  // doubled centres of its characters other than spaces, in child order,
  // instead of from the characters.
  void AddLine(uint16_t id, const Centre* centres, int32_t count);

  double slope = 0.0;       // the page slope
  int32_t sampleCount = 0;  // characters that entered the estimate
  double slopeSum = 0.0;    // sum over lines of line slope x line samples

 private:
  // The line's fit, once its samples are summed.
  void AddFit(uint64_t n, uint64_t sq, uint64_t sqq, uint64_t ss, uint64_t sqs);
};

#endif  // DOCSTRUCT_PAGENORM_SLOPECALC_H_
