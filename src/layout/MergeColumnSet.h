// Column-set merge (region mode): sets are made in the creation order of
// the columns and take the columns that follow their start column in the
// tree, one after the other, until the first one that does not fit.
// Xod2Sld::MergeColumnSet drives it (declared in Xod2Sld.h).
#ifndef DOCSTRUCT_LAYOUT_MERGECOLUMNSET_H_
#define DOCSTRUCT_LAYOUT_MERGECOLUMNSET_H_

#include <cstdint>

#include "layout/SLD.h"

// Makes one set from the column `startBlock` exactly as GrowHColumnSet
// (GrowVColumnSet) does, then walks the siblings that followed the start
// column: a column of the direction that lies beside the set and passes
// the size and pitch tests joins it; the first column of the direction
// that fails, or any column of the other direction, ends the walk; other
// kinds are passed over. The set's record is stored at the end. Returns
// false only when the set node cannot be inserted (the tree is then
// unchanged). May allocate tree slots.
// With `rootLast` the set is appended by the root's remembered last child
// (the same tree).
// REQUIRES: `startBlock` is a live column of the direction.
bool MergeHColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast = nullptr);
bool MergeVColumnSet(LTree* sld, uint16_t startBlock, uint16_t* rootLast = nullptr);

#endif  // DOCSTRUCT_LAYOUT_MERGECOLUMNSET_H_
