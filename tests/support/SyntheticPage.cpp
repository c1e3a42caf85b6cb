#include "support/SyntheticPage.h"

#include <algorithm>
#include <cstring>

namespace dstest {

namespace {

// Small deterministic generator (xorshift32); the same seed always gives
// the same page on every platform.
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // Uniform in [lo, hi].
  int32_t In(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }

 private:
  uint32_t s_;
};

QP_NODE_T Blank(uint16_t kind) {
  QP_NODE_T n;
  std::memset(&n, 0, sizeof n);
  n.kind = kind;
  return n;
}

class Writer {
 public:
  Writer(const PageShape& shape, std::vector<QP_NODE_T>& out)
      : shape_(shape), rng_(shape.seed), out_(out) {}

  void Region(uint8_t kind, QP_RECT_T r) {
    QP_NODE_T n = Blank(NODE_REGION);
    n.u.region.rect = r;
    n.u.region.regionKind = kind;
    out_.push_back(n);
  }
  void Cell(QP_RECT_T r) {
    QP_NODE_T n = Blank(NODE_CELL);
    n.u.cell.rect = r;
    out_.push_back(n);
  }
  void Line() {
    QP_NODE_T n = Blank(NODE_LINE);
    n.u.line.lineInfoB = static_cast<uint16_t>(out_.size() & 0xFFFF);
    n.u.line.lineInfoA = 1;
    n.u.line.lineInfoC = 0x00010002u;
    out_.push_back(n);
  }
  void Char(uint16_t code, QP_RECT_T r) {
    QP_NODE_T n = Blank(NODE_CHAR);
    n.u.chr.charCode = code;
    if (code != 32) n.u.chr.rect = r;
    n.u.chr.charInfoB = static_cast<uint16_t>(code & 0xFF);
    n.u.chr.charInfoA = 100;
    out_.push_back(n);
  }

  uint16_t Letter() {
    if (shape_.hangul) return static_cast<uint16_t>(0xAC00 + rng_.In(0, 11171));
    return static_cast<uint16_t>('a' + rng_.In(0, 25));
  }

  // A horizontal line of `chars` characters (words and single spaces)
  // starting at (x, y) with the given size; returns its right edge.
  int32_t HorizontalText(int32_t x, int32_t y, int32_t chars, int32_t w, int32_t h) {
    Line();
    int32_t word = rng_.In(2, 8);
    int32_t cx = x;
    for (int32_t i = 0; i < chars; ++i) {
      const bool space = word == 0 && i + 1 < chars;
      const int32_t cw = space ? w / 2 : w - rng_.In(0, w / 4);
      const int32_t drift = static_cast<int32_t>(
          static_cast<int64_t>(cx - x) * shape_.skewPerMille / 1000);
      const int32_t top = y + drift + rng_.In(0, 2);
      Char(space ? static_cast<uint16_t>(32) : Letter(), QP_RECT_T{cx, top, cx + cw, top + h});
      cx += cw + 2;
      word = space ? rng_.In(2, 8) : word - 1;
    }
    return cx;
  }

  // A vertical line (top to bottom) of `chars` characters at column x.
  void VerticalText(int32_t x, int32_t y, int32_t chars, int32_t w, int32_t h) {
    Line();
    int32_t cy = y;
    for (int32_t i = 0; i < chars; ++i) {
      Char(Letter(), QP_RECT_T{x + rng_.In(0, 2), cy, x + w, cy + h});
      cy += h + 2;
    }
  }

  Rng& rng() { return rng_; }

 private:
  const PageShape& shape_;
  Rng rng_;
  std::vector<QP_NODE_T>& out_;
};

}  // namespace

tagDSREQUEST SyntheticPage::Request(uint16_t options) {
  tagDSREQUEST r;
  std::memset(&r, 0, sizeof r);
  r.nodes = nodes.data();
  r.nodeCount = static_cast<int32_t>(nodes.size());
  r.resolution = resolution;
  r.pageWidth = width;
  r.pageHeight = height;
  r.options = options;
  return r;
}

SyntheticPage MakePage(const PageShape& shape) {
  SyntheticPage page;
  Writer w(shape, page.nodes);
  const int32_t margin = 100;
  const int32_t gutter = 60;
  const int32_t cw = shape.charWidth, ch = shape.charHeight;
  const int32_t colWidth = shape.charsPerLine * (cw + 2);
  const int32_t vertWidth = shape.verticalLines > 0 ? shape.verticalLines * (ch + 20) + gutter : 0;
  page.width = margin * 2 + shape.columns * colWidth + (shape.columns - 1) * gutter + vertWidth;

  QP_NODE_T pageNode = Blank(NODE_PAGE);
  pageNode.u.page.pageInfo = 0x00020001u;
  pageNode.u.page.pageInfo2 = static_cast<int32_t>(shape.seed);
  page.nodes.push_back(pageNode);

  int32_t y = margin;
  if (shape.headerFooter) {
    const int32_t hw = cw * 3 / 4, hh = ch * 3 / 4;
    w.Region(REGION_HTEXT, QP_RECT_T{margin, y, margin + 20 * (hw + 2), y + hh});
    w.HorizontalText(margin, y, 20, hw, hh);
    y += hh + 3 * shape.linePitch;
  }
  if (shape.title) {
    const int32_t chars = std::max(4, shape.charsPerLine / 2);
    const int32_t tw = cw * 2, th = ch * 2;
    const int32_t x0 = margin + colWidth / 2;
    w.Region(REGION_HTEXT, QP_RECT_T{x0, y, x0 + chars * (tw + 2), y + th});
    w.HorizontalText(x0, y, chars, tw, th);
    y += th + shape.linePitch;
  }

  // Columns of text, each one region with its paragraphs.
  const int32_t textTop = y;
  for (int32_t c = 0; c < shape.columns; ++c) {
    const int32_t x0 = margin + c * (colWidth + gutter);
    const int32_t bottom = textTop + shape.linesPerColumn * shape.linePitch;
    w.Region(REGION_HTEXT, QP_RECT_T{x0, textTop, x0 + colWidth, bottom});
    for (int32_t l = 0; l < shape.linesPerColumn; ++l) {
      const int32_t inPara = shape.paragraphLines > 0 ? l % shape.paragraphLines : 1;
      const bool last = shape.paragraphLines > 0 && inPara == shape.paragraphLines - 1;
      const int32_t indent = inPara == 0 ? 2 : 0;
      int32_t chars = shape.charsPerLine - indent;
      if (last) chars = std::max(3, chars / 2 + w.rng().In(-3, 3));
      w.HorizontalText(x0 + indent * (cw + 2), textTop + l * shape.linePitch, chars, cw, ch);
    }
  }
  y = textTop + shape.linesPerColumn * shape.linePitch + shape.linePitch;

  // A vertical text block to the right of the columns.
  if (shape.verticalLines > 0) {
    const int32_t x0 = page.width - margin - vertWidth + gutter;
    const int32_t chars = std::max(3, shape.linesPerColumn / 2);
    const int32_t bottom = textTop + chars * (ch + 2);
    w.Region(REGION_VTEXT, QP_RECT_T{x0, textTop, page.width - margin, bottom});
    // Vertical lines are read right to left.
    for (int32_t l = shape.verticalLines - 1; l >= 0; --l)
      w.VerticalText(x0 + l * (ch + 20), textTop, chars, ch, ch);
    y = std::max(y, bottom + shape.linePitch);
  }

  // A table of one-line cells.
  if (shape.tableRows > 0 && shape.tableCols > 0) {
    const int32_t cellW = 8 * (cw + 2) + 20, cellH = ch + 20;
    const int32_t x0 = margin;
    w.Region(REGION_TABLE, QP_RECT_T{x0, y, x0 + shape.tableCols * cellW, y + shape.tableRows * cellH});
    for (int32_t r = 0; r < shape.tableRows; ++r) {
      for (int32_t c = 0; c < shape.tableCols; ++c) {
        const int32_t cx = x0 + c * cellW, cy = y + r * cellH;
        w.Cell(QP_RECT_T{cx, cy, cx + cellW, cy + cellH});
        w.HorizontalText(cx + 10, cy + 10, w.rng().In(3, 8), cw, ch);
      }
    }
    y += shape.tableRows * cellH + shape.linePitch;
  }

  // Pictures side by side along the bottom.
  for (int32_t p = 0; p < shape.pictures; ++p) {
    const int32_t pw = 300 + w.rng().In(0, 100);
    const int32_t x0 = margin + p * 450;
    w.Region(REGION_PICTURE, QP_RECT_T{x0, y, x0 + pw, y + 250});
  }
  if (shape.pictures > 0) y += 250 + shape.linePitch;

  if (shape.headerFooter) {
    y += 2 * shape.linePitch;
    const int32_t x0 = page.width / 2 - cw;
    w.Region(REGION_HTEXT, QP_RECT_T{x0, y, x0 + 2 * (cw + 2), y + ch});
    w.HorizontalText(x0, y, 2, cw, ch);
    y += ch;
  }
  page.height = y + margin;
  page.width = std::max(page.width, margin * 2 + shape.pictures * 450);
  return page;
}

std::vector<PageShape> StandardShapes() {
  std::vector<PageShape> shapes;
  PageShape s;
  s.name = "small";
  s.seed = 11;
  s.columns = 1;
  s.linesPerColumn = 12;
  s.charsPerLine = 30;
  shapes.push_back(s);

  s = PageShape{};
  s.name = "medium";
  s.seed = 22;
  s.columns = 3;
  s.linesPerColumn = 40;
  s.charsPerLine = 45;
  s.verticalLines = 4;
  s.tableRows = 4;
  s.tableCols = 3;
  s.pictures = 2;
  shapes.push_back(s);

  s = PageShape{};
  s.name = "large";
  s.seed = 33;
  s.columns = 4;
  s.linesPerColumn = 120;
  s.charsPerLine = 80;
  s.tableRows = 8;
  s.tableCols = 4;
  s.pictures = 3;
  shapes.push_back(s);

  s = PageShape{};
  s.name = "huge";
  s.seed = 44;
  s.columns = 6;
  s.linesPerColumn = 175;
  s.charsPerLine = 62;
  s.tableRows = 6;
  s.tableCols = 4;
  s.pictures = 2;
  shapes.push_back(s);
  return shapes;
}

}  // namespace dstest
