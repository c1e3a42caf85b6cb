// Shared parts of the OCR readers and writers.
//
// Writing direction of a line: with two or more word boxes, the line is
// vertical when its first and last words lie further apart vertically than
// horizontally; with one word, its glyph boxes are compared the same way,
// and a lone box is vertical when it is more than twice as tall as wide
// and holds two or more characters. A region follows its file's hint, else
// the majority of its lines (a tie is horizontal).
//
// Glyph boxes: a glyph box is usable when it is not empty and overlaps its
// word's box. When a glyph of a word has no usable box, every glyph of the
// word gets an even share of the word's box, along the line's direction.
#include "OcrCommon.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "PageJson.h"
#include "Utf8.h"

namespace dstool {

namespace {

// Deepest element nesting the readers follow; real pages nest about ten
// levels (page, area, paragraph, line, word, glyph and their wrappers).
constexpr int thMaxXmlDepth = 256;
// A lone word box is taken for vertical writing when its height exceeds
// its width by this factor (ratio).
constexpr double thVerticalAspect = 2.0;
// Resolution assumed when neither the file nor the command line gives one
// (dots per inch).
constexpr int32_t thAssumedResolution = 300;

// The comparisons are strict, so boxes that merely share an edge do not overlap: one ending at 10
// and one starting at 10 are apart.
bool Overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Widened to double before the addition, so the sum of two large coordinates cannot overflow an
// integer.
double CentreX(const Box& b) { return (static_cast<double>(b.left) + b.right) / 2; }
double CentreY(const Box& b) { return (static_cast<double>(b.top) + b.bottom) / 2; }

// A box given for the word wins, even an empty one; otherwise the glyph boxes are united. A union
// that stays empty counts as no extent.
std::optional<Box> WordExtent(const OcrWord& w) {
  if (w.box) return w.box;
  Box u;
  for (const OcrGlyph& g : w.glyphs) {
    if (g.box) u.Include(*g.box);
  }
  if (u.IsEmpty()) return std::nullopt;
  return u;
}

// Compares the distances between centres. Centres (10,10) and (12,50) are 40 apart vertically and
// 2 horizontally, so the result is true; equal distances give false.
bool FartherVertically(const Box& first, const Box& last) {
  return std::fabs(CentreY(last) - CentreY(first)) > std::fabs(CentreX(last) - CentreX(first));
}

// Tries the evidence from strongest to weakest: word extents, then the glyph boxes of a single
// word, then the shape of one box. Without enough evidence the line counts as horizontal.
bool LineIsVertical(const OcrLine& line) {
  std::vector<Box> boxes;
  for (const OcrWord& w : line.words) {
    if (auto b = WordExtent(w)) boxes.push_back(*b);
  }
  if (boxes.size() >= 2) return FartherVertically(boxes.front(), boxes.back());
  // Reached with fewer than two word extents. A line of several words with so few boxes, or of no
  // words, is not examined further.
  if (line.words.size() != 1) return false;
  const OcrWord& w = line.words.front();
  std::vector<Box> glyphs;
  for (const OcrGlyph& g : w.glyphs) {
    if (g.box && !g.box->IsEmpty()) glyphs.push_back(*g.box);
  }
  // Glyph positions count only when every glyph of the word has a non-empty box.
  if (glyphs.size() >= 2 && glyphs.size() == w.glyphs.size()) {
    return FartherVertically(glyphs.front(), glyphs.back());
  }
  // The line's box stands in for a missing word box. With width 20, a height of 40 is still
  // horizontal and 41 is vertical.
  const std::optional<Box> b = w.box ? w.box : (line.box ? line.box : std::nullopt);
  return b && w.glyphs.size() >= 2 && static_cast<double>(b->Height()) > thVerticalAspect * static_cast<double>(b->Width());
}

// An empty string is blank too.
bool IsBlankText(const std::string& t) {
  for (char c : t) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// Share i of n of the extent [lo, hi).
int32_t Share(int32_t lo, int32_t hi, size_t i, size_t n) {
  // The subtraction is done in 64 bits because the distance between two 32-bit coordinates may not
  // fit in 32.
  const int64_t span = static_cast<int64_t>(hi) - lo;
  // Multiplying before dividing makes the end of one share the start of the next, with the last
  // ending exactly at hi. Splitting 0 to 10 in three gives the edges 0, 3, 6 and 10. n must not be
  // zero.
  return static_cast<int32_t>(lo + span * static_cast<int64_t>(i) / static_cast<int64_t>(n));
}

// Appends lines to the page being built and keeps the glyph counts across all of them, so one
// instance has to serve the whole page. The error text has no position; the caller puts one in
// front.
struct Builder {
  explicit Builder(PageDescription& page) : out(page) {}
  PageDescription& out;
  size_t estimated = 0;
  size_t glyphs = 0;
  std::string error;

  // Appends the line's characters; false (error set) when a glyph has no
  // box and its word none to share.
  bool Line(const OcrLine& line, bool vertical) {
    // Added before the words are looked at, so a line without text still yields a line node, and a
    // failure leaves the nodes added so far in place.
    out.nodes.push_back(MakeLineNode());
    bool first = true;
    for (const OcrWord& w : line.words) {
      std::vector<const OcrGlyph*> gs;
      for (const OcrGlyph& g : w.glyphs) {
        if (!g.text.empty()) gs.push_back(&g);
      }
      if (gs.empty()) continue;
      // The separator goes in front of a word with characters, not behind it. Words without text
      // were skipped above, so "ab", an empty word and "cd" give a single space between "b" and
      // "c".
      if (!first) out.nodes.push_back(MakeCharNode(" ", Box{}));
      first = false;
      // Spaces inside a word (some engines give them) take a share of an
      // estimated box but get none themselves, as the library gives them.
      bool usable = true;
      for (const OcrGlyph* g : gs) {
        if (IsBlankText(g->text)) continue;
        // One unusable glyph box switches the whole word to estimated boxes. Without a word box
        // there is nothing to overlap, so any non-empty glyph box will do.
        if (!g->box || g->box->IsEmpty() || (w.box && !Overlaps(*g->box, *w.box))) usable = false;
      }
      // The even split needs a word box with an area. A word of blanks alone passes, as its glyphs
      // were not checked and need no box.
      if (!usable && (!w.box || w.box->IsEmpty())) {
        error = "a word has characters without boxes and no box of its own";
        return false;
      }
      // The index counts blank glyphs as well, which leaves a gap where they stand: "a", a space
      // and "b" in a horizontal word from 0 to 30 put "a" at 0 to 10 and "b" at 20 to 30.
      for (size_t i = 0; i < gs.size(); ++i) {
        if (IsBlankText(gs[i]->text)) {
          out.nodes.push_back(MakeCharNode(" ", Box{}));
          continue;
        }
        Box b;
        if (usable) {
          b = *gs[i]->box;
        } else {
          // Starts from the whole word box and then narrows only the two edges along the writing
          // direction.
          b = *w.box;
          if (vertical) {
            b.top = Share(w.box->top, w.box->bottom, i, gs.size());
            b.bottom = Share(w.box->top, w.box->bottom, i + 1, gs.size());
          } else {
            b.left = Share(w.box->left, w.box->right, i, gs.size());
            b.right = Share(w.box->left, w.box->right, i + 1, gs.size());
          }
          ++estimated;
        }
        ++glyphs;
        InputNode c = MakeCharNode(gs[i]->text, b);
        // The glyph's own confidence goes first, then the word's; with neither, it stays unset.
        c.confidence = gs[i]->confidence ? gs[i]->confidence : w.confidence;
        out.nodes.push_back(c);
      }
    }
    return true;
  }
};

// Unites line boxes and word extents, so words that stick out of their line's box widen the
// result.
Box LinesExtent(const std::vector<OcrLine>& lines) {
  Box u;
  for (const OcrLine& l : lines) {
    if (l.box) u.Include(*l.box);
    for (const OcrWord& w : l.words) {
      if (auto b = WordExtent(w)) u.Include(*b);
    }
  }
  return u;
}

}  // namespace

bool BuildPageFromOcr(const OcrPage& ocr, const PageOverrides& overrides,
                      const std::string& glyphWarning, PageDescription& out, std::string& error) {
  // Clears nodes and warnings left from an earlier use of the same object.
  out = PageDescription{};
  // Width and height are checked separately, so one may come from the file and the other from the
  // overrides. The dereferences below rely on this check.
  if (!(ocr.width || overrides.width) || !(ocr.height || overrides.height)) {
    error = "1:1: the file gives no page size; give --width and --height";
    return false;
  }
  out.width = overrides.width ? *overrides.width : *ocr.width;
  out.height = overrides.height ? *overrides.height : *ocr.height;
  if (overrides.resolution) {
    out.resolution = *overrides.resolution;
  } else if (ocr.resolution) {
    out.resolution = *ocr.resolution;
  } else {
    out.resolution = thAssumedResolution;
    out.warnings.push_back("the file gives no resolution; assuming " +
                           std::to_string(thAssumedResolution) + " dpi (give --resolution)");
  }
  // Nodes form a flat list in which each container comes before its content: page, region, cell,
  // line, characters.
  out.nodes.push_back(MakePageNode());
  Builder b(out);
  for (const OcrRegion& r : ocr.regions) {
    switch (r.type) {
      case OcrRegion::Type::kPicture:
        out.nodes.push_back(MakeRegionNode(REGION_PICTURE, r.box.value_or(Box{})));
        break;
      case OcrRegion::Type::kTable: {
        Box extent;
        for (const OcrCell& c : r.cells) extent.Include(c.box);
        // A table without a box of its own takes the union of its cells.
        out.nodes.push_back(MakeRegionNode(REGION_TABLE, r.box.value_or(extent)));
        for (const OcrCell& c : r.cells) {
          out.nodes.push_back(MakeCellNode(c.box));
          for (const OcrLine& l : c.lines) {
            // Cells carry no direction hint, so each line's own direction decides how its words
            // are split.
            if (!b.Line(l, LineIsVertical(l))) {
              error = "1:1: " + b.error;
              return false;
            }
          }
        }
        break;
      }
      case OcrRegion::Type::kText: {
        size_t vertical = 0;
        std::vector<bool> dirs;
        for (const OcrLine& l : r.lines) {
          dirs.push_back(LineIsVertical(l));
          vertical += dirs.back() ? 1 : 0;
        }
        // Doubling avoids a fraction: 2 vertical lines of 3 give 4 > 3, vertical; 1 of 2 gives 2 >
        // 2, horizontal. A region without lines is horizontal unless hinted.
        const bool isVertical = r.vertical ? *r.vertical : 2 * vertical > r.lines.size();
        out.nodes.push_back(MakeRegionNode(isVertical ? REGION_VTEXT : REGION_HTEXT,
                                           r.box.value_or(LinesExtent(r.lines))));
        for (const OcrLine& l : r.lines) {
          // Passes the region's direction rather than the line's own, so estimated boxes in a
          // vertical region are stacked top to bottom in every line.
          if (!b.Line(l, isVertical)) {
            error = "1:1: " + b.error;
            return false;
          }
        }
        break;
      }
    }
  }
  if (b.estimated > 0) {
    out.warnings.push_back(std::to_string(b.estimated) + " of " + std::to_string(b.glyphs) +
                           " character boxes were estimated by splitting their word's box evenly (" +
                           glyphWarning + ")");
  }
  return true;
}

bool LoadXml(std::string_view bytes, pugi::xml_document& doc, std::string& error) {
  // The default parse options drop text nodes made only of whitespace and leave comments and
  // processing instructions out of the tree.
  const pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                   pugi::encoding_auto);
  if (!r) {
    error = LineColumn(bytes, static_cast<size_t>(r.offset < 0 ? 0 : r.offset)) +
            ": not well-formed XML: " + r.description();
    return false;
  }
  // Depth check without recursion.
  pugi::xml_node n = doc.first_child();
  // Top-level nodes are at depth 1, and text nodes count as a level like elements. The walk visits
  // children first, then siblings, then climbs.
  int depth = 1;
  while (n) {
    if (depth > thMaxXmlDepth) {
      error = XmlPosition(bytes, n) + "elements nest deeper than " + std::to_string(thMaxXmlDepth) +
              " levels";
      return false;
    }
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
      // Depth 0 is the document node itself, which ends the walk.
      if (depth == 0) n = pugi::xml_node();
    }
    if (n) n = n.next_sibling();
  }
  return true;
}

std::string XmlPosition(std::string_view bytes, const pugi::xml_node& node) {
  ptrdiff_t off = node.offset_debug();
  // An element's offset is that of its name; point at its '<'.
  if (node.type() == pugi::node_element && off > 0 && bytes[static_cast<size_t>(off) - 1] == '<') --off;
  return LineColumn(bytes, off < 0 ? 0 : static_cast<size_t>(off)) + ": ";
}

// Attributes appear in the fixed order of the list, whatever their order in the document, and
// values over 40 bytes are cut to keep messages short.
std::string XmlTag(const pugi::xml_node& node) {
  std::string s = "<" + std::string(node.name());
  for (const char* attr : {"class", "ID", "id"}) {
    const pugi::xml_attribute a = node.attribute(attr);
    if (a) {
      std::string v = a.value();
      if (v.size() > 40) v = v.substr(0, 40) + "...";
      s += " " + std::string(attr) + "=\"" + v + "\"";
    }
  }
  return s + ">";
}

// Walks the subtree without recursion, joining text and CDATA pieces with nothing added between
// them.
std::string XmlText(const pugi::xml_node& node) {
  std::string s;
  for (pugi::xml_node n = node.first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) s += n.value();
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != node && !n.next_sibling()) n = n.parent();
    // Climbing back to the starting element means its subtree is done; going on to its sibling
    // would collect text from outside it.
    if (!n || n == node) break;
    n = n.next_sibling();
  }
  return s;
}

std::string LocalName(const pugi::xml_node& node) {
  const std::string name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The leading plus is removed because from_chars does not accept one. Use value only when the
// result is true: "12px" fails, yet 12 has been stored.
bool ParseInt(std::string_view text, int64_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

bool ParseNumber(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "inf" and "nan" as numbers, so the finite test is what rejects them.
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(value);
}

bool ParseCoordinate(std::string_view text, int32_t& value) {
  double d = 0;
  if (!ParseNumber(text, d)) return false;
  // Halves round away from zero: 10.5 becomes 11 and -2.5 becomes -3. The range is tested after
  // rounding and before the cast, which would be undefined for a value that does not fit.
  d = std::round(d);
  if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(d);
  return true;
}

// Text made only of whitespace gives an empty string, as the two ends meet.
std::string TrimSpace(std::string_view text) {
  size_t a = 0;
  size_t b = text.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (a < b && space(text[a])) ++a;
  while (b > a && space(text[b - 1])) --b;
  return std::string(text.substr(a, b - a));
}

// ---- Writing ---------------------------------------------------------------

std::string LayoutWord::Text() const {
  std::string s;
  for (const LayoutChar& c : chars) s += c.text;
  return s;
}

// Characters without a confidence are left out of the mean rather than counted as zero: 0.9,
// unknown and 0.7 give 0.8.
std::optional<double> LayoutWord::Confidence() const {
  double sum = 0;
  size_t n = 0;
  for (const LayoutChar& c : chars) {
    if (c.confidence) {
      sum += *c.confidence;
      ++n;
    }
  }
  if (n == 0) return std::nullopt;
  return sum / static_cast<double>(n);
}

namespace {

bool IsSpace(const std::string& text) { return text == " " || text == "\t"; }

// Appends the characters below a node in tree order, descending through whatever levels lie
// between.
void CollectChars(const AnalyzedPage& a, int32_t index, std::vector<LayoutChar>& out) {
  const StructNode& sn = a.structure.nodes[static_cast<size_t>(index)];
  if (sn.kind == NODE_CHAR) {
    LayoutChar c;
    c.text = sn.text;
    c.box = sn.outline;
    const int32_t in = a.result.inputOf[static_cast<size_t>(index)];
    // A negative index means the character has no input node to take a confidence from, so it
    // stays unset.
    if (in >= 0) c.confidence = a.page.nodes[static_cast<size_t>(in)].confidence;
    out.push_back(std::move(c));
    return;
  }
  for (int32_t child : sn.children) CollectChars(a, child, out);
}

// Splits the line's characters into words at spaces, which are themselves dropped and do not widen
// any box.
LayoutLine MakeLine(const AnalyzedPage& a, int32_t line) {
  std::vector<LayoutChar> chars;
  CollectChars(a, line, chars);
  LayoutLine l;
  LayoutWord w;
  auto flush = [&]() {
    // Makes leading, trailing and repeated spaces harmless, since no empty word is added.
    if (w.chars.empty()) return;
    l.box.Include(w.box);
    l.words.push_back(std::move(w));
    // A moved-from word has unspecified content, so it is replaced before the next one is
    // gathered.
    w = LayoutWord{};
  };
  for (LayoutChar& c : chars) {
    if (IsSpace(c.text) || c.text.empty()) {
      flush();
      continue;
    }
    w.box.Include(c.box);
    w.chars.push_back(std::move(c));
  }
  // The last word has no space after it to trigger the flush.
  flush();
  return l;
}

// Lines of a region or cell, grouped into its paragraphs; lines that stand
// on their own are gathered into unreal paragraphs.
void CollectParas(const AnalyzedPage& a, int32_t index, std::vector<LayoutPara>& paras) {
  const StructNode& sn = a.structure.nodes[static_cast<size_t>(index)];
  for (int32_t child : sn.children) {
    const StructNode& c = a.structure.nodes[static_cast<size_t>(child)];
    if (c.kind == NODE_PARA) {
      LayoutPara p;
      p.real = true;
      for (int32_t l : c.children) {
        if (a.structure.nodes[static_cast<size_t>(l)].kind != NODE_LINE) continue;
        p.lines.push_back(MakeLine(a, l));
        p.box.Include(p.lines.back().box);
      }
      paras.push_back(std::move(p));
    } else if (c.kind == NODE_LINE) {
      // A loose line joins the previous group only if that is unreal too. Two loose lines, a
      // paragraph and another loose line give three entries: unreal, real, unreal.
      if (paras.empty() || paras.back().real) paras.push_back(LayoutPara{});
      paras.back().lines.push_back(MakeLine(a, child));
      paras.back().box.Include(paras.back().lines.back().box);
    } else if (c.kind == NODE_REGION) {
      CollectParas(a, child, paras);  // the text block of a cell
    }
  }
}

void CollectRegion(const AnalyzedPage& a, int32_t index, LayoutRole role,
                   std::vector<LayoutRegion>& out) {
  // The result's nodes and the structure's nodes are parallel: the same index means the same node
  // in both.
  const QP_NODE_T& q = a.result.nodes[static_cast<size_t>(index)];
  const StructNode& sn = a.structure.nodes[static_cast<size_t>(index)];
  LayoutRegion r;
  r.kind = q.u.region.regionKind;
  r.box = sn.outline;
  r.role = role;
  for (int32_t child : sn.children) {
    const StructNode& c = a.structure.nodes[static_cast<size_t>(child)];
    if (c.kind == NODE_CELL) {
      LayoutCell cell;
      cell.box = c.outline;
      CollectParas(a, child, cell.paras);
      r.cells.push_back(std::move(cell));
    }
  }
  // Text goes either into cells or into paras; once a region has a cell, its paras stay empty.
  if (r.cells.empty()) CollectParas(a, index, r.paras);
  out.push_back(std::move(r));
}

}  // namespace

// Gathers the regions that lie directly in a page or directly in one of its zones, in tree order.
// An analysis that did not succeed gives an empty layout.
std::vector<LayoutRegion> CollectLayout(const AnalyzedPage& a) {
  std::vector<LayoutRegion> regions;
  if (a.result.status != DS_OK) return regions;
  for (int32_t root : a.structure.roots) {
    const StructNode& page = a.structure.nodes[static_cast<size_t>(root)];
    for (int32_t child : page.children) {
      const StructNode& c = a.structure.nodes[static_cast<size_t>(child)];
      if (c.kind == NODE_REGION) {
        CollectRegion(a, child, LayoutRole::kBody, regions);
      } else if (c.kind == NODE_ZONE) {
        LayoutRole role = LayoutRole::kBody;
        switch (a.result.nodes[static_cast<size_t>(child)].u.zone.zoneKind) {
          case ZONE_HEADER: role = LayoutRole::kHeader; break;
          case ZONE_FOOTER: role = LayoutRole::kFooter; break;
          case ZONE_TITLE: role = LayoutRole::kTitle; break;
          case ZONE_RULING: role = LayoutRole::kRuling; break;
          // Other zone kinds keep the body role, so their regions are still included.
          default: break;
        }
        for (int32_t r : c.children) {
          if (a.structure.nodes[static_cast<size_t>(r)].kind == NODE_REGION) {
            CollectRegion(a, r, role, regions);
          }
        }
      }
    }
  }
  return regions;
}

std::string FormatNumber(double value) {
  char buf[32];
  // Trailing zeros are dropped and large values switch to an exponent: 0.50 gives "0.5" and
  // 1234567890 gives "1.23456789e+09".
  std::snprintf(buf, sizeof buf, "%.9g", value);
  return buf;
}

}  // namespace dstool
