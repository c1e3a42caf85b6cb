// ColumnStarts: the blocks that start the columns of one phase of column
// growth, in the order in which the position finders (HTBfinder,
// VTBfinder by position, TBfinder.h) would give them one after the other,
// from one walk instead of one walk per column.
//
// The finder walks the tree from the root, descends into everything but
// blocks, titles, columns, pictures, tables, headers and footers, and
// takes the text block of the direction with the wanted mark whose top is
// least (horizontal; whose right is greatest, vertical), the first met of
// equal ones; a top of INT32_MAX (a right at or below 0) is never taken.
// During a phase of column growth the tree changes only by columns added
// at the root (never entered) and root blocks moved under them (out of
// the finder's reach), so the finder's answers are the blocks of one walk
// ordered by that key and by walk order, less those that have since left
// their parent. Storage comes from the memory service; Collect fails when
// it cannot be had and the caller uses the finder.
#ifndef DOCSTRUCT_LAYOUT_COLUMNSTARTS_H_
#define DOCSTRUCT_LAYOUT_COLUMNSTARTS_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class ColumnStarts : JTreeClient {
 public:
  ColumnStarts() = default;
  ColumnStarts(const ColumnStarts&) = delete;
  ColumnStarts& operator=(const ColumnStarts&) = delete;
  ~ColumnStarts() { Release(); }

  // Walks `sld` for the blocks of the direction with mark `wantedMark`.
  // False when storage cannot be had (the list is then empty).
  bool Collect(LTree* sld, bool horizontal, uint16_t wantedMark);

  // The finder's answer on the tree as it stands: the next collected
  // block still under its parent, or kNoNode.
  // REQUIRES: the tree changed since Collect only as described above.
  uint16_t Next(const LTree* sld);

  int32_t OnEnterNode(uint16_t id) override;

 private:
  struct Start {
    int64_t key;     // top (H), minus right (V): least first
    int32_t order;   // walk order
    uint16_t id;
    uint16_t parent;
  };

  void Release();

  LTree* tree = nullptr;
  bool horizontal = true;
  uint16_t mark = 1;
  Start* starts = nullptr;  // null while counting
  int32_t count = 0;
  int32_t next = 0;
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNSTARTS_H_
