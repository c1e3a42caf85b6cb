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
// far edge and its near edge within half the mean plus 1. That window is
// asked of a CornerGrid of the columns by near and far edge, so that
// columns of other sizes at the same place (tall columns of many widths
// side by side) are not tested; without the grid's storage the window of
// near edges is read whole.
#ifndef DOCSTRUCT_LAYOUT_COLUMNSETCANDIDATES_H_
#define DOCSTRUCT_LAYOUT_COLUMNSETCANDIDATES_H_

#include <cstdint>

#include "layout/CornerGrid.h"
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

  // The root column of least rank after `after` that fits the set now, or
  // -1 (an index into `byHead` or, from kOddBase on, into `odd`).
  int32_t FirstFitting(const LTree* sld, const ColumnSetDraft& set, int32_t after) const;
  bool Fits(const LTree* sld, const ColumnSetDraft& set, const Member& m, int32_t after) const;
  // The grid of the columns by near and far edge (edgesBuilt false when
  // its storage cannot be had).
  void BuildEdges();
  void Release();

  LTree* tree = nullptr;
  bool horizontal = true;
  Start* starts = nullptr;  // null while counting
  int32_t startCount = 0;
  int32_t nextStart = 0;
  Member* byHead = nullptr;  // root columns with tail >= head, by head
  int32_t headCount = 0;
  Member* odd = nullptr;     // root columns with tail < head, by rank
  int32_t oddCount = 0;
  CornerGrid edges;          // box i: byHead[i] as the point (head, tail)
  bool edgesBuilt = false;
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNSETCANDIDATES_H_
