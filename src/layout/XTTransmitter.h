// XTTransmitter: copies table regions of the XOD into the SLD.
//
// Reads the XOD (table regions, their cells, the cells' lines and
// characters) and appends under the SLD root, in XOD order:
//   LN_TABLE > LN_CELL > (LN_HTEXTBLOCK >) LN_HLINE > LN_CHAR
// where a cell with two or more children gets one LN_HTEXTBLOCK holding
// its lines (rect = union of the children, font fields 0) and a cell with
// one line holds the line directly. The XOD is not changed: the table
// regions and their contents stay. Allocates only through the SLD tree's
// insertions; a failed insertion stops the walk and Execute returns false
// (nodes already made stay).
#ifndef DOCSTRUCT_LAYOUT_XTTRANSMITTER_H_
#define DOCSTRUCT_LAYOUT_XTTRANSMITTER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "tree/JTreeClient.h"
#include "tree/PassForm.h"

class XTTransmitter : JTreeClient {
 public:
  XTTransmitter() = default;

  // startId 65535: transfers every XN_TABLE child of the XOD root in
  // sibling order; false at once when a walk stops or a child names a slot
  // that is not in use; true when the children are exhausted (also when
  // there are none). Any other startId: false when it is not a node in
  // use, else walks its subtree and returns whether the walk completed.
  bool Execute(XTree* xodTree, LTree* sldTree, uint16_t startId);

  // WALK_CONTINUE, or WALK_STOP when an insertion into the SLD failed.
  int32_t OnEnterNode(uint16_t id) override;

  XTree* xod = nullptr;
  LTree* sld = nullptr;
  uint16_t tableId = ds::kNoNode;      // the LN_TABLE made last
  uint16_t cellId = ds::kNoNode;       // the LN_CELL made last
  uint16_t cellBlockId = ds::kNoNode;  // the LN_HTEXTBLOCK of the current cell
  uint16_t lineId = ds::kNoNode;       // the LN_HLINE made last
  uint8_t cellHasBlock = 0;            // 1 when the current cell got a block
  // ds::kLiteralCharAppend: find the end of a table, cell or line by
  // walking its children for every append instead of remembering it.
  uint32_t literalForms = ds::kLiteralNone;
  // The SLD root's last child as the caller knows it (65535: unknown);
  // kept across Execute calls and updated by every table appended. A
  // stale value only costs a walk of the root's chain.
  uint16_t rootLast = ds::kNoNode;

 private:
  uint16_t Append(LNODE& record, uint16_t parent, uint16_t* last);

  // The children appended last below the current table, line parent and
  // line (checked before use, so a stale one only costs a walk).
  uint16_t lastCell_ = ds::kNoNode;
  uint16_t lastLine_ = ds::kNoNode;
  uint16_t lastChar_ = ds::kNoNode;
};

#endif  // DOCSTRUCT_LAYOUT_XTTRANSMITTER_H_
