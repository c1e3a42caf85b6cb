// Side neighbours of text blocks in a row and the row's connection
// parameters, computed for every text block at the root by the layout
// driver (neighbour search first for all blocks, then the parameters).
#ifndef DOCSTRUCT_LAYOUT_TEXTBLOCKNEIGHBORS_H_
#define DOCSTRUCT_LAYOUT_TEXTBLOCKNEIGHBORS_H_

#include <cstdint>

#include "layout/SLD.h"

void FindHNeighbors(LTree* sld, uint16_t block);
void FindVNeighbors(LTree* sld, uint16_t block);
void _CalcHTextBlockConnectParam(LTree* sld, uint16_t block);
void _CalcVTextBlockConnectParam(LTree* sld, uint16_t block);

#endif  // DOCSTRUCT_LAYOUT_TEXTBLOCKNEIGHBORS_H_
