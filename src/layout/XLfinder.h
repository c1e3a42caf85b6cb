// Seed-line searches of text-block growth: the line where the next block
// starts, among the lines still waiting in the XOD (lines already moved into
// the SLD have left the XOD).
//  HXLfinder: the horizontal line with the least top;
//  VXLfinder: the vertical line with the greatest right edge.
// Execute walks the whole XOD and returns the line's id, or 65535 when no
// line is left (or the tree has no live root). Comparisons are strict, so
// the first line met among equals wins; a vertical line whose right edge is
// 0 or less is never found. Header and footer regions (regionMark 15 or
// 240), the other direction's regions, pictures and tables are not entered.
// Reads kind, rect and regionMark; writes nothing; allocates nothing.
// Given a growth index, Execute asks it instead of walking (same answer).
#ifndef DOCSTRUCT_LAYOUT_XLFINDER_H_
#define DOCSTRUCT_LAYOUT_XLFINDER_H_

#include <cstdint>

#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"

class GrowthIndex;

class HXLfinder : JTreeClient {
 public:
  uint16_t Execute(XTree* tree, GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  int32_t bestPos = 2147483647;  // least top so far
  uint16_t bestId = 65535;
};

class VXLfinder : JTreeClient {
 public:
  uint16_t Execute(XTree* tree, GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  int32_t bestPos = 0;  // greatest right edge so far
  uint16_t bestId = 65535;
};

#endif  // DOCSTRUCT_LAYOUT_XLFINDER_H_
