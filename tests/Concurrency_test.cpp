// Calls on several threads at once: every thread analyses every page of a
// set (in its own order, so different pages run side by side) and each
// output must equal the output of a sequential run. Calls share no state;
// this also runs under ThreadSanitizer (DOCSTRUCT_SANITIZE=thread).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "docstruct/docstruct.h"
#include "platform/QPMemory.h"
#include "support/SyntheticPage.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 4;  // passes of each thread over all jobs

struct Job {
  dstest::SyntheticPage page;
  uint16_t options = 0;
  int32_t rc = -1;
  std::vector<QP_NODE_T> expected;
};

std::vector<Job> MakeJobs() {
  std::vector<Job> jobs;
  for (uint32_t k = 0; k < 12; ++k) {
    dstest::PageShape s;
    s.seed = 500 + k;
    s.columns = 1 + static_cast<int32_t>(k % 3);
    s.linesPerColumn = 6 + static_cast<int32_t>(k % 5) * 3;
    s.charsPerLine = 15 + static_cast<int32_t>(k % 4) * 5;
    s.title = k % 2 == 0;
    s.verticalLines = k % 4 == 1 ? 3 : 0;
    s.tableRows = k % 3 == 2 ? 2 : 0;
    s.tableCols = 3;
    s.pictures = static_cast<int32_t>(k % 2);
    s.hangul = k % 5 == 3;
    s.skewPerMille = k % 6 == 4 ? 12 : 0;
    s.headerFooter = k % 4 == 3;
    const dstest::SyntheticPage page = dstest::MakePage(s);
    for (uint16_t options = 0; options < 4; ++options) {
      Job j;
      j.page = page;
      j.options = options;
      jobs.push_back(std::move(j));
    }
  }
  return jobs;
}

// One call; the output copied and released. False when the result or the
// output differ from the job's expectation.
bool RunMatches(Job& job) {
  tagDSREQUEST req = job.page.Request(job.options);
  const int32_t rc = UnderstandDocStruct(&req);
  if (rc != job.rc) return false;
  if (rc != DS_OK) return true;
  const bool same =
      static_cast<size_t>(req.outNodeCount) == job.expected.size() &&
      std::memcmp(req.outNodes, job.expected.data(), job.expected.size() * sizeof(QP_NODE_T)) == 0;
  SafeFreeNodes(req.outNodes);
  return same;
}

TEST(Concurrency, ParallelCallsGiveTheSequentialOutputs) {
  std::vector<Job> jobs = MakeJobs();
  for (Job& j : jobs) {
    tagDSREQUEST req = j.page.Request(j.options);
    j.rc = UnderstandDocStruct(&req);
    ASSERT_EQ(j.rc, DS_OK);
    j.expected.assign(req.outNodes, req.outNodes + req.outNodeCount);
    SafeFreeNodes(req.outNodes);
  }

  // The pages are shared read-only between the threads: the library never
  // writes its input. Each thread starts at a different job.
  std::atomic<int> mismatches{0};
  std::atomic<int> calls{0};
  std::vector<int64_t> leaked(kThreads, 0);
  std::vector<std::thread> threads;
  const int n = static_cast<int>(jobs.size());
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const int64_t live = QP_LiveBlocks();
      for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < n; ++i) {
          Job& job = jobs[static_cast<size_t>((i * 5 + t * (n / kThreads) + round) % n)];
          if (!RunMatches(job)) ++mismatches;
          ++calls;
        }
      }
      leaked[static_cast<size_t>(t)] = QP_LiveBlocks() - live;
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(calls.load(), kThreads * kRounds * n);
  EXPECT_EQ(mismatches.load(), 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(leaked[static_cast<size_t>(t)], 0) << "thread " << t;
  RecordProperty("pages", n);
  RecordProperty("threads", kThreads);
}

// The memory service's failure hook is per thread: a thread that makes
// every allocation fail does not disturb the others.
TEST(Concurrency, FailureHookOfOneThreadLeavesTheOthersAlone) {
  std::vector<Job> jobs = MakeJobs();
  jobs.resize(8);
  for (Job& j : jobs) {
    tagDSREQUEST req = j.page.Request(j.options);
    j.rc = UnderstandDocStruct(&req);
    ASSERT_EQ(j.rc, DS_OK);
    j.expected.assign(req.outNodes, req.outNodes + req.outNodeCount);
    SafeFreeNodes(req.outNodes);
  }
  std::atomic<int> starvedResults{0};
  std::atomic<int> mismatches{0};
  std::thread starved([&] {
    QP_FailAfter(1, true);
    for (int round = 0; round < 20; ++round) {
      for (Job& j : jobs) {
        tagDSREQUEST req = j.page.Request(j.options);
        if (UnderstandDocStruct(&req) != DS_ERR_NO_MEMORY) ++starvedResults;
      }
    }
    QP_ClearFailure();
  });
  std::thread normal([&] {
    for (int round = 0; round < 20; ++round)
      for (Job& j : jobs)
        if (!RunMatches(j)) ++mismatches;
  });
  starved.join();
  normal.join();
  EXPECT_EQ(starvedResults.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
