// LineHeadNormalizer: snaps the line heads (left edges, or top edges in
// vertical text) of the lines of every column to common positions.
//
// Reads text blocks' kind, rect, fontSize and mark, lines' rect, and the
// rect and charCode of characters. Changes the head coordinate of line
// rects and sets the mark of text blocks that join a group to
// kGroupMark (marks are never cleared). Titles, pictures and tables are
// never changed. Cannot fail; ends on any input. Unless the literal form
// is asked for (ds::kLiteralLineEnds), each column's lines are first
// gathered into a table from the memory service; without that storage the
// column is swept in the literal form, with the same result.
#ifndef DOCSTRUCT_RESTORE_LINEHEADNORMALIZER_H_
#define DOCSTRUCT_RESTORE_LINEHEADNORMALIZER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class LineHeadNormalizer : public JTreeClient {
 public:
  // Mark of the text blocks that belong to the current group.
  static constexpr uint16_t kGroupMark = 200;

  // `literalForms`: ds::LiteralForm bits; kLiteralLineEnds selects the
  // literal form of the sweep.
  explicit LineHeadNormalizer(LTree* tree, uint32_t literalForms = 0)
      : tree_(tree), literalForms_(literalForms) {}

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
  static void NormalizeHColumnLineHead(LTree* tree, uint16_t column, uint32_t literalForms = 0);
  static void NormalizeVColumnLineHead(LTree* tree, uint16_t column, uint32_t literalForms = 0);

 private:
  LTree* tree_;
  uint32_t literalForms_;
};

#endif  // DOCSTRUCT_RESTORE_LINEHEADNORMALIZER_H_
