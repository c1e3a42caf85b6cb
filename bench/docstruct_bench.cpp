// Benchmarks of the whole analysis on synthetic pages (fixed seeds).
//
// Without a mode flag the program is a Google Benchmark binary:
//   BM_Page      the standard pages (tests/support/SyntheticPage.h) in the
//                four option words, through UnderstandDocStruct;
//   BM_Stage1/2/3  each stage alone on the standard pages;
//   BM_Shape     every benchmark shape (BenchShapes: body text, one region
//                per paragraph, grids of short lines, tiny type, narrow
//                columns, Korean, vertical, blank lines, negative and
//                large coordinates, header and footer bands, mixed pages,
//                the slowest pages found) in grow and region mode, with the
//                searches indexed (the library's own form);
//   BM_ShapeLiteral  the same with every search in its literal form, for
//                the pages of at most --literal-max input nodes (default
//                12000: the literal form of the large grids takes tens of
//                seconds a page);
//   BM_Floor     the floor of a page: decoding the input into the first
//                tree (stage 1's tree build) plus copying an output of the
//                page's size out (the driver's copy-out);
//   BM_Threads   pages per second of the 5k and 20k shapes (slow families
//                and pages over 100 ms left out) on 1, 2, 4 and
//                8 threads.
// Counters: "pages" (rate), "in" and "out" (input and output nodes),
// "msPer1k" (milliseconds per 1000 input nodes), "floorMs" and "xFloor"
// (the floor measured in the same run, and the page's ratio to it).
//
// Modes of our own (plain text, not Google Benchmark):
//   --table      a markdown table: shape, nodes, mode, ms literal, ms
//                indexed, ms per 1k nodes, floor, ratio to the floor, and
//                whether both forms gave the same bytes; then the rise of
//                the cost per node from the smallest to the largest size
//                of each family; then what is left of the goal (pages
//                over 30x the floor, pages over 100 ms, families whose
//                cost per node rises more than 1.5x, pages that did not
//                analyse). Minimum of interleaved runs.
//   --stages     the time of each stage, literal and indexed (minimum
//                of the rounds), to see where a page's time goes.
//   --scaling    pages per second at 1, 2, 4 and 8 threads.
//   --search=N   N random shapes of about --search-nodes input nodes
//                (default 15000; at most 65535), timed in both modes
//                (--search-modes=grow or regions: one of them; a page
//                that fails with code 2 is tried again smaller;
//                --search-seed=S draws other shapes); prints the slowest
//                with their parameters and stage times, to be added to
//                the benchmark's shapes and measured at every size.
//   --largest    for every family, the largest page of at most 60000
//                input nodes, in whole thousands, that analyses in both
//                modes (the size of the family's largest benchmark page).
// Options of the modes: --literal-max=N (pages above N input nodes run
// only indexed; 0: no literal runs), --literal-forms=MASK (the
// ds::LiteralForm bits of the literal column, default all, e.g. 0x180 for
// the stage-3 searches alone), --filter=TEXT (shapes whose name
// contains TEXT), --rounds=N (interleaved rounds per page, default 5),
// --budget=S (--table: the literal run of a larger size of a family is
// left out in a mode when the last size's literal run, grown with the
// square of the page, would take more than S seconds, and the whole page
// when its indexed run would; default 10),
// --seconds=S (--scaling: about how long one thread takes, default 2).
//
// Results only mean something in an optimised build; the program prints
// the build type and warns otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "platform/QPMemory.h"
#include "restore/Sld2Uda.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Options of the modes (see the file comment).
struct Settings {
  int64_t literalMax = 12000;
  uint32_t literalForms = ds::kLiteralAll;
  int32_t searchNodes = 15000;
  int32_t searchModes = 2;  // 0 grow, 1 regions, 2 both
  uint32_t searchSeed = 12345;
  double budgetMs = 10000;  // --table: larger sizes of a family and mode skipped beyond this
  std::string filter;
  int32_t rounds = 5;
  double seconds = 2.0;
};
Settings g_settings;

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

// The call's option word for a shape in grow or region mode: Korean pages
// are read with the Korean word rules.
uint16_t OptionsOf(const dstest::PageShape& shape, bool regions) {
  uint16_t o = regions ? OPTION_KEEP_REGIONS : 0;
  if (shape.hangul) o = static_cast<uint16_t>(o | OPTION_KOREAN_WORDS);
  return o;
}

const char* ModeName(uint16_t options) {
  return (options & OPTION_KEEP_REGIONS) ? "regions" : "grow";
}

// One whole call through the driver with the chosen literal forms, as
// UnderstandDocStruct makes it: the pipeline, then the copy-out and its
// release. Returns the result code; `out`, when given, receives the output.
int32_t Analyse(const dstest::SyntheticPage& page, uint16_t options, uint32_t literalForms,
                std::vector<QP_NODE_T>* out = nullptr) {
  O2U driver;
  driver.literalForms = literalForms;
  tagIOD iod = IodOf(page);
  if (!driver.GenerateStructDoc(&iod, options)) return driver.errorCode;
  QP_NODE_T* nodes = nullptr;
  int32_t count = 0;
  if (!driver.ConvertNodeArray(driver.GetFinalUda(), nodes, count)) return driver.errorCode;
  if (out != nullptr) out->assign(nodes, nodes + count);
  O2U::SafeFreeNodeArray(nodes);
  return DS_OK;
}

// The floor of a page: the input decoded into the first tree (stage 1's
// tree build, with the tree's release) and `output` copied out into the
// caller's array (with its release). Every analysis does at least this.
class Floor {
 public:
  Floor(const dstest::SyntheticPage& page, const std::vector<QP_NODE_T>& output) : page_(page) {
    for (const QP_NODE_T& n : output) uda_.Add(JNODE::FromNode(n));
  }
  // One run; false when the tree could not be built.
  bool Run() {
    XOD xod;
    CIod2Xod stage;
    tagIOD iod = IodOf(page_);
    if (!stage.BuildXod(&iod, &xod)) return false;
    QP_NODE_T* nodes = nullptr;
    int32_t count = 0;
    O2U driver;
    if (!driver.ConvertNodeArray(&uda_, nodes, count)) return false;
    benchmark::DoNotOptimize(nodes);
    O2U::SafeFreeNodeArray(nodes);
    return true;
  }
  // Minimum of `runs` runs, in milliseconds.
  double MinMs(int32_t runs) {
    double best = 1e300;
    for (int32_t i = 0; i < runs; ++i) {
      const Clock::time_point t0 = Clock::now();
      Run();
      best = std::min(best, MsSince(t0));
    }
    return best;
  }

 private:
  const dstest::SyntheticPage& page_;
  UDA uda_;
};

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
  std::snprintf(label, sizeof label, "%s/%s", PageName(state.range(0)), ModeName(options));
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

// ---------------------------------------------------------------------
// The benchmark shapes.

struct ShapePage {
  dstest::PageShape shape;
  dstest::SyntheticPage page;
};

const std::vector<ShapePage>& ShapePages() {
  static const std::vector<ShapePage> pages = [] {
    std::vector<ShapePage> v;
    for (const dstest::PageShape& s : dstest::BenchShapes()) v.push_back({s, dstest::MakePage(s)});
    return v;
  }();
  return pages;
}

bool Selected(const dstest::PageShape& shape) {
  return g_settings.filter.empty() || std::string(shape.name).find(g_settings.filter) != std::string::npos;
}

// BM_Shape and BM_ShapeLiteral: arguments are the shape's index and the
// region-mode flag; the literal forms are fixed per registration.
void RunShape(benchmark::State& state, uint32_t literalForms) {
  const ShapePage& sp = ShapePages()[static_cast<size_t>(state.range(0))];
  const uint16_t options = OptionsOf(sp.shape, state.range(1) != 0);
  char label[96];
  std::snprintf(label, sizeof label, "%s/%s", sp.shape.name, ModeName(options));
  state.SetLabel(label);
  std::vector<QP_NODE_T> out;
  if (Analyse(sp.page, options, literalForms, &out) != DS_OK) {
    state.SkipWithError("the analysis failed on this page");
    return;
  }
  Floor floor(sp.page, out);
  const double floorMs = floor.MinMs(5);
  double totalMs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    if (Analyse(sp.page, options, literalForms) != DS_OK) {
      state.SkipWithError("the analysis failed on this page");
      return;
    }
    totalMs += MsSince(t0);
  }
  const double n = static_cast<double>(sp.page.nodes.size());
  const double perPage = totalMs / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
  state.counters["in"] = n;
  state.counters["out"] = static_cast<double>(out.size());
  state.counters["msPer1k"] = perPage / n * 1000.0;
  state.counters["floorMs"] = floorMs;
  state.counters["xFloor"] = perPage / floorMs;
}

void BM_Shape(benchmark::State& state) { RunShape(state, ds::kLiteralNone); }
void BM_ShapeLiteral(benchmark::State& state) { RunShape(state, ds::kLiteralAll); }

void BM_Floor(benchmark::State& state) {
  const ShapePage& sp = ShapePages()[static_cast<size_t>(state.range(0))];
  state.SetLabel(sp.shape.name);
  std::vector<QP_NODE_T> out;
  if (Analyse(sp.page, OptionsOf(sp.shape, false), ds::kLiteralNone, &out) != DS_OK) {
    state.SkipWithError("the analysis failed on this page");
    return;
  }
  Floor floor(sp.page, out);
  for (auto _ : state) floor.Run();
  state.counters["in"] = static_cast<double>(sp.page.nodes.size());
}

// The pages of the thread benchmarks: the 5k and 20k size of every family
// but the slow ones, in both modes, that take at most 100 ms (so that the one a thread is
// still working on when the time is up weighs little).
struct Job {
  const dstest::SyntheticPage* page;
  uint16_t options;
};

std::vector<Job> ThreadJobs() {
  std::vector<Job> jobs;
  for (const ShapePage& sp : ShapePages()) {
    const std::string name = sp.shape.name;
    if (name.find("/5k") == std::string::npos && name.find("/20k") == std::string::npos) continue;
    if (name.compare(0, 5, "slow ") == 0) continue;  // seconds a page in grow mode
    if (!Selected(sp.shape)) continue;
    for (bool regions : {false, true}) {
      const Job job{&sp.page, OptionsOf(sp.shape, regions)};
      const Clock::time_point t0 = Clock::now();
      Analyse(*job.page, job.options, ds::kLiteralNone);
      if (MsSince(t0) <= 100) jobs.push_back(job);
    }
  }
  return jobs;
}

void BM_Threads(benchmark::State& state) {
  static const std::vector<Job> jobs = ThreadJobs();
  size_t next = static_cast<size_t>(state.thread_index()) * 7;
  for (auto _ : state) {
    const Job& j = jobs[next++ % jobs.size()];
    Analyse(*j.page, j.options, ds::kLiteralNone);
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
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

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("BM_Page", BM_Page)->Apply(PageArgs);
  benchmark::RegisterBenchmark("BM_Stage1", BM_Stage1)->Apply(Stage1Args);
  benchmark::RegisterBenchmark("BM_Stage2", BM_Stage2)->Apply(StageArgs);
  benchmark::RegisterBenchmark("BM_Stage3", BM_Stage3)->Apply(StageArgs);
  auto* indexed = benchmark::RegisterBenchmark("BM_Shape", BM_Shape);
  auto* literal = benchmark::RegisterBenchmark("BM_ShapeLiteral", BM_ShapeLiteral);
  auto* floor = benchmark::RegisterBenchmark("BM_Floor", BM_Floor);
  for (auto* b : {indexed, literal, floor}) {
    b->ArgNames({"shape", "regions"});
    b->Unit(benchmark::kMillisecond);
  }
  const std::vector<ShapePage>& pages = ShapePages();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!Selected(pages[i].shape)) continue;
    // The slowest shapes' largest pages take seconds a page; --table
    // measures them within its budget.
    const std::string name = pages[i].shape.name;
    const bool largest = name.find("/5k") == std::string::npos && name.find("/20k") == std::string::npos;
    if (name.compare(0, 5, "slow ") == 0 && largest) continue;
    const int64_t at = static_cast<int64_t>(i);
    floor->Args({at, 0});
    for (int64_t regions : {0, 1}) {
      indexed->Args({at, regions});
      if (static_cast<int64_t>(pages[i].page.nodes.size()) <= g_settings.literalMax)
        literal->Args({at, regions});
    }
  }
  benchmark::RegisterBenchmark("BM_Threads", BM_Threads)
      ->ThreadRange(1, 8)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

// ---------------------------------------------------------------------
// --table

struct Timing {
  int32_t code = 0;
  double ms = -1;  // minimum; -1 when not run
};

struct Row {
  const ShapePage* sp;
  uint16_t options;
  Timing literal, indexed;
  double floorMs = 0;
  bool same = true;
};

// Minimum time of one page in one form over the rounds, runs interleaved
// with the other form and the floor by the caller.
void TimeOnce(const ShapePage& sp, uint16_t options, uint32_t forms, Timing& t) {
  const Clock::time_point t0 = Clock::now();
  t.code = Analyse(sp.page, options, forms);
  const double ms = MsSince(t0);
  if (t.ms < 0 || ms < t.ms) t.ms = ms;
}

Row MeasureRow(const ShapePage& sp, uint16_t options, bool allowLiteral = true) {
  Row row{&sp, options, {}, {}, 0, true};
  std::vector<QP_NODE_T> outIndexed, outLiteral;
  row.indexed.code = Analyse(sp.page, options, ds::kLiteralNone, &outIndexed);
  const bool literal =
      allowLiteral && static_cast<int64_t>(sp.page.nodes.size()) <= g_settings.literalMax;
  if (literal) {
    // The first literal run gives the output to compare.
    const Clock::time_point t0 = Clock::now();
    row.literal.code = Analyse(sp.page, options, g_settings.literalForms, &outLiteral);
    row.literal.ms = MsSince(t0);
    row.same = row.literal.code == row.indexed.code && outLiteral.size() == outIndexed.size() &&
               std::memcmp(outLiteral.data(), outIndexed.data(),
                           outIndexed.size() * sizeof(QP_NODE_T)) == 0;
  }
  Floor floor(sp.page, outIndexed);
  row.floorMs = 1e300;
  // Pages slower than two seconds are timed by their first run alone.
  const Clock::time_point t0 = Clock::now();
  row.indexed.code = Analyse(sp.page, options, ds::kLiteralNone);
  row.indexed.ms = MsSince(t0);
  const bool indexedRounds = row.indexed.ms < 2000;
  const bool literalRounds = literal && row.literal.ms < 2000;
  for (int32_t r = 0; r < g_settings.rounds; ++r) {
    row.floorMs = std::min(row.floorMs, floor.MinMs(3));
    if (indexedRounds) TimeOnce(sp, options, ds::kLiteralNone, row.indexed);
    if (literalRounds) TimeOnce(sp, options, g_settings.literalForms, row.literal);
  }
  return row;
}

std::string Ms(const Timing& t) {
  if (t.ms < 0) return "–";
  char buf[48];
  if (t.code != DS_OK) {
    std::snprintf(buf, sizeof buf, "fails (%d)", t.code);
  } else if (t.ms >= 100) {
    std::snprintf(buf, sizeof buf, "%.0f", t.ms);
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", t.ms);
  }
  return buf;
}

// The goal every page is measured against: within kGoalRatio times the
// floor, no slower than kGoalMs, and the cost per node of each family
// rising at most kGoalRise times from its smallest page to its largest.
constexpr double kGoalRatio = 30;
constexpr double kGoalMs = 100;
constexpr double kGoalRise = 1.5;

// A page or family that misses the goal: its family and what it misses by
// ("20k grow 446×").
struct GoalMiss {
  std::string family;
  std::string what;
};

std::string FamilyOf(const char* name) {
  const std::string n = name;
  return n.substr(0, n.find('/'));
}

// One entry of the goal summary: the title and the count, then one line
// per family with its misses.
void PrintGoalLine(const char* title, const std::vector<GoalMiss>& misses) {
  std::printf("- %s: %zu\n", title, misses.size());
  for (size_t i = 0; i < misses.size(); ++i) {
    if (i > 0 && misses[i].family == misses[i - 1].family) continue;
    std::printf("  - %s:", misses[i].family.c_str());
    for (size_t j = i; j < misses.size() && misses[j].family == misses[i].family; ++j)
      std::printf("%s %s", j == i ? "" : ",", misses[j].what.c_str());
    std::printf("\n");
  }
}

// What is left of the goal after a table: the pages over the ratio, the
// pages over the time, the families whose cost per node rises too
// steeply, and the pages that did not analyse.
void PrintGoal(const std::vector<Row>& rows, const std::vector<GoalMiss>& steepFamilies) {
  std::vector<GoalMiss> overRatio, overMs, failed;
  for (const Row& r : rows) {
    const std::string name = r.sp->shape.name;
    const std::string family = FamilyOf(r.sp->shape.name);
    const std::string page = name.substr(family.size() + (family.size() < name.size() ? 1 : 0)) +
                             " " + ModeName(r.options);
    char what[96];
    if (r.indexed.code != DS_OK) {
      std::snprintf(what, sizeof what, "%s (code %d)", page.c_str(), r.indexed.code);
      failed.push_back({family, what});
      continue;
    }
    const double ratio = r.indexed.ms / r.floorMs;
    if (ratio > kGoalRatio) {
      std::snprintf(what, sizeof what, "%s %.0f×", page.c_str(), ratio);
      overRatio.push_back({family, what});
    }
    if (r.indexed.ms > kGoalMs) {
      std::snprintf(what, sizeof what, "%s %.0f ms", page.c_str(), r.indexed.ms);
      overMs.push_back({family, what});
    }
  }
  std::printf("\nGoal (%zu pages measured):\n", rows.size());
  char title[96];
  std::snprintf(title, sizeof title, "pages over %.0f× the floor", kGoalRatio);
  PrintGoalLine(title, overRatio);
  std::snprintf(title, sizeof title, "pages over %.0f ms", kGoalMs);
  PrintGoalLine(title, overMs);
  std::snprintf(title, sizeof title, "families whose cost per node rises over %.1f×", kGoalRise);
  PrintGoalLine(title, steepFamilies);
  if (!failed.empty()) PrintGoalLine("pages that did not analyse", failed);
}

int RunTable() {
  std::vector<Row> rows;
  std::printf("| shape | nodes | mode | ms literal | ms indexed | ms per 1k nodes | floor ms | "
              "ratio to floor | same bytes |\n");
  std::printf("|---|---:|---|---:|---:|---:|---:|---:|---|\n");
  // Per "<family>/<mode>": the nodes and time of its last page measured.
  struct Last {
    std::string key;
    double nodes;
    double ms;         // indexed run
    double literalMs;  // literal run, below 0 when it was left out
  };
  std::vector<Last> lastSeen;
  for (const ShapePage& sp : ShapePages()) {
    if (!Selected(sp.shape)) continue;
    const std::string family = FamilyOf(sp.shape.name);
    for (bool regions : {false, true}) {
      const uint16_t options = OptionsOf(sp.shape, regions);
      const std::string key = family + "/" + ModeName(options);
      const double n = static_cast<double>(sp.page.nodes.size());
      auto seen = std::find_if(lastSeen.begin(), lastSeen.end(),
                               [&](const Last& l) { return l.key == key; });
      // The literal run is left out when the last size's, grown with the
      // square of the page, would take longer than the budget; the whole
      // page when the indexed run would.
      bool allowLiteral = true;
      if (seen != lastSeen.end()) {
        const double growth = (n / seen->nodes) * (n / seen->nodes);
        const double expected = seen->ms * growth;
        if (expected > g_settings.budgetMs) {
          std::printf("| %s | %zu | %s | | | | | | left out: over %.0f s expected |\n",
                      sp.shape.name, sp.page.nodes.size(), ModeName(options), expected / 1000.0);
          continue;
        }
        allowLiteral = seen->literalMs >= 0 && seen->literalMs * growth <= g_settings.budgetMs;
      }
      const Row row = MeasureRow(sp, options, allowLiteral);
      const double literalMs = row.literal.ms;
      if (seen == lastSeen.end()) {
        lastSeen.push_back({key, n, row.indexed.ms, literalMs});
      } else {
        *seen = {key, n, row.indexed.ms, literalMs};
      }
      char per1k[32] = "–";
      char ratio[32] = "–";
      if (row.indexed.code == DS_OK) {
        std::snprintf(per1k, sizeof per1k, "%.3f", row.indexed.ms / n * 1000.0);
        std::snprintf(ratio, sizeof ratio, "%.1f", row.indexed.ms / row.floorMs);
      }
      std::printf("| %s | %zu | %s | %s | %s | %s | %.3f | %s | %s |\n", sp.shape.name,
                  sp.page.nodes.size(), ModeName(row.options), Ms(row.literal).c_str(),
                  Ms(row.indexed).c_str(), per1k, row.floorMs, ratio,
                  row.literal.ms < 0 ? "–" : row.same ? "yes" : "NO");
      std::fflush(stdout);
      rows.push_back(row);
    }
  }
  // The rise of the cost per node within each family and mode, from its
  // smallest page to its largest.
  std::printf("\n| family | mode | nodes | ms per 1k nodes | rise |\n|---|---|---|---|---:|\n");
  const auto family = [](const Row& r) { return FamilyOf(r.sp->shape.name); };
  const auto per1k = [](const Row& r) {
    return r.indexed.ms / static_cast<double>(r.sp->page.nodes.size()) * 1000.0;
  };
  int failures = 0;
  std::vector<GoalMiss> steepFamilies;  // rise above kGoalRise
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].same) ++failures;
    if (rows[i].indexed.code != DS_OK) continue;
    bool first = true, later = false;
    size_t last = i;
    for (size_t j = 0; j < rows.size(); ++j) {
      if (j == i || family(rows[j]) != family(rows[i]) || rows[j].options != rows[i].options ||
          rows[j].indexed.code != DS_OK)
        continue;
      if (j < i) first = false;
      if (j > i) {
        later = true;
        last = j;
      }
    }
    if (!first || !later) continue;
    const double rise = per1k(rows[last]) / per1k(rows[i]);
    std::printf("| %s | %s | %zu → %zu | %.3f → %.3f | %.2f× |\n", family(rows[i]).c_str(),
                ModeName(rows[i].options), rows[i].sp->page.nodes.size(),
                rows[last].sp->page.nodes.size(), per1k(rows[i]), per1k(rows[last]), rise);
    if (rise > kGoalRise) {
      char what[64];
      std::snprintf(what, sizeof what, "%s %.2f×", ModeName(rows[i].options), rise);
      steepFamilies.push_back({family(rows[i]), what});
    }
  }
  PrintGoal(rows, steepFamilies);
  if (failures > 0) std::printf("\n%d page(s) gave different bytes in the two forms\n", failures);
  return failures > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------
// --stages

struct StageMs {
  double ms[3] = {1e300, 1e300, 1e300};
};

// One run of the three stages with the given literal forms, each timed;
// keeps the minimum per stage in `t`. False when a stage failed.
bool TimeStages(const dstest::SyntheticPage& page, uint16_t options, uint32_t forms, StageMs& t) {
  tagIOD iod = IodOf(page);
  XOD xod;
  SLD sld;
  UDA uda;
  CIod2Xod s1;
  Xod2Sld s2;
  Sld2Uda s3;
  s1.options = options;
  s2.options = static_cast<uint16_t>(options & 1);
  s3.options = options;
  s1.literalForms = s2.literalForms = s3.literalForms = forms;
  Clock::time_point t0 = Clock::now();
  if (!s1.Execute(&iod, &xod)) return false;
  t.ms[0] = std::min(t.ms[0], MsSince(t0));
  t0 = Clock::now();
  if (!s2.UnderstandLayout(&xod, &sld)) return false;
  t.ms[1] = std::min(t.ms[1], MsSince(t0));
  t0 = Clock::now();
  if (!s3.RestoreLayout(&sld, &uda)) return false;
  t.ms[2] = std::min(t.ms[2], MsSince(t0));
  return true;
}

int RunStages() {
  std::printf("| shape | mode | literal: stage 1 | stage 2 | stage 3 | indexed: stage 1 | stage 2 | "
              "stage 3 |\n|---|---|---:|---:|---:|---:|---:|---:|\n");
  for (const ShapePage& sp : ShapePages()) {
    if (!Selected(sp.shape)) continue;
    for (bool regions : {false, true}) {
      const uint16_t options = OptionsOf(sp.shape, regions);
      const bool literal = static_cast<int64_t>(sp.page.nodes.size()) <= g_settings.literalMax;
      StageMs lit, idx;
      bool ok = true;
      for (int32_t r = 0; r < g_settings.rounds && ok; ++r) {
        ok = TimeStages(sp.page, options, ds::kLiteralNone, idx) &&
             (!literal || TimeStages(sp.page, options, g_settings.literalForms, lit));
      }
      if (!ok) {
        std::printf("| %s | %s | a stage failed |\n", sp.shape.name, ModeName(options));
        continue;
      }
      const auto cell = [&](const StageMs& m, int i) {
        char buf[32];
        if (!literal && &m == &lit) return std::string("–");
        std::snprintf(buf, sizeof buf, "%.2f", m.ms[i]);
        return std::string(buf);
      };
      std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", sp.shape.name, ModeName(options),
                  cell(lit, 0).c_str(), cell(lit, 1).c_str(), cell(lit, 2).c_str(),
                  cell(idx, 0).c_str(), cell(idx, 1).c_str(), cell(idx, 2).c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------
// --scaling

int RunScaling() {
  const std::vector<Job> jobs = ThreadJobs();
  if (jobs.empty()) return 1;
  // Every thread analyses the whole list the same number of times, so
  // each thread count does the same work per thread; the count of passes
  // is chosen so that one thread takes about --seconds.
  const Clock::time_point probe = Clock::now();
  for (const Job& j : jobs) Analyse(*j.page, j.options, ds::kLiteralNone);
  const double passMs = std::max(1.0, MsSince(probe));
  const int32_t passes = std::max(1, static_cast<int32_t>(g_settings.seconds * 1000.0 / passMs));
  std::printf("%zu pages (the 5k and 20k shapes, both modes, of at most 100 ms), %d passes "
              "over them per thread\n\n",
              jobs.size(), passes);
  std::printf("| threads | pages per second | speed-up |\n|---:|---:|---:|\n");
  double one = 0;
  for (int threads : {1, 2, 4, 8}) {
    std::vector<std::thread> pool;
    const Clock::time_point t0 = Clock::now();
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        const size_t start = static_cast<size_t>(t) * 7;
        for (int32_t p = 0; p < passes; ++p)
          for (size_t k = 0; k < jobs.size(); ++k) {
            const Job& j = jobs[(start + k) % jobs.size()];
            Analyse(*j.page, j.options, ds::kLiteralNone);
          }
      });
    }
    for (std::thread& th : pool) th.join();
    const double pages = static_cast<double>(threads) * passes * static_cast<double>(jobs.size());
    const double rate = pages / (MsSince(t0) / 1000.0);
    if (threads == 1) one = rate;
    std::printf("| %d | %.1f | %.2f× |\n", threads, rate, rate / one);
    std::fflush(stdout);
  }
  return 0;
}

// ---------------------------------------------------------------------
// --search=N

class SearchRng {
 public:
  explicit SearchRng(uint32_t seed) : s_(seed) {}
  int32_t In(int32_t lo, int32_t hi) {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return lo + static_cast<int32_t>(s_ % static_cast<uint32_t>(hi - lo + 1));
  }
  bool Chance(int32_t percent) { return In(0, 99) < percent; }

 private:
  uint32_t s_;
};

// A random shape at its base parameters (linesPerColumn is set by the
// search's sizing). Besides ordinary text it draws the shapes that load
// particular searches: short and one-line regions, tables of many cells
// sized with the page, pictures, empty text regions and tables without
// cells breaking the columns, pictures along the bottom,
// headings inside the columns, running heads and footers of many lines,
// vertical text beside or instead of horizontal, Hangul, lines of blanks
// and coordinates moved below 0 or to the ends of the 32-bit range.
dstest::PageShape RandomShape(SearchRng& r, uint32_t seed) {
  dstest::PageShape s;
  s.name = "search";
  s.seed = seed;
  s.columns = r.Chance(30) ? r.In(1, 4) : r.In(5, 60);
  s.charsPerLine = r.Chance(50) ? r.In(2, 12) : r.In(13, 100);
  s.paragraphLines = r.In(0, 12);
  s.regionLines = r.Chance(50) ? 0 : r.Chance(30) ? 1 : r.In(2, 12);
  s.title = r.Chance(50);
  s.verticalLines = r.Chance(15) ? r.In(1, 20) : 0;
  if (r.Chance(20)) {
    s.tableRows = r.In(1, 30);
    s.tableCols = r.In(1, 8);
  } else if (r.Chance(10)) {
    s.tableFollowsLines = true;
    s.tableCols = r.In(1, 24);
    s.cellLines = r.In(1, 4);
  }
  s.pictures = r.Chance(20) ? r.In(1, 6) : r.Chance(5) ? r.In(7, 40) : 0;
  if (r.Chance(5)) {  // pictures sized with the page, in a row or stepping down
    s.picturesFollowLines = true;
    s.pictureStepY = r.Chance(50) ? 0 : r.In(1, 400);
    if (r.Chance(50)) s.columns = 0;
  }
  s.pictureEvery = r.Chance(15) ? r.In(2, 20) : 0;
  s.emptyRegionEvery = r.Chance(5) ? r.In(1, 10) : 0;
  s.emptyTableEvery = r.Chance(5) ? r.In(1, 10) : 0;
  s.headingEvery = r.Chance(15) ? r.In(3, 30) : 0;
  s.hangul = r.Chance(20);
  s.charWidth = r.Chance(30) ? r.In(1, 6) : r.In(7, 40);
  s.charHeight = std::max(1, s.charWidth + r.In(-4, 12));
  s.linePitch = s.charHeight + (r.Chance(30) ? r.In(0, 3) : r.In(4, 60));
  s.skewPerMille = r.Chance(20) ? r.In(-30, 30) : 0;
  s.headerFooter = r.Chance(30);
  s.bandLines = r.Chance(20) ? r.In(7, 200) : r.In(1, 6);
  s.blankEvery = r.Chance(20) ? r.In(2, 10) : 0;
  s.verticalText = r.Chance(20);
  if (r.Chance(20)) {
    const int32_t offsets[] = {-100000,  -5000,          -200,           1 << 16,
                               1 << 24,  2000000000,     -2000000000,    INT32_MAX - 1000,
                               INT32_MIN + 1000};
    s.offsetX = offsets[r.In(0, 8)];
    s.offsetY = offsets[r.In(0, 8)];
  }
  return s;
}

void PrintShape(const dstest::PageShape& s) {
  std::printf(
      "  {seed %u, columns %d, linesPerColumn %d, charsPerLine %d, paragraphLines %d, "
      "regionLines %d, title %d, verticalLines %d, table %dx%d%s, cellLines %d, pictures %d%s, "
      "pictureStepY %d, pictureEvery %d, emptyRegionEvery %d, emptyTableEvery %d, "
      "headingEvery %d, hangul %d, char %dx%d, linePitch %d, "
      "skew %d, headerFooter %d, bandLines %d, blankEvery %d, verticalText %d, offset (%d, %d)}\n",
      s.seed, s.columns, s.linesPerColumn, s.charsPerLine, s.paragraphLines, s.regionLines,
      s.title, s.verticalLines, s.tableFollowsLines ? s.linesPerColumn : s.tableRows, s.tableCols,
      s.tableFollowsLines ? " (rows follow the lines)" : "", s.cellLines,
      s.picturesFollowLines ? s.linesPerColumn : s.pictures,
      s.picturesFollowLines ? " (follow the lines)" : "", s.pictureStepY, s.pictureEvery,
      s.emptyRegionEvery, s.emptyTableEvery, s.headingEvery, s.hangul, s.charWidth, s.charHeight, s.linePitch,
      s.skewPerMille, s.headerFooter, s.bandLines, s.blankEvery, s.verticalText, s.offsetX,
      s.offsetY);
}

int RunSearch(int32_t tries) {
  struct Found {
    dstest::PageShape shape;
    size_t nodes;
    uint16_t options;
    double ms;
    double floorMs;
  };
  std::vector<Found> found;
  SearchRng r(g_settings.searchSeed);
  // Seeds of the shapes: 1000 on from the default search seed, so the
  // shapes it found keep their seeds; another search seed numbers them on
  // from its own value.
  const uint32_t firstSeed = g_settings.searchSeed == 12345 ? 1000u : g_settings.searchSeed;
  for (int32_t i = 0; i < tries; ++i) {
    const dstest::PageShape base = RandomShape(r, firstSeed + static_cast<uint32_t>(i));
    for (bool regions : {false, true}) {
      if (g_settings.searchModes != 2 && g_settings.searchModes != (regions ? 1 : 0)) continue;
      const uint16_t options = OptionsOf(base, regions);
      // A page whose second document outgrows a tree (code 2) is tried
      // again smaller, so that the search measures the largest page of
      // the shape that the library still analyses.
      int32_t target = g_settings.searchNodes;
      for (int32_t attempt = 0; attempt < 6; ++attempt, target = target * 85 / 100) {
        const dstest::PageShape s = dstest::SizedShape(base, target);
        const dstest::SyntheticPage page = dstest::MakePage(s);
        if (page.nodes.size() > 65535) continue;
        std::vector<QP_NODE_T> out;
        const Clock::time_point t0 = Clock::now();
        const int32_t code = Analyse(page, options, ds::kLiteralNone, &out);
        const double ms = MsSince(t0);
        if (code == DS_ERR_NO_MEMORY) continue;
        if (code != DS_OK) break;
        Floor floor(page, out);
        found.push_back({s, page.nodes.size(), options, ms, floor.MinMs(3)});
        std::printf("%4d %6zu nodes %-7s %9.2f ms %7.1fx\n", i, page.nodes.size(),
                    ModeName(options), ms, ms / found.back().floorMs);
        std::fflush(stdout);
        break;
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.ms > b.ms; });
  for (bool regions : {false, true}) {
    std::printf("\nslowest pages in %s mode:\n", regions ? "region" : "grow");
    int listed = 0;
    for (const Found& f : found) {
      if (((f.options & OPTION_KEEP_REGIONS) != 0) != regions) continue;
      if (listed++ == 8) break;
      StageMs stages;
      TimeStages(dstest::MakePage(f.shape), f.options, ds::kLiteralNone, stages);
      std::printf("%.2f ms, %zu nodes, %.1f x the floor; stages %.2f / %.2f / %.2f ms:\n", f.ms,
                  f.nodes, f.ms / f.floorMs, stages.ms[0], stages.ms[1], stages.ms[2]);
      PrintShape(f.shape);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------
// --largest

// True when the family's page of about `target` input nodes analyses in
// both modes.
bool FitsBothModes(const dstest::PageShape& family, int32_t target) {
  const dstest::SyntheticPage page = dstest::MakePage(dstest::SizedShape(family, target));
  if (page.nodes.size() > 65535) return false;
  for (bool regions : {false, true})
    if (Analyse(page, OptionsOf(family, regions), ds::kLiteralNone) != DS_OK) return false;
  return true;
}

// For every family, the largest page of at most 60000 input nodes, in
// whole thousands, that analyses in both modes (a page fails with code 2
// when its second document needs more than the 65535 slots of a tree):
// the size dstest::BenchShapes gives the family's largest page. Whether a
// page fits does not always fall with its size (a few more lines may
// close a column that saved slots), so every size is tried from the top.
int RunLargest() {
  std::printf("| family | largest size | nodes |\n|---|---:|---:|\n");
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    if (!Selected(family)) continue;
    int32_t target = 60000;
    while (target > 1000 && !FitsBothModes(family, target)) target -= 1000;
    const size_t nodes = dstest::MakePage(dstest::SizedShape(family, target)).nodes.size();
    std::printf("| %s | %d | %zu |\n", family.name, target, nodes);
    std::fflush(stdout);
  }
  return 0;
}

// Takes our own flags out of argv; the rest goes to Google Benchmark.
// Returns the mode: 0 benchmarks, 1 table, 2 scaling, 3 search, 4 stages,
// 5 largest.
int ParseFlags(int& argc, char** argv, int32_t& searchTries) {
  int mode = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const char* flag) -> const char* {
      const size_t n = std::strlen(flag);
      return a.compare(0, n, flag) == 0 ? argv[i] + n : nullptr;
    };
    if (a == "--table") {
      mode = 1;
    } else if (a == "--scaling") {
      mode = 2;
    } else if (a == "--stages") {
      mode = 4;
    } else if (a == "--largest") {
      mode = 5;
    } else if (const char* tries = value("--search=")) {
      mode = 3;
      searchTries = std::atoi(tries);
    } else if (const char* forms = value("--literal-forms=")) {
      g_settings.literalForms = static_cast<uint32_t>(std::strtoul(forms, nullptr, 0));
    } else if (const char* budget = value("--budget=")) {
      g_settings.budgetMs = std::atof(budget) * 1000.0;
    } else if (const char* modes = value("--search-modes=")) {
      const std::string m = modes;
      g_settings.searchModes = m == "grow" ? 0 : m == "regions" ? 1 : 2;
    } else if (const char* seed = value("--search-seed=")) {
      g_settings.searchSeed = std::max(1u, static_cast<uint32_t>(std::strtoul(seed, nullptr, 0)));
    } else if (const char* size = value("--search-nodes=")) {
      g_settings.searchNodes = std::min(65535, std::max(100, std::atoi(size)));
    } else if (const char* max = value("--literal-max=")) {
      g_settings.literalMax = std::atoll(max);
    } else if (const char* text = value("--filter=")) {
      g_settings.filter = text;
    } else if (const char* rounds = value("--rounds=")) {
      g_settings.rounds = std::max(1, std::atoi(rounds));
    } else if (const char* seconds = value("--seconds=")) {
      g_settings.seconds = std::max(0.1, std::atof(seconds));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return mode;
}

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
  int32_t searchTries = 0;
  switch (ParseFlags(argc, argv, searchTries)) {
    case 1:
      return RunTable();
    case 2:
      return RunScaling();
    case 3:
      return RunSearch(searchTries);
    case 4:
      return RunStages();
    case 5:
      return RunLargest();
    default:
      break;
  }
  RegisterBenchmarks();
  benchmark::AddCustomContext("docstruct_build_type", buildType[0] ? buildType : "(none)");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
