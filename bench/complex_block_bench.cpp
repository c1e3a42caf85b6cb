// Complex text blocks, indexed against literal: the whole analysis in grow
// mode (where the complex-block passes run) of the benchmark pages on which
// complex blocks weigh most, with the complex-block passes in their
// indexed form and in their literal form, side by side; the difference of
// the two columns is what the indexed passes save. Each page is analysed
// exactly `runs` times in each form, so an instruction count of a run
// under a profiler (callgrind's --toggle-collect on the passes) compares
// between builds. Outputs of both forms are compared byte for byte.
// Run: build/bench/complex_block_bench [--runs=N] [--only=TEXT]
// [--indexed] (N default 3: times are the minimum of N interleaved runs;
// --only keeps the pages whose name holds TEXT; --indexed runs the indexed
// form only). Exits 1 when any output differs.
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

// The families whose complex blocks absorb the most, and two ordinary ones.
bool Wanted(const std::string& family) {
  for (const char* name :
       {"slow touching lines", "slow vertical headings", "slow picture row", "slow far coordinates",
        "slow picture breaks", "slow short lines", "slow dense columns", "long column",
        "narrow columns"})
    if (family.rfind(name, 0) == 0) return true;
  return false;
}

double RunMs(const dstest::SyntheticPage& page, uint16_t options, uint32_t forms,
             dstest::FormRun& out) {
  return dstest::TimedRunWithForms(page.nodes, page.width, page.height, page.resolution, options,
                                   forms, &out);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::string only;
  bool indexedOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--indexed") == 0) {
      indexedOnly = true;
    } else {
      std::fprintf(stderr, "usage: %s [--runs=N] [--only=TEXT] [--indexed]\n", argv[0]);
      return 2;
    }
  }
  std::printf("| page | nodes | ms indexed | ms literal complex blocks | same bytes |\n");
  std::printf("|---|---:|---:|---:|---|\n");
  bool allSame = true;
  for (const dstest::PageShape& shape : dstest::BenchShapes()) {
    const std::string name = shape.name;
    if (!Wanted(name) || (!only.empty() && name.find(only) == std::string::npos)) continue;
    const dstest::SyntheticPage page = dstest::MakePage(shape);
    const uint16_t options = shape.hangul ? OPTION_KOREAN_WORDS : 0;  // grow mode
    double indexedMs = 1e300, literalMs = 1e300;
    dstest::FormRun indexed, literal;
    for (int r = 0; r < runs; ++r) {
      indexedMs = std::min(indexedMs, RunMs(page, options, ds::kLiteralNone, indexed));
      if (!indexedOnly)
        literalMs = std::min(literalMs, RunMs(page, options, ds::kLiteralComplexBlock, literal));
    }
    const bool same = indexedOnly || dstest::CompareRuns(literal, indexed).empty();
    allSame = allSame && same;
    if (indexedOnly) {
      std::printf("| %s | %zu | %.2f | – | – |\n", name.c_str(), page.nodes.size(), indexedMs);
    } else {
      std::printf("| %s | %zu | %.2f | %.2f | %s |\n", name.c_str(), page.nodes.size(), indexedMs,
                  literalMs, same ? "yes" : "NO");
    }
  }
  return allSame ? 0 : 1;
}
