// Complex-block searches: the simple text block that a growing complex
// block absorbs next.
//  NextSHTBtoCHTBfinder: the nearest LN_HTEXTBLOCK wholly below the complex
//                        block (least top);
//  NextSVTBtoCVTBfinder: the nearest LN_VTEXTBLOCK wholly to its left
//                        (greatest right edge).
// Only blocks directly below the SLD root with mark 0 are candidates. A
// candidate must overlap the complex block across the reading direction
// (with `strict` also its first line the complex block's last line),
// continue the complex block's line pitch (within 15 %; two single lines:
// a step within half a character size of one character size) and have a
// similar character size (within 15 %). Among candidates at the same
// distance the one met last in the walk wins.
// Execute(sld, complexId, strict) returns the block's id, or 65535 (also
// for a complex block that is not live or has no line). It walks the whole
// SLD, saving and restoring its client. Nothing is written or allocated.
// Given an index of the root's blocks, Execute takes the candidates from it,
// nearest first (last met first among equals), only those whose extent
// across the reading direction meets the complex block's, and returns the
// first that passes the tests, read from what the index keeps of each
// block: the walk's answer without the walk. The index must be told of
// every block that stops being a candidate (ComplexBlockIndex::Close).
// A complex block of one line can only take a block whose first line lies
// one step beyond its line, a step bounded by the candidate's own pitch or,
// for a candidate of one line, by a character size within 15 % of the
// candidate's: OneLineReach gives the range of the one line's centres that
// can take a candidate (a superset, the tests decide), so the index asks
// only the blocks whose range holds the line's centre.
// The indexed form reads the complex block's last line and line count
// from `lines` when given (the growth keeps them as blocks are absorbed),
// and otherwise from one pass over the block's lines.
#ifndef DOCSTRUCT_LAYOUT_NEXTSTBTOCTBFINDER_H_
#define DOCSTRUCT_LAYOUT_NEXTSTBTOCTBFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class ComplexBlockIndex;

// The complex block's last line and its number of lines, as the growth
// keeps them while it absorbs blocks (the pitch needs the first line's
// centre as well, read from the tree).
struct ComplexBlockLines {
  uint16_t last = ds::kNoNode;  // the block's last line, 65535 when it has none
  int32_t count = 0;

  // From the block's children, by walking them.
  static ComplexBlockLines Of(const LTree* sld, uint16_t block);
  // Whether `last` is the end of `block`'s chain of children (then the
  // block's lines are what the growth recorded).
  bool EndsBlock(const LTree* sld, uint16_t block) const;
};

// The centres of a one-line complex block's line (the reading direction's
// centre, eighths of a pixel) from which a block whose first line's centre
// is `first`, whose pitch is `pitch` and whose character size is
// `fontSize` can be absorbed, into [lo, hi]; false (lo and hi untouched)
// when no such block can absorb it.
bool OneLineReach(uint16_t first, uint16_t pitch, uint16_t fontSize, bool vertical, int32_t& lo,
                  int32_t& hi);

class NextSHTBtoCHTBfinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t complex, bool strictTest,
                   ComplexBlockIndex* index = nullptr, const ComplexBlockLines* lines = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  uint16_t complexId = 65535;
  uint8_t strict = 0;
  uint16_t bestId = 65535;
  LNODE complexCopy;        // the complex block as it was when Execute started
  uint16_t lastCenter = 0;  // centerLine of its last line
  uint16_t linePitch = 0;   // its line pitch, eighths of a pixel
};

class NextSVTBtoCVTBfinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t complex, bool strictTest,
                   ComplexBlockIndex* index = nullptr, const ComplexBlockLines* lines = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  uint16_t complexId = 65535;
  uint8_t strict = 0;
  uint16_t bestId = 65535;
  LNODE complexCopy;
  uint16_t lastCenter = 0;
  uint16_t linePitch = 0;
};

#endif  // DOCSTRUCT_LAYOUT_NEXTSTBTOCTBFINDER_H_
