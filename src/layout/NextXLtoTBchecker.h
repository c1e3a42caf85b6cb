// Obstacle checks between a text block being grown and a candidate line:
// the pair passes when nothing stands in `span`, the union of the line's
// rectangle (XOD) and the block's rect (SLD). Touching edge to edge is not
// standing in it.
//  NextXLtoTBcheckerXOD: no picture, table or other text line still in the
//                        XOD intersects span (regions that miss span are
//                        not looked into);
//  NextXLtoTBcheckerSLD: no line or picture of the SLD outside the block
//                        intersects span (other blocks are looked into only
//                        when they meet span; tables, cells, headers and
//                        footers always).
// Execute(xod, sld, lineId, blockId) walks the whole XOD or SLD, stops at
// the first obstacle and returns true when the pair passed; a line that is
// not live in the XOD or a block that is not live in the SLD fails. The
// tree's client is saved and restored. Nothing is written or allocated.
// Given a growth index (for the second document: one whose obstacles are
// all known), a check asks it instead of walking (same answer).
#ifndef DOCSTRUCT_LAYOUT_NEXTXLTOTBCHECKER_H_
#define DOCSTRUCT_LAYOUT_NEXTXLTOTBCHECKER_H_

#include <cstdint>

#include "docstruct/docstruct.h"
#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"

class GrowthIndex;

class NextXLtoTBcheckerXOD : JTreeClient {
 public:
  bool Execute(XTree* xtree, LTree* ltree, uint16_t line, uint16_t block,
               GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  uint16_t lineId = 65535;
  uint8_t passed = 1;
  QP_RECT_T span{0, 0, 0, 0};
};

class NextXLtoTBcheckerSLD : JTreeClient {
 public:
  bool Execute(XTree* xtree, LTree* ltree, uint16_t line, uint16_t block,
               GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  uint16_t blockId = 65535;
  uint8_t passed = 1;
  QP_RECT_T span{0, 0, 0, 0};
};

#endif  // DOCSTRUCT_LAYOUT_NEXTXLTOTBCHECKER_H_
