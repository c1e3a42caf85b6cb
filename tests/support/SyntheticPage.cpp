#include "support/SyntheticPage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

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
    n.u.region.rect = Moved(r);
    n.u.region.regionKind = kind;
    out_.push_back(n);
  }
  void Cell(QP_RECT_T r) {
    QP_NODE_T n = Blank(NODE_CELL);
    n.u.cell.rect = Moved(r);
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
    if (code != 32) n.u.chr.rect = Moved(r);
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

  // A vertical line of words and single spaces, like HorizontalText.
  void VerticalWords(int32_t x, int32_t y, int32_t chars, int32_t w, int32_t h) {
    Line();
    int32_t word = rng_.In(2, 8);
    int32_t cy = y;
    for (int32_t i = 0; i < chars; ++i) {
      const bool space = word == 0 && i + 1 < chars;
      const int32_t left = x + rng_.In(0, 2);
      Char(space ? static_cast<uint16_t>(32) : Letter(), QP_RECT_T{left, cy, left + w, cy + h});
      cy += (space ? h / 2 : h) + 2;
      word = space ? rng_.In(2, 8) : word - 1;
    }
  }

  // A line of `chars` spaces: every character has an all-zero rect.
  void BlankText(int32_t chars) {
    Line();
    for (int32_t i = 0; i < chars; ++i) Char(32, QP_RECT_T{0, 0, 0, 0});
  }

  Rng& rng() { return rng_; }

 private:
  // The offsets are added in 64 bits and held within 32, so a page moved
  // to the end of the coordinate range is squeezed against it.
  static int32_t Shift(int32_t v, int32_t by) {
    const int64_t m = static_cast<int64_t>(v) + by;
    return static_cast<int32_t>(std::clamp<int64_t>(m, INT32_MIN, INT32_MAX));
  }
  QP_RECT_T Moved(QP_RECT_T r) const {
    return QP_RECT_T{Shift(r.left, shape_.offsetX), Shift(r.top, shape_.offsetY),
                     Shift(r.right, shape_.offsetX), Shift(r.bottom, shape_.offsetY)};
  }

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
    const int32_t band = std::max(1, shape.bandLines);
    w.Region(REGION_HTEXT, QP_RECT_T{margin, y, margin + 20 * (hw + 2),
                                     y + (band - 1) * shape.linePitch + hh});
    for (int32_t l = 0; l < band; ++l) w.HorizontalText(margin, y + l * shape.linePitch, 20, hw, hh);
    y += (band - 1) * shape.linePitch + hh + 3 * shape.linePitch;
  }
  if (shape.title) {
    const int32_t chars = std::max(4, shape.charsPerLine / 2);
    const int32_t tw = cw * 2, th = ch * 2;
    const int32_t x0 = margin + colWidth / 2;
    w.Region(REGION_HTEXT, QP_RECT_T{x0, y, x0 + chars * (tw + 2), y + th});
    w.HorizontalText(x0, y, chars, tw, th);
    y += th + shape.linePitch;
  }

  // Columns of text, each one region with its paragraphs (or one region
  // every regionLines lines), or bands of vertical text.
  const int32_t textTop = y;
  const int32_t lines = shape.linesPerColumn;
  const auto regionStarts = [&](int32_t l) { return shape.regionLines > 0 && l % shape.regionLines == 0; };
  const auto regionEnd = [&](int32_t l) { return std::min(lines, l + shape.regionLines); };
  const auto blank = [&](int32_t l) { return shape.blankEvery > 0 && l % shape.blankEvery == shape.blankEvery - 1; };
  const auto picture = [&](int32_t l) {
    return shape.pictureEvery > 0 && l % shape.pictureEvery == shape.pictureEvery - 1;
  };
  // A line slot may hold a picture, a table without cells or an empty
  // text region (in this order of precedence) instead of a line.
  const auto every = [](int32_t n, int32_t l) { return n > 0 && l % n == n - 1; };
  const auto emptyTable = [&](int32_t l) { return every(shape.emptyTableEvery, l); };
  const auto emptyRegion = [&](int32_t l) {
    return emptyTable(l) || every(shape.emptyRegionEvery, l);
  };
  const auto breakKind = [&](int32_t l, uint8_t text) {
    if (picture(l)) return static_cast<uint8_t>(REGION_PICTURE);
    return emptyTable(l) ? static_cast<uint8_t>(REGION_TABLE) : text;
  };
  // A heading takes two line slots; it never straddles the start of a region.
  const auto heading = [&](int32_t l) {
    return shape.headingEvery > 0 && l % shape.headingEvery == 0 && l + 1 < lines &&
           !regionStarts(l + 1);
  };
  // The text after a picture or empty region in line slot l continues in
  // a new region up to the end of the region it broke (unless one starts
  // anyway): `to` is the continuation's end, or the result false.
  const auto resumes = [&](int32_t l, int32_t& to) {
    if (l + 1 >= lines || regionStarts(l + 1)) return false;
    to = shape.regionLines > 0 ? regionEnd(l - l % shape.regionLines) : lines;
    return true;
  };
  // Characters of a heading: double-width characters filling about the
  // column's width.
  const int32_t headingChars = std::max(2, colWidth / (2 * cw + 2));
  // Characters of line l of a paragraph (first lines indented by 2, last
  // lines short), and the indent.
  const auto lineChars = [&](int32_t l, int32_t& indent) {
    const int32_t inPara = shape.paragraphLines > 0 ? l % shape.paragraphLines : 1;
    const bool last = shape.paragraphLines > 0 && inPara == shape.paragraphLines - 1;
    indent = inPara == 0 ? 2 : 0;
    int32_t chars = shape.charsPerLine - indent;
    if (last) chars = std::max(3, chars / 2 + w.rng().In(-3, 3));
    return chars;
  };
  if (!shape.verticalText) {
    for (int32_t c = 0; c < shape.columns; ++c) {
      const int32_t x0 = margin + c * (colWidth + gutter);
      const int32_t bottom = textTop + lines * shape.linePitch;
      if (shape.regionLines <= 0) w.Region(REGION_HTEXT, QP_RECT_T{x0, textTop, x0 + colWidth, bottom});
      for (int32_t l = 0; l < lines; ++l) {
        const int32_t top = textTop + l * shape.linePitch;
        if (regionStarts(l)) {
          w.Region(REGION_HTEXT, QP_RECT_T{x0, top, x0 + colWidth, textTop + regionEnd(l) * shape.linePitch});
        }
        if (picture(l) || emptyRegion(l)) {
          w.Region(breakKind(l, REGION_HTEXT), QP_RECT_T{x0, top, x0 + colWidth, top + ch});
          int32_t to;
          if (resumes(l, to)) {
            w.Region(REGION_HTEXT, QP_RECT_T{x0, top + shape.linePitch, x0 + colWidth,
                                             textTop + to * shape.linePitch});
          }
          continue;
        }
        if (blank(l)) {
          w.BlankText(std::max(1, shape.charsPerLine / 2));
          continue;
        }
        if (heading(l)) {
          w.HorizontalText(x0, top, headingChars, 2 * cw, ch + shape.linePitch);
          ++l;
          continue;
        }
        int32_t indent;
        const int32_t chars = lineChars(l, indent);
        w.HorizontalText(x0 + indent * (cw + 2), top, chars, cw, ch);
      }
    }
    y = textTop + lines * shape.linePitch + shape.linePitch;
  } else {
    // Bands top to bottom; in each band line 0 is the rightmost.
    const int32_t bandHeight = shape.charsPerLine * (ch + 2);
    const int32_t right = margin + lines * shape.linePitch;
    page.width = std::max(page.width, right + margin);
    for (int32_t c = 0; c < shape.columns; ++c) {
      const int32_t y0 = textTop + c * (bandHeight + gutter);
      if (shape.regionLines <= 0) w.Region(REGION_VTEXT, QP_RECT_T{margin, y0, right, y0 + bandHeight});
      for (int32_t l = 0; l < lines; ++l) {
        const int32_t x = right - (l + 1) * shape.linePitch;
        if (regionStarts(l)) {
          const int32_t left = right - regionEnd(l) * shape.linePitch;
          w.Region(REGION_VTEXT, QP_RECT_T{left, y0, x + shape.linePitch, y0 + bandHeight});
        }
        if (picture(l) || emptyRegion(l)) {
          w.Region(breakKind(l, REGION_VTEXT), QP_RECT_T{x, y0, x + ch, y0 + bandHeight});
          int32_t to;
          if (resumes(l, to)) {
            w.Region(REGION_VTEXT, QP_RECT_T{right - to * shape.linePitch, y0, x, y0 + bandHeight});
          }
          continue;
        }
        if (blank(l)) {
          w.BlankText(std::max(1, shape.charsPerLine / 2));
          continue;
        }
        if (heading(l)) {
          // Two slots wide: the heading's right edge is that of slot l.
          w.VerticalWords(x - shape.linePitch, y0, std::max(2, shape.charsPerLine / 2),
                          ch + shape.linePitch, 2 * ch);
          ++l;
          continue;
        }
        int32_t indent;
        const int32_t chars = lineChars(l, indent);
        w.VerticalWords(x, y0 + indent * (ch + 2), chars, ch, ch);
      }
    }
    y = textTop + shape.columns * (bandHeight + gutter) + shape.linePitch;
  }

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

  // A table of cells of one or more lines.
  const int32_t tableRows = shape.tableFollowsLines ? lines : shape.tableRows;
  if (tableRows > 0 && shape.tableCols > 0) {
    const int32_t cellLines = std::max(1, shape.cellLines);
    const int32_t cellW = 8 * (cw + 2) + 20, cellH = cellLines * (ch + 4) + 16;
    const int32_t x0 = margin;
    w.Region(REGION_TABLE, QP_RECT_T{x0, y, x0 + shape.tableCols * cellW, y + tableRows * cellH});
    for (int32_t r = 0; r < tableRows; ++r) {
      for (int32_t c = 0; c < shape.tableCols; ++c) {
        const int32_t cx = x0 + c * cellW, cy = y + r * cellH;
        w.Cell(QP_RECT_T{cx, cy, cx + cellW, cy + cellH});
        for (int32_t k = 0; k < cellLines; ++k)
          w.HorizontalText(cx + 10, cy + 10 + k * (ch + 4), w.rng().In(3, 8), cw, ch);
      }
    }
    y += tableRows * cellH + shape.linePitch;
    page.width = std::max(page.width, margin * 2 + shape.tableCols * cellW);
  }

  // Pictures side by side along the bottom, or stepping down.
  const int32_t pictures = shape.picturesFollowLines ? lines : shape.pictures;
  for (int32_t p = 0; p < pictures; ++p) {
    const int32_t pw = 300 + w.rng().In(0, 100);
    const int32_t x0 = margin + p * 450;
    const int32_t top = y + p * shape.pictureStepY;
    w.Region(REGION_PICTURE, QP_RECT_T{x0, top, x0 + pw, top + 250});
  }
  if (pictures > 0) y += (pictures - 1) * shape.pictureStepY + 250 + shape.linePitch;

  if (shape.headerFooter && shape.bandLines <= 1) {
    y += 2 * shape.linePitch;
    const int32_t x0 = page.width / 2 - cw;
    w.Region(REGION_HTEXT, QP_RECT_T{x0, y, x0 + 2 * (cw + 2), y + ch});
    w.HorizontalText(x0, y, 2, cw, ch);
    y += ch;
  } else if (shape.headerFooter) {
    // A footer band of small lines.
    y += 2 * shape.linePitch;
    const int32_t hw = cw * 3 / 4, hh = ch * 3 / 4;
    w.Region(REGION_HTEXT, QP_RECT_T{margin, y, margin + 20 * (hw + 2),
                                     y + (shape.bandLines - 1) * shape.linePitch + hh});
    for (int32_t l = 0; l < shape.bandLines; ++l)
      w.HorizontalText(margin, y + l * shape.linePitch, 20, hw, hh);
    y += (shape.bandLines - 1) * shape.linePitch + hh;
  }
  page.height = y + margin;
  page.width = std::max(page.width, margin * 2 + pictures * 450);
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

PageShape SizedShape(PageShape shape, int32_t targetNodes) {
  // The node count grows linearly with the lines per column: measure two
  // sizes and interpolate, then step down while the page is too large.
  shape.linesPerColumn = 10;
  const int64_t at10 = static_cast<int64_t>(MakePage(shape).nodes.size());
  shape.linesPerColumn = 20;
  const int64_t at20 = static_cast<int64_t>(MakePage(shape).nodes.size());
  const int64_t perLine = std::max<int64_t>(1, (at20 - at10) / 10);
  shape.linesPerColumn = static_cast<int32_t>(std::max<int64_t>(1, 10 + (targetNodes - at10) / perLine));
  for (;;) {
    const int64_t excess = static_cast<int64_t>(MakePage(shape).nodes.size()) - targetNodes;
    if (excess <= 0 || shape.linesPerColumn <= 1) return shape;
    const int64_t fewer = std::max<int64_t>(1, excess / perLine);
    shape.linesPerColumn = static_cast<int32_t>(std::max<int64_t>(1, shape.linesPerColumn - fewer));
  }
}

std::vector<PageShape> BenchFamilies() {
  std::vector<PageShape> v;
  PageShape s;
  s.name = "body";  // two columns of ordinary text, one region each
  s.seed = 201;
  s.columns = 2;
  s.charsPerLine = 60;
  s.paragraphLines = 8;
  v.push_back(s);

  s.name = "paragraph regions";  // the same, one input region per paragraph
  s.seed = 202;
  s.regionLines = s.paragraphLines;
  v.push_back(s);

  s = PageShape{};
  s.name = "grid";  // 8-character lines in regions of 5 lines
  s.seed = 203;
  s.columns = 12;
  s.charsPerLine = 8;
  s.paragraphLines = 0;
  s.regionLines = 5;
  s.title = false;
  v.push_back(s);

  s = PageShape{};
  s.name = "long column";  // one column of short lines in paragraphs of 6
  s.seed = 213;
  s.columns = 1;
  s.charsPerLine = 8;
  s.paragraphLines = 6;
  s.title = false;
  v.push_back(s);

  s = PageShape{};
  s.name = "tiny type";
  s.seed = 204;
  s.columns = 3;
  s.charsPerLine = 80;
  s.paragraphLines = 10;
  s.charWidth = 3;
  s.charHeight = 4;
  s.linePitch = 7;
  v.push_back(s);

  s = PageShape{};
  s.name = "narrow columns";
  s.seed = 205;
  s.columns = 24;
  s.charsPerLine = 12;
  s.paragraphLines = 4;
  v.push_back(s);

  s = PageShape{};
  s.name = "korean";
  s.seed = 206;
  s.columns = 2;
  s.charsPerLine = 40;
  s.paragraphLines = 6;
  s.hangul = true;
  s.charWidth = 32;
  v.push_back(s);

  s = PageShape{};
  s.name = "vertical";
  s.seed = 207;
  s.columns = 2;
  s.charsPerLine = 40;
  s.paragraphLines = 6;
  s.verticalText = true;
  s.hangul = true;
  s.title = false;
  v.push_back(s);

  s = PageShape{};
  s.name = "blank lines";  // every fourth line holds spaces only
  s.seed = 208;
  s.columns = 2;
  s.charsPerLine = 60;
  s.paragraphLines = 8;
  s.blankEvery = 4;
  v.push_back(s);

  s = PageShape{};
  s.name = "negative coordinates";
  s.seed = 209;
  s.columns = 2;
  s.charsPerLine = 60;
  s.paragraphLines = 8;
  s.offsetX = -3000;
  s.offsetY = -2000;
  v.push_back(s);

  s.name = "large coordinates";
  s.seed = 210;
  s.offsetX = 1 << 20;
  s.offsetY = 1 << 20;
  v.push_back(s);

  s = PageShape{};
  s.name = "bands";  // header and footer bands of three lines
  s.seed = 211;
  s.columns = 2;
  s.charsPerLine = 60;
  s.paragraphLines = 8;
  s.headerFooter = true;
  s.bandLines = 3;
  v.push_back(s);

  s = PageShape{};
  s.name = "mixed";  // columns with a table, pictures and a vertical block
  s.seed = 212;
  s.columns = 3;
  s.charsPerLine = 45;
  s.paragraphLines = 6;
  s.verticalLines = 6;
  s.tableRows = 10;
  s.tableCols = 4;
  s.pictures = 3;
  s.headerFooter = true;
  v.push_back(s);

  // The slowest pages a search over the shape parameters found (at about
  // 15k nodes): bands of two-character vertical lines and columns of
  // three-character lines in grow mode; a region per line of vertical
  // text and thin type in short regions in region mode.
  s = PageShape{};
  s.name = "slow vertical";
  s.seed = 1070;
  s.columns = 58;
  s.charsPerLine = 2;
  s.paragraphLines = 4;
  s.verticalText = true;
  s.charWidth = 23;
  s.charHeight = 27;
  s.linePitch = 44;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow short lines";
  s.seed = 1067;
  s.columns = 34;
  s.charsPerLine = 3;
  s.paragraphLines = 9;
  s.title = false;
  s.tableRows = 1;
  s.tableCols = 3;
  s.charWidth = 17;
  s.charHeight = 19;
  s.linePitch = 20;
  s.headerFooter = true;
  s.bandLines = 2;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow region lines";
  s.seed = 1114;
  s.columns = 25;
  s.charsPerLine = 4;
  s.paragraphLines = 7;
  s.regionLines = 1;
  s.verticalText = true;
  s.tableRows = 1;
  s.tableCols = 8;
  s.pictures = 3;
  s.charWidth = 6;
  s.charHeight = 13;
  s.linePitch = 45;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow thin type";
  s.seed = 1094;
  s.columns = 19;
  s.charsPerLine = 3;
  s.paragraphLines = 2;
  s.regionLines = 4;
  s.title = false;
  s.charWidth = 3;
  s.charHeight = 12;
  s.linePitch = 15;
  v.push_back(s);

  // The slowest pages a second search found, at the largest sizes that
  // still analyse (40k to 60k nodes), with tables sized with the page,
  // pictures breaking the columns, headings inside the columns, bands of
  // many lines and coordinates at the ends of the range among its
  // parameters. Each is named by what its page holds.
  s = PageShape{};
  s.name = "slow touching lines";  // two columns of 4-character lines with no gap between lines
  s.seed = 796;
  s.columns = 2;
  s.charsPerLine = 4;
  s.paragraphLines = 3;
  s.regionLines = 6;
  s.charWidth = 9;
  s.charHeight = 9;
  s.linePitch = 9;
  s.bandLines = 4;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow vertical headings";  // one band of tiny vertical lines broken by headings
  s.seed = 1087;
  s.columns = 1;
  s.charsPerLine = 8;
  s.paragraphLines = 2;
  s.title = false;
  s.tableRows = 2;
  s.tableCols = 7;
  s.headingEvery = 7;
  s.hangul = true;
  s.charWidth = 3;
  s.charHeight = 1;
  s.linePitch = 29;
  s.verticalText = true;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow picture row";  // one column of regions of two lines over a wide row of pictures
  s.seed = 1130;
  s.columns = 1;
  s.charsPerLine = 4;
  s.paragraphLines = 12;
  s.regionLines = 2;
  s.pictures = 27;
  s.charWidth = 23;
  s.charHeight = 33;
  s.linePitch = 34;
  s.bandLines = 3;
  s.blankEvery = 3;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow skewed line regions";  // 45 columns of skewed 2-character lines, a region each
  s.seed = 803;
  s.columns = 45;
  s.charsPerLine = 2;
  s.paragraphLines = 3;
  s.regionLines = 1;
  s.title = false;
  s.tableRows = 10;
  s.tableCols = 8;
  s.charWidth = 3;
  s.charHeight = 5;
  s.linePitch = 22;
  s.skewPerMille = 16;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow picture breaks";  // every other line slot a picture, every other line blank
  s.seed = 921;
  s.columns = 2;
  s.charsPerLine = 9;
  s.paragraphLines = 11;
  s.title = false;
  s.tableRows = 3;
  s.tableCols = 3;
  s.pictures = 3;
  s.pictureEvery = 2;
  s.charWidth = 15;
  s.charHeight = 20;
  s.linePitch = 70;
  s.headerFooter = true;
  s.bandLines = 2;
  s.blankEvery = 2;
  s.offsetX = -200;
  s.offsetY = 65536;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow line regions and pictures";  // a region per 2-character line, pictures between
  s.seed = 925;
  s.columns = 3;
  s.charsPerLine = 2;
  s.paragraphLines = 12;
  s.regionLines = 1;
  s.pictureEvery = 14;
  s.charWidth = 33;
  s.charHeight = 44;
  s.linePitch = 46;
  s.bandLines = 47;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow dense columns";  // 24 columns of 9-character lines with no gap between lines
  s.seed = 1128;
  s.columns = 24;
  s.charsPerLine = 9;
  s.paragraphLines = 6;
  s.title = false;
  s.charWidth = 15;
  s.charHeight = 12;
  s.linePitch = 12;
  s.bandLines = 2;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow bands and pictures";  // bands of 135 lines, 50 columns broken by pictures
  s.seed = 1001;
  s.columns = 50;
  s.charsPerLine = 5;
  s.paragraphLines = 3;
  s.regionLines = 9;
  s.verticalLines = 5;
  s.pictures = 5;
  s.pictureEvery = 4;
  s.charWidth = 38;
  s.charHeight = 40;
  s.linePitch = 85;
  s.skewPerMille = -11;
  s.headerFooter = true;
  s.bandLines = 135;
  v.push_back(s);

  s = PageShape{};
  s.name = "slow far coordinates";  // 33 columns of 2-character lines near the lowest coordinates
  s.seed = 1044;
  s.columns = 33;
  s.charsPerLine = 2;
  s.paragraphLines = 12;
  s.regionLines = 6;
  s.title = false;
  s.charWidth = 29;
  s.charHeight = 32;
  s.linePitch = 33;
  s.bandLines = 142;
  s.blankEvery = 3;
  s.offsetX = -2000000000;
  s.offsetY = -2000000000;
  v.push_back(s);

  // Found by the structured fuzzer pointed at time: a page of pictures
  // only, each lower and to the right of the one before.
  s = PageShape{};
  s.name = "slow picture staircase";
  s.seed = 1200;
  s.columns = 0;
  s.charsPerLine = 2;
  s.paragraphLines = 0;
  s.title = false;
  s.picturesFollowLines = true;
  s.pictureStepY = 300;
  v.push_back(s);

  // Found by the same fuzzer: text regions without lines, as many as the
  // page holds, which stage 1 removes.
  s = PageShape{};
  s.name = "slow empty regions";
  s.seed = 1201;
  s.columns = 1;
  s.charsPerLine = 2;
  s.paragraphLines = 0;
  s.title = false;
  s.emptyRegionEvery = 1;
  v.push_back(s);

  // And table regions without cells, each followed by an empty text
  // region (the rest of the column after it).
  s.name = "slow empty tables";
  s.seed = 1202;
  s.emptyRegionEvery = 0;
  s.emptyTableEvery = 1;
  v.push_back(s);
  return v;
}

namespace {

// Names of the sized shapes ("<family>/<size>"), kept for the life of the
// program since shapes hold their name as a plain pointer.
const char* KeepName(const std::string& name) {
  static std::deque<std::string> names;
  for (const std::string& n : names)
    if (n == name) return n.c_str();
  names.push_back(name);
  return names.back().c_str();
}

// The largest page of a family: about 60000 input nodes, or for the
// families listed here fewer, where the second document of a larger page
// would need more than the 65535 slots of a tree in one of the modes
// (docstruct_bench --largest finds the sizes, in whole thousands). A
// family whose largest page is below 20000 nodes has no 20k page.
int32_t LargestNodes(const std::string& family) {
  static const struct {
    const char* family;
    int32_t nodes;
  } kSmaller[] = {
      {"slow vertical", 43000},
      {"slow short lines", 47000},
      {"slow region lines", 48000},
      {"slow thin type", 52000},
      {"slow touching lines", 50000},
      {"slow vertical headings", 46000},
      {"slow picture row", 47000},
      {"slow skewed line regions", 57000},
      {"slow picture breaks", 55000},
      {"slow line regions and pictures", 54000},
      {"slow dense columns", 58000},
      {"slow bands and pictures", 44000},
      {"slow far coordinates", 45000},
      {"slow picture staircase", 16000},
      {"slow empty tables", 32000},
  };
  for (const auto& f : kSmaller)
    if (family == f.family) return f.nodes;
  return 60000;
}

}  // namespace

std::vector<PageShape> BenchShapes() {
  static const std::vector<PageShape> shapes = [] {
    std::vector<PageShape> v;
    for (const PageShape& family : BenchFamilies()) {
      const int32_t largest = LargestNodes(family.name);
      for (const int32_t nodes : {5000, 20000, largest}) {
        if (nodes == 20000 && largest <= 20000) continue;  // the largest takes its place
        PageShape s = SizedShape(family, nodes);
        s.name = KeepName(std::string(family.name) + "/" + std::to_string(nodes / 1000) + "k");
        v.push_back(s);
      }
    }
    return v;
  }();
  return shapes;
}

}  // namespace dstest
