// Test fixtures shared by the test programs: input-page builders, record
// makers for small XOD and SLD trees, a compact tree dump for comparisons,
// and the allocation-failure sweep.
#ifndef DOCSTRUCT_TESTS_SUPPORT_FIXTURES_H_
#define DOCSTRUCT_TESTS_SUPPORT_FIXTURES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "docstruct/docstruct.h"
#include "layout/SLD.h"
#include "pagenorm/XOD.h"

namespace dstest {

QP_RECT_T R(int32_t l, int32_t t, int32_t r, int32_t b);
bool operator==(const QP_RECT_T& a, const QP_RECT_T& b);
std::string ToString(const QP_RECT_T& r);

// Builds an input page description node by node, in document order.
class PageBuilder {
 public:
  PageBuilder& Page(uint32_t pageInfo = 0, int32_t pageInfo2 = 0);
  PageBuilder& Region(uint8_t regionKind, QP_RECT_T rect);
  PageBuilder& Cell(QP_RECT_T rect);
  PageBuilder& Line(uint16_t infoB = 0, uint16_t infoA = 0, uint32_t infoC = 0);
  PageBuilder& Char(uint16_t code, QP_RECT_T rect, uint16_t infoB = 0, int32_t infoA = 0);
  // A line of characters `text` (ASCII/BMP code units) each w x h with
  // pitch `pitch`, starting at (x, y).
  PageBuilder& TextLine(const std::u16string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t pitch);
  PageBuilder& Raw(const QP_NODE_T& node);

  std::vector<QP_NODE_T>& nodes() { return nodes_; }
  // A request over the built nodes (the builder must outlive it).
  tagDSREQUEST Request(int32_t width, int32_t height, int32_t resolution = 300,
                       uint16_t options = 0);

 private:
  std::vector<QP_NODE_T> nodes_;
};

// XOD and SLD record makers (all other fields zero).
XNODE XRegion(uint16_t xnKind, QP_RECT_T rect, int32_t regionIndex = 0);
XNODE XLine(uint16_t xnKind, QP_RECT_T rect, uint16_t centerLine = 0, uint16_t fontSize = 0);
XNODE XChar(uint16_t code, QP_RECT_T rect);
LNODE LNode(uint16_t lnKind, QP_RECT_T rect);
LNODE LLine(uint16_t lnKind, QP_RECT_T rect, uint16_t centerLine, uint16_t fontSize,
            uint8_t sizeSamples = 1);
LNODE LChar(uint16_t code, QP_RECT_T rect);

// A compact dump of a tree: kind and id per node, children in braces.
std::string DumpTree(const LTree& tree, uint16_t from = 0);
std::string DumpTree(const XTree& tree, uint16_t from = 0);

// Runs `scenario` with the n-th allocation failing, n = 1, 2, ..., until a
// run passes with no allocation refused. Each run must return 0 or
// `failCode` and must leave no block of the memory service alive. Returns
// the number of failing runs. Failures are reported through GoogleTest.
int SweepAllocationFailures(const std::function<int()>& scenario, int failCode = 2,
                            int maxRuns = 100000);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_FIXTURES_H_
