// NextLineFinder: the line that follows a given line in reading order
// within a subtree (a column set), for the paragraph passes.
//
// Reads node kinds only; changes nothing; allocates nothing. Pictures,
// tables and paragraphs are not looked into, so lines of table cells and
// lines already placed in a paragraph are never found; the characters of
// lines are not visited. Execute walks from the subtree's start (the
// literal form); Continue gives the same answer by going on from the
// previous line (LineWalk), so a run over all lines of a set is linear.
#ifndef DOCSTRUCT_RESTORE_NEXTLINEFINDER_H_
#define DOCSTRUCT_RESTORE_NEXTLINEFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class NextLineFinder : JTreeClient {
 public:
  NextLineFinder() = default;

  // The first line (LN_HLINE or LN_VLINE) met in the depth-first walk of
  // `subtree` after `prevLine` has been passed; with prevLine 65535 the
  // first line met. 65535 when there is none (or prevLine is not met).
  uint16_t Execute(LTree* tree, uint16_t subtree, uint16_t prevLine);
  // The same answer from a walk continued at prevLine.
  static uint16_t Continue(const LTree* tree, uint16_t subtree, uint16_t prevLine);
  // Continue, or Execute when `literalForms` has ds::kLiteralNextLine.
  static uint16_t Find(LTree* tree, uint16_t subtree, uint16_t prevLine, uint32_t literalForms);

  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* tree_ = nullptr;
  uint16_t prevLine_ = ds::kNoNode;
  bool passed_ = false;
  uint16_t found_ = ds::kNoNode;
};

#endif  // DOCSTRUCT_RESTORE_NEXTLINEFINDER_H_
