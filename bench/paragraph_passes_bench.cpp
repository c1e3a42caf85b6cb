// The two paragraph passes of stage 3 (paragraph ends, then paragraphs)
// against the amount of the page they work on. Both passes only look at
// the lines of column sets, and the column-end marking only at the lines
// of each column's last text block; how much of a page that is depends on
// how stage 2 grouped it, not on the page's node count. So the table gives,
// beside ms and ns per input node, the column sets, columns, lines of the
// sets (as the next-line walk meets them) and lines of the columns' last
// text blocks, and the cost per set line: when that stays flat from the
// small to the large page of a family, a rise of the cost per node is the
// page's shape, not a search growing with the page.
//
// Run: build/bench/paragraph_passes_bench [rounds [filter]]
// (rounds default 9; filter: part of a shape name, default the slow
// families). Per pass the minimum over the rounds; every round analyses
// the page afresh up to the paragraph passes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "restore/ColumnFinder.h"
#include "restore/LineWalk.h"
#include "restore/Sld2Uda.h"
#include "support/SyntheticPage.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SetShape {
  int32_t sets = 0;
  int32_t columns = 0;
  int32_t setLines = 0;        // lines the next-line walk of the sets meets
  int32_t lastBlockLines = 0;  // children of the last text block of each column
};

bool IsTextBlock(uint16_t kind) { return kind == LN_HTEXTBLOCK || kind == LN_VTEXTBLOCK; }

SetShape Measure(LTree* tree) {
  SetShape s;
  ColumnFinder finder;
  if (!finder.Execute(tree)) return s;
  for (int32_t i = 0; i < finder.columnSets.count; ++i) {
    const uint16_t set = finder.columnSets[i];
    const uint16_t kind = tree->GetAt(set).kind();
    if (kind != LN_HCOLUMNSET && kind != LN_VCOLUMNSET) continue;
    ++s.sets;
    const LineWalk walk(tree, set, true);
    for (uint16_t l = walk.First(); l != ds::kNoNode; l = walk.NextAfter(l)) ++s.setLines;
    for (uint16_t c = tree->GetFirstChildId(set); tree->IsLive(c); c = tree->GetNextId(c)) {
      ++s.columns;
      uint16_t last = ds::kNoNode;
      for (uint16_t b = tree->GetFirstChildId(c); tree->IsLive(b); b = tree->GetNextId(b)) {
        if (IsTextBlock(tree->GetAt(b).kind())) last = b;
      }
      for (uint16_t l = tree->GetFirstChildId(last); tree->IsLive(l); l = tree->GetNextId(l))
        ++s.lastBlockLines;
    }
  }
  return s;
}

// One analysis up to the paragraph passes, both timed; false when a stage
// failed.
bool TimePasses(const dstest::SyntheticPage& page, uint16_t options, SetShape* shape,
                double* sections, double* paragraphs) {
  O2U holder;
  holder.SetIodData(const_cast<QP_NODE_T*>(page.nodes.data()), static_cast<int32_t>(page.nodes.size()),
                    page.resolution, page.height, page.width);
  XOD xod;
  CIod2Xod stage1;
  stage1.options = options;
  if (!stage1.Execute(&holder.iod, &xod)) return false;
  SLD sld;
  Xod2Sld stage2;
  stage2.options = static_cast<uint16_t>(options & OPTION_KEEP_REGIONS);
  if (!stage2.UnderstandLayout(&xod, &sld)) return false;
  xod.Free();
  Sld2Uda stage3;
  stage3.options = options;
  LTree* tree = &sld.tree;
  if ((options & OPTION_KEEP_REGIONS) == 0) stage3.NormalizeLineSpace(tree);
  stage3.NormalizeLineTail(tree);
  stage3.NormalizeLineHead(tree);
  *shape = Measure(tree);
  const Clock::time_point t0 = Clock::now();
  if (!stage3.CutSection(tree)) return false;
  const Clock::time_point t1 = Clock::now();
  if (!stage3.CoinPara(tree)) return false;
  const Clock::time_point t2 = Clock::now();
  *sections = std::min(*sections, std::chrono::duration<double, std::milli>(t1 - t0).count());
  *paragraphs = std::min(*paragraphs, std::chrono::duration<double, std::milli>(t2 - t1).count());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::string filter = argc > 2 ? argv[2] : "slow ";
  std::printf(
      "| shape | mode | nodes | column sets | columns | set lines | last-block lines | sections ms | "
      "paragraphs ms | sections ns/node | paragraphs ns/node | sections ns/set line | "
      "paragraphs ns/set line |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const dstest::PageShape& s : dstest::BenchShapes()) {
    if (std::string(s.name).find(filter) == std::string::npos) continue;
    const dstest::SyntheticPage page = dstest::MakePage(s);
    for (const bool regions : {false, true}) {
      uint16_t options = regions ? OPTION_KEEP_REGIONS : 0;
      if (s.hangul) options = static_cast<uint16_t>(options | OPTION_KOREAN_WORDS);
      SetShape shape;
      double sections = 1e300;
      double paragraphs = 1e300;
      bool ok = true;
      for (int r = 0; r < rounds && ok; ++r) ok = TimePasses(page, options, &shape, &sections, &paragraphs);
      const char* mode = regions ? "regions" : "grow";
      if (!ok) {
        std::printf("| %s | %s | a stage failed |\n", s.name, mode);
        continue;
      }
      const double nodes = static_cast<double>(page.nodes.size());
      const double lines = std::max(1, shape.setLines);
      std::printf("| %s | %s | %zu | %d | %d | %d | %d | %.3f | %.3f | %.1f | %.1f | %.0f | %.0f |\n", s.name,
                  mode, page.nodes.size(), shape.sets, shape.columns, shape.setLines, shape.lastBlockLines,
                  sections, paragraphs, sections * 1e6 / nodes, paragraphs * 1e6 / nodes,
                  sections * 1e6 / lines, paragraphs * 1e6 / lines);
      std::fflush(stdout);
    }
  }
  return 0;
}
