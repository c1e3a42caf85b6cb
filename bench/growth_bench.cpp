// Text-block growth, literal and indexed searches side by side.
//
// For each page shape the program times, as the minimum of interleaved
// runs: the growth pass alone (Xod2Sld::GrowTextBlock on a freshly
// normalised first document, header and footer separation done) and the
// whole grow-mode analysis, once with the indexed searches and once with
// the literal ones (kLiteralLineSearch | kLiteralComplexBlock), and checks
// that both whole runs give the same output records.
//
// Shapes: "grid N": N lines of 8 characters in regions of 5 lines, in
// columns of 100 lines; "vgrid N": the same as vertical text (columns
// stacked, lines running leftwards); "text N": N lines of 60 characters,
// two columns, one region per paragraph of 5 lines; "column N": long
// columns of one region each (two of 60-character lines, or one of
// 8-character lines).
// Run: build-rel/bench/growth_bench [repeats] [growth [shape]]
// ("growth": only the indexed growth pass, for a profiler; "shape": only
// the pages of that shape).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "tree/PassForm.h"

namespace {

struct Page {
  const char* name;
  int lines;
  std::vector<QP_NODE_T> nodes;
  int32_t width = 0;
  int32_t height = 0;
};

QP_NODE_T Blank(uint16_t kind) {
  QP_NODE_T n;
  std::memset(&n, 0, sizeof n);
  n.kind = kind;
  return n;
}

// Lines of `chars` characters in regions of `regionLines` lines (a
// column's region count times a pitch more apart); `perColumn` lines a
// column. Vertical pages are the horizontal layout turned: a row y becomes
// the column x = width - y, a position x along a line the height y.
Page MakePage(const char* name, int lines, int chars, int perColumn, bool vertical = false,
              int regionLines = 5) {
  Page p{name, lines, {}, 0, 0};
  const int32_t cw = 20, ch = 28, pitch = 40, gutter = 50, margin = 100;
  const int32_t colWidth = chars * (cw + 2);
  const int columns = (lines + perColumn - 1) / perColumn;
  p.width = 2 * margin + columns * (colWidth + gutter);
  p.height = 2 * margin + perColumn * pitch + (perColumn / regionLines) * pitch;
  const int32_t turn = p.height;
  auto place = [&](QP_RECT_T r) {
    return vertical ? QP_RECT_T{turn - r.bottom, r.left, turn - r.top, r.right} : r;
  };
  if (vertical) std::swap(p.width, p.height);
  p.nodes.push_back(Blank(NODE_PAGE));
  uint32_t rng = 12345;
  for (int c = 0; c < columns; ++c) {
    const int32_t x0 = margin + c * (colWidth + gutter);
    for (int first = 0; first < perColumn && c * perColumn + first < lines; first += regionLines) {
      const int n =
          std::min(regionLines, std::min(perColumn - first, lines - c * perColumn - first));
      const int32_t y0 = margin + first * pitch + (first / regionLines) * pitch;
      QP_NODE_T r = Blank(NODE_REGION);
      r.u.region.rect = place(QP_RECT_T{x0, y0, x0 + colWidth, y0 + n * pitch});
      r.u.region.regionKind = vertical ? REGION_VTEXT : REGION_HTEXT;
      p.nodes.push_back(r);
      for (int l = 0; l < n; ++l) {
        p.nodes.push_back(Blank(NODE_LINE));
        const int32_t y = y0 + l * pitch;
        for (int k = 0; k < chars; ++k) {
          rng ^= rng << 13;
          rng ^= rng >> 17;
          rng ^= rng << 5;
          const bool space = k % 6 == 5;
          QP_NODE_T q = Blank(NODE_CHAR);
          q.u.chr.charCode = space ? 32 : static_cast<uint16_t>('a' + rng % 26);
          if (!space)
            q.u.chr.rect = place(QP_RECT_T{x0 + k * (cw + 2), y, x0 + k * (cw + 2) + cw, y + ch});
          p.nodes.push_back(q);
        }
      }
    }
  }
  return p;
}

tagIOD IodOf(Page& p) {
  tagIOD iod;
  iod.nodes = p.nodes.data();
  iod.nodeCount = static_cast<int32_t>(p.nodes.size());
  iod.resolution = 300;
  iod.pageWidth = p.width;
  iod.pageHeight = p.height;
  return iod;
}

double Now() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Milliseconds of GrowTextBlock alone.
double TimeGrowth(Page& p, uint32_t forms) {
  tagIOD iod = IodOf(p);
  XOD xod;
  CIod2Xod stage1;
  if (!stage1.Execute(&iod, &xod)) return -1;
  SLD sld;
  LNODE root;
  root.setKind(LN_ROOT);
  if (!sld.tree.AddRoot(root)) return -1;
  Xod2Sld stage2;
  stage2.literalForms = forms;
  if (!stage2.ApartHeaderFooter(&xod.tree, &sld.tree)) return -1;
  const double t0 = Now();
  const bool ok = stage2.GrowTextBlock(&xod.tree, &sld.tree);
  const double t1 = Now();
  return ok ? t1 - t0 : -1;
}

// Milliseconds of the whole grow-mode call; `out` gets the records.
double TimeWhole(Page& p, uint32_t forms, std::vector<JNODE>& out) {
  O2U driver;
  driver.literalForms = forms;
  tagIOD iod = IodOf(p);
  const double t0 = Now();
  const bool ok = driver.GenerateStructDoc(&iod, 0);
  const double t1 = Now();
  UDA* uda = driver.GetFinalUda();
  out.assign(uda->GetData(), uda->GetData() + uda->GetCount());
  return ok ? t1 - t0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const bool growthOnly = argc > 2 && std::strcmp(argv[2], "growth") == 0;
  const uint32_t literal = ds::kLiteralLineSearch | ds::kLiteralComplexBlock;
  std::vector<Page> pages;
  for (int n : {800, 3200, 6400}) pages.push_back(MakePage("grid", n, 8, 100));
  for (int n : {800, 3200}) pages.push_back(MakePage("vgrid", n, 8, 100, true));
  for (int n : {200, 800, 1050}) pages.push_back(MakePage("text", n, 60, n / 2));
  pages.push_back(MakePage("column", 1050, 60, 525, false, 525));
  pages.push_back(MakePage("column", 6400, 8, 6400, false, 6400));
  std::printf("%-6s %6s %7s | %12s %12s | %12s %12s | %s\n", "shape", "lines", "nodes",
              "grow lit ms", "grow idx ms", "whole lit ms", "whole idx ms", "same");
  const char* only = argc > 3 ? argv[3] : nullptr;
  for (Page& p : pages) {
    if (only != nullptr && std::strcmp(only, p.name) != 0) continue;
    double gl = 1e30, gi = 1e30, wl = 1e30, wi = 1e30;
    bool same = true;
    for (int r = 0; r < repeats && growthOnly; ++r) gi = std::min(gi, TimeGrowth(p, 0));
    for (int r = 0; r < repeats && !growthOnly; ++r) {
      gl = std::min(gl, TimeGrowth(p, literal));
      gi = std::min(gi, TimeGrowth(p, 0));
      std::vector<JNODE> a, b;
      wl = std::min(wl, TimeWhole(p, literal, a));
      wi = std::min(wi, TimeWhole(p, 0, b));
      same = same && a.size() == b.size() &&
             (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(JNODE)) == 0);
    }
    auto ms = [](double v, char* buf) {
      if (v > 1e29) {
        std::snprintf(buf, 16, "-");
      } else {
        std::snprintf(buf, 16, "%.2f", v);
      }
      return buf;
    };
    char b1[16], b2[16], b3[16], b4[16];
    std::printf("%-6s %6d %7zu | %12s %12s | %12s %12s | %s\n", p.name, p.lines, p.nodes.size(),
                ms(gl, b1), ms(gi, b2), ms(wl, b3), ms(wi, b4),
                growthOnly ? "-" : (same ? "yes" : "NO"));
  }
  return 0;
}
