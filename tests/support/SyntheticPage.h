// Synthetic input pages with fixed seeds, for the benchmarks, the
// allocation sweep, the hostile-page table and the concurrency test.
//
// A page is laid out as: an optional running head, an optional title line
// across the top, N columns
// of horizontal text regions (each holding one or more paragraphs of
// lines made of words separated by spaces), optionally a block of
// vertical text on the right, a table region with rows x cols cells of one
// line each, picture regions along the bottom and an optional page number
// under everything. Character sizes, word
// lengths, line lengths and a little jitter come from a small generator
// seeded by the shape, so the same shape always gives the same nodes. No
// memory service is used (the nodes live in a std::vector); the generator
// does not depend on GoogleTest, so the benchmark program links it too.
#ifndef DOCSTRUCT_TESTS_SUPPORT_SYNTHETICPAGE_H_
#define DOCSTRUCT_TESTS_SUPPORT_SYNTHETICPAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "docstruct/docstruct.h"

namespace dstest {

struct PageShape {
  const char* name = "page";
  uint32_t seed = 1;
  int32_t columns = 2;          // horizontal text columns
  int32_t linesPerColumn = 20;  // text lines in each column
  int32_t charsPerLine = 40;    // characters (spaces included) per full line
  int32_t paragraphLines = 5;   // lines per paragraph; the last line is short
  bool title = true;            // a larger title line across the top
  int32_t verticalLines = 0;    // lines of a vertical text region on the right
  int32_t tableRows = 0;        // a table of rows x cols cells, one line each
  int32_t tableCols = 0;
  int32_t pictures = 0;         // picture regions along the bottom
  bool hangul = false;          // words of Hangul syllables instead of Latin
  int32_t charWidth = 24;       // pixels
  int32_t charHeight = 32;      // pixels
  int32_t linePitch = 48;       // pixels from one line's top to the next
  int32_t skewPerMille = 0;     // vertical drift of characters along a line
  bool headerFooter = false;    // a running head above and a page number below
};

struct SyntheticPage {
  std::vector<QP_NODE_T> nodes;
  int32_t width = 0;
  int32_t height = 0;
  int32_t resolution = 300;

  // A request over the nodes (the page must outlive it).
  tagDSREQUEST Request(uint16_t options);
};

SyntheticPage MakePage(const PageShape& shape);

// The standard sizes: "small" (one column, a few hundred nodes), "medium"
// (three columns, a table, pictures, a vertical block), "large" (about
// 40000 nodes) and "huge" (close to the 65535-slot limit of a tree).
std::vector<PageShape> StandardShapes();

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_SYNTHETICPAGE_H_
