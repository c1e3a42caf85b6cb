// Text-block finders. Several layout passes loop "find the next block still
// to be processed, process it (which moves or marks it), search again"; these
// three visitors do the finding over the SLD.
//
// Each Execute(tree, wantedMark, byOrder) walks the whole tree from the root
// and returns the id of the best candidate, or 65535 when there is none (also
// for a tree without entries or whose root is free). Nothing is written and
// nothing is allocated. Only bit 0 of byOrder is used:
//  byOrder 0 (by position): HTBfinder returns the LN_HTEXTBLOCK with the
//    least top, VTBfinder the LN_VTEXTBLOCK with the greatest right edge
//    (a right edge <= 0 is never found); TBfinder finds nothing.
//  byOrder 1 (by order): the candidate with the least order value, orderKey
//    for text blocks and titles, regionIndex for pictures and tables (which
//    compete only while their regionState differs from wantedMark).
// A text block or title is a candidate only when its mark equals wantedMark.
// All comparisons are strict: among equals the node met first in the walk
// wins. Columns, headers and footers are never entered, so blocks moved
// under a column and header/footer blocks are never found; table subtrees
// are skipped too.
#ifndef DOCSTRUCT_LAYOUT_TBFINDER_H_
#define DOCSTRUCT_LAYOUT_TBFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/JTreeClient.h"

// The kinds whose subtrees the finders' walk never enters: pictures,
// tables, titles, columns, text blocks of either direction, headers and
// footers (a finder looks at such a node itself, never below it). The
// indexes that stand in for these walks share the rule.
inline bool TBfinderSkipsBelow(uint16_t kind) {
  switch (kind) {
    case LN_PICTURE:
    case LN_TABLE:
    case LN_HTITLE:
    case LN_VTITLE:
    case LN_HCOLUMN:
    case LN_VCOLUMN:
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK:
    case LN_HEADER:
    case LN_FOOTER:
      return true;
    default:
      return false;
  }
}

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
