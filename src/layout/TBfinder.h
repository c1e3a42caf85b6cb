// Text-block finders: each search walks the whole SLD from the root and
// returns the best candidate's id, or 65535.
//  HTBfinder: the topmost LN_HTEXTBLOCK (least top) with the wanted mark,
//             or (byOrder 1) the least orderKey;
//  VTBfinder: the rightmost LN_VTEXTBLOCK (greatest right), or by order;
//  TBfinder:  by order only: titles, text blocks, pictures and tables.
#ifndef DOCSTRUCT_LAYOUT_TBFINDER_H_
#define DOCSTRUCT_LAYOUT_TBFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class HTBfinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t wantedMark, uint16_t byOrder);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  int32_t bestPos = 2147483647;
  uint16_t found = 65535;
  uint16_t wantedMark = 0;
  uint16_t byOrder = 0;
  int32_t bestOrder = 2147483647;
};

class VTBfinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t wantedMark, uint16_t byOrder);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  int32_t bestPos = 0;
  uint16_t found = 65535;
  uint16_t wantedMark = 0;
  uint16_t byOrder = 0;
  int32_t bestOrder = 2147483647;
};

class TBfinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t wantedMark, uint16_t byOrder);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  uint16_t found = 65535;
  uint16_t wantedMark = 0;
  uint16_t byOrder = 0;
  int32_t bestOrder = 2147483647;
};

#endif  // DOCSTRUCT_LAYOUT_TBFINDER_H_
