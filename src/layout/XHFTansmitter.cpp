// Header and footer transfer. One walk over the XOD:
//  - a marked text region whose target exists gets a column under the
//    target (rect only) and a text block under the column (rect, input
//    rectangle as regionRect, region number as orderKey; mark and font
//    fields 0), and the walk descends into its lines;
//  - a marked picture becomes an LN_PICTURE under the target;
//  - lines go under the block made last, characters under the line made
//    last (the field mappings of the line transfer);
//  - unmarked text regions and all tables are skipped with their content.
// A header mark is only honoured when a header node exists, a footer mark
// likewise. Every node is appended as the last child of its parent, found
// by the child appended there last (checked before use), or by walking
// the parent's children in the literal form.
#include "layout/XHFTansmitter.h"

#include "layout/RegionTransfer.h"
#include "layout/TextLineTransfer.h"

bool XHFTansmitter::Execute(XTree* xodTree, LTree* sldTree, uint16_t headerNode,
                            uint16_t footerNode) {
  xod = xodTree;
  sld = sldTree;
  headerId = headerNode;
  footerId = footerNode;
  blockId = ds::kNoNode;
  lineId = ds::kNoNode;
  lastInHeader_ = ds::kNoNode;
  lastInFooter_ = ds::kNoNode;
  lastLine_ = ds::kNoNode;
  lastChar_ = ds::kNoNode;
  return RunWalk(xod, this, 0) == WalkResult::kCompleted;
}

uint16_t XHFTansmitter::TargetOf(uint8_t regionMark) const {
  if (headerId != ds::kNoNode && regionMark == HF_MARK_HEADER) return headerId;
  if (footerId != ds::kNoNode && regionMark == HF_MARK_FOOTER) return footerId;
  return ds::kNoNode;
}

uint16_t XHFTansmitter::Append(const LNODE& record, uint16_t parent, uint16_t* last) {
  LNODE copy = record;
  if (ds::UseLiteral(literalForms, ds::kLiteralCharAppend)) return sld->AddLastBelow(copy, parent);
  return sld->AddLastBelowAfter(copy, parent, last);
}

int32_t XHFTansmitter::OnEnterNode(uint16_t id) {
  const XNODE x = xod->GetAt(id);
  switch (x.kind()) {
    case XN_HREGION:
    case XN_VREGION: {
      const uint16_t target = TargetOf(x.regionMark());
      if (target == ds::kNoNode) return WALK_SKIP;
      LNODE column;
      column.setKind(x.kind() == XN_HREGION ? LN_HCOLUMN : LN_VCOLUMN);
      column.setRect(x.rect());
      const uint16_t columnId =
          Append(column, target, target == headerId ? &lastInHeader_ : &lastInFooter_);
      if (columnId == ds::kNoNode) return WALK_STOP;
      LNODE block = MakeRegionBlockNode(x);
      blockId = sld->AddLastBelow(block, columnId);
      if (blockId == ds::kNoNode) return WALK_STOP;
      return WALK_CONTINUE;
    }
    case XN_PICTURE: {
      const uint16_t target = TargetOf(x.regionMark());
      if (target == ds::kNoNode) return WALK_CONTINUE;
      LNODE picture = MakePictureNode(x);
      picture.setInHeaderFooter(1);
      blockId = Append(picture, target, target == headerId ? &lastInHeader_ : &lastInFooter_);
      if (blockId == ds::kNoNode) return WALK_STOP;
      return WALK_CONTINUE;
    }
    case XN_TABLE:
      return WALK_SKIP;
    case XN_HLINE:
    case XN_VLINE: {
      LNODE line = MakeLineNode(x);
      lineId = Append(line, blockId, &lastLine_);
      if (lineId == ds::kNoNode) return WALK_STOP;
      return WALK_CONTINUE;
    }
    case XN_CHAR: {
      LNODE chr = MakeCharNode(x);
      if (Append(chr, lineId, &lastChar_) == ds::kNoNode) return WALK_STOP;
      return WALK_CONTINUE;
    }
    default:
      return WALK_CONTINUE;
  }
}
