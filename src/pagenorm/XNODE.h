// tagXNODE: the 48-byte record of the first intermediate document (XOD),
// the input page rebuilt as a tree. One layout whose middle part is read
// by kind; fields a kind does not use are 0. The byte layout is binding
// (the stream form writes exactly these bytes, little-endian).
//
//  off size field          kinds
//   0   2   kind           all (XN_*)
//   2   2   (reserved)     all, always 0
//   4  16   rect           all but XN_PAGE: the working rectangle
//  20   4   pageInfo       XN_PAGE
//  24   4   pageInfo2      XN_PAGE
//  20  16   origRect       regions, XN_CELL, XN_CHAR: the input rectangle
//  20   2   centerLine     lines: centre line, 1/8 pixel
//  22   2   fontSize       lines: character size, 1/8 pixel
//  24   1   centerSamples  lines
//  25   1   sizeSamples    lines
//  32   2   lineInfoA      lines: input line attribute (input offset 6)
//  34   2   lineInfoB      lines: input line attribute (input offset 4)
//  36   4   lineInfoC      lines: input line attribute (input offset 8)
//  36   4   regionIndex    regions: 0-based sequence number
//  40   1   regionMark     text and picture regions: 15 header, 240 footer
//  36   2   charCode       XN_CHAR
//  40   4   charInfoA      XN_CHAR
//  44   2   charInfoB      XN_CHAR
#ifndef DOCSTRUCT_PAGENORM_XNODE_H_
#define DOCSTRUCT_PAGENORM_XNODE_H_

#include <cstdint>

#include "tree/RecordField.h"

enum : uint16_t {
  XN_PAGE = 0,
  XN_HREGION = 1,
  XN_VREGION = 2,
  XN_PICTURE = 3,
  XN_TABLE = 4,
  XN_HLINE = 5,
  XN_VLINE = 6,
  XN_CHAR = 7,
  XN_CELL = 8,
};

// regionMark values set by the header and footer pass.
constexpr uint8_t HF_MARK_HEADER = 15;
constexpr uint8_t HF_MARK_FOOTER = 240;

struct tagXNODE {
  uint8_t bytes_[48] = {};  // built all zero, then filled

  DS_RECORD_FIELD(uint16_t, kind, setKind, 0)
  DS_RECORD_FIELD(uint16_t, reserved, setReserved, 2)
  DS_RECORD_FIELD(QP_RECT_T, rect, setRect, 4)
  // XN_PAGE
  DS_RECORD_FIELD(uint32_t, pageInfo, setPageInfo, 20)
  DS_RECORD_FIELD(int32_t, pageInfo2, setPageInfo2, 24)
  // regions, cells, characters
  DS_RECORD_FIELD(QP_RECT_T, origRect, setOrigRect, 20)
  // lines
  DS_RECORD_FIELD(uint16_t, centerLine, setCenterLine, 20)
  DS_RECORD_FIELD(uint16_t, fontSize, setFontSize, 22)
  DS_RECORD_FIELD(uint8_t, centerSamples, setCenterSamples, 24)
  DS_RECORD_FIELD(uint8_t, sizeSamples, setSizeSamples, 25)
  DS_RECORD_FIELD(uint16_t, lineInfoA, setLineInfoA, 32)
  DS_RECORD_FIELD(uint16_t, lineInfoB, setLineInfoB, 34)
  DS_RECORD_FIELD(uint32_t, lineInfoC, setLineInfoC, 36)
  // regions
  DS_RECORD_FIELD(int32_t, regionIndex, setRegionIndex, 36)
  DS_RECORD_FIELD(uint8_t, regionMark, setRegionMark, 40)
  // characters
  DS_RECORD_FIELD(uint16_t, charCode, setCharCode, 36)
  DS_RECORD_FIELD(int32_t, charInfoA, setCharInfoA, 40)
  DS_RECORD_FIELD(uint16_t, charInfoB, setCharInfoB, 44)
};

static_assert(sizeof(tagXNODE) == 48, "tagXNODE is 48 bytes");
static_assert(alignof(tagXNODE) == 1, "tagXNODE has no hidden padding");
static_assert(tagXNODE::k_rect == 4 && tagXNODE::k_origRect == 20);
static_assert(tagXNODE::k_pageInfo == 20 && tagXNODE::k_pageInfo2 == 24);
static_assert(tagXNODE::k_centerLine == 20 && tagXNODE::k_fontSize == 22);
static_assert(tagXNODE::k_centerSamples == 24 && tagXNODE::k_sizeSamples == 25);
static_assert(tagXNODE::k_lineInfoA == 32 && tagXNODE::k_lineInfoB == 34);
static_assert(tagXNODE::k_lineInfoC == 36 && tagXNODE::k_regionIndex == 36);
static_assert(tagXNODE::k_regionMark == 40 && tagXNODE::k_charCode == 36);
static_assert(tagXNODE::k_charInfoA == 40 && tagXNODE::k_charInfoB == 44);

using XNODE = tagXNODE;

#endif  // DOCSTRUCT_PAGENORM_XNODE_H_
