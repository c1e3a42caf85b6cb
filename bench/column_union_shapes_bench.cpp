// Column union checks on the benchmark's shapes: the whole analysis of each
// page, both modes, with the union checks indexed and, unless --indexed,
// walking, side by side, outputs compared byte for byte. Each page is
// analysed exactly `runs` times in each form and mode, so an instruction
// count of a run under a profiler (callgrind's --toggle-collect on
// O2U::GenerateStructDoc or on the index's functions) compares between
// builds.
// Run: build/bench/column_union_shapes_bench [--runs=N] [--only=TEXT]
// [--mode=grow|regions] [--indexed]
// (N default 3: times are the minimum of N interleaved runs; --only keeps
// the pages whose name holds TEXT). Exits 1 when any output differs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/FormCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

double RunMs(const dstest::SyntheticPage& page, uint16_t options, uint32_t forms,
             dstest::FormRun& out) {
  return dstest::TimedRunWithForms(page.nodes, page.width, page.height, page.resolution, options,
                                   forms, &out);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string only;
  std::string mode;
  bool indexedOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
    } else if (std::strncmp(argv[i], "--mode=", 7) == 0) {
      mode = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--indexed") == 0) {
      indexedOnly = true;
    } else {
      std::fprintf(stderr, "usage: %s [--runs=N] [--only=TEXT] [--mode=grow|regions] [--indexed]\n",
                   argv[0]);
      return 2;
    }
  }
  std::printf("| page | mode | nodes | ms indexed | ms walking union checks | same bytes |\n");
  std::printf("|---|---|---:|---:|---:|---|\n");
  bool allSame = true;
  for (const dstest::PageShape& shape : dstest::BenchShapes()) {
    const std::string name = shape.name;
    if (!only.empty() && name.find(only) == std::string::npos) continue;
    const dstest::SyntheticPage page = dstest::MakePage(shape);
    for (const bool regions : {false, true}) {
      if (!mode.empty() && mode != (regions ? "regions" : "grow")) continue;
      uint16_t options = regions ? OPTION_KEEP_REGIONS : 0;
      if (shape.hangul) options = static_cast<uint16_t>(options | OPTION_KOREAN_WORDS);
      double indexedMs = 1e300, literalMs = 1e300;
      dstest::FormRun indexed, literal;
      for (int r = 0; r < runs; ++r) {
        indexedMs = std::min(indexedMs, RunMs(page, options, ds::kLiteralNone, indexed));
        if (!indexedOnly)
          literalMs = std::min(literalMs, RunMs(page, options, ds::kLiteralColumnUnion, literal));
      }
      const char* modeName = regions ? "regions" : "grow";
      if (indexedOnly) {
        std::printf("| %s | %s | %zu | %.2f | – | – |\n", name.c_str(), modeName,
                    page.nodes.size(), indexedMs);
        continue;
      }
      const bool same = dstest::CompareRuns(literal, indexed).empty();
      allSame = allSame && same;
      std::printf("| %s | %s | %zu | %.2f | %.2f | %s |\n", name.c_str(), modeName,
                  page.nodes.size(), indexedMs, literalMs, same ? "yes" : "NO");
    }
  }
  return allSame ? 0 : 1;
}
