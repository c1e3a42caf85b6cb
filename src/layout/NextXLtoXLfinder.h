// Next-line searches: the line that follows a given line in reading order,
// among the lines still in the XOD.
//  NextHXLtoHXLfinder: the nearest horizontal line wholly below the current
//                      one (least top);
//  NextVXLtoVXLfinder: the nearest vertical line wholly to its left
//                      (greatest right edge).
// A candidate must have a similar character size (within 20 % of the
// current line's fontSize, the reference) and pass both obstacle checks
// (nothing in the XOD, no placed line in the SLD between the two lines).
// Among candidates at the same distance the one met last in the walk wins.
// Execute(xod, sld, currentId) returns the line's id, or 65535 (also for a
// current id that is 65535 or not live). It walks the current line's region
// first and then the whole XOD; the nested walks of the checks save and
// restore the trees' clients, so the search may itself run inside another
// walk of the XOD. Nothing is written or allocated.
// Given a growth index whose order of the direction is exact, Execute takes
// the candidates from it, nearest first (last met first among equals), and
// returns the first that passes the tests, with the index's obstacle
// checks: the walk's answer without the walk.
#ifndef DOCSTRUCT_LAYOUT_NEXTXLTOXLFINDER_H_
#define DOCSTRUCT_LAYOUT_NEXTXLTOXLFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"

class GrowthIndex;

class NextHXLtoHXLfinder : JTreeClient {
 public:
  uint16_t Execute(XTree* xtree, LTree* ltree, uint16_t current, GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  LTree* sld = nullptr;
  uint16_t currentId = 65535;
  uint16_t bestId = 65535;
  GrowthIndex* lines = nullptr;  // obstacle checks of the walk's candidates
};

class NextVXLtoVXLfinder : JTreeClient {
 public:
  uint16_t Execute(XTree* xtree, LTree* ltree, uint16_t current, GrowthIndex* index = nullptr);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  XTree* xod = nullptr;
  LTree* sld = nullptr;
  uint16_t currentId = 65535;
  uint16_t bestId = 65535;
  GrowthIndex* lines = nullptr;  // obstacle checks of the walk's candidates
};

#endif  // DOCSTRUCT_LAYOUT_NEXTXLTOXLFINDER_H_
