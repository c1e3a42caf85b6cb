// Region-mode block assignment: the caller's regions are taken as they
// are. For each region under the XOD root, in sibling order:
//  - a picture becomes an LN_PICTURE, the last child of the SLD root, and
//    stays in the XOD;
//  - a table becomes an LN_TABLE subtree through XTTransmitter and stays in
//    the XOD;
//  - a text region becomes one text block (LN_HTEXTBLOCK for a horizontal
//    region, LN_VTEXTBLOCK otherwise) with mark 1, its input rectangle as
//    regionRect and its region number as orderKey; its lines move under
//    the block in input order, the block's rect and font fields are
//    recomputed from them, and the emptied region leaves the XOD.
// The next sibling is read before a region is handled, since a text
// region is removed. A region without lines gives a block with the empty
// rectangle and zero font fields.
//
// Every node goes to the end of the root and every line to the end of its
// block; the pass remembers the root's last child and lets each block's
// appender remember the block's last line and running statistics, so
// neither the root's children nor a block's lines are walked again for
// every append (the ds::kLiteralCharAppend and ds::kLiteralBlockStats bits
// select the walking forms).
#include "layout/RegionTransfer.h"
#include "layout/TextLineTransfer.h"
#include "layout/XTTransmitter.h"
#include "layout/Xod2Sld.h"

bool Xod2Sld::AssignTextBlock(XTree* xod, LTree* sld) {
  const bool walkRoot = ds::UseLiteral(literalForms, ds::kLiteralCharAppend);
  uint16_t rootLast = ds::kNoNode;  // the root's last child, once known
  auto appendToRoot = [&](LNODE& n) {
    return walkRoot ? sld->AddLastBelow(n, 0) : sld->AddLastBelowAfter(n, 0, &rootLast);
  };
  uint16_t r = xod->GetFirstChildId(0);
  while (xod->IsLive(r)) {
    const uint16_t next = xod->GetNextId(r);
    const XNODE region = xod->GetAt(r);
    if (region.kind() == XN_PICTURE) {
      LNODE picture = MakePictureNode(region);
      if (appendToRoot(picture) == ds::kNoNode) {
        errorCode = 2;
        return false;
      }
    } else if (region.kind() == XN_TABLE) {
      XTTransmitter transmitter;
      transmitter.literalForms = literalForms;
      transmitter.rootLast = rootLast;
      if (!transmitter.Execute(xod, sld, r)) {
        errorCode = 2;
        return false;
      }
      rootLast = transmitter.tableId;  // the table went to the end of the root
    } else {
      LNODE node = MakeRegionBlockNode(region);
      node.setMark(1);
      const uint16_t block = appendToRoot(node);
      if (block == ds::kNoNode) {
        errorCode = 2;
        return false;
      }
      TBLineAppender lines(xod, sld, block, literalForms);
      uint16_t line = xod->GetFirstChildId(r);
      while (xod->IsLive(line)) {
        const uint16_t nextLine = xod->GetNextId(line);
        if (!lines.Add(line)) {
          errorCode = 2;
          return false;
        }
        line = nextLine;
      }
      lines.Finish();
      if (xod->IsLive(r)) xod->_RemoveAt(r);
    }
    r = next;
  }
  return true;
}
