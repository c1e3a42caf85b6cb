// Column finders of the column-set passes: each search walks the whole SLD
// from the root and returns the id of the best column not yet in a column
// set, or 65535. Reads only, allocates nothing.
//  HColumnFinder: LN_HCOLUMN with the least left edge (byOrder 0) or the
//                 least columnIndex (byOrder 1);
//  VColumnFinder: LN_VCOLUMN with the least top edge, or by columnIndex;
//  CColumnFinder: LN_HCOLUMN or LN_VCOLUMN by columnIndex only (with
//                 byOrder 0 it finds nothing).
// Comparisons are strict: among equals the first met in the walk wins.
// Column sets, titles, pictures, tables, headers and footers are skipped
// with their subtrees (HColumnFinder descends into vertical sets and
// VColumnFinder into horizontal ones, where only columns of the other
// direction stand).
#ifndef DOCSTRUCT_LAYOUT_COLUMNFINDER_H_
#define DOCSTRUCT_LAYOUT_COLUMNFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

class HColumnFinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t byOrder);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  int32_t bestPos = 2147483647;
  uint16_t found = 65535;
  uint16_t byOrder = 0;
  int32_t bestOrder = 2147483647;
};

class VColumnFinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t byOrder);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  int32_t bestPos = 2147483647;
  uint16_t found = 65535;
  uint16_t byOrder = 0;
  int32_t bestOrder = 2147483647;
};

class CColumnFinder : JTreeClient {
 public:
  uint16_t Execute(LTree* tree, uint16_t byOrder);
  int32_t OnEnterNode(uint16_t id) override;

 private:
  LTree* sld = nullptr;
  uint16_t found = 65535;
  uint16_t byOrder = 0;
  int32_t bestOrder = 2147483647;
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNFINDER_H_
