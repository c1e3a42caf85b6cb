// ColumnSetCutter: marks where the paragraphs of one column set end.
//
// It runs through the lines of the set in reading order, compares each
// line with the next (similar block font size, adjacent centre lines, and
// the two-letter alignment pattern of heads and tails) and cuts the
// sequence into runs. The last line of every run gets a run-end mark: an
// LN_CHAR with charCode 13 appended as its last child, with no extent in
// the reading direction (so it is never output). The set's last line is
// always marked. Lines of pictures and tables in the set are not visited.
//
// Reads kinds, rects, fontSize of blocks, centerLine of lines. Changes the
// tree only by inserting marks (which may grow the tree's storage).
// HColumnSetCutter and VColumnSetCutter supply the measures of horizontal
// and vertical text.
#ifndef DOCSTRUCT_RESTORE_COLUMNSETCUTTER_H_
#define DOCSTRUCT_RESTORE_COLUMNSETCUTTER_H_

#include <cstdint>

#include "layout/SLD.h"

// The alignment pattern of an ordered pair of lines (a, b): the high byte
// describes the heads, the low byte the tails. 'c' the edges coincide,
// 'l' b's edge lies at or before a's, 'r' b's edge lies after a's.
enum : int {
  JP_CC = 0x6363,
  JP_CL = 0x636C,
  JP_CR = 0x6372,
  JP_LC = 0x6C63,
  JP_LL = 0x6C6C,
  JP_LR = 0x6C72,
  JP_RC = 0x7263,
  JP_RL = 0x726C,
  JP_RR = 0x7272,
};

class ColumnSetCutter {
 public:
  // Cuts the column set `columnSet` of `tree`. False only when a mark
  // could not be inserted; the marks inserted before stay.
  bool Execute(LTree* tree, uint16_t columnSet);

  // The next line of the set after `line` in reading order (with 65535:
  // the first line), or 65535. Between calls the tree may change only by
  // marks below lines (as the cut changes it).
  uint16_t FindNextLine(uint16_t line);
  // The fontSize of a's block is within thJPattern of b's (the reference).
  bool HasSimilarFontSize(uint16_t a, uint16_t b);
  // The centre lines of a and b lie less than 2.5 mean line extents apart.
  virtual bool HasAdjacentLineSpace(uint16_t a, uint16_t b) = 0;
  // The JP_* pattern of the pair, edges taken relative to each line's
  // column.
  virtual int CalcJPattern(uint16_t a, uint16_t b) = 0;
  // The last line of the run that starts with a and b when their heads
  // differ with b indented (pattern rc).
  uint16_t RC_cut(uint16_t a, uint16_t b);
  // Appends the run-end mark to `line`; false when the insertion failed.
  bool CutParagraph(uint16_t line);

  // ds::LiteralForm bits; kLiteralNextLine walks from the set's start for
  // every next line.
  uint32_t literalForms = 0;

 protected:
  ColumnSetCutter() = default;
  ~ColumnSetCutter() = default;

  // The record of `id` in place, or an all-zero record when the id is not
  // live: the cut reads a few fields of a line, its block and its column
  // for every pair, so no record is copied. Valid until the tree changes.
  const LNODE& At(uint16_t id) const;
  // Head and tail letters: 'c' when the two edge offsets (relative to
  // their columns) lie within thJPattern of the character size `unit`,
  // else 'l' when b's is at or before a's, else 'r'.
  static int EdgeLetter(int32_t ea, int32_t eb, int32_t unit);

  LTree* tree_ = nullptr;
  uint16_t columnSet_ = 0;

 private:
  // The last next-line question of the set and its answer (65535 before
  // the first).
  uint16_t askedLine_ = ds::kNoNode;
  uint16_t nextOfAsked_ = ds::kNoNode;

  // A pair continues the run: similar font size and adjacent spacing;
  // `bothWays` also asks for the font size in the reverse order.
  bool Continues(uint16_t x, uint16_t n, bool bothWays);
  // From x = b on, follows the lines while the pair continues with
  // pattern cc; a cl pair ends the run at its second line, anything else
  // at x.
  uint16_t ScanRun(uint16_t b, bool bothWays);
};

class HColumnSetCutter final : public ColumnSetCutter {
 public:
  bool HasAdjacentLineSpace(uint16_t a, uint16_t b) override;
  int CalcJPattern(uint16_t a, uint16_t b) override;
};

class VColumnSetCutter final : public ColumnSetCutter {
 public:
  bool HasAdjacentLineSpace(uint16_t a, uint16_t b) override;
  int CalcJPattern(uint16_t a, uint16_t b) override;
};

#endif  // DOCSTRUCT_RESTORE_COLUMNSETCUTTER_H_
