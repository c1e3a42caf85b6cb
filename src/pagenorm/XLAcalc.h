// XLAcalc: the two robust figures of every text line that the layout
// passes compare all the time: the position of its centre line and the
// size of its characters, both in 1/8 pixel.
//
// Reads the line rects (XLBcalc must have run) and the characters' codes
// and rects; writes centerLine, fontSize, centerSamples and sizeSamples of
// every XN_HLINE / XN_VLINE (also in table cells). Never fails; allocates
// nothing.
#ifndef DOCSTRUCT_PAGENORM_XLACALC_H_
#define DOCSTRUCT_PAGENORM_XLACALC_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"

class XLAcalc : public XnodeHandler {
 public:
  int32_t OnEnterNode(uint16_t id) override;

  // One refinement round for the horizontal line `line`: averages the
  // character extents and pitches within `ratio` of the current fontSize,
  // and the vertical centres within `ratio` of their own height from the
  // current centerLine; writes the four line fields back. True when the
  // line holds a character outside printable ASCII (one that is measured,
  // sample or not); false otherwise, and then every later round would
  // leave the line as this one left it.
  bool CalcHLineAttribute(XTree* tree, uint16_t line, float ratio);
  // The same for a vertical line, with the axes exchanged.
  bool CalcVLineAttribute(XTree* tree, uint16_t line, float ratio);

 private:
  bool CalcLineAttribute(XTree* tree, uint16_t line, float ratio, bool horizontal);
};

#endif  // DOCSTRUCT_PAGENORM_XLACALC_H_
