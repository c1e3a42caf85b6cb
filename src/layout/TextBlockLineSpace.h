// Line pitch and mean centre line of a text block, from the centre lines
// (u16, eighths of a pixel) of its children in child order. Used by text
// block growth, complex blocks and line-spacing normalisation.
#ifndef DOCSTRUCT_LAYOUT_TEXTBLOCKLINESPACE_H_
#define DOCSTRUCT_LAYOUT_TEXTBLOCKLINESPACE_H_

#include <cstdint>

#include "layout/SLD.h"

// |last.centerLine - first.centerLine| / (n - 1) for n >= 2 children
// (signed division truncated toward zero, kept as u16); 0 for one child;
// 65535 for none.
uint16_t CalcHTBlinespace(LTree* sld, uint16_t block);
// (first.centerLine - last.centerLine) / (n - 1), no absolute value
// (vertical lines run right to left); 0 for one child; 65535 for none.
uint16_t CalcVTBlinespace(LTree* sld, uint16_t block);
// The same two pitches from the number of children and the first and last
// child's centre lines, for callers that keep them.
uint16_t HTBlinespaceOf(int32_t n, int32_t first, int32_t last);
uint16_t VTBlinespaceOf(int32_t n, int32_t first, int32_t last);
// Sum of the children's centerLine / number of children (signed,
// truncated), as u16; 0 for a block without children.
uint16_t CalcTBcenterline(LTree* sld, uint16_t block);

#endif  // DOCSTRUCT_LAYOUT_TEXTBLOCKLINESPACE_H_
