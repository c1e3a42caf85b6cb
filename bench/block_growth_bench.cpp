// Text-block growth alone (Xod2Sld::GrowTextBlock on a freshly normalised
// first document, header and footer separation done) on the benchmark's
// page families at 5k, 20k and 60k input nodes: the minimum over
// interleaved rounds, in ms and ms per 1k input nodes, with the line
// searches indexed, and literal up to --literal-max nodes (default 20000;
// 0: none), whose trees must be the same slot for slot. A page whose
// growth runs out of tree slots (the family's 60k page may) says "failed".
//
// Run: build/bench/block_growth_bench [--rounds=N] [--filter=TEXT]
//      [--literal-max=N] [--size=5000|20000|60000] [--loop=SECONDS]
// (--filter: part of a family name, default the ordinary families long
// column, narrow columns and blank lines; --loop: only the indexed pass of
// the largest matching page, again and again for about that long, for a
// profiler).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  int rounds = 7;
  std::string filter;
  int32_t literalMax = 20000;
  double loopSeconds = 0;
  int32_t size = 0;  // 0: 5k, 20k and 60k
};

struct Grown {
  double ms = -1;
  XOD xod;
  SLD sld;
};

// Stage 1 and the header and footer separation, then the growth pass,
// timed; false when a stage fails.
bool Grow(dstest::SyntheticPage& page, uint32_t forms, Grown& out) {
  tagIOD iod;
  iod.nodes = page.nodes.data();
  iod.nodeCount = static_cast<int32_t>(page.nodes.size());
  iod.resolution = page.resolution;
  iod.pageWidth = page.width;
  iod.pageHeight = page.height;
  CIod2Xod stage1;
  if (!stage1.Execute(&iod, &out.xod)) return false;
  LNODE root;
  root.setKind(LN_ROOT);
  if (!out.sld.tree.AddRootSized(root, out.xod.tree.count + out.sld.tree.growBy)) return false;
  Xod2Sld stage2;
  stage2.literalForms = forms;
  if (!stage2.ApartHeaderFooter(&out.xod.tree, &out.sld.tree)) return false;
  const Clock::time_point t0 = Clock::now();
  const bool ok = stage2.GrowTextBlock(&out.xod.tree, &out.sld.tree);
  out.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  return ok;
}

bool SameTrees(const LTree& a, const LTree& b) {
  return a.count == b.count &&
         (a.count == 0 || std::memcmp(a.entries, b.entries, a.count * sizeof(LTree::Slot)) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* key) -> const char* {
      const size_t n = std::strlen(key);
      return a.compare(0, n, key) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--rounds=")) {
      s.rounds = std::max(1, std::atoi(v));
    } else if (const char* f = value("--filter=")) {
      s.filter = f;
    } else if (const char* m = value("--literal-max=")) {
      s.literalMax = std::atoi(m);
    } else if (const char* n = value("--size=")) {
      s.size = std::atoi(n);
    } else if (const char* l = value("--loop=")) {
      s.loopSeconds = std::atof(l);
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  std::vector<std::pair<std::string, dstest::SyntheticPage>> pages;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const std::string name = family.name;
    const bool chosen = s.filter.empty()
                            ? name == "long column" || name == "narrow columns" ||
                                  name == "blank lines"
                            : name.find(s.filter) != std::string::npos;
    if (!chosen) continue;
    for (int32_t size : {5000, 20000, 60000}) {
      if (s.size > 0 && size != s.size) continue;
      pages.emplace_back(name + "/" + std::to_string(size / 1000) + "k",
                         dstest::MakePage(dstest::SizedShape(family, size)));
    }
  }
  if (pages.empty()) return 0;
  if (s.loopSeconds > 0) {
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(s.loopSeconds));
    while (Clock::now() < end) {
      Grown g;
      Grow(pages.back().second, ds::kLiteralNone, g);
    }
    return 0;
  }
  std::printf("| page | nodes | growth ms literal | growth ms indexed | ms per 1k nodes | same |\n");
  std::printf("|---|---:|---:|---:|---:|---|\n");
  for (auto& [name, page] : pages) {
    const int32_t nodes = static_cast<int32_t>(page.nodes.size());
    const bool literal = s.literalMax > 0 && nodes <= s.literalMax;
    double best = 1e30, bestLiteral = 1e30;
    bool same = true, ok = true;
    for (int r = 0; r < s.rounds; ++r) {
      Grown indexed;
      ok = Grow(page, ds::kLiteralNone, indexed) && ok;
      best = std::min(best, indexed.ms);
      if (!literal) continue;
      Grown walked;
      ok = Grow(page, ds::kLiteralLineSearch, walked) && ok;
      bestLiteral = std::min(bestLiteral, walked.ms);
      same = same && SameTrees(indexed.sld.tree, walked.sld.tree);
    }
    char lit[48] = "–";
    if (literal) std::snprintf(lit, sizeof lit, "%.2f", bestLiteral);
    std::printf("| %s | %d | %s | %.2f | %.3f | %s |\n", name.c_str(), nodes, lit, best,
                best * 1000.0 / nodes, !ok ? "failed" : !literal ? "–" : same ? "yes" : "NO");
  }
  return 0;
}
