// Synthetic input pages with fixed seeds, for the benchmarks, the
// allocation sweep, the hostile-page table and the concurrency test.
//
// A page is laid out as: an optional running head, an optional title line
// across the top, N columns of horizontal text (each one input region, or
// one region every few lines, holding paragraphs of lines made of words
// separated by spaces; some lines may hold spaces only), or instead bands
// of vertical text stacked top to bottom (lines read right to left),
// optionally a block of vertical text on the right, a table region with
// rows x cols cells of one or more lines each, picture regions along the
// bottom (in a row or stepping down, and as many as the lines of a column
// when sized with the page) and an optional page number (or footer band)
// under everything.
// A column may be broken by pictures a line high and by headings of
// double size. Every coordinate may be moved by a fixed offset, below 0
// or far beyond the page (held within 32 bits). Character sizes, word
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
  int32_t columns = 2;          // horizontal text columns (0: none, e.g. a page of pictures)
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
  int32_t bandLines = 1;        // lines of the running head and of the footer (1: a page number)
  int32_t regionLines = 0;      // a new input region every so many lines (0: one per column)
  int32_t blankEvery = 0;       // every n-th line of a column holds spaces only (0: none)
  bool verticalText = false;    // the columns are bands of vertical lines, read right to left
  int32_t offsetX = 0;          // added to every x coordinate of the input
  int32_t offsetY = 0;          // added to every y coordinate of the input
  int32_t pictureEvery = 0;     // every n-th line slot of a column holds a picture (0: none)
  int32_t emptyRegionEvery = 0;  // every n-th line slot holds a text region without lines (0: none)
  int32_t emptyTableEvery = 0;   // every n-th line slot holds a table region without cells (0: none)
  int32_t headingEvery = 0;     // every n-th line of a column is a heading of double size (0: none)
  bool tableFollowsLines = false;  // the table has linesPerColumn rows (sized with the page)
  bool picturesFollowLines = false;  // linesPerColumn pictures instead of `pictures`
  int32_t pictureStepY = 0;     // each picture this much lower than the one before (a staircase)
  int32_t cellLines = 1;        // lines of each table cell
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

// The benchmark's shapes: ordinary body text, one input region per
// paragraph, grids of short lines, one long column of short lines, tiny
// type, many narrow columns, Korean, vertical pages, lines of blanks,
// negative and large coordinates, header and footer bands, tables and
// pictures among the text, and the slowest pages found by a search over
// the shape parameters ("slow ..."), each at about 5k, 20k and 60k input
// nodes, or at its largest page below 60k that still analyses in both
// modes. Names are "<family>/<size>", e.g. "grid/20k", "slow vertical/43k".
std::vector<PageShape> BenchShapes();

// The families of BenchShapes at their base parameters (named by family;
// linesPerColumn is set by SizedShape).
std::vector<PageShape> BenchFamilies();

// `shape` with linesPerColumn chosen so that the page has about
// `targetNodes` input nodes (at least one line per column).
PageShape SizedShape(PageShape shape, int32_t targetNodes);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_SYNTHETICPAGE_H_
