// Table transfer. The walk visits a table region depth first:
//  - XN_TABLE: a new LN_TABLE as the last child of the SLD root;
//  - XN_CELL:  a new LN_CELL as the last child of the current table; when
//    the cell has two or more children (counted along the sibling chain
//    up to the first slot not in use) it also gets an LN_HTEXTBLOCK whose
//    rect is the union of those children, and its lines go under that
//    block instead of the cell;
//  - XN_HLINE: a new LN_HLINE under the current cell block or cell;
//  - XN_CHAR:  a new LN_CHAR under the current line;
//  - anything else: nothing.
// Every node is descended into, so the SLD receives the table in XOD
// order. A failed insertion answers WALK_STOP. A table goes to the end of
// the root by the root's remembered last child, so a page of many tables
// does not walk the root's chain once per table.
#include "layout/XTTransmitter.h"

#include "layout/RegionTransfer.h"
#include "layout/TextLineTransfer.h"
#include "platform/RectUtil.h"

bool XTTransmitter::Execute(XTree* xodTree, LTree* sldTree, uint16_t startId) {
  xod = xodTree;
  sld = sldTree;
  tableId = ds::kNoNode;
  cellId = ds::kNoNode;
  cellBlockId = ds::kNoNode;
  lineId = ds::kNoNode;
  cellHasBlock = 0;
  lastCell_ = ds::kNoNode;
  lastLine_ = ds::kNoNode;
  lastChar_ = ds::kNoNode;

  if (startId != ds::kNoNode) {
    return RunWalk(xod, this, startId) == WalkResult::kCompleted;
  }
  uint16_t c = xod->GetFirstChildId(0);
  while (c != ds::kNoNode) {
    if (!xod->IsLive(c)) return false;
    const uint16_t next = xod->GetNextId(c);
    if (xod->GetAt(c).kind() == XN_TABLE && RunWalk(xod, this, c) != WalkResult::kCompleted) {
      return false;
    }
    c = next;
  }
  return true;
}

// Appends `record` as the last child of `parent`, by the remembered last
// child `*last` unless the walking form is selected.
uint16_t XTTransmitter::Append(LNODE& record, uint16_t parent, uint16_t* last) {
  if (ds::UseLiteral(literalForms, ds::kLiteralCharAppend))
    return sld->AddLastBelow(record, parent);
  return sld->AddLastBelowAfter(record, parent, last);
}

int32_t XTTransmitter::OnEnterNode(uint16_t id) {
  const XNODE x = xod->GetAt(id);
  switch (x.kind()) {
    case XN_TABLE: {
      LNODE t = MakeTableNode(x);
      tableId = Append(t, 0, &rootLast);
      if (tableId == ds::kNoNode) return WALK_STOP;
      break;
    }
    case XN_CELL: {
      LNODE cell = MakeCellNode(x);
      cellId = Append(cell, tableId, &lastCell_);
      if (cellId == ds::kNoNode) return WALK_STOP;
      cellHasBlock = 0;
      int32_t children = 0;
      QP_RECT_T box{0, 0, 0, 0};
      for (uint16_t c = xod->GetFirstChildId(id); xod->IsLive(c); c = xod->GetNextId(c)) {
        const QP_RECT_T r = xod->GetAt(c).rect();
        rgW32_UnionRect(&box, &box, &r);
        ++children;
      }
      if (children < 2) return WALK_CONTINUE;
      cellHasBlock = 1;
      LNODE block;
      block.setKind(LN_HTEXTBLOCK);
      block.setRect(box);
      cellBlockId = sld->AddLastBelow(block, cellId);
      if (cellBlockId == ds::kNoNode) return WALK_STOP;
      break;
    }
    case XN_HLINE: {
      LNODE line = MakeLineNode(x);
      lineId = Append(line, cellHasBlock != 0 ? cellBlockId : cellId, &lastLine_);
      if (lineId == ds::kNoNode) return WALK_STOP;
      break;
    }
    case XN_CHAR: {
      LNODE chr = MakeCharNode(x);
      if (Append(chr, lineId, &lastChar_) == ds::kNoNode) return WALK_STOP;
      break;
    }
    default:
      break;
  }
  return WALK_CONTINUE;
}
