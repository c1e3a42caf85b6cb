// LineTailNormalizer: snaps the line tails (right edges, or bottom edges
// in vertical text) of the lines of every column to common positions; the
// mirror image of LineHeadNormalizer.
//
// Reads text blocks' kind, rect, fontSize and mark, lines' rect, and the
// rect of characters. Changes the tail coordinate of line rects and sets
// the mark of text blocks that join a group to kGroupMark (marks are never
// cleared; the head pass uses another value). Titles, pictures and tables
// are never changed. Allocates nothing; cannot fail; ends on any input.
#ifndef DOCSTRUCT_RESTORE_LINETAILNORMALIZER_H_
#define DOCSTRUCT_RESTORE_LINETAILNORMALIZER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class LineTailNormalizer : public JTreeClient {
 public:
  // Mark of the text blocks that belong to the current group.
  static constexpr uint16_t kGroupMark = 300;

  explicit LineTailNormalizer(LTree* tree) : tree_(tree) {}

  // Walks the whole tree from the root; nothing happens when the tree has
  // no live root.
  void Execute();

  // LN_HCOLUMN, LN_VCOLUMN: normalised, subtree skipped; every other node
  // is descended.
  int32_t OnEnterNode(uint16_t id) override;

  // Every text block child of `column` (either direction) whose fontSize
  // is within 5 % of `fontSize` (the reference) gets kGroupMark.
  static void MarkSimilarTextBlock(LTree* tree, uint16_t column, uint16_t fontSize);
  // The horizontal and vertical forms of the column algorithm.
  static void NormalizeHColumnLineTail(LTree* tree, uint16_t column);
  static void NormalizeVColumnLineTail(LTree* tree, uint16_t column);

 private:
  LTree* tree_;
};

#endif  // DOCSTRUCT_RESTORE_LINETAILNORMALIZER_H_
