// Binding layouts of the three records and the aliasing of shared offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "layout/LNODE.h"
#include "pagenorm/XNODE.h"
#include "restore/JNODE.h"

namespace {

TEST(Records, ColumnIsACopyOfItsBlockWithTheKindChanged) {
  LNODE block;
  block.setKind(LN_HTEXTBLOCK);
  block.setFontSize(96);
  block.setOrderKey(3);
  block.setMark(1);
  block.setNextNeighbor(65535);
  // Copying carries every field over, so the block's fontSize of 96 reads as columnIndex until
  // that is set.
  LNODE column = block;
  column.setKind(LN_HCOLUMN);
  EXPECT_EQ(column.columnIndex(), 96) << "fontSize and columnIndex share offset 20";
  EXPECT_EQ(column.meanColumnSize(), 96);
  EXPECT_EQ(column.orderKey(), 3);
  EXPECT_EQ(column.mark(), 1);
  EXPECT_EQ(column.nextNeighbor(), 65535);
  // One write changes all the aliases, so the font size is lost once the column index is stored.
  column.setColumnIndex(2);
  EXPECT_EQ(column.fontSize(), 2);
  EXPECT_EQ(column.centerLine(), 2);
  EXPECT_EQ(column.charCode(), 2);
}

TEST(Records, FieldsLandAtTheirBindingOffsets) {
  LNODE n;
  // Bytes are stored low end first: 0x44 lands at 36 and 0x11 at 39.
  n.setLineInfoC(0x11223344u);
  EXPECT_EQ(n.bytes_[36], 0x44);
  EXPECT_EQ(n.bytes_[39], 0x11);
  n.setTitleColumnSet(0xBEEF);
  EXPECT_EQ(n.prevNeighbor(), 0xBEEF);
  XNODE x;
  // Both accessors share 32 bits, so -2 reads back unsigned as 0xFFFFFFFE.
  x.setRegionIndex(-2);
  EXPECT_EQ(x.lineInfoC(), 0xFFFFFFFEu);
  x.setRegionMark(HF_MARK_FOOTER);
  EXPECT_EQ(x.bytes_[40], 240);
  JNODE j;
  j.setKind(NODE_ZONE);
  // The rectangle must be set before the column fields, which overwrite left and the low half of
  // top.
  j.setZoneRect(QP_RECT_T{1, 0x00050000, 3, 4});
  j.setColumnCount(2);
  j.setColumnWidth(100);
  j.setColumnGap(20);
  const QP_NODE_T pub = j.ToNode();
  EXPECT_EQ(pub.u.zone.u.columns.columnCount, 2);
  EXPECT_EQ(pub.u.zone.u.columns.columnGap, 20);
  // The upper half of top survives at offset 14; right and bottom follow.
  EXPECT_EQ(pub.u.zone.u.rect.right, 3);
  // The union starts 4 bytes into the record, so its byte 10 is offset 14; 0x00050000 keeps 5
  // there.
  uint16_t hiTop;
  std::memcpy(&hiTop, pub.u.bytes + 10, 2);
  EXPECT_EQ(hiTop, 5);
  EXPECT_EQ(JNODE::FromNode(pub).columnWidth(), 100);
}

// Raw bytes are compared, so a stray value shows whichever field it falls in.
TEST(Records, NewRecordsAreAllZero) {
  const LNODE n;
  const XNODE x;
  const JNODE j;
  for (uint8_t b : n.bytes_) EXPECT_EQ(b, 0);
  for (uint8_t b : x.bytes_) EXPECT_EQ(b, 0);
  for (uint8_t b : j.bytes_) EXPECT_EQ(b, 0);
}

}  // namespace
