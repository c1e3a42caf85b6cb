// Complex text blocks: line-by-line growth stops a block where the spacing
// changes and leaves short blocks where the first gaps were irregular; these
// functions merge simple blocks that continue each other into one.
//
// GrowComplexHTextBlock(sld, complexId, strict): sets the complex block's
//   mark to 1 (it is never absorbed itself afterwards) and absorbs, one at
//   a time, the nearest horizontal block below it that continues it
//   (NextSHTBtoCHTBfinder), until none is left. GrowComplexVTextBlock is
//   the same leftwards for vertical blocks.
// AddSTBtoCTB(sld, simpleId, complexId): moves the lines of the simple
//   block, in their order, to the end of the complex block, recomputes the
//   complex block's rect, fontSize and sizeSamples, and removes the simple
//   block (if it is live).
// None of them allocates or can fail: moves and removals need no storage.
// The complex block keeps its id and its place among the root's children.
// Given an index of the root's blocks (ComplexBlockIndex, built for the
// current pass), the searches ask it instead of walking (same answer).
#ifndef DOCSTRUCT_LAYOUT_COMPLEXTEXTBLOCK_H_
#define DOCSTRUCT_LAYOUT_COMPLEXTEXTBLOCK_H_

#include <cstdint>

#include "layout/SLD.h"

class ComplexBlockIndex;

void GrowComplexHTextBlock(LTree* sld, uint16_t complexId, bool strict,
                           ComplexBlockIndex* index = nullptr);
void GrowComplexVTextBlock(LTree* sld, uint16_t complexId, bool strict,
                           ComplexBlockIndex* index = nullptr);
void AddSTBtoCTB(LTree* sld, uint16_t simpleId, uint16_t complexId);

#endif  // DOCSTRUCT_LAYOUT_COMPLEXTEXTBLOCK_H_
