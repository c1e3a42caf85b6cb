// Small helpers for the layout tests: rectangle comparison and printing
// that GoogleTest's EXPECT_EQ finds, and an XOD/SLD pair with a root each
// that tests fill node by node.
#ifndef DOCSTRUCT_TESTS_SUPPORT_LAYOUTFIXTURES_H_
#define DOCSTRUCT_TESTS_SUPPORT_LAYOUTFIXTURES_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>

#include "docstruct/docstruct.h"
#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"

// Found by argument-dependent lookup for the global QP_RECT_T.
inline bool operator==(const QP_RECT_T& a, const QP_RECT_T& b) { return dstest::operator==(a, b); }
inline void PrintTo(const QP_RECT_T& r, std::ostream* os) { *os << dstest::ToString(r); }

namespace dstest {

// An XOD tree with its XN_PAGE root and an SLD tree with its LN_ROOT.
struct TwoTrees {
  XTree xod;
  LTree sld;

  explicit TwoTrees(bool withSldRoot = true) {
    XNODE page;
    page.setKind(XN_PAGE);
    xod.AddRoot(page);
    if (withSldRoot) {
      LNODE root = LNode(LN_ROOT, R(0, 0, 0, 0));
      sld.AddRoot(root);
    }
  }
  uint16_t X(const XNODE& n, uint16_t parent = 0) {
    XNODE copy = n;
    return xod.AddLastBelow(copy, parent);
  }
  uint16_t L(const LNODE& n, uint16_t parent = 0) {
    LNODE copy = n;
    return sld.AddLastBelow(copy, parent);
  }
  // A text region at `rect` (numbered `index`) holding one line of the
  // same rectangle with `chars` characters; returns the region id.
  uint16_t TextRegion(QP_RECT_T rect, int32_t index, int chars = 1, bool vertical = false) {
    const uint16_t r = X(XRegion(vertical ? XN_VREGION : XN_HREGION, rect, index));
    const uint16_t l = X(XLine(vertical ? XN_VLINE : XN_HLINE, rect, 8, 64), r);
    for (int i = 0; i < chars; ++i) X(XChar(static_cast<uint16_t>('a' + i), rect), l);
    return r;
  }
};

// Like SweepAllocationFailures, but a fresh fixture is built by `make`
// (returning a std::unique_ptr) before the n-th request is set to fail, so
// only `run(fixture)` meets the refusal. Each run must return 0 or
// `failCode` and leave no block alive once the fixture is gone; the sweep
// ends with the first run that had nothing refused, which must return 0.
// Returns the number of failing runs.
template <typename Make, typename Run>
int SweepAfterSetup(Make make, Run run, int failCode = 2, int maxRuns = 100000) {
  const int64_t baseline = QP_LiveBlocks();
  for (int n = 1; n <= maxRuns; ++n) {
    int rc = 0;
    bool refused = false;
    {
      auto fixture = make();
      QP_ResetCounters();
      QP_FailAfter(n, false);
      rc = run(*fixture);
      refused = QP_FailedCount() > 0;
      QP_ClearFailure();
    }
    EXPECT_TRUE(rc == 0 || rc == failCode) << "request " << n << ": result " << rc;
    EXPECT_EQ(QP_LiveBlocks(), baseline) << "request " << n << ": blocks leaked";
    if (!refused) {
      EXPECT_EQ(rc, 0) << "a run without refused requests must succeed";
      return n - 1;
    }
    if (::testing::Test::HasFailure()) return n;
  }
  ADD_FAILURE() << "sweep did not finish within " << maxRuns << " runs";
  return maxRuns;
}

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_LAYOUTFIXTURES_H_
