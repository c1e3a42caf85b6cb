// Benchmarks: time per page of the whole analysis (UnderstandDocStruct) in
// grow mode and region mode, and of each stage on its own, on synthetic
// pages of four sizes (tests/support/SyntheticPage.h; fixed seeds).
//
// Counters: "pages" (rate: pages per second), "in" and "out" (input and
// output nodes), and, measured once per page outside the timed loop,
// "docKiB" (storage of the three documents, which are all alive while the
// last stage runs) and "blocks" (live blocks of the memory service at the
// end of the last stage).
//
// Results only mean something in an optimised build; the program prints
// the build type and warns otherwise.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "platform/QPMemory.h"
#include "restore/Sld2Uda.h"
#include "support/SyntheticPage.h"

namespace {

const std::vector<dstest::SyntheticPage>& Pages() {
  static const std::vector<dstest::SyntheticPage> pages = [] {
    std::vector<dstest::SyntheticPage> v;
    for (const dstest::PageShape& s : dstest::StandardShapes()) v.push_back(dstest::MakePage(s));
    return v;
  }();
  return pages;
}

const char* PageName(int64_t i) { return dstest::StandardShapes()[static_cast<size_t>(i)].name; }

tagIOD IodOf(const dstest::SyntheticPage& p) {
  tagIOD iod;
  iod.nodes = const_cast<QP_NODE_T*>(p.nodes.data());
  iod.nodeCount = static_cast<int32_t>(p.nodes.size());
  iod.resolution = p.resolution;
  iod.pageWidth = p.width;
  iod.pageHeight = p.height;
  return iod;
}

// Records the documents' storage at the end of each stage.
class StorageObserver : public StageObserver {
 public:
  void AfterStage1(const XOD& xod) override {
    bytes += static_cast<double>(xod.tree.capacity) * sizeof(XTree::Slot);
  }
  void AfterStage2(const SLD& sld) override {
    bytes += static_cast<double>(sld.tree.capacity) * sizeof(LTree::Slot);
  }
  void AfterStage3(const UDA& uda) override {
    bytes += static_cast<double>(uda.nodes.capacity) * sizeof(JNODE);
    blocks = static_cast<double>(QP_LiveBlocks());
  }
  double bytes = 0;
  double blocks = 0;
};

void SetLabel(benchmark::State& state, uint16_t options) {
  char label[64];
  std::snprintf(label, sizeof label, "%s/%s", PageName(state.range(0)),
                (options & OPTION_KEEP_REGIONS) ? "regions" : "grow");
  state.SetLabel(label);
}

void BM_Page(benchmark::State& state) {
  const dstest::SyntheticPage& page = Pages()[static_cast<size_t>(state.range(0))];
  const uint16_t options = static_cast<uint16_t>(state.range(1));
  SetLabel(state, options);

  // One observed run for the storage figures.
  {
    O2U driver;
    StorageObserver obs;
    driver.observer = &obs;
    tagIOD iod = IodOf(page);
    if (!driver.GenerateStructDoc(&iod, options)) {
      state.SkipWithError("the analysis failed on this page");
      return;
    }
    state.counters["docKiB"] = obs.bytes / 1024.0;
    state.counters["blocks"] = obs.blocks;
  }

  int32_t outCount = 0;
  for (auto _ : state) {
    dstest::SyntheticPage& p = const_cast<dstest::SyntheticPage&>(page);
    tagDSREQUEST req = p.Request(options);
    if (UnderstandDocStruct(&req) != DS_OK) {
      state.SkipWithError("UnderstandDocStruct failed");
      return;
    }
    outCount = req.outNodeCount;
    SafeFreeNodes(req.outNodes);
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
  state.counters["in"] = static_cast<double>(page.nodes.size());
  state.counters["out"] = outCount;
}

// Stage 1 alone: the XOD is rebuilt from the input in every iteration.
void BM_Stage1(benchmark::State& state) {
  const dstest::SyntheticPage& page = Pages()[static_cast<size_t>(state.range(0))];
  SetLabel(state, 0);
  tagIOD iod = IodOf(page);
  XOD xod;
  for (auto _ : state) {
    CIod2Xod stage;
    if (!stage.Execute(&iod, &xod)) {
      state.SkipWithError("stage 1 failed");
      return;
    }
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// Stage 2 alone; the XOD it consumes is prepared outside the timing.
void BM_Stage2(benchmark::State& state) {
  const dstest::SyntheticPage& page = Pages()[static_cast<size_t>(state.range(0))];
  const uint16_t options = static_cast<uint16_t>(state.range(1));
  SetLabel(state, options);
  tagIOD iod = IodOf(page);
  XOD xod;
  SLD sld;
  for (auto _ : state) {
    state.PauseTiming();
    CIod2Xod s1;
    const bool ok1 = s1.Execute(&iod, &xod);
    state.ResumeTiming();
    Xod2Sld s2;
    s2.options = static_cast<uint16_t>(options & 1);
    if (!ok1 || !s2.UnderstandLayout(&xod, &sld)) {
      state.SkipWithError("stage 1 or 2 failed");
      return;
    }
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// Stage 3 alone; the SLD it reads is prepared outside the timing.
void BM_Stage3(benchmark::State& state) {
  const dstest::SyntheticPage& page = Pages()[static_cast<size_t>(state.range(0))];
  const uint16_t options = static_cast<uint16_t>(state.range(1));
  SetLabel(state, options);
  tagIOD iod = IodOf(page);
  XOD xod;
  SLD sld;
  UDA uda;
  for (auto _ : state) {
    state.PauseTiming();
    CIod2Xod s1;
    Xod2Sld s2;
    s2.options = static_cast<uint16_t>(options & 1);
    const bool ok = s1.Execute(&iod, &xod) && s2.UnderstandLayout(&xod, &sld);
    state.ResumeTiming();
    Sld2Uda s3;
    s3.options = options;
    if (!ok || !s3.RestoreLayout(&sld, &uda)) {
      state.SkipWithError("a stage failed");
      return;
    }
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// Pages of many short lines (columns of three-character lines): the
// next-line searches of grow mode test every other line as an obstacle, so
// their cost grows faster than the number of lines. Arguments: the number
// of lines and the option word.
void BM_ShortLines(benchmark::State& state) {
  dstest::PageShape shape;
  shape.name = "short lines";
  shape.seed = 77;
  shape.linesPerColumn = 100;
  shape.columns = static_cast<int32_t>(state.range(0) / shape.linesPerColumn);
  shape.charsPerLine = 3;
  shape.paragraphLines = 0;
  shape.title = false;
  dstest::SyntheticPage page = dstest::MakePage(shape);
  const uint16_t options = static_cast<uint16_t>(state.range(1));
  state.SetLabel((options & OPTION_KEEP_REGIONS) ? "regions" : "grow");
  for (auto _ : state) {
    tagDSREQUEST req = page.Request(options);
    if (UnderstandDocStruct(&req) != DS_OK) {
      state.SkipWithError("UnderstandDocStruct failed");
      return;
    }
    SafeFreeNodes(req.outNodes);
  }
  state.counters["in"] = static_cast<double>(page.nodes.size());
}

void PageArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"page", "options"});
  const int64_t n = static_cast<int64_t>(dstest::StandardShapes().size());
  for (int64_t i = 0; i < n; ++i)
    for (int64_t opt : {0, 1, 2, 3}) b->Args({i, opt});
  b->Unit(benchmark::kMillisecond);
}

void Stage1Args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"page", "options"});
  const int64_t n = static_cast<int64_t>(dstest::StandardShapes().size());
  for (int64_t i = 0; i < n; ++i) b->Args({i, 0});
  b->Unit(benchmark::kMillisecond);
}

void StageArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"page", "options"});
  const int64_t n = static_cast<int64_t>(dstest::StandardShapes().size());
  for (int64_t i = 0; i < n; ++i)
    for (int64_t opt : {0, 1}) b->Args({i, opt});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Page)->Apply(PageArgs);
BENCHMARK(BM_Stage1)->Apply(Stage1Args);
BENCHMARK(BM_Stage2)->Apply(StageArgs);
BENCHMARK(BM_Stage3)->Apply(StageArgs);
BENCHMARK(BM_ShortLines)
    ->ArgNames({"lines", "options"})
    ->ArgsProduct({{400, 800, 1600, 3200}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* buildType = DOCSTRUCT_BENCH_BUILD_TYPE;
  std::printf("docstruct benchmarks, build type: %s\n", buildType[0] ? buildType : "(none)");
#if !defined(__OPTIMIZE__)
  std::printf("WARNING: this is not an optimised build; timings are not meaningful.\n");
#endif
#if !defined(NDEBUG)
  std::printf("WARNING: assertions are enabled.\n");
#endif
  benchmark::AddCustomContext("docstruct_build_type", buildType[0] ? buildType : "(none)");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
