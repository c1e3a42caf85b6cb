// Regions keep two rectangles in the SLD: `rect`, the working rectangle
// after skew correction, and the input rectangle (origRect, or regionRect
// for blocks), which the restoration stage uses for region-mode output.
#include "layout/RegionTransfer.h"

#include "tree/Wrap.h"

LNODE MakePictureNode(const XNODE& picture) {
  LNODE n;
  n.setKind(LN_PICTURE);
  n.setRect(picture.rect());
  n.setOrigRect(picture.origRect());
  n.setRegionIndex(ds::Lo16(picture.regionIndex()));
  return n;
}

LNODE MakeTableNode(const XNODE& table) {
  LNODE n;
  n.setKind(LN_TABLE);
  n.setRect(table.rect());
  n.setOrigRect(table.origRect());
  n.setRegionIndex(ds::Lo16(table.regionIndex()));
  return n;
}

LNODE MakeCellNode(const XNODE& cell) {
  LNODE n;
  n.setKind(LN_CELL);
  n.setRect(cell.rect());
  n.setOrigRect(cell.origRect());
  return n;
}

LNODE MakeRegionBlockNode(const XNODE& region) {
  LNODE n;
  n.setKind(region.kind() == XN_HREGION ? LN_HTEXTBLOCK : LN_VTEXTBLOCK);
  n.setRect(region.rect());
  n.setRegionRect(region.origRect());
  n.setOrderKey(ds::Lo16(region.regionIndex()));
  return n;
}
