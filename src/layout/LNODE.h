// LNODE: the 56-byte record of the second document (SLD), the logical
// layout of the page. A variant record selected by `kind`; every record is
// built all zero and then filled. The byte layout is binding (the stream
// form writes exactly these bytes, little-endian).
//
// Common: 0 kind (u16), 2 reserved (u16, 0), 4 rect (4 x i32).
// LN_ROOT:          20 pageInfo u32, 24 pageInfo2 i32
// text blocks and titles (and columns and column sets, which are copies of
// their start node with the kind changed):
//                   20 fontSize u16 (= columnIndex of region-mode columns,
//                      = meanColumnSize of column sets), 22 sizeSamples u16,
//                   24 mark u16, 28 regionRect (4 x i32), 44 orderKey u16,
//                   46 prevNeighbor u16 (= titleColumnSet of titles),
//                   48 nextNeighbor, 50 firstCenterLine, 52 lastCenterLine,
//                   54 neighborCount (all u16)
// lines:            20 centerLine u16, 22 fontSize u16 (lineFontSize),
//                   24 centerSamples u8, 25 sizeSamples u8
//                   (lineSizeSamples), 28 columnEnd u32, 32 lineInfoA u16,
//                   34 lineInfoB u16, 36 lineInfoC u32
// LN_CHAR:          20 charCode u16, 28 charInfoA u32, 32 charInfoB u16,
//                   36 origRect (charOrigRect)
// LN_PICTURE:       20 inHeaderFooter u8, 24 origRect, 40 regionIndex u16,
//                   42 regionState u16
// LN_TABLE:         24 origRect, 40 regionIndex, 42 regionState
// LN_CELL:          24 origRect
// LN_PARAGRAPH:     20 paraType, 22 paraAlign, 24 paraVertical,
//                   26 firstIndent, 28 lastIndent, 30 headIndent,
//                   32 tailIndent (all u16)
// LN_ARTICLE, LN_HEADER, LN_FOOTER: rect only.
// Where two kinds name different fields at one offset, the accessors are
// distinct (fontSize at 20 for blocks, lineFontSize at 22 for lines).
#ifndef DOCSTRUCT_LAYOUT_LNODE_H_
#define DOCSTRUCT_LAYOUT_LNODE_H_

#include <cstdint>

#include "tree/RecordField.h"

enum : uint16_t {
  LN_ROOT = 0,
  LN_ARTICLE = 1,
  LN_HTITLE = 4,
  LN_VTITLE = 5,
  LN_HCOLUMNSET = 6,
  LN_VCOLUMNSET = 7,
  LN_HCOLUMN = 8,
  LN_VCOLUMN = 9,
  LN_HTEXTBLOCK = 10,
  LN_VTEXTBLOCK = 11,
  LN_HLINE = 12,
  LN_VLINE = 13,
  LN_CHAR = 14,
  LN_PICTURE = 15,
  LN_TABLE = 16,
  LN_CELL = 17,
  LN_PARAGRAPH = 19,
  LN_HEADER = 21,
  LN_FOOTER = 22,
};

struct LNODE {
  uint8_t bytes_[56] = {};  // built all zero, then filled

  DS_RECORD_FIELD(uint16_t, kind, setKind, 0)
  DS_RECORD_FIELD(uint16_t, reserved, setReserved, 2)
  DS_RECORD_FIELD(QP_RECT_T, rect, setRect, 4)
  // LN_ROOT
  DS_RECORD_FIELD(uint32_t, pageInfo, setPageInfo, 20)
  DS_RECORD_FIELD(int32_t, pageInfo2, setPageInfo2, 24)
  // text blocks, titles, columns, column sets
  DS_RECORD_FIELD(uint16_t, fontSize, setFontSize, 20)
  DS_RECORD_FIELD(uint16_t, columnIndex, setColumnIndex, 20)
  DS_RECORD_FIELD(uint16_t, meanColumnSize, setMeanColumnSize, 20)
  DS_RECORD_FIELD(uint16_t, sizeSamples, setSizeSamples, 22)
  DS_RECORD_FIELD(uint16_t, mark, setMark, 24)
  DS_RECORD_FIELD(QP_RECT_T, regionRect, setRegionRect, 28)
  DS_RECORD_FIELD(uint16_t, orderKey, setOrderKey, 44)
  DS_RECORD_FIELD(uint16_t, prevNeighbor, setPrevNeighbor, 46)
  DS_RECORD_FIELD(uint16_t, titleColumnSet, setTitleColumnSet, 46)
  DS_RECORD_FIELD(uint16_t, nextNeighbor, setNextNeighbor, 48)
  DS_RECORD_FIELD(uint16_t, firstCenterLine, setFirstCenterLine, 50)
  DS_RECORD_FIELD(uint16_t, lastCenterLine, setLastCenterLine, 52)
  DS_RECORD_FIELD(uint16_t, neighborCount, setNeighborCount, 54)
  // lines
  DS_RECORD_FIELD(uint16_t, centerLine, setCenterLine, 20)
  DS_RECORD_FIELD(uint16_t, lineFontSize, setLineFontSize, 22)
  DS_RECORD_FIELD(uint8_t, centerSamples, setCenterSamples, 24)
  DS_RECORD_FIELD(uint8_t, lineSizeSamples, setLineSizeSamples, 25)
  DS_RECORD_FIELD(uint32_t, columnEnd, setColumnEnd, 28)
  DS_RECORD_FIELD(uint16_t, lineInfoA, setLineInfoA, 32)
  DS_RECORD_FIELD(uint16_t, lineInfoB, setLineInfoB, 34)
  DS_RECORD_FIELD(uint32_t, lineInfoC, setLineInfoC, 36)
  // LN_CHAR
  DS_RECORD_FIELD(uint16_t, charCode, setCharCode, 20)
  DS_RECORD_FIELD(uint32_t, charInfoA, setCharInfoA, 28)
  DS_RECORD_FIELD(uint16_t, charInfoB, setCharInfoB, 32)
  DS_RECORD_FIELD(QP_RECT_T, charOrigRect, setCharOrigRect, 36)
  // LN_PICTURE, LN_TABLE, LN_CELL
  DS_RECORD_FIELD(uint8_t, inHeaderFooter, setInHeaderFooter, 20)
  DS_RECORD_FIELD(QP_RECT_T, origRect, setOrigRect, 24)
  DS_RECORD_FIELD(uint16_t, regionIndex, setRegionIndex, 40)
  DS_RECORD_FIELD(uint16_t, regionState, setRegionState, 42)
  // LN_PARAGRAPH
  DS_RECORD_FIELD(uint16_t, paraType, setParaType, 20)
  DS_RECORD_FIELD(uint16_t, paraAlign, setParaAlign, 22)
  DS_RECORD_FIELD(uint16_t, paraVertical, setParaVertical, 24)
  DS_RECORD_FIELD(uint16_t, firstIndent, setFirstIndent, 26)
  DS_RECORD_FIELD(uint16_t, lastIndent, setLastIndent, 28)
  DS_RECORD_FIELD(uint16_t, headIndent, setHeadIndent, 30)
  DS_RECORD_FIELD(uint16_t, tailIndent, setTailIndent, 32)
};

static_assert(sizeof(LNODE) == 56, "LNODE is 56 bytes");
static_assert(alignof(LNODE) == 1, "LNODE has no hidden padding");
static_assert(LNODE::k_rect == 4 && LNODE::k_pageInfo == 20 && LNODE::k_pageInfo2 == 24);
static_assert(LNODE::k_fontSize == 20 && LNODE::k_columnIndex == 20 &&
              LNODE::k_meanColumnSize == 20 && LNODE::k_centerLine == 20 &&
              LNODE::k_charCode == 20, "the shared u16 at offset 20");
static_assert(LNODE::k_sizeSamples == 22 && LNODE::k_mark == 24 && LNODE::k_regionRect == 28);
static_assert(LNODE::k_orderKey == 44 && LNODE::k_prevNeighbor == 46 &&
              LNODE::k_titleColumnSet == 46 && LNODE::k_nextNeighbor == 48);
static_assert(LNODE::k_firstCenterLine == 50 && LNODE::k_lastCenterLine == 52 &&
              LNODE::k_neighborCount == 54);
static_assert(LNODE::k_lineFontSize == 22 && LNODE::k_centerSamples == 24 &&
              LNODE::k_lineSizeSamples == 25 && LNODE::k_columnEnd == 28);
static_assert(LNODE::k_lineInfoA == 32 && LNODE::k_lineInfoB == 34 && LNODE::k_lineInfoC == 36);
static_assert(LNODE::k_charInfoA == 28 && LNODE::k_charInfoB == 32 && LNODE::k_charOrigRect == 36);
static_assert(LNODE::k_inHeaderFooter == 20 && LNODE::k_origRect == 24 &&
              LNODE::k_regionIndex == 40 && LNODE::k_regionState == 42);
static_assert(LNODE::k_paraType == 20 && LNODE::k_paraAlign == 22 && LNODE::k_paraVertical == 24 &&
              LNODE::k_firstIndent == 26 && LNODE::k_lastIndent == 28 &&
              LNODE::k_headIndent == 30 && LNODE::k_tailIndent == 32);

#endif  // DOCSTRUCT_LAYOUT_LNODE_H_
