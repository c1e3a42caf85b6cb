// ColumnSetCandidates: one phase of column-set growth (grow mode) from
// two lists made by one walk, instead of a finder walk per set and a pass
// over all the root's children per growth pass.
//
// Starts. The position finder (HColumnFinder, VColumnFinder by position)
// takes the column of the direction with the least left edge (top edge),
// the first met among equal ones, never one at INT32_MAX. During a phase
// the tree changes only by sets appended at the root (never entered by
// the finder of the phase's direction) and columns moved under them (out
// of its reach), so its answers are the columns of one walk ordered by
// that edge and by walk order, less those that have since left the parent
// they had.
//
// Growth. A growth pass offers every column at the root, in sibling order,
// to the set and absorbs the first that fits the set as it stands; the
// pass goes on after it with the grown set. The fit is pure (it reads the
// set's working record and the column's rectangle), so skipping columns
// that cannot fit changes nothing: the pass's next absorption is the
// column of least root rank after the last one absorbed among those that
// fit now. A column that fits lies wholly after the set along the row, its
// size is above 0.9 x mean and its step from the set's far edge below
// 1.35 x mean, so its near edge lies in [far edge, far edge + mean): the
// columns sorted by near edge give that window by binary search. That
// holds for a column whose far edge is not before its near edge; the
// others (the 32-bit wrap can make such a column fit) are offered to every
// query. Root ranks do not change in a phase: the root's columns only
// leave it. The tolerances, rounded in single precision, stay below 35 %
// and 10.0001 % of the mean, and a fitting step cannot have wrapped, so
// the column's far edge lies within 0.6 and 1.4 x mean after the set's
// far edge and its near edge within half the mean plus 1; its size (far
// edge - near edge, not wrapped) lies within a tenth of the mean plus 1 of
// the mean. The columns are kept by size class (sizes of one bit width),
// each class in cells of near edges a quarter of its least size wide, so
// a query reads one or two classes and a few cells of each; columns of
// other sizes at the same place (tall columns of many widths side by side)
// are not read. A fitting column also overlaps or touches the set across,
// so a cell keeps its narrow columns (across, at most twice the cell's
// median and under a quarter of the span of all its columns) by near edge
// across with the largest extent across among them: a narrow column that
// can fit has its near edge across within [set's near edge - that extent,
// set's far edge], a slice found by binary search, so that the columns of
// the same row at other places across (the bands of a vertical page side
// by side) are not read either. The cell keeps its wide columns by size,
// and their slice is that of the sizes that can fit. Without the grid's
// storage the window of near edges is read whole.
#ifndef DOCSTRUCT_LAYOUT_COLUMNSETCANDIDATES_H_
#define DOCSTRUCT_LAYOUT_COLUMNSETCANDIDATES_H_

#include <cstdint>

#include "layout/GrowColumnSet.h"
#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class ColumnSetCandidates : JTreeClient {
 public:
  ColumnSetCandidates() = default;
  ColumnSetCandidates(const ColumnSetCandidates&) = delete;
  ColumnSetCandidates& operator=(const ColumnSetCandidates&) = delete;
  ~ColumnSetCandidates() { Release(); }

  // Collects the starts and the root's columns of one direction. False
  // when storage cannot be had (the lists are then empty and the caller
  // grows the sets by the plain passes).
  bool Collect(LTree* sld, bool horizontal);

  // The finder's answer on the tree as it stands, or kNoNode.
  // REQUIRES: the tree changed since Collect only as described above.
  uint16_t NextStart(const LTree* sld);

  // The growth passes of the set just started (StartColumnSet), with the
  // same absorptions in the same order as the plain passes. The set's
  // record is not stored.
  void Grow(LTree* sld, ColumnSetDraft* set);

  int32_t OnEnterNode(uint16_t id) override;

 private:
  struct Start {
    int32_t key;     // left (H), top (V)
    int32_t order;   // walk order
    uint16_t id;
    uint16_t parent;
  };
  struct Member {
    int32_t head, tail;            // extent along the row
    int32_t crossHead, crossTail;  // extent across
    int32_t rank;                  // position among the root's children
    uint16_t id;
  };

  // A column in the grid: its key in its cell (near edge across, or size)
  // and its index in `byHead`.
  struct Slot {
    int64_t key;
    int32_t index;
  };

  // The root column of least rank after `after` that fits the set now, or
  // -1 (an index into `byHead` or, from kOddBase on, into `odd`).
  int32_t FirstFitting(const LTree* sld, const ColumnSetDraft& set, int32_t after) const;
  bool Fits(const LTree* sld, const ColumnSetDraft& set, const Member& m, int32_t after) const;
  // The grid of the columns by size class and near edge (edgesBuilt false
  // when its storage cannot be had).
  void BuildEdges();
  // Size class of a column: the bit width of its size (0 to 33).
  static int32_t SizeClass(int64_t size);
  static constexpr int32_t kSizeClasses = 34;
  // Cells of one size class along the row: [base, base + cells) of the
  // grid, the first from `origin`, each `step` wide, for the near edges
  // [origin, highest].
  struct ClassCells {
    int64_t origin = 0, highest = 0, step = 1;
    int32_t base = 0, cells = 0;
    int32_t Cell(int64_t v) const {
      if (v < origin) return base;
      const int64_t i = (v - origin) / step;
      return base + (i >= cells ? cells - 1 : static_cast<int32_t>(i));
    }
  };
  void Release();
  void ReleaseEdges();

  LTree* tree = nullptr;
  bool horizontal = true;
  Start* starts = nullptr;  // null while counting
  int32_t startCount = 0;
  int32_t nextStart = 0;
  Member* byHead = nullptr;  // root columns with tail >= head, by head
  int32_t headCount = 0;
  Member* odd = nullptr;     // root columns with tail < head, by rank
  int32_t oddCount = 0;
  // The grid: cell c holds the columns of byHead of its size class with
  // their near edge in its span: the narrow ones as slots[cellFirst[c],
  // cellWide[c]) by crossHead, with cellReach[c] the largest crossTail -
  // crossHead among them (0 at least), the wide ones as
  // slots[cellWide[c], cellFirst[c + 1]) by size.
  ClassCells classes[kSizeClasses];
  Slot* slots = nullptr;
  int32_t* cellFirst = nullptr;
  int32_t* cellWide = nullptr;
  int64_t* cellReach = nullptr;
  bool edgesBuilt = false;
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNSETCANDIDATES_H_
