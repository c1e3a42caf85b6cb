// The block neighbour search from its index against the scan on pages of
// many blocks (hundreds per direction, so the index passes over whole runs
// of blocks), with a few blocks that reach far across (headings, blocks
// spanning the page, odd rectangles at the ends of the 32-bit range) and
// spans across that only touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "layout/TextBlockNeighbors.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

namespace {

using dstest::R;

// A text block at the root with one line of its own rectangle and a drawn
// centre line.
void AddOneLineBlock(LTree& t, bool vertical, const QP_RECT_T& r, dstest::RandomDraw& d) {
  LNODE b = dstest::LNode(vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, r);
  const uint16_t id = t.AddLastBelow(b, 0);
  LNODE l = dstest::LLine(vertical ? LN_VLINE : LN_HLINE, r,
                          static_cast<uint16_t>(d.Int(0, 65535)), 80);
  t.AddLastBelow(l, id);
}

// Rows of blocks of one width at a regular pitch; rows `rowStep` apart
// across and `rowDepth` deep, so with rowStep == rowDepth neighbouring
// rows touch.
void CrowdedPage(LTree& t, uint32_t seed) {
  dstest::RandomDraw d(seed);
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  t.AddRoot(root);
  const int32_t width = d.Int(20, 200);
  const int32_t pitch = width + d.Int(0, width / 3);
  const int32_t rowDepth = d.Int(5, 60);
  const int32_t rowStep = d.OneIn(2) ? rowDepth : rowDepth + d.Int(-3, 10);
  for (int n = d.Int(200, 700); n > 0; --n) {
    const bool vertical = d.OneIn(4);
    const int32_t along = d.Int(0, 12) * pitch + d.Int(-2, 2);
    const int32_t across = d.Int(-5, 60) * rowStep;
    int32_t depth = rowDepth;
    if (d.OneIn(40)) depth = d.Int(rowDepth, 80 * rowStep);  // reaches over many rows
    const int32_t w = d.OneIn(6) ? width : width + d.Int(-width / 8, width / 8);
    QP_RECT_T r = vertical ? R(across, along, across + depth, along + w)
                           : R(along, across, along + w, across + depth);
    if (d.OneIn(60)) r = R(INT32_MIN + d.Int(0, 3), across, INT32_MAX - d.Int(0, 3), across + depth);
    if (d.OneIn(80)) r = R(along, INT32_MIN, along + w, INT32_MAX);
    LNODE b = dstest::LNode(vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, r);
    const uint16_t id = t.AddLastBelow(b, 0);
    for (int i = d.OneIn(10) ? 0 : d.Int(1, 2); i > 0; --i) {
      LNODE l = dstest::LLine(vertical ? LN_VLINE : LN_HLINE, r,
                              static_cast<uint16_t>(d.Int(0, 65535)), 80);
      t.AddLastBelow(l, id);
    }
  }
}

// The index against the scan on pages drawn by `page` from seeds 1 to
// `seeds`; the pages must have rows to find.
void ExpectRowsOfTheScan(void (*page)(LTree&, uint32_t), uint32_t seeds) {
  int64_t linked = 0;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(seed);
    LTree scanned, indexed;
    page(scanned, seed);
    page(indexed, seed);
    FindRootBlockNeighbors(&scanned, ds::kLiteralBlockNeighbors);
    FindRootBlockNeighbors(&indexed, ds::kLiteralNone);
    ASSERT_EQ(dstest::CompareSlots(scanned, indexed), "");
    for (uint16_t c = scanned.GetFirstChildId(0); scanned.IsLive(c); c = scanned.GetNextId(c))
      linked += scanned.GetAt(c).nextNeighbor() != ds::kNoNode ? 1 : 0;
  }
  EXPECT_GT(linked, 10000) << "the pages must have rows to find";
}

TEST(FindRootBlockNeighbors, CrowdedPagesGiveTheRowsOfTheScan) {
  ExpectRowsOfTheScan(CrowdedPage, 150);
}

// Many columns of one band at the edges of the row tests: widths within a
// few pixels of 10 % of the common width, gaps within a few pixels of the
// 30 % pitch, small widths where rounding is exact, all at an origin near
// either end of the 32-bit range or near 0, plus a few blocks whose widths
// or distances wrap. The origin near the top of the range runs the rows
// over its end, so far edges wrap round to the bottom (widths and
// distances as the tests count them, in 32-bit wrapping arithmetic).
void EdgePage(LTree& t, uint32_t seed) {
  dstest::RandomDraw d(seed);
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  t.AddRoot(root);
  const int32_t origins[] = {INT32_MIN + 1000, -2000000000, -50, 0, 1900000000, INT32_MAX - 5000};
  const int32_t origin = origins[d.Int(0, 5)];
  const int32_t width = d.OneIn(3) ? d.Int(1, 12) : d.Int(20, 300);
  const int32_t tenth = width / 10;
  const int32_t gap = width * 3 / 7;  // about where the far edges drift 30 % apart
  for (int n = d.Int(150, 500); n > 0; --n) {
    const bool vertical = d.OneIn(3);
    const int32_t w = std::max(1, width + (d.OneIn(2) ? 1 : -1) * (tenth + d.Int(-2, 2)));
    const int32_t pitch = width + std::max(0, gap + d.Int(-3, 3));
    const int32_t along = ds::Add32(origin, d.Int(0, 40) * pitch + d.Int(-3, 3));
    const int32_t across = ds::Add32(origin, d.Int(0, 6) * 20 + d.Int(-2, 2));
    const int32_t alongEnd = ds::Add32(along, w);
    const int32_t acrossEnd = ds::Add32(across, 30);
    QP_RECT_T r = vertical ? R(across, along, acrossEnd, alongEnd)
                           : R(along, across, alongEnd, acrossEnd);
    if (d.OneIn(50)) r = d.OddRect(true);
    AddOneLineBlock(t, vertical, r, d);
  }
}

TEST(FindRootBlockNeighbors, EdgeWidthsAndGapsGiveTheRowsOfTheScan) {
  ExpectRowsOfTheScan(EdgePage, 300);
}

// A few tall columns of many blocks each, stacked across, so that whole
// slices of the index hold one column's far edges. Columns touch or stand
// a few pixels apart and the widths vary round the 10 % limit, so some
// rows join blocks whose far edges are little more than 7/8 of a width
// apart: the nearest a row's far edges can be.
void TallColumnsPage(LTree& t, uint32_t seed) {
  dstest::RandomDraw d(seed);
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  t.AddRoot(root);
  const int32_t width = d.Int(8, 240);
  const int32_t pitch = width + d.Int(0, width / 10);
  const int32_t columns = d.Int(2, 4);
  const int32_t origin = d.OneIn(4) ? INT32_MAX - columns * pitch - 2 * width : d.Int(-500, 500);
  const bool vertical = d.OneIn(3);
  for (int n = d.Int(500, 900); n > 0; --n) {
    const int32_t along = origin + d.Int(0, columns - 1) * pitch;
    const int32_t w = width + d.Int(-width / 7, width / 7);
    const int32_t across = d.Int(0, 3000) * 7;
    const int32_t depth = d.Int(5, 40);
    const QP_RECT_T r = vertical ? R(across, along, across + depth, along + w)
                                 : R(along, across, along + w, across + depth);
    AddOneLineBlock(t, vertical, r, d);
  }
}

TEST(FindRootBlockNeighbors, TallColumnsGiveTheRowsOfTheScan) {
  ExpectRowsOfTheScan(TallColumnsPage, 200);
}

// Columns of blocks whose spans across overlap at every scale, from a
// pixel to most of the 32-bit range, so the slices of one band hold
// extents of many classes; column pitches from touching to well apart,
// so bands end at the gaps between columns or run across them; a few
// blocks with their far edges between the columns. The origin near
// either end of the range runs some columns round its end, so the window
// of far edges meets bands at both ends.
void OverlappingColumnsPage(LTree& t, uint32_t seed) {
  dstest::RandomDraw d(seed);
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  t.AddRoot(root);
  const int32_t width = d.Int(6, 120);
  const int32_t pitch = width + d.Int(0, 2 * width);
  const int32_t columns = d.Int(2, 6);
  const int32_t origins[] = {0, -300, INT32_MAX - 2 * 120, INT32_MIN + 5};
  const int32_t origin = origins[d.Int(0, 3)];
  for (int n = d.Int(300, 800); n > 0; --n) {
    const bool vertical = d.OneIn(5);
    int32_t along = ds::Add32(origin, d.Int(0, columns - 1) * pitch + d.Int(-1, 1));
    if (d.OneIn(15)) along = ds::Add32(along, d.Int(1, pitch));  // between the columns
    const int32_t w = width + d.Int(-width / 9, width / 9);
    const int32_t across = d.Int(-2000, 20000);
    const int32_t depth = d.OneIn(8) ? d.Int(0, 1 << d.Int(0, 30)) : d.Int(1, 30);
    const int32_t acrossEnd = ds::Add32(across, depth);
    const int32_t alongEnd = ds::Add32(along, w);
    const QP_RECT_T r = vertical ? R(across, along, acrossEnd, alongEnd)
                                 : R(along, across, alongEnd, acrossEnd);
    AddOneLineBlock(t, vertical, r, d);
  }
}

TEST(FindRootBlockNeighbors, OverlappingColumnsGiveTheRowsOfTheScan) {
  ExpectRowsOfTheScan(OverlappingColumnsPage, 200);
}

}  // namespace
