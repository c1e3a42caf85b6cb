// Column merge (region mode): the engine's regions, kept as text blocks,
// titles, pictures and tables in input order, are merged into columns by
// taking the regions that follow a column's start in the tree as long as
// they continue it. Xod2Sld::MergeColumn drives it (declared in
// Xod2Sld.h); the union checkers and the continuation test are those of
// column growth (ColumnUnionChecker.h, GrowColumn.h).
#ifndef DOCSTRUCT_LAYOUT_MERGECOLUMN_H_
#define DOCSTRUCT_LAYOUT_MERGECOLUMN_H_

#include <cstdint>

#include "layout/SLD.h"

class ColumnUnionChecks;

// Makes one column from `startBlock` (a text block or title of the
// direction): a copy of its record with kind LN_HCOLUMN (LN_VCOLUMN) and
// the given `columnIndex`, appended as the root's last child, with the
// start moved under it (a title start stays a title). Then walks the
// siblings that followed the start, in order:
//  - a text block or title of the direction that does not start at or
//    below the column's bottom (lie wholly left of it, vertical), or whose
//    union with the column covers a foreign line, ends the column;
//  - a text block that passes the continuation test joins, one that fails
//    it is passed over;
//  - a title joins as a text block of the direction, except that a title
//    directly after a title start (the start's next sibling at the time
//    the column was made) joins as a title;
//  - a picture or table joins wherever it lies, unless the union covers a
//    foreign line, which ends the column;
//  - a text block or title of the other direction ends the column; other
//    kinds are passed over.
// `regionMode` is the stage's option bit 0; the merge runs only in region
// mode and does not otherwise depend on it. Returns false only when the
// column node cannot be inserted (the tree is then unchanged). May
// allocate tree slots. The union checks go through `checks` (kept across
// the columns of a pass); without it they are the literal walk. With
// `rootLast` the column is appended by the root's remembered last child
// and its absorptions go after its own remembered last child (the same
// tree). `firstMade`, when given and not kNoNode, is the first column
// this merge pass made: every root child from it on is a column
// of the pass, which the walk would only pass over, so the walk ends
// there unless the checks are all literal.
// REQUIRES: `startBlock` is live.
bool MergeHColumn(LTree* sld, uint16_t startBlock, uint16_t regionMode, uint16_t columnIndex,
                  ColumnUnionChecks* checks = nullptr, uint16_t* rootLast = nullptr,
                  uint16_t firstMade = 65535);
bool MergeVColumn(LTree* sld, uint16_t startBlock, uint16_t regionMode, uint16_t columnIndex,
                  ColumnUnionChecks* checks = nullptr, uint16_t* rootLast = nullptr,
                  uint16_t firstMade = 65535);

#endif  // DOCSTRUCT_LAYOUT_MERGECOLUMN_H_
