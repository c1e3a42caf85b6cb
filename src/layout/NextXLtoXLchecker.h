// Obstacle checks between two XOD lines, used by the next-line searches:
// the pair (lineA, lineB) passes when nothing stands in `span`, the union of
// the two lines' rectangles. Touching edge to edge is not standing in it
// (the intersection must be non-empty).
//  NextXLtoXLchecker:    no picture, table or other text line of the XOD
//                        intersects span;
//  NextXLtoXLcheckerSLD: no line already placed in the SLD intersects span.
// Execute returns the result (true = passed). The XOD check walks the
// subtree of lineA's parent, then lineB's parent, then the whole XOD,
// stopping at the first obstacle; the SLD check walks the whole SLD. Each
// walk saves and restores the tree's client, so the checks may run from
// inside another walk of the same tree. A line id that is not live in the
// XOD fails the check. Nothing is written or allocated.
// Given a growth index that knows the lines (or the second document), a
// check asks it instead of walking (same answer).
#ifndef DOCSTRUCT_LAYOUT_NEXTXLTOXLCHECKER_H_
#define DOCSTRUCT_LAYOUT_NEXTXLTOXLCHECKER_H_

#include <cstdint>

#include "docstruct/docstruct.h"
#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"

class GrowthIndex;

class NextXLtoXLchecker : JTreeClient {
 public:
  bool Execute(XTree* tree, uint16_t a, uint16_t b, GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  uint16_t lineA = 65535;
  uint16_t lineB = 65535;
  uint8_t passed = 1;
  QP_RECT_T span{0, 0, 0, 0};
};

class NextXLtoXLcheckerSLD : JTreeClient {
 public:
  bool Execute(XTree* xtree, LTree* ltree, uint16_t a, uint16_t b,
               GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  LTree* sld = nullptr;
  uint16_t lineA = 65535;
  uint16_t lineB = 65535;
  uint8_t passed = 1;
  QP_RECT_T span{0, 0, 0, 0};
};

#endif  // DOCSTRUCT_LAYOUT_NEXTXLTOXLCHECKER_H_
