// Lack of memory anywhere in the analysis: for a set of pages and every
// option word, the n-th allocation of the memory service is made to fail,
// for n = 1, 2, ... until a run needs no more than n - 1 allocations.
// Every run must answer 0 or 2; on 2 the request's output fields stay as
// the caller left them; on 0 the output must be exactly the output of an
// undisturbed run (a pass that swallowed a failed allocation and went on
// with less would show here); and no block of the memory service may
// outlive the call. The sweep runs twice: with only the n-th allocation
// failing, and with every allocation from the n-th on failing (the error
// paths must not depend on allocations that succeed).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "docstruct/docstruct.h"
#include "platform/QPMemory.h"
#include "support/SyntheticPage.h"

namespace {

using dstest::PageShape;
using dstest::SyntheticPage;

std::vector<PageShape> SweepShapes() {
  std::vector<PageShape> v;
  PageShape s;
  s.name = "one column with title";
  s.seed = 101;
  s.columns = 1;
  s.linesPerColumn = 6;
  s.charsPerLine = 14;
  s.paragraphLines = 3;
  v.push_back(s);

  s = PageShape{};
  s.name = "columns, table and pictures";
  s.seed = 102;
  s.columns = 3;
  s.linesPerColumn = 5;
  s.charsPerLine = 10;
  s.tableRows = 2;
  s.tableCols = 3;
  s.pictures = 2;
  v.push_back(s);

  s = PageShape{};
  s.name = "vertical text beside a column";
  s.seed = 103;
  s.columns = 1;
  s.linesPerColumn = 4;
  s.charsPerLine = 10;
  s.verticalLines = 4;
  s.title = false;
  v.push_back(s);

  s = PageShape{};
  s.name = "hangul, skewed, header and footer";
  s.seed = 104;
  s.columns = 2;
  s.linesPerColumn = 5;
  s.charsPerLine = 12;
  s.hangul = true;
  s.skewPerMille = 15;
  s.headerFooter = true;
  v.push_back(s);

  // More than 2048 nodes: every document grows past its first 1024 slots.
  s = PageShape{};
  s.name = "page past two growth steps";
  s.seed = 105;
  s.columns = 2;
  s.linesPerColumn = 30;
  s.charsPerLine = 40;
  s.tableRows = 3;
  s.tableCols = 2;
  s.pictures = 1;
  v.push_back(s);
  return v;
}

struct Output {
  int32_t rc = -1;
  std::vector<QP_NODE_T> nodes;
};

// One call; the output array is copied and released.
Output Run(SyntheticPage& page, uint16_t options) {
  tagDSREQUEST req = page.Request(options);
  QP_NODE_T marker;
  req.outNodes = &marker;
  req.outNodeCount = -12345;
  Output out;
  out.rc = UnderstandDocStruct(&req);
  if (out.rc == DS_OK) {
    out.nodes.assign(req.outNodes, req.outNodes + req.outNodeCount);
    SafeFreeNodes(req.outNodes);
  } else {
    EXPECT_EQ(req.outNodes, &marker) << "outNodes written on failure";
    EXPECT_EQ(req.outNodeCount, -12345) << "outNodeCount written on failure";
  }
  return out;
}

bool SameNodes(const std::vector<QP_NODE_T>& a, const std::vector<QP_NODE_T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(QP_NODE_T)) == 0);
}

// Sweeps one page and option word; returns the number of failing indices.
int Sweep(SyntheticPage& page, uint16_t options, bool persistent) {
  const Output reference = Run(page, options);
  EXPECT_EQ(reference.rc, DS_OK);
  const int64_t baseline = QP_LiveBlocks();
  for (int n = 1; n < 100000; ++n) {
    QP_ResetCounters();
    QP_FailAfter(n, persistent);
    const Output out = Run(page, options);
    const bool refused = QP_FailedCount() > 0;
    QP_ClearFailure();
    const std::string at = "allocation " + std::to_string(n);
    EXPECT_TRUE(out.rc == DS_OK || out.rc == DS_ERR_NO_MEMORY) << at << ": result " << out.rc;
    EXPECT_EQ(QP_LiveBlocks(), baseline) << at << ": blocks leaked";
    if (out.rc == DS_OK) {
      EXPECT_TRUE(SameNodes(out.nodes, reference.nodes)) << at;
    }
    if (!refused) {
      EXPECT_EQ(out.rc, DS_OK) << "a run without refused allocation must succeed";
      return n - 1;
    }
    if (::testing::Test::HasFailure()) return n;
  }
  ADD_FAILURE() << "the sweep did not end";
  return 0;
}

class AllocSweep : public ::testing::TestWithParam<bool> {};

TEST_P(AllocSweep, EveryAllocationIndexGivesZeroOrTwoAndLeaksNothing) {
  const bool persistent = GetParam();
  int total = 0;
  for (const PageShape& shape : SweepShapes()) {
    SyntheticPage page = dstest::MakePage(shape);
    for (uint16_t options = 0; options < 4; ++options) {
      SCOPED_TRACE(std::string(shape.name) + ", options " + std::to_string(options));
      const int swept = Sweep(page, options, persistent);
      EXPECT_GT(swept, 3) << "the pipeline allocates more than that";
      total += swept;
      if (HasFailure()) return;
    }
  }
  RecordProperty("allocationIndicesSwept", total);
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("FromNthOn") : std::string("NthOnly");
                         });

}  // namespace
