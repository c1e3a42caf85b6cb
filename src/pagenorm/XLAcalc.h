// XLAcalc: the two robust figures of every text line that the layout
// passes compare all the time: the position of its centre line and the
// size of its characters, both in 1/8 pixel.
//
// Reads the line rects (XLBcalc must have run) and the characters' codes
// and rects; writes centerLine, fontSize, centerSamples and sizeSamples of
// every XN_HLINE / XN_VLINE (also in table cells). Never fails. The walk
// takes each line's measured values once for its three rounds, into a
// table from the memory service; when the table cannot grow, the rounds
// read the characters themselves (same result).
#ifndef DOCSTRUCT_PAGENORM_XLACALC_H_
#define DOCSTRUCT_PAGENORM_XLACALC_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"
#include "tree/CSimpleArray.h"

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
  // What a round reads of one character outside printable ASCII; the
  // rectangles do not change between the rounds.
  struct Sample {
    int32_t extent;      // larger of width and height, 1/8 pixel
    int32_t pitch;       // distance from the previous character's centre along the line, 1/8 pixel
    int32_t across8;     // centre across the line, 1/8 pixel
    int32_t thickness8;  // extent across the line, 1/8 pixel
    bool hasPitch;       // the previous character has a rectangle (right edge not 0)
  };

  bool CalcLineAttribute(XTree* tree, uint16_t line, float ratio, bool horizontal);
  // The three rounds of `line` from samples_: false when the samples could
  // not be stored (nothing written then).
  bool MeasureFromSamples(uint16_t line, bool horizontal);
  // One round over samples_, as CalcLineAttribute takes it.
  void SampleRound(uint16_t line, float ratio);

  CSimpleArray<Sample> samples_{256, 256};
};

#endif  // DOCSTRUCT_PAGENORM_XLACALC_H_
