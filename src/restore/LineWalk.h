// LineWalk: the order in which a depth-first walk of a subtree meets its
// lines, continued from any line the walk enters instead of walked again
// from the subtree's start.
//
// The paragraph passes ask, line after line, "which line comes after this
// one?" and "where does the paragraph starting here end?". Walked from the
// column set's start, each question costs a walk over everything before
// the line, so a set of n lines costs n^2. The walks enter every node but
// lines (which they pass over without entering their characters) and the
// subtrees of some kinds (paragraphs always; pictures and tables for the
// next-line walk). From a node the walk entered, the next line it meets is
// found as the walk itself would go on: the node's next sibling, else its
// parent's next sibling and so on up to the subtree's start, entering each
// node met and descending into its first child unless it is a line or
// skipped. A line is entered by the walk exactly when it lies below the
// start and no node between them (the start included) is skipped or a
// line.
//
// Reads links and kinds only; changes nothing; allocates nothing. Each
// step is bounded by the tree's slot count, so a damaged link chain
// cannot make it loop.
#ifndef DOCSTRUCT_RESTORE_LINEWALK_H_
#define DOCSTRUCT_RESTORE_LINEWALK_H_

#include <cstdint>

#include "layout/SLD.h"

class LineWalk {
 public:
  // The walk of `subtree`; with `skipsTables` pictures and tables are
  // passed over as well as paragraphs.
  LineWalk(const LTree* tree, uint16_t subtree, bool skipsTables)
      : tree_(tree), subtree_(subtree), skipsTables_(skipsTables) {}

  // The first line the walk meets (the start itself when it is a line), or
  // 65535.
  uint16_t First() const;
  // Whether the walk enters `line` (a live line node).
  bool Enters(uint16_t line) const;
  // The first line the walk meets after leaving `node`, a node it entered
  // (so its subtree is not looked into); 65535 when there is none.
  uint16_t NextAfter(uint16_t node) const;

 private:
  static bool IsLine(uint16_t kind) { return kind == LN_HLINE || kind == LN_VLINE; }
  bool Skips(uint16_t kind) const {
    return kind == LN_PARAGRAPH || (skipsTables_ && (kind == LN_PICTURE || kind == LN_TABLE));
  }
  // The node the walk enters after leaving `node`: its next sibling, or
  // the next sibling of its nearest ancestor below the start that has one;
  // 65535 when the walk ends.
  uint16_t Following(uint16_t node) const;
  // From `node` on (a node the walk is about to enter), the first line met.
  uint16_t FirstFrom(uint16_t node) const;

  const LTree* tree_;
  uint16_t subtree_;
  bool skipsTables_;
};

#endif  // DOCSTRUCT_RESTORE_LINEWALK_H_
