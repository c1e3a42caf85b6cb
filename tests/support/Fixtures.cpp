/*
 * Builds small inputs and trees for the tests and checks them. PageBuilder calls append zeroed
 * records to one vector in call order, and Request then wraps that vector for the entry points.
 * The free makers fill single XNODE and LNODE records that a test inserts into its own trees, and
 * DumpTree turns such a tree into a short string for comparison. SweepAllocationFailures reruns a
 * scenario with a later allocation refused each time, checking the result code and the live block
 * count after each run.
 */
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/QPMemory.h"

namespace dstest {

QP_RECT_T R(int32_t l, int32_t t, int32_t r, int32_t b) { return QP_RECT_T{l, t, r, b}; }

// QP_RECT_T is a global type, so argument-dependent lookup does not find this operator in dstest;
// callers need it in scope or must qualify it.
bool operator==(const QP_RECT_T& a, const QP_RECT_T& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string ToString(const QP_RECT_T& r) {
  std::ostringstream s;
  s << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
  return s.str();
}

namespace {
// Zeroes the whole record, so union fields that a builder call does not set read as 0.
QP_NODE_T Blank(uint16_t kind) {
  QP_NODE_T n;
  std::memset(&n, 0, sizeof n);
  n.kind = kind;
  return n;
}
}  // namespace

PageBuilder& PageBuilder::Page(uint32_t pageInfo, int32_t pageInfo2) {
  QP_NODE_T n = Blank(NODE_PAGE);
  n.u.page.pageInfo = pageInfo;
  n.u.page.pageInfo2 = pageInfo2;
  nodes_.push_back(n);
  return *this;
}

PageBuilder& PageBuilder::Region(uint8_t regionKind, QP_RECT_T rect) {
  QP_NODE_T n = Blank(NODE_REGION);
  n.u.region.rect = rect;
  n.u.region.regionKind = regionKind;
  nodes_.push_back(n);
  return *this;
}

PageBuilder& PageBuilder::Cell(QP_RECT_T rect) {
  QP_NODE_T n = Blank(NODE_CELL);
  n.u.cell.rect = rect;
  nodes_.push_back(n);
  return *this;
}

PageBuilder& PageBuilder::Line(uint16_t infoB, uint16_t infoA, uint32_t infoC) {
  QP_NODE_T n = Blank(NODE_LINE);
  n.u.line.lineInfoB = infoB;
  n.u.line.lineInfoA = infoA;
  n.u.line.lineInfoC = infoC;
  nodes_.push_back(n);
  return *this;
}

PageBuilder& PageBuilder::Char(uint16_t code, QP_RECT_T rect, uint16_t infoB, int32_t infoA) {
  QP_NODE_T n = Blank(NODE_CHAR);
  n.u.chr.charCode = code;
  n.u.chr.rect = rect;
  n.u.chr.charInfoB = infoB;
  n.u.chr.charInfoA = infoA;
  nodes_.push_back(n);
  return *this;
}

// The pitch alone moves x, so characters overlap when it is smaller than w. With x = 10, w = 8 and
// pitch 12, "ab" covers 10 to 18 and 22 to 30. Empty text still adds the line node.
PageBuilder& PageBuilder::TextLine(const std::u16string& text, int32_t x, int32_t y, int32_t w,
                                   int32_t h, int32_t pitch) {
  Line();
  for (char16_t c : text) {
    Char(static_cast<uint16_t>(c), R(x, y, x + w, y + h));
    x += pitch;
  }
  return *this;
}

PageBuilder& PageBuilder::Raw(const QP_NODE_T& node) {
  nodes_.push_back(node);
  return *this;
}

tagDSREQUEST PageBuilder::Request(int32_t width, int32_t height, int32_t resolution,
                                  uint16_t options) {
  tagDSREQUEST r;
  std::memset(&r, 0, sizeof r);
  // The request points into the vector's own storage, so a node appended later can leave this
  // pointer dangling; finish the page first. An empty builder gives a null pointer with count 0.
  r.nodes = nodes_.empty() ? nullptr : nodes_.data();
  r.nodeCount = static_cast<int32_t>(nodes_.size());
  r.resolution = resolution;
  r.pageWidth = width;
  r.pageHeight = height;
  r.options = options;
  return r;
}

XNODE XRegion(uint16_t xnKind, QP_RECT_T rect, int32_t regionIndex) {
  XNODE x;
  x.setKind(xnKind);
  x.setRect(rect);
  x.setOrigRect(rect);
  x.setRegionIndex(regionIndex);
  return x;
}

XNODE XLine(uint16_t xnKind, QP_RECT_T rect, uint16_t centerLine, uint16_t fontSize) {
  XNODE x;
  x.setKind(xnKind);
  x.setRect(rect);
  x.setCenterLine(centerLine);
  x.setFontSize(fontSize);
  x.setCenterSamples(1);
  x.setSizeSamples(1);
  return x;
}

XNODE XChar(uint16_t code, QP_RECT_T rect) {
  XNODE x;
  x.setKind(XN_CHAR);
  x.setCharCode(code);
  x.setRect(rect);
  x.setOrigRect(rect);
  return x;
}

LNODE LNode(uint16_t lnKind, QP_RECT_T rect) {
  LNODE n;
  n.setKind(lnKind);
  n.setRect(rect);
  return n;
}

LNODE LLine(uint16_t lnKind, QP_RECT_T rect, uint16_t centerLine, uint16_t fontSize,
            uint8_t sizeSamples) {
  LNODE n;
  n.setKind(lnKind);
  n.setRect(rect);
  n.setCenterLine(centerLine);
  n.setLineFontSize(fontSize);
  n.setCenterSamples(1);
  n.setLineSizeSamples(sizeSamples);
  return n;
}

LNODE LChar(uint16_t code, QP_RECT_T rect) {
  LNODE n;
  n.setKind(LN_CHAR);
  n.setCharCode(code);
  n.setRect(rect);
  n.setCharOrigRect(rect);
  return n;
}

namespace {
template <typename Tree>
void Dump(const Tree& t, uint16_t id, std::ostringstream& s) {
  s << t.GetAt(id).kind() << "#" << id;
  uint16_t c = t.GetFirstChildId(id);
  // A leaf ends here without braces. A root of kind 1 with two leaves of kind 5 gives "1#0{5#1
  // 5#2}".
  if (!t.IsLive(c)) return;
  s << "{";
  bool first = true;
  while (t.IsLive(c)) {
    if (!first) s << " ";
    first = false;
    Dump(t, c, s);
    c = t.GetNextId(c);
  }
  s << "}";
}
}  // namespace

std::string DumpTree(const LTree& tree, uint16_t from) {
  std::ostringstream s;
  if (tree.IsLive(from)) Dump(tree, from, s);
  return s.str();
}

std::string DumpTree(const XTree& tree, uint16_t from) {
  std::ostringstream s;
  if (tree.IsLive(from)) Dump(tree, from, s);
  return s.str();
}

int SweepAllocationFailures(const std::function<int()>& scenario, int failCode, int maxRuns) {
  // Blocks the caller already holds are part of the baseline, so only what a run leaves behind
  // counts as leaked.
  const int64_t baseline = QP_LiveBlocks();
  int failing = 0;
  for (int n = 1; n <= maxRuns; ++n) {
    // Resetting before each run makes the refusal count read below belong to this run alone.
    QP_ResetCounters();
    QP_FailAfter(n, false);
    const int rc = scenario();
    const bool refused = QP_FailedCount() > 0;
    QP_ClearFailure();
    EXPECT_TRUE(rc == 0 || rc == failCode) << "allocation " << n << ": result " << rc;
    EXPECT_EQ(QP_LiveBlocks(), baseline) << "allocation " << n << ": blocks leaked";
    // A run that never reached its n-th allocation has met no refusal and ends the sweep. A
    // scenario with three allocations fails for n = 1 to 3, passes at n = 4 and returns 3.
    if (!refused) {
      EXPECT_EQ(rc, 0) << "run without refused allocation must succeed";
      return failing;
    }
    ++failing;
    // Stops at the first problem instead of repeating it for every n. Failures recorded earlier in
    // the same test count too.
    if (::testing::Test::HasFailure()) return failing;
  }
  ADD_FAILURE() << "sweep did not finish within " << maxRuns << " runs";
  return failing;
}

}  // namespace dstest
