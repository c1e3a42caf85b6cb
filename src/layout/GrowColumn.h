// Column growth (grow mode): stacks the body text blocks at the root into
// columns, one below the other for horizontal writing, right to left for
// vertical writing. Xod2Sld::GrowColumn drives it (declared in
// Xod2Sld.h); the pieces below are shared with column merge.
#ifndef DOCSTRUCT_LAYOUT_GROWCOLUMN_H_
#define DOCSTRUCT_LAYOUT_GROWCOLUMN_H_

#include <cstdint>

#include "layout/SLD.h"

class ColumnCandidates;
class ColumnUnionChecks;

// Makes one column from `startBlock` and grows it: the column is a copy of
// the block's record with kind LN_HCOLUMN (LN_VCOLUMN), appended as the
// root's last child, with the block moved under it. Then passes over the
// root's children absorb every text block of the direction that starts at
// or below the column's bottom (wholly left of the column for vertical
// writing), whose union with the column covers no foreign line and that
// passes the continuation test, until a pass absorbs nothing. Absorbed
// blocks become the column's last children in the order of absorption.
// Returns false only when the column node cannot be inserted (the tree is
// then unchanged). May allocate tree slots. The union checks go through
// `checks` (kept across the columns of a pass, so its index is built
// once); without it they are the literal walk. With `candidates` (and
// checks that are not all literal) the passes offer only the blocks that
// can still join (ColumnCandidates.h), with the same absorptions in the
// same order; the list is made at its first use and kept for the later
// columns of the direction (ColumnCandidates::Ready, Forget). Without it,
// or when its storage cannot be had, every pass offers every root child.
// With `rootLast` the column is appended by the root's remembered last
// child (JTree::AddLastBelowAfter) and every absorbed block goes after the
// column's remembered last child (AbsorbIntoColumn's `columnLast`); the
// same tree either way.
// REQUIRES: `startBlock` is a live text block of the direction.
bool GrowHColumn(LTree* sld, uint16_t startBlock, ColumnUnionChecks* checks = nullptr,
                 ColumnCandidates* candidates = nullptr, uint16_t* rootLast = nullptr);
bool GrowVColumn(LTree* sld, uint16_t startBlock, ColumnUnionChecks* checks = nullptr,
                 ColumnCandidates* candidates = nullptr, uint16_t* rootLast = nullptr);

// Appends `record` as the root's last child: by the remembered last child
// `*rootLast` when it is given, by walking the root's children otherwise.
// The same tree either way; kNoNode when the insertion fails.
uint16_t AppendToRoot(LTree* sld, const LNODE& record, uint16_t* rootLast);

// Outcome of the continuation test of a column and a candidate text block.
enum class Continuation {
  kRefused,
  kAccepted,
  kAcceptedTakingRow,  // accepted; the column takes the block's row figures
};

// The continuation test on the connection parameters, with K = the
// column's neighborCount and k = the block's:
//  K = 0, k = 0: accepted;
//  K = 0, k > 0: accepted (taking the block's row) when the block spans
//                the column's width to within 10 % of the block's width
//                on either side;
//  K > 0, k = 0: accepted when the block lies within the column's width
//                with 10 % of the column's width to spare on either side;
//  K > 0, k > 0: accepted when K = k and the widths and the right edges
//                are within 10 % of the block's.
// The vertical form uses heights, bottom edges and top edges. Reads only.
Continuation TestHContinuation(const LNODE& column, const LNODE& block);
Continuation TestVContinuation(const LNODE& column, const LNODE& block);

// Absorbs `node` into `column`: the working record `columnRecord` grows by
// the node's rectangle (and takes its row figures when `takeRow`), the node
// becomes the column's last child and the working record is stored into
// the tree at once, so later checks read the grown column.
// With `columnLast` (the column's last child as the caller knows it,
// 65535 when unknown) the node goes after that child when it still ends
// the column's chain, instead of walking the chain; same tree either way,
// and `*columnLast` becomes `node`.
// REQUIRES: both ids live; `columnRecord` is the column's current record;
// `node` is not in the column's subtree.
void AbsorbIntoColumn(LTree* sld, uint16_t column, LNODE* columnRecord, uint16_t node,
                      bool takeRow, uint16_t* columnLast = nullptr);

#endif  // DOCSTRUCT_LAYOUT_GROWCOLUMN_H_
