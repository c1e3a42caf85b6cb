// XLAcalc: the two robust figures of every text line that the layout
// passes compare all the time: the position of its centre line and the
// size of its characters, both in 1/8 pixel.
//
// Reads the line rects (XLBcalc must have run) and the characters' codes
// and rects; writes centerLine, fontSize, centerSamples and sizeSamples of
// every XN_HLINE / XN_VLINE (also in table cells). Never fails. The walk
// takes each line's measured values once for its three rounds, into a
// table from the memory service; when the table cannot grow, the rounds
// read the characters themselves (same result). A walk that visits the
// characters anyway can hand them over one by one instead (StartLine,
// AddCharacter, FinishLine).
#ifndef DOCSTRUCT_PAGENORM_XLACALC_H_
#define DOCSTRUCT_PAGENORM_XLACALC_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"
#include "tree/CSimpleArray.h"
#include "tree/Wrap.h"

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

 // The measurement in three steps, for a walk that visits a line's
  // characters itself (the shear moves them one by one): StartLine, then
  // AddCharacter for every character child in child order once it has
  // its final rectangle, then FinishLine once the line's rect is stored.
  // Together they give what OnEnterNode gives on the line.
  void StartLine() {
    samples_.count = 0;
    samplesLost_ = false;
  }
  // Character `c` of the current line, once it and its previous sibling
  // have their final rectangles.
  void AddCharacter(const XTree* tree, uint16_t c, bool horizontal) {
    const XTree::Slot& slot = tree->entries[c];
    const uint16_t code = slot.record.charCode();
    if ((code >= kFirstPrintable && code <= kLastPrintable) || samplesLost_) return;
    const uint16_t p = slot.prev;
    const XNODE* prev = p != ds::kNoNode && tree->IsLive(p) ? &tree->entries[p].record : nullptr;
    if (samples_.Add(MakeSample(slot.record.rect(), prev, horizontal)) < 0) samplesLost_ = true;
  }
  void FinishLine(uint16_t line);

 private:
  // Printable ASCII, which never takes part in the measurement.
  static constexpr uint16_t kFirstPrintable = 32;
  static constexpr uint16_t kLastPrintable = 126;

  // What a round reads of one character outside printable ASCII; the
  // rectangles do not change between the rounds.
  struct Sample {
    int32_t extent;      // larger of width and height, 1/8 pixel
    int32_t pitch;       // distance from the previous character's centre along the line, 1/8 pixel
    int32_t across8;     // centre across the line, 1/8 pixel
    float thickness;     // extent across the line, 1/8 pixel (converted once for the rounds)
    bool hasPitch;       // the previous character has a rectangle (right edge not 0)
  };
  static Sample MakeSample(const QP_RECT_T& r, const XNODE* prev, bool horizontal);

  bool CalcLineAttribute(XTree* tree, uint16_t line, float ratio, bool horizontal);
  // The start values of `line` from its rect; false when it is not a line.
  bool StartValues(uint16_t line, bool* horizontal);
  // The three rounds of `line`, from samples_ unless they could not all
  // be stored (then from the characters).
  void Rounds(uint16_t line, bool horizontal);
  // One round over samples_, as CalcLineAttribute takes it.
  void SampleRound(uint16_t line, float ratio);

  CSimpleArray<Sample> samples_{256, 256};
  bool samplesLost_ = false;  // a sample of the current line could not be stored
};

#endif  // DOCSTRUCT_PAGENORM_XLACALC_H_
