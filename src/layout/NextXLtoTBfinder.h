// Block extension searches of text-block growth: the line, still in the
// XOD, that continues a text block of the SLD.
//  NextHXLtoHTBfinder: the nearest horizontal line wholly below the block;
//  NextVXLtoVTBfinder: the nearest vertical line wholly to its left.
// A candidate continues the block when, in this order: its step from the
// block's last line matches the block's line pitch (within 15 %), its
// character size matches the block's (within 23 %), nothing in the XOD and
// no other line or picture of the SLD stands between it and the block, and
// it is not much nearer (less than 0.7 of its distance from the block) to
// the line that would follow it. Among candidates at the same distance the
// one met last in the walk wins.
// Execute(xod, sld, blockId) returns the line's id, or 65535 (also for a
// block that is not live or has no line). It walks the whole XOD; the
// checks and the look-ahead run nested walks of both trees, each saving
// and restoring the tree's client. Nothing is written or allocated.
// Given a growth index whose order of the direction is exact, Execute takes
// the candidates from it, nearest first (last met first among equals), and
// returns the first that passes the tests; the checks and the look-ahead
// ask the index too.
#ifndef DOCSTRUCT_LAYOUT_NEXTXLTOTBFINDER_H_
#define DOCSTRUCT_LAYOUT_NEXTXLTOTBFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"

class GrowthIndex;

class NextHXLtoHTBfinder : JTreeClient {
 public:
  uint16_t Execute(XTree* xtree, LTree* ltree, uint16_t block, GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  LTree* sld = nullptr;
  uint16_t blockId = 65535;
  uint16_t bestId = 65535;
  LNODE blockCopy;          // the block as it was when Execute started
  uint16_t lastCenter = 0;  // centerLine of the block's last line
  uint16_t linePitch = 0;   // the block's line pitch, eighths of a pixel
  GrowthIndex* lines = nullptr;  // checks and look-ahead of the walk's candidates
};

class NextVXLtoVTBfinder : JTreeClient {
 public:
  uint16_t Execute(XTree* xtree, LTree* ltree, uint16_t block, GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  LTree* sld = nullptr;
  uint16_t blockId = 65535;
  uint16_t bestId = 65535;
  LNODE blockCopy;
  uint16_t lastCenter = 0;
  uint16_t linePitch = 0;
  GrowthIndex* lines = nullptr;
};

#endif  // DOCSTRUCT_LAYOUT_NEXTXLTOTBFINDER_H_
