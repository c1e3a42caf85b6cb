// The three stages and the copy-out of whole calls through the driver,
// each timed on its own, with the fresh pages the call takes from the
// system: per stage the minimum over interleaved rounds, in ms and in ms
// per 1k input nodes, and the minor page faults of the call. The stages
// are timed through the driver's stage observer, so the documents are
// made and released exactly as in a call of the library (the XOD released
// once stage 2 is done, the SLD after stage 3, the copy-out from the C
// allocator).
//
// Run: build/bench/driver_stages_bench [rounds [filter]]
// (rounds default 7; filter: part of a shape name, default the ordinary
// families body, long column, grid and blank lines at every size).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "support/SyntheticPage.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Notes the time at the end of every stage.
class StageClock : public StageObserver {
 public:
  void AfterStage1(const XOD&) override { marks[1] = Clock::now(); }
  void AfterStage2(const SLD&) override { marks[2] = Clock::now(); }
  void AfterStage3(const UDA&) override { marks[3] = Clock::now(); }
  Clock::time_point marks[4];
};

struct Times {
  double ms[5] = {1e300, 1e300, 1e300, 1e300, 1e300};  // stages 1-3, copy-out, whole call
  long faults = 0;                                       // of the last call
};

// One call as UnderstandDocStruct makes it; false when it failed.
bool TimeCall(const dstest::SyntheticPage& page, uint16_t options, Times& t) {
  const long faults0 = MinorFaults();
  StageClock clock;
  O2U driver;
  driver.observer = &clock;
  driver.SetIodData(const_cast<QP_NODE_T*>(page.nodes.data()), static_cast<int32_t>(page.nodes.size()),
                    page.resolution, page.height, page.width);
  clock.marks[0] = Clock::now();
  if (!driver.GenerateStructDoc(&driver.iod, options)) return false;
  QP_NODE_T* nodes = nullptr;
  int32_t count = 0;
  if (!driver.ConvertNodeArray(driver.GetFinalUda(), nodes, count)) return false;
  O2U::SafeFreeNodeArray(nodes);
  const Clock::time_point end = Clock::now();
  for (int i = 0; i < 3; ++i)
    t.ms[i] = std::min(t.ms[i], MsBetween(clock.marks[i], clock.marks[i + 1]));
  t.ms[3] = std::min(t.ms[3], MsBetween(clock.marks[3], end));
  t.ms[4] = std::min(t.ms[4], MsBetween(clock.marks[0], end));
  t.faults = MinorFaults() - faults0;
  return true;
}

bool Wanted(const std::string& name, const char* filter) {
  if (filter != nullptr) return name.find(filter) != std::string::npos;
  for (const char* family : {"body/", "long column/", "grid/", "blank lines/"})
    if (name.rfind(family, 0) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const char* filter = argc > 2 ? argv[2] : nullptr;
  struct Case {
    std::string name;
    dstest::SyntheticPage page;
  };
  std::vector<Case> cases;
  for (const dstest::PageShape& s : dstest::BenchShapes())
    if (Wanted(s.name, filter)) cases.push_back({s.name, dstest::MakePage(s)});

  std::printf("| shape | mode | nodes | stage 1 | stage 2 | stage 3 | copy-out | call | "
              "ms per 1k: stage 1 | stage 2 | stage 3 | call | page faults |\n"
              "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Case& c : cases) {
    for (const uint16_t options : {uint16_t{0}, uint16_t{OPTION_KEEP_REGIONS}}) {
      Times t;
      bool ok = true;
      for (int r = 0; r < rounds && ok; ++r) ok = TimeCall(c.page, options, t);
      const char* mode = options != 0 ? "regions" : "grow";
      if (!ok) {
        std::printf("| %s | %s | the call failed |\n", c.name.c_str(), mode);
        continue;
      }
      const double k = static_cast<double>(c.page.nodes.size()) / 1000.0;
      std::printf("| %s | %s | %zu | %.2f | %.2f | %.2f | %.2f | %.2f | %.3f | %.3f | %.3f | %.3f | %ld |\n",
                  c.name.c_str(), mode, c.page.nodes.size(), t.ms[0], t.ms[1], t.ms[2], t.ms[3],
                  t.ms[4], t.ms[0] / k, t.ms[1] / k, t.ms[2] / k, t.ms[4] / k, t.faults);
      std::fflush(stdout);
    }
  }
  return 0;
}
