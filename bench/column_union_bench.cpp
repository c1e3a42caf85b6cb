// Column union checks, literal walk against index: the whole analysis of
// each page with the checks in either form, side by side, both modes, with
// the outputs compared byte for byte. Pages: the standard large and huge
// pages, and the same split into one input region per paragraph; body
// text of 200 to 1,102 lines in one column; paragraphs of three short
// lines set apart (in grow mode every paragraph is a block, so a column is
// a stack of many blocks: where the walk is at its slowest); grids of
// short lines in regions of five lines (the same in region mode); many
// narrow columns of paragraphs side by side.
// Run: build/bench/column_union_bench [--big] [--runs=N] [--only=TEXT]
// [--indexed]
// --big adds 6,400-line pages, whose literal grow-mode run of the spaced
// paragraphs takes minutes; --only keeps the pages whose name holds TEXT;
// --indexed runs the index only, for profiling. Times are the minimum of N
// interleaved runs (default 3). Exits 1 when any output differs.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/FormCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

struct BenchPage {
  std::string name;
  dstest::SyntheticPage page;
};

// Reshapes the horizontal text regions: every `gapEvery` lines of a
// region a gap of `gap` pixels moves the following lines down (0: none),
// and the region is split into regions of `linesPerRegion` lines (0: kept
// whole), each with the bounding box of its characters.
void Reshape(dstest::SyntheticPage& page, size_t linesPerRegion, size_t gapEvery, int32_t gap) {
  std::vector<QP_NODE_T> in = page.nodes;
  std::vector<QP_NODE_T> out;
  int32_t lowest = 0;
  size_t i = 0;
  while (i < in.size()) {
    const QP_NODE_T& n = in[i];
    if (n.kind != NODE_REGION || n.u.region.regionKind != REGION_HTEXT) {
      out.push_back(n);
      ++i;
      continue;
    }
    const QP_NODE_T region = n;
    ++i;
    // The region's lines, each with its characters.
    std::vector<std::pair<size_t, size_t>> lines;  // [first, end) of a line's nodes
    while (i < in.size() && in[i].kind == NODE_LINE) {
      size_t end = i + 1;
      while (end < in.size() && in[end].kind == NODE_CHAR) ++end;
      const int32_t shift = gapEvery > 0 ? static_cast<int32_t>(lines.size() / gapEvery) * gap : 0;
      for (size_t c = i + 1; c < end; ++c) {
        in[c].u.chr.rect.top += shift;
        in[c].u.chr.rect.bottom += shift;
        lowest = std::max(lowest, in[c].u.chr.rect.bottom);
      }
      lines.emplace_back(i, end);
      i = end;
    }
    const size_t step = linesPerRegion > 0 ? linesPerRegion : std::max<size_t>(1, lines.size());
    for (size_t g = 0; g < lines.size(); g += step) {
      const size_t gEnd = std::min(lines.size(), g + step);
      QP_RECT_T box{0, 0, 0, 0};
      bool first = true;
      for (size_t l = g; l < gEnd; ++l) {
        for (size_t c = lines[l].first + 1; c < lines[l].second; ++c) {
          const QP_RECT_T& r = in[c].u.chr.rect;
          if (first) box = r;
          first = false;
          box.left = std::min(box.left, r.left);
          box.top = std::min(box.top, r.top);
          box.right = std::max(box.right, r.right);
          box.bottom = std::max(box.bottom, r.bottom);
        }
      }
      QP_NODE_T part = region;
      part.u.region.rect = box;
      out.push_back(part);
      for (size_t l = g; l < gEnd; ++l)
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(lines[l].first),
                   in.begin() + static_cast<std::ptrdiff_t>(lines[l].second));
    }
  }
  page.nodes = out;
  page.height = std::max(page.height, lowest + 100);
}

dstest::PageShape Grid(int32_t lines) {
  dstest::PageShape s;
  s.name = "grid";
  s.seed = 91;
  s.linesPerColumn = 100;
  s.columns = lines / s.linesPerColumn;
  s.charsPerLine = 8;
  s.paragraphLines = 5;
  s.title = false;
  return s;
}

std::vector<BenchPage> Pages(bool big) {
  std::vector<BenchPage> pages;
  for (const dstest::PageShape& s : dstest::StandardShapes()) {
    if (std::strcmp(s.name, "large") != 0 && std::strcmp(s.name, "huge") != 0) continue;
    pages.push_back({s.name, dstest::MakePage(s)});
    BenchPage split{std::string(s.name) + ", region per paragraph", dstest::MakePage(s)};
    Reshape(split.page, static_cast<size_t>(s.paragraphLines), 0, 0);
    pages.push_back(split);
  }
  // Body text of N lines of 60 characters in one column.
  for (int32_t lines : {200, 800, 1102}) {
    dstest::PageShape s;
    s.name = "body";
    s.seed = 57;
    s.columns = 1;
    s.linesPerColumn = lines;
    s.charsPerLine = 60;
    s.title = false;
    pages.push_back({std::to_string(lines) + " lines x 60 chars", dstest::MakePage(s)});
  }
  // Paragraphs of three short lines set apart by a gap: in grow mode each
  // paragraph is a block of its own, so columns are stacks of many blocks.
  std::vector<int32_t> sizes = {800, 1600, 3200};
  if (big) sizes.push_back(6400);
  for (int32_t lines : sizes) {
    BenchPage g{"paragraphs of 3 short lines, " + std::to_string(lines),
                dstest::MakePage(Grid(lines))};
    Reshape(g.page, 0, 3, 40);
    pages.push_back(g);
  }
  // Many narrow columns of paragraphs set apart: a wide row of columns of
  // many blocks each, which column-set growth gathers into one set.
  std::vector<int32_t> narrow = {1600, 3200};
  if (big) narrow.push_back(6400);
  for (int32_t lines : narrow) {
    dstest::PageShape s = Grid(lines);
    s.linesPerColumn = 40;
    s.columns = lines / s.linesPerColumn;
    s.charsPerLine = 4;
    BenchPage g{"narrow columns, " + std::to_string(lines) + " lines", dstest::MakePage(s)};
    Reshape(g.page, 0, 2, 40);
    pages.push_back(g);
  }
  std::vector<int32_t> grids = {800, 3200};
  if (big) grids.push_back(6400);
  for (int32_t lines : grids) {
    BenchPage g{"grid, " + std::to_string(lines) + " lines", dstest::MakePage(Grid(lines))};
    Reshape(g.page, 5, 0, 0);
    pages.push_back(g);
  }
  return pages;
}

double Ms(const dstest::SyntheticPage& p, uint16_t options, uint32_t forms,
          dstest::FormRun* run) {
  const auto t0 = std::chrono::steady_clock::now();
  *run = dstest::RunWithForms(p.nodes, p.width, p.height, p.resolution, options, forms);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool big = false;
  int runs = 3;
  std::string only;
  bool literalToo = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--big") == 0) big = true;
    if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    if (std::strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
    if (std::strcmp(argv[i], "--indexed") == 0) literalToo = false;
  }
  std::printf("column union checks: whole analysis, literal walk vs index (ms, min of %d)\n",
              runs);
  std::printf("%-34s %6s %-7s %10s %10s %8s %s\n", "page", "nodes", "mode", "literal",
              "indexed", "speedup", "output");
  int differences = 0;
  for (const BenchPage& b : Pages(big)) {
    if (b.name.find(only) == std::string::npos) continue;
    for (uint16_t options : {uint16_t{0}, uint16_t{1}}) {
      double literal = 1e300;
      double indexed = 1e300;
      std::string same;
      for (int r = 0; r < runs; ++r) {
        dstest::FormRun a;
        dstest::FormRun c;
        if (literalToo)
          literal = std::min(literal, Ms(b.page, options, ds::kLiteralColumnUnion, &a));
        indexed = std::min(indexed, Ms(b.page, options, ds::kLiteralNone, &c));
        if (r == 0 && literalToo) same = dstest::CompareRuns(a, c);
      }
      if (!same.empty()) ++differences;
      if (literalToo) {
        std::printf("%-34s %6zu %-7s %10.2f %10.2f %7.1fx %s\n", b.name.c_str(),
                    b.page.nodes.size(), options ? "regions" : "grow", literal, indexed,
                    literal / indexed, same.empty() ? "same" : same.c_str());
      } else {
        std::printf("%-34s %6zu %-7s %10s %10.2f\n", b.name.c_str(), b.page.nodes.size(),
                    options ? "regions" : "grow", "-", indexed);
      }
      std::fflush(stdout);
    }
  }
  return differences == 0 ? 0 : 1;
}
