// Side neighbours of text blocks in a row and the row's connection
// parameters, computed for every text block at the root by the layout
// driver (neighbour search first for all blocks, then the parameters).
#ifndef DOCSTRUCT_LAYOUT_TEXTBLOCKNEIGHBORS_H_
#define DOCSTRUCT_LAYOUT_TEXTBLOCKNEIGHBORS_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/PassForm.h"

// FindHNeighbors / FindVNeighbors for every text block at the root, first
// to last in sibling order. Unless ds::kLiteralBlockNeighbors is set in
// `literalForms`, the blocks of each direction are indexed once by their
// span across the row, so each search meets only the blocks beside it;
// when the index's storage cannot be had, every search scans the root.
void FindRootBlockNeighbors(LTree* sld, uint32_t literalForms);

void FindHNeighbors(LTree* sld, uint16_t block);
void FindVNeighbors(LTree* sld, uint16_t block);
void _CalcHTextBlockConnectParam(LTree* sld, uint16_t block);
void _CalcVTextBlockConnectParam(LTree* sld, uint16_t block);

#endif  // DOCSTRUCT_LAYOUT_TEXTBLOCKNEIGHBORS_H_
