// LineSpaceNormalizer: evens out the line pitch of every text block.
//
// Reads the kinds of all nodes and the centerLine (u16, eighths of a pixel)
// of the lines of text blocks. Changes only centerLine: each line of a
// block is put on an even grid whose step is the block's mean line pitch
// and whose middle is the mean of the old centre lines. Line rectangles
// stay. Titles are never changed. Allocates nothing; cannot fail.
#ifndef DOCSTRUCT_RESTORE_LINESPACENORMALIZER_H_
#define DOCSTRUCT_RESTORE_LINESPACENORMALIZER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class LineSpaceNormalizer : JTreeClient {
 public:
  explicit LineSpaceNormalizer(LTree* tree) : tree_(tree) {}

  // Walks the whole tree from the root; nothing happens when the tree has
  // no live root.
  void Execute();

  // Text blocks: normalised, their lines skipped; titles: skipped
  // unchanged; every other node: descended.
  int32_t OnEnterNode(uint16_t id) override;

  // One block: horizontal lines run top to bottom, vertical ones right to
  // left, in child order.
  void NormalizeHTextBlock(uint16_t block);
  void NormalizeVTextBlock(uint16_t block);

 private:
  LTree* tree_;
};

#endif  // DOCSTRUCT_RESTORE_LINESPACENORMALIZER_H_
