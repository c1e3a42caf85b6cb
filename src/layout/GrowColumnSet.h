// Column sets: groups of columns of about the same size standing side by
// side at a regular pitch (left to right for horizontal writing, top to
// bottom for the bands of vertical writing). Grow mode grows them here
// (Xod2Sld::GrowColumnSet, declared in Xod2Sld.h); region mode merges them
// in creation order (MergeColumnSet.h). The building blocks below are
// shared by both.
#ifndef DOCSTRUCT_LAYOUT_GROWCOLUMNSET_H_
#define DOCSTRUCT_LAYOUT_GROWCOLUMNSET_H_

#include <cstdint>

#include "layout/SLD.h"

// Makes one column set from `startBlock` (a column) and grows it: the set
// is a copy of the column's record with kind LN_HCOLUMNSET (LN_VCOLUMNSET)
// and meanColumnSize = the column's width (height) in 16 bits, appended as
// the root's last child with the column moved under it as its first child.
// Growth passes over the root's children absorb every column of the
// direction wholly to the right of the set (wholly below it) and
// overlapping it across, whose size is within 10 % of the running mean and
// whose step from the set's far edge to its own is within 35 % of the mean,
// until a pass absorbs nothing. The set's record is stored once, at the
// end. Returns false only when the set node cannot be inserted (the tree
// is then unchanged). May allocate tree slots.
// With `rootLast` the set is appended by the root's remembered last child
// (JTree::AddLastBelowAfter), the same tree.
// REQUIRES: `startBlock` is a live column of the direction.
bool GrowHColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast = nullptr);
bool GrowVColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast = nullptr);

// A set under construction: its id, the working copy of its record and
// the number of member columns.
struct ColumnSetDraft {
  uint16_t id = 65535;
  LNODE record;
  int32_t members = 0;
  bool horizontal = true;
};

// Makes the set node for `startColumn` as described above, appended by
// `*rootLast` when given; false when the insertion fails (nothing
// changed).
bool StartColumnSet(LTree* sld, uint16_t startColumn, bool horizontal, ColumnSetDraft* set,
                    uint16_t* rootLast = nullptr);
// Position test: the column lies wholly after the set along the row (its
// left at or right of the set's right; top at or below the set's bottom
// for vertical sets) and overlaps or touches the set across.
bool LiesBesideColumnSet(const ColumnSetDraft& set, const LNODE& column);
// Size and pitch tests against the running mean (IsSimilar, the mean is
// the reference).
bool MatchesColumnSet(const ColumnSetDraft& set, const LNODE& column);
// Unites the column into the working record, updates the running mean and
// moves the column under the set as its last child. The record is not
// stored.
void AbsorbIntoColumnSet(LTree* sld, ColumnSetDraft* set, uint16_t column);

#endif  // DOCSTRUCT_LAYOUT_GROWCOLUMNSET_H_
