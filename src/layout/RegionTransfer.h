// Record makers for regions entering the SLD: pictures, tables, cells and
// the text block that stands for a whole text region. Each returns a new
// LNODE with every field not listed zero; none touches a tree.
#ifndef DOCSTRUCT_LAYOUT_REGIONTRANSFER_H_
#define DOCSTRUCT_LAYOUT_REGIONTRANSFER_H_

#include "layout/LNODE.h"
#include "pagenorm/XNODE.h"

// LN_PICTURE: rect, origRect, low 16 bits of regionIndex.
LNODE MakePictureNode(const XNODE& picture);
// LN_TABLE: rect, origRect, low 16 bits of regionIndex.
LNODE MakeTableNode(const XNODE& table);
// LN_CELL: rect, origRect.
LNODE MakeCellNode(const XNODE& cell);
// LN_HTEXTBLOCK for an XN_HREGION, LN_VTEXTBLOCK for any other region:
// rect, regionRect = the region's input rectangle, orderKey = low 16 bits
// of its regionIndex. mark stays 0.
LNODE MakeRegionBlockNode(const XNODE& region);

#endif  // DOCSTRUCT_LAYOUT_REGIONTRANSFER_H_
