// XHFTansmitter: copies the header and footer regions marked in the XOD
// into the LN_HEADER and LN_FOOTER nodes of the SLD.
//
// For a text region marked 15 (header) or 240 (footer) whose target node
// exists, it appends under the target a column holding one text block
// (LN_HCOLUMN > LN_HTEXTBLOCK, or the vertical kinds) and copies the
// region's lines and characters under the block; a marked picture becomes
// an LN_PICTURE under the target with inHeaderFooter 1. Unmarked regions
// and tables are passed over. The XOD is not changed (the caller removes
// the marked regions afterwards). Allocates only through SLD insertions.
#ifndef DOCSTRUCT_LAYOUT_XHFTANSMITTER_H_
#define DOCSTRUCT_LAYOUT_XHFTANSMITTER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"
#include "tree/PassForm.h"

class XHFTansmitter : JTreeClient {
 public:
  XHFTansmitter() = default;

  // Walks the whole XOD. headerNode / footerNode are the target ids, 65535
  // for a node that was not made. False when the XOD root is not in use or
  // an insertion failed (what was made stays).
  bool Execute(XTree* xodTree, LTree* sldTree, uint16_t headerNode, uint16_t footerNode);

  // WALK_CONTINUE / WALK_SKIP by kind; WALK_STOP when an insertion failed.
  int32_t OnEnterNode(uint16_t id) override;

  XTree* xod = nullptr;
  LTree* sld = nullptr;
  uint16_t headerId = ds::kNoNode;
  uint16_t footerId = ds::kNoNode;
  uint16_t blockId = ds::kNoNode;  // the block or picture made last
  uint16_t lineId = ds::kNoNode;   // the line made last
  // ds::kLiteralCharAppend: find the end of a header, footer, block or
  // line by walking its children instead of by the child appended last.
  uint32_t literalForms = ds::kLiteralNone;

 private:
  uint16_t Append(const LNODE& record, uint16_t parent, uint16_t* last);

  // The children appended last below the header, the footer, the current
  // block and the current line.
  uint16_t lastInHeader_ = ds::kNoNode;
  uint16_t lastInFooter_ = ds::kNoNode;
  uint16_t lastLine_ = ds::kNoNode;
  uint16_t lastChar_ = ds::kNoNode;

  // The header or footer node that takes a region with `regionMark`, or
  // 65535 when the region stays in the body.
  uint16_t TargetOf(uint8_t regionMark) const;
};

#endif  // DOCSTRUCT_LAYOUT_XHFTANSMITTER_H_
