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
// The list is made once per phase (Prepare): every text block of the
// direction at the root, in sibling order. During the phase blocks only
// leave the root (into columns) and columns are appended after them, so
// that order stays the order of the root's remaining blocks. A column
// enters blocks into its list by their place along the growth direction
// (top for horizontal writing, right edge for vertical writing): a block
// that is never entered is never offered. This lets a column leave out
// every block beyond a line that blocks them all (GrowColumn.cpp).
//
// Storage comes from the memory service and is kept across the columns of
// one phase; Prepare fails when it cannot be had, and the caller then
// runs the plain passes. Not thread-safe; one object per tree and thread.
#ifndef DOCSTRUCT_LAYOUT_COLUMNCANDIDATES_H_
#define DOCSTRUCT_LAYOUT_COLUMNCANDIDATES_H_

#include <algorithm>
#include <cstdint>

#include "layout/SLD.h"

class ColumnCandidates {
 public:
  ColumnCandidates() = default;
  ColumnCandidates(const ColumnCandidates&) = delete;
  ColumnCandidates& operator=(const ColumnCandidates&) = delete;
  ~ColumnCandidates() { Free(); }

  // Whether the list was made for the blocks of `blockKind` of `sld`; if
  // not, makes it (Prepare). False when storage cannot be had.
  // REQUIRES: since the list was made, the tree changed only by column
  // growth of that direction; Forget between phases or trees.
  bool Ready(const LTree* sld, uint16_t blockKind);
  // Makes the list: the root's children of `blockKind` in sibling order,
  // none entered. False when storage cannot be had; the list is then
  // unusable until a later Prepare succeeds.
  bool Prepare(const LTree* sld, uint16_t blockKind);
  // The list no longer stands for any tree (its storage is kept).
  void Forget() { tree = nullptr; }

  // Starts a column: forgets every hold and every entered block.
  void Rewind();
  // Enters block i (active) unless it was entered for this column or has
  // left the root.
  void Enter(const LTree* sld, int32_t i);
  // Enters every block whose place along the growth direction is in
  // [from, to), and every block with an empty rectangle whose place is at
  // least `from`. (A block with an empty rectangle never covers a line
  // with its union, so no line beyond the column keeps it out; with
  // `from` the column's far edge, a place before it fails the position
  // test for good.)
  // With `lane` (the rectangle of the nearest line beyond the column in
  // its lane, GrowColumn.cpp) a block with a rectangle that reaches past
  // the line's near edge across the lane (below its top, horizontal
  // writing; left of its right edge, vertical writing) without
  // overlapping it is left out: its union with the column covers that
  // line, so it waits for the line as the blocks beyond it do. The
  // blocks entered beside the line's lane are thus those that overlap the
  // line, looked up by their extent across the lanes (the across cells
  // below), and those that end before the line's near edge, looked up
  // among the blocks no longer than the band up to that edge (the length
  // classes below): the same blocks as a look at each block of the band,
  // which is what happens when that storage cannot be had.
  void EnterBand(const LTree* sld, int64_t from, int64_t to, const QP_RECT_T* lane = nullptr,
                 bool horizontal = true);
  // The place of the block in the list, -1 when it is not listed.
  int32_t PositionOf(uint16_t id) const {
    return id < slotCount ? positionOf[id] : -1;
  }
  // Place along the growth direction of a rectangle: its top (horizontal
  // writing), its right edge negated (vertical writing), so that places
  // grow the way columns grow.
  static int64_t Place(const QP_RECT_T& r, bool horizontal) {
    return horizontal ? r.top : -static_cast<int64_t>(r.right);
  }

  int32_t Size() const { return size; }
  uint16_t Id(int32_t i) const { return ids[i]; }

  // The first listed block still at the root (Size() when none is): the
  // blocks before it have left the root, and during a phase a block that
  // left the root never comes back, so the place only moves on.
  int32_t FirstAtRoot(const LTree* sld);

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

  // Columns with an empty rectangle whose first pass took no block. Of
  // such a column the growth tests read only its rectangle and neighbour
  // count (its union with any block covers no foreign line), and blocks
  // only leave the root during a phase, so a later column alike takes no
  // block either. The last few are kept, forgotten when the list is made.
  bool TookNothing(const QP_RECT_T& rect, uint16_t neighborCount) const;
  void NoteTookNothing(const QP_RECT_T& rect, uint16_t neighborCount);


 private:
  void Free();
  bool Reserve(int32_t slots);
  // Lists the blocks with a rectangle by their extent across the lanes
  // (x for horizontal writing, y for vertical) and by their length along
  // the growth direction; without storage both stay empty and EnterBand
  // looks at every block of its band.
  void BuildAcross(bool horizontal);
  void FreeAcross();
  // Enters the blocks ranked [kFrom, kTo) in `places` that overlap `line`
  // (with a rectangle), from the across cells when they can tell.
  void EnterOverlapping(const LTree* sld, int32_t kFrom, int32_t kTo, const QP_RECT_T& line,
                        bool horizontal);
  void Deactivate(int32_t i) { bits[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
  void Set(int32_t i) {
    bits[i >> 6] |= uint64_t{1} << (i & 63);
    wordsUsed = std::max(wordsUsed, (i >> 6) + 1);
  }
  // Activates the chain of held blocks starting at `head`.
  void Activate(int32_t head);

  const LTree* tree = nullptr;  // the tree the list was made for
  uint16_t kind = 0;             // and the blocks' kind
  int32_t capacity = 0;   // slots the arrays below hold
  int32_t size = 0;
  int32_t atRoot = 0;     // no block before this one is at the root
  int32_t slotCount = 0;  // slots of the tree when the list was made
  uint16_t* ids = nullptr;       // blocks in sibling order
  uint32_t* entered = nullptr;   // the column that last entered the block
  uint32_t column = 0;           // the current column's number
  int32_t* byPlace = nullptr;    // the blocks with a rectangle, by place
  int64_t* places = nullptr;     // their places, ascending
  QP_RECT_T* rectOf = nullptr;   // their rectangles, in the same order
  int32_t placed = 0;
  // The blocks with an empty rectangle, by place, less some that have
  // left the root (EnterBand drops those it meets).
  int32_t* loose = nullptr;
  int64_t* loosePlaces = nullptr;  // their places, ascending
  int32_t looseCount = 0;
  int32_t* positionOf = nullptr;  // by slot: place in `ids`, or -1
  // The across cells: cell c covers [acrossFrom + c * acrossSize,
  // acrossFrom + (c + 1) * acrossSize) and lists, at acrossStart[c] up to
  // acrossStart[c + 1] of acrossRanks, the ranks in `places` (ascending)
  // of the blocks whose extent across the lanes overlaps it. A block that
  // would take more than kAcrossSpan cells is listed in `wideRanks`
  // instead. No cells when acrossCells is 0.
  static constexpr int64_t kAcrossSpan = 4;
  bool acrossHorizontal = true;
  int64_t acrossFrom = 0;
  int64_t acrossSize = 1;
  int32_t acrossCells = 0;
  uint32_t* acrossStart = nullptr;
  int32_t* acrossRanks = nullptr;
  int32_t* wideRanks = nullptr;
  int32_t wideCount = 0;
  // The same ranks by length along the growth direction: class j, at
  // lengthStart[j] up to lengthStart[j + 1] of shortRanks (ascending),
  // holds the blocks of length in [2^j, 2^(j+1)).
  static constexpr int32_t kLengthClasses = 34;
  int32_t* shortRanks = nullptr;
  int32_t lengthStart[kLengthClasses + 1] = {};
  int32_t* links = nullptr;      // next block in the same hold, -1 at the end
  uint64_t* bits = nullptr;      // active blocks
  int32_t wordsUsed = 0;         // the words of `bits` from here on are 0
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
  struct EmptyColumn {
    QP_RECT_T rect;
    uint16_t neighborCount;
  };
  static constexpr int32_t kEmptyColumns = 8;
  EmptyColumn tookNothing[kEmptyColumns] = {};
  int32_t tookNothingCount = 0;  // notes made; the last kEmptyColumns are kept
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNCANDIDATES_H_
