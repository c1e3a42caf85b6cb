// Whole calls on pages where appends, block statistics, block neighbours,
// the article check and tree growth weigh most (one input region per
// paragraph, long lines, many small regions), each run with those searches
// in their indexed form and in their literal form, one literal bit at a
// time and all together. Prints the minimum of interleaved runs in ms and
// checks that every form gives the same output.
//
// Run: build/bench/docstruct_stage_pieces_bench [runs [page [mode [form]]]]
// (runs default 7; page: part of a page name; mode: grow or regions;
// form: part of a column name; for profiling one case). Outputs are
// compared with the indexed form's when it runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/O2U.h"
#include "docstruct/docstruct.h"
#include "tree/PassForm.h"

namespace {

struct Shape {
  const char* name;
  int columns;
  int linesPerColumn;
  int charsPerLine;
  int linesPerRegion;  // 0: one region per column
};

struct Page {
  std::vector<QP_NODE_T> nodes;
  int32_t width = 0;
  int32_t height = 0;
};

QP_RECT_T Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return QP_RECT_T{l, t, r, b}; }

// Columns of lines of words (five letters and a space), the lines grouped
// into regions of `linesPerRegion`; small fixed jitter so lines differ.
Page MakePage(const Shape& s) {
  constexpr int32_t kCharW = 20, kCharH = 30, kPitch = 45, kGap = 60, kMargin = 100;
  const int32_t columnW = s.charsPerLine * kCharW;
  Page p;
  p.width = 2 * kMargin + s.columns * columnW + (s.columns - 1) * kGap;
  p.height = 2 * kMargin + s.linesPerColumn * kPitch;
  QP_NODE_T n{};
  n.kind = NODE_PAGE;
  p.nodes.push_back(n);
  const int perRegion = s.linesPerRegion > 0 ? s.linesPerRegion : s.linesPerColumn;
  for (int c = 0; c < s.columns; ++c) {
    const int32_t x0 = kMargin + c * (columnW + kGap);
    for (int l = 0; l < s.linesPerColumn; ++l) {
      const int32_t y0 = kMargin + l * kPitch;
      if (l % perRegion == 0) {
        const int lines = std::min(perRegion, s.linesPerColumn - l);
        n = QP_NODE_T{};
        n.kind = NODE_REGION;
        n.u.region.regionKind = REGION_HTEXT;
        n.u.region.rect = Rect(x0, y0, x0 + columnW, y0 + (lines - 1) * kPitch + kCharH);
        p.nodes.push_back(n);
      }
      n = QP_NODE_T{};
      n.kind = NODE_LINE;
      p.nodes.push_back(n);
      const int chars = (l % perRegion == perRegion - 1) ? s.charsPerLine / 2 : s.charsPerLine;
      for (int k = 0; k < chars; ++k) {
        n = QP_NODE_T{};
        n.kind = NODE_CHAR;
        const bool space = k % 6 == 5;
        n.u.chr.charCode = static_cast<uint16_t>(space ? ' ' : 'a' + (k + l) % 26);
        const int32_t x = x0 + k * kCharW;
        const int32_t jitter = (k * 7 + l * 3) % 3;
        if (!space) n.u.chr.rect = Rect(x, y0 + jitter, x + kCharW - 2, y0 + kCharH + jitter);
        p.nodes.push_back(n);
      }
    }
  }
  return p;
}

struct Result {
  double ms = 1e30;
  int32_t code = -1;
  std::vector<JNODE> out;
};

void RunOnce(const Page& page, uint16_t options, uint32_t forms, Result* r) {
  tagIOD iod;
  iod.nodes = const_cast<QP_NODE_T*>(page.nodes.data());
  iod.nodeCount = static_cast<int32_t>(page.nodes.size());
  iod.resolution = 300;
  iod.pageWidth = page.width;
  iod.pageHeight = page.height;
  const auto t0 = std::chrono::steady_clock::now();
  O2U driver;
  driver.literalForms = forms;
  const bool ok = driver.GenerateStructDoc(&iod, options);
  const auto t1 = std::chrono::steady_clock::now();
  r->ms = std::min(r->ms, std::chrono::duration<double, std::milli>(t1 - t0).count());
  r->code = ok ? 0 : driver.errorCode;
  r->out.assign(driver.uda.GetData(), driver.uda.GetData() + driver.uda.GetCount());
}

bool SameOutput(const Result& a, const Result& b) {
  return a.code == b.code && a.out.size() == b.out.size() &&
         (a.out.empty() ||
          std::memcmp(a.out.data(), b.out.data(), a.out.size() * sizeof(a.out[0])) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const char* pageFilter = argc > 2 ? argv[2] : "";
  const char* modeFilter = argc > 3 ? argv[3] : "";
  const char* formFilter = argc > 4 ? argv[4] : "";
  const Shape shapes[] = {
      {"paragraph regions 2x800x40", 2, 800, 40, 5},
      {"paragraph regions 4x400x20", 4, 400, 20, 5},
      {"short-line regions 8x400x8", 8, 400, 8, 5},
      {"long lines 1x500x120", 1, 500, 120, 0},
      {"columns 3x350x60", 3, 350, 60, 0},
  };
  struct Form {
    const char* name;
    uint32_t bits;
  };
  const uint32_t mine = ds::kLiteralCharAppend | ds::kLiteralBlockStats | ds::kLiteralArticle |
                        ds::kLiteralBlockNeighbors | ds::kLiteralTreeGrowth;
  const Form forms[] = {
      {"indexed", ds::kLiteralNone},
      {"append", ds::kLiteralCharAppend},
      {"stats", ds::kLiteralBlockStats},
      {"article", ds::kLiteralArticle},
      {"neighbors", ds::kLiteralBlockNeighbors},
      {"growth", ds::kLiteralTreeGrowth},
      {"all five", mine},
  };
  constexpr int kForms = sizeof forms / sizeof forms[0];
  std::printf("%-30s %6s %-7s", "page", "nodes", "mode");
  for (const Form& f : forms) std::printf(" %9s", f.name);
  std::printf("   (ms, minimum of %d; literal columns: that search literal)\n", runs);
  bool allSame = true;
  for (const Shape& s : shapes) {
    if (std::strstr(s.name, pageFilter) == nullptr) continue;
    const Page page = MakePage(s);
    for (uint16_t options : {uint16_t{0}, uint16_t{OPTION_KEEP_REGIONS}}) {
      if (std::strstr(options ? "regions" : "grow", modeFilter) == nullptr) continue;
      Result results[kForms];
      for (int r = 0; r < runs; ++r) {
        for (int f = 0; f < kForms; ++f) {
          if (std::strstr(forms[f].name, formFilter) != nullptr)
            RunOnce(page, options, forms[f].bits, &results[f]);
        }
      }
      std::printf("%-30s %6zu %-7s", s.name, page.nodes.size(), options ? "regions" : "grow");
      for (int f = 0; f < kForms; ++f) {
        if (results[f].code < 0) {
          std::printf(" %9s", "-");
          continue;
        }
        const bool same = results[0].code < 0 || SameOutput(results[0], results[f]);
        allSame = allSame && same;
        std::printf(" %8.2f%s", results[f].ms, same ? " " : "!");
      }
      std::printf("\n");
    }
  }
  std::printf(allSame ? "every form gave the same output\n"
                      : "OUTPUT DIFFERS where marked with !\n");
  return allSame ? 0 : 1;
}
