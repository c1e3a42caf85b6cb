// JNODE: the 32-byte output record; exactly the layout of the public
// QP_NODE_T (include/docstruct/docstruct.h), so the output array is a copy
// of the UDA's records. Bytes a kind does not use are 0.
//
// NODE_PAGE:   4 pageWidth u16, 6 pageHeight u16, 8 pageInfo u32,
//              12 pageInfo2 i32, 28 resolution i32
// NODE_ZONE:   4 zoneKind u16; ZONE_COLUMNS: 8 columnCount, 10 columnWidth,
//              12 columnGap (u16); other zone kinds: 8 zoneRect (4 x i32)
// NODE_REGION: 4 regionRect (4 x i32), 20 regionKind u8
// NODE_CELL:   4 cellRect
// NODE_PARA:   4 paraType, 6 paraAlign, 8 headIndent, 10 tailIndent,
//              12 firstIndent (u16)
// NODE_LINE:   4 lineInfoB u16, 6 lineInfoA u16, 8 lineInfoC u32,
//              12 columnEnd i32
// NODE_CHAR:   4 charCode u16, 8 charRect, 24 charInfoB u16
//              (28 charInfoA i32 in input only)
// NODE_WORD:   4 charCount u32, 8 wordRect
#ifndef DOCSTRUCT_RESTORE_JNODE_H_
#define DOCSTRUCT_RESTORE_JNODE_H_

#include <cstdint>
#include <cstring>

#include "tree/RecordField.h"

struct JNODE {
  uint8_t bytes_[32] = {};  // built all zero, then filled

  DS_RECORD_FIELD(uint16_t, kind, setKind, 0)
  DS_RECORD_FIELD(uint16_t, reserved, setReserved, 2)
  // NODE_PAGE
  DS_RECORD_FIELD(uint16_t, pageWidth, setPageWidth, 4)
  DS_RECORD_FIELD(uint16_t, pageHeight, setPageHeight, 6)
  DS_RECORD_FIELD(uint32_t, pageInfo, setPageInfo, 8)
  DS_RECORD_FIELD(int32_t, pageInfo2, setPageInfo2, 12)
  DS_RECORD_FIELD(int32_t, resolution, setResolution, 28)
  // NODE_ZONE
  DS_RECORD_FIELD(uint16_t, zoneKind, setZoneKind, 4)
  DS_RECORD_FIELD(uint16_t, columnCount, setColumnCount, 8)
  DS_RECORD_FIELD(uint16_t, columnWidth, setColumnWidth, 10)
  DS_RECORD_FIELD(uint16_t, columnGap, setColumnGap, 12)
  DS_RECORD_FIELD(QP_RECT_T, zoneRect, setZoneRect, 8)
  // NODE_REGION, NODE_CELL
  DS_RECORD_FIELD(QP_RECT_T, regionRect, setRegionRect, 4)
  DS_RECORD_FIELD(uint8_t, regionKind, setRegionKind, 20)
  DS_RECORD_FIELD(QP_RECT_T, cellRect, setCellRect, 4)
  // NODE_PARA
  DS_RECORD_FIELD(uint16_t, paraType, setParaType, 4)
  DS_RECORD_FIELD(uint16_t, paraAlign, setParaAlign, 6)
  DS_RECORD_FIELD(uint16_t, headIndent, setHeadIndent, 8)
  DS_RECORD_FIELD(uint16_t, tailIndent, setTailIndent, 10)
  DS_RECORD_FIELD(uint16_t, firstIndent, setFirstIndent, 12)
  // NODE_LINE
  DS_RECORD_FIELD(uint16_t, lineInfoB, setLineInfoB, 4)
  DS_RECORD_FIELD(uint16_t, lineInfoA, setLineInfoA, 6)
  DS_RECORD_FIELD(uint32_t, lineInfoC, setLineInfoC, 8)
  DS_RECORD_FIELD(int32_t, columnEnd, setColumnEnd, 12)
  // NODE_CHAR
  DS_RECORD_FIELD(uint16_t, charCode, setCharCode, 4)
  DS_RECORD_FIELD(QP_RECT_T, charRect, setCharRect, 8)
  DS_RECORD_FIELD(uint16_t, charInfoB, setCharInfoB, 24)
  DS_RECORD_FIELD(int32_t, charInfoA, setCharInfoA, 28)
  // NODE_WORD
  DS_RECORD_FIELD(uint32_t, charCount, setCharCount, 4)
  DS_RECORD_FIELD(QP_RECT_T, wordRect, setWordRect, 8)

  // Conversions to and from the public record: the same 32 bytes.
  static JNODE FromNode(const QP_NODE_T& n) {
    JNODE j;
    std::memcpy(j.bytes_, &n, sizeof j.bytes_);
    return j;
  }
  QP_NODE_T ToNode() const {
    QP_NODE_T n;
    std::memcpy(&n, bytes_, sizeof n);
    return n;
  }
};

static_assert(sizeof(JNODE) == 32 && sizeof(JNODE) == sizeof(QP_NODE_T), "JNODE is 32 bytes");
static_assert(alignof(JNODE) == 1, "JNODE has no hidden padding");
static_assert(JNODE::k_pageWidth == offsetof(QP_NODE_T, u.page.pageWidth));
static_assert(JNODE::k_pageInfo == offsetof(QP_NODE_T, u.page.pageInfo));
static_assert(JNODE::k_pageInfo2 == offsetof(QP_NODE_T, u.page.pageInfo2));
static_assert(JNODE::k_resolution == offsetof(QP_NODE_T, u.page.resolution));
static_assert(JNODE::k_zoneKind == offsetof(QP_NODE_T, u.zone.zoneKind));
static_assert(JNODE::k_columnCount == 8 && JNODE::k_columnWidth == 10 && JNODE::k_columnGap == 12);
static_assert(JNODE::k_zoneRect == offsetof(QP_NODE_T, u.zone.u.rect));
static_assert(JNODE::k_regionRect == 4 && JNODE::k_regionKind == 20 && JNODE::k_cellRect == 4);
static_assert(JNODE::k_paraType == 4 && JNODE::k_paraAlign == 6 && JNODE::k_headIndent == 8 &&
              JNODE::k_tailIndent == 10 && JNODE::k_firstIndent == 12);
static_assert(JNODE::k_lineInfoB == 4 && JNODE::k_lineInfoA == 6 && JNODE::k_lineInfoC == 8 &&
              JNODE::k_columnEnd == 12);
static_assert(JNODE::k_charCode == 4 && JNODE::k_charRect == 8 && JNODE::k_charInfoB == 24 &&
              JNODE::k_charInfoA == 28);
static_assert(JNODE::k_charCount == 4 && JNODE::k_wordRect == 8);

#endif  // DOCSTRUCT_RESTORE_JNODE_H_
