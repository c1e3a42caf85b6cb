// ColumnParaCoiner: forms the paragraphs of one column set.
//
// Inside each text block of the set, consecutive lines are grouped into
// LN_PARAGRAPH nodes: a paragraph ends at a line whose last character is a
// carriage return (code 13) or at the last line of its block. Each
// paragraph gets the union of its lines' rects, a continuation type
// (PARA_*: whether its first line is indented and its last line short),
// an alignment in its block (ALIGN_*) and its indents; the types are then
// made consistent down each column. The last line of the last text block
// of every column gets columnEnd 1.
//
// Reads kinds, rects, fontSize of blocks and lines, charCode. Changes the
// tree by inserting paragraph nodes as last children of the blocks (which
// may grow the tree's storage), moving the lines under them, and writing
// columnEnd and the paragraph fields. Pictures and tables are not looked
// into.
#ifndef DOCSTRUCT_RESTORE_COLUMNPARACOINER_H_
#define DOCSTRUCT_RESTORE_COLUMNPARACOINER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class LineWalk;

class ColumnParaCoiner {
 public:
  ColumnParaCoiner() = default;

  // The paragraphs of the column set `columnSet`. False only when a
  // paragraph node could not be inserted; the paragraphs built before
  // stay and the remaining lines stay directly under their blocks.
  bool Execute(LTree* tree, uint16_t columnSet);

  // columnEnd = 1 on the last line of the last text block of each column.
  void SetEndLineOfColumn();
  // The next line of the set after `line` (65535: the first), or 65535.
  uint16_t FindNextLine(uint16_t line);
  // The last line of the paragraph that starts at `first`, a line given
  // by FindNextLine.
  uint16_t FindParaEndLine(uint16_t first);
  // FindNextLine(end) for `end` given by FindParaEndLine: a line under the
  // same parent as a line FindNextLine gave, so the walk enters it and its
  // successor needs no check of its place.
  uint16_t FindNextLineAfterEnd(uint16_t end);
  // Builds the paragraph of the lines first..last (siblings) under their
  // block; false when the node could not be inserted.
  bool ConstructPara(uint16_t first, uint16_t last);
  // paraType, firstIndent and lastIndent of `node` (rect and paraVertical
  // already set) from its first and last lines.
  void JudgeParaType(LNODE* node, uint16_t first, uint16_t last);
  // paraAlign, headIndent and tailIndent of `node` against its block.
  void JudgeParaAlign(LNODE* node, LNODE* block);
  // Down each column, a paragraph that follows one that continues cannot
  // start whole, and one that follows a finished one cannot continue.
  void ParaConsistencyCheck();

  // ds::LiteralForm bits; kLiteralNextLine walks from the set's start for
  // every next line and paragraph end, kLiteralCharAppend looks for the
  // last child of a block or paragraph for every append.
  uint32_t literalForms = 0;

 private:
  // Inserts `node` as the last child of `block`; its id, or 65535.
  uint16_t AppendBelow(LNODE& node, uint16_t block);

  uint16_t lastBlock_ = ds::kNoNode;  // the block of the last paragraph made
  uint16_t lastPara_ = ds::kNoNode;
  LTree* tree_ = nullptr;
  uint16_t columnSet_ = 0;
};

// ParaEndLineFinder: the line at which the paragraph starting at a given
// line ends. Reads kinds and charCode; changes nothing; allocates nothing.
class ParaEndLineFinder : JTreeClient {
 public:
  ParaEndLineFinder() = default;

  // Walks `subtree` (paragraphs not looked into): from `first` on, the
  // first line that ends with a carriage return, or the last line of
  // first's block when the next line belongs to another block or the
  // walk ends.
  uint16_t Execute(LTree* tree, uint16_t subtree, uint16_t first);
  // The same answer from a walk continued at `first` (LineWalk).
  static uint16_t Continue(const LTree* tree, uint16_t subtree, uint16_t first);
  // Continue for a `first` the walk (of the subtree, paragraphs not looked
  // into) is known to enter.
  static uint16_t ContinueFrom(const LineWalk& walk, const LTree* tree, uint16_t first);

  int32_t OnEnterNode(uint16_t id) override;

 private:
  // The line's last child is a carriage return (code 13).
  static bool EndsWithCarriageReturn(const LTree* tree, uint16_t line);

  LTree* tree_ = nullptr;
  uint16_t first_ = ds::kNoNode;
  uint16_t lastSeen_ = ds::kNoNode;
  uint16_t firstParent_ = ds::kNoNode;
  bool reached_ = false;
  uint16_t result_ = ds::kNoNode;
};

#endif  // DOCSTRUCT_RESTORE_COLUMNPARACOINER_H_
