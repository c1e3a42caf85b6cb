// The passes of stage 1 and stage 3 each timed on its own, on the
// benchmark's pages in both modes: stage 1 whole (with, for comparison,
// its tree build alone on storage already touched), stage 3 pass by pass in the stage's order (line spacing,
// line tails, line heads, sections, paragraphs, reading order, output
// records). Every round analyses the page afresh (stage 2 untimed between
// them), so each pass meets the tree it meets in a call; per pass the
// minimum over the rounds, in ms and in ns per input node.
//
// Run: build/bench/stage_passes_bench [rounds [filter]]
// (rounds default 9; filter: part of a shape name, default the 60k pages
// of the ordinary families).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "restore/Sld2Uda.h"
#include "support/SyntheticPage.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPasses = 9;
const char* const kPassNames[kPasses] = {"build alone", "stage 1",   "line space",
                                         "tails",    "heads",           "sections",
                                         "paragraphs", "order",         "output"};

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One analysis with every pass timed; false when a stage failed.
bool TimePasses(const dstest::SyntheticPage& page, uint16_t options, double* best) {
  // The driver only holds the page description here; the stages run apart.
  O2U holder;
  holder.SetIodData(const_cast<QP_NODE_T*>(page.nodes.data()), static_cast<int32_t>(page.nodes.size()),
                    page.resolution, page.height, page.width);
  const tagIOD& iod = holder.iod;
  double ms[kPasses] = {};

  // Stage 1 whole, as the driver runs it.
  XOD xod;
  CIod2Xod stage1;
  stage1.options = options;
  Clock::time_point t0 = Clock::now();
  if (!stage1.Execute(&iod, &xod)) return false;
  ms[1] = MsSince(t0);

  SLD sld;
  Xod2Sld stage2;
  stage2.options = static_cast<uint16_t>(options & OPTION_KEEP_REGIONS);
  if (!stage2.UnderstandLayout(&xod, &sld)) return false;
  xod.Free();

  // Stage 3 in the order of Sld2Uda::RestoreLayout.
  Sld2Uda stage3;
  stage3.options = options;
  UDA uda;
  LTree* tree = &sld.tree;
  auto timed = [&](int pass, auto&& run) {
    const Clock::time_point s = Clock::now();
    const bool ok = run();
    ms[pass] = MsSince(s);
    return ok;
  };
  uda.RemoveAll();
  timed(2, [&] {
    if ((options & OPTION_KEEP_REGIONS) == 0) stage3.NormalizeLineSpace(tree);
    return true;
  });
  timed(3, [&] { return stage3.NormalizeLineTail(tree), true; });
  timed(4, [&] { return stage3.NormalizeLineHead(tree), true; });
  if (!timed(5, [&] { return stage3.CutSection(tree); })) return false;
  if (!timed(6, [&] { return stage3.CoinPara(tree); })) return false;
  timed(7, [&] { return stage3.AdjustLNodeSequence(tree), true; });
  if (!timed(8, [&] { return stage3.BuildUda(&sld, &uda); })) return false;
  sld.Free();
  // The tree build alone, on storage the call has touched already.
  XOD probe;
  CIod2Xod build;
  t0 = Clock::now();
  if (!build.BuildXod(&iod, &probe)) return false;
  ms[0] = MsSince(t0);
  for (int i = 0; i < kPasses; ++i) best[i] = std::min(best[i], ms[i]);
  return true;
}

bool Wanted(const std::string& name, const char* filter) {
  if (filter != nullptr) return name.find(filter) != std::string::npos;
  if (name.find("/60k") == std::string::npos || name.rfind("slow", 0) == 0) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const char* filter = argc > 2 ? argv[2] : nullptr;
  std::printf("| shape | mode | nodes |");
  for (const char* name : kPassNames) std::printf(" %s |", name);
  std::printf(" stage 1 ns/node | stage 3 ns/node |\n|---|---|---:|");
  for (int i = 0; i < kPasses + 2; ++i) std::printf("---:|");
  std::printf("\n");
  for (const dstest::PageShape& s : dstest::BenchShapes()) {
    if (!Wanted(s.name, filter)) continue;
    const dstest::SyntheticPage page = dstest::MakePage(s);
    for (const bool regions : {false, true}) {
      uint16_t options = regions ? OPTION_KEEP_REGIONS : 0;
      if (s.hangul) options = static_cast<uint16_t>(options | OPTION_KOREAN_WORDS);
      double best[kPasses];
      std::fill(best, best + kPasses, 1e300);
      bool ok = true;
      for (int r = 0; r < rounds && ok; ++r) ok = TimePasses(page, options, best);
      const char* mode = regions ? "regions" : "grow";
      if (!ok) {
        std::printf("| %s | %s | a stage failed |\n", s.name, mode);
        continue;
      }
      const double n = static_cast<double>(page.nodes.size());
      std::printf("| %s | %s | %zu |", s.name, mode, page.nodes.size());
      double stage3 = 0;
      for (int i = 0; i < kPasses; ++i) {
        std::printf(" %.3f |", best[i]);
        if (i >= 2) stage3 += best[i];
      }
      std::printf(" %.1f | %.1f |\n", best[1] * 1e6 / n, stage3 * 1e6 / n);
      std::fflush(stdout);
    }
  }
  return 0;
}
