// ColumnCandidates: the text blocks a growing column may still take, for
// column growth's passes (GrowColumn.h) without offering every root block
// to every pass.
//
// A growth pass offers the root's blocks in sibling order to three pure
// tests against the column as it stands. Between two absorptions the
// column does not change, so a block that failed stays failed until the
// column grows in a way that touches the reason it failed. The list keeps
// the blocks in sibling order, each either active (to be offered when the
// pass reaches it) or held with its reason:
//  - dropped: it can never join (absorbed, or no longer after the column,
//    which only grows);
//  - held on the shape: the continuation test refused it; released when
//    the column's neighbour count or its extent along the lines changes;
//  - held on the row: the continuation test refused it in a way that only
//    a change of the column's neighbour count can undo;
//  - held on a line: the union with the column covered that foreign line;
//    released when that line joins the column's subtree or the grown
//    column overlaps it (the union only grows, so otherwise the line
//    keeps blocking).
// A pass visits only the active blocks, in order, so it takes what a pass
// over all root children takes.
//
// Storage comes from the memory service and is kept across the columns of
// one growth pass; Reset fails when it cannot be had, and the caller then
// runs the plain passes. Not thread-safe; one object per tree and thread.
#ifndef DOCSTRUCT_LAYOUT_COLUMNCANDIDATES_H_
#define DOCSTRUCT_LAYOUT_COLUMNCANDIDATES_H_

#include <cstdint>

#include "layout/SLD.h"

class ColumnCandidates {
 public:
  ColumnCandidates() = default;
  ColumnCandidates(const ColumnCandidates&) = delete;
  ColumnCandidates& operator=(const ColumnCandidates&) = delete;
  ~ColumnCandidates() { Free(); }

  // Empties the list and makes room for every slot of `sld` (a tree has
  // fewer root children than slots) and a few more. False when storage cannot be had;
  // the list is then unusable until a later Reset succeeds.
  bool Reset(const LTree* sld);

  // Appends an active block. REQUIRES: fewer blocks than slots at Reset.
  void Add(uint16_t id) {
    ids[size] = id;
    links[size] = -1;
    bits[size >> 6] |= uint64_t{1} << (size & 63);
    ++size;
  }

  int32_t Size() const { return size; }
  uint16_t Id(int32_t i) const { return ids[i]; }

  // The first active block at or after `from`, or -1.
  int32_t NextActive(int32_t from) const;

  // Block i can never join.
  void Drop(int32_t i) { Deactivate(i); }
  // Block i waits for the column's shape to change (kShape) or for its
  // neighbour count to change (kRow).
  enum Hold { kShape = 0, kRow = 1 };
  void HoldOn(Hold hold, int32_t i);
  // Block i waits for `line` (with rectangle `rect`) to stop blocking;
  // stays active when the line is not a slot the list can keep.
  void HoldOnLine(int32_t i, uint16_t line, const QP_RECT_T& rect);

  // Makes every block held on `hold` active again.
  void Release(Hold hold);
  // Makes active again every block held on `line`.
  void ReleaseLine(uint16_t line) {
    if (line >= capacity || groupHead[line] < 0) return;
    Activate(groupHead[line]);
    groupHead[line] = kReleased;  // its entry in `groups` goes at the next scan
  }
  // Makes active again every block held on a line whose rectangle
  // overlaps `rect` (an overlap of positive area).
  void ReleaseOverlapping(const QP_RECT_T& rect);

  // Ends a column: forgets every hold, keeps the storage.
  void Clear();

 private:
  void Free();
  void Deactivate(int32_t i) { bits[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
  // Activates the chain of held blocks starting at `head`.
  void Activate(int32_t head);

  int32_t capacity = 0;   // slots the arrays below hold
  int32_t size = 0;
  uint16_t* ids = nullptr;       // blocks in sibling order
  int32_t* links = nullptr;      // next block in the same hold, -1 at the end
  uint64_t* bits = nullptr;      // active blocks
  // By line id: the first block held on it, or -1 (no entry in `groups`)
  // or kReleased (an entry, no blocks).
  static constexpr int32_t kReleased = -2;
  int32_t* groupHead = nullptr;
  struct Group {
    QP_RECT_T rect;
    uint16_t line;
  };
  Group* groups = nullptr;       // lines holding blocks (some released)
  int32_t groupCount = 0;
  int32_t holdHead[2] = {-1, -1};  // first block held on the shape, the row
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNCANDIDATES_H_
