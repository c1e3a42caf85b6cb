// ALTO (versions 2 to 4): reading an OCR engine's page and writing the
// analysed one.
//
// Reading. The first Page gives the page size (WIDTH, HEIGHT); lengths are
// converted from the MeasurementUnit (pixel, mm10, inch1200) with the
// resolution, which ALTO does not record (it comes from the command line,
// else 300 dpi is assumed). Blocks are taken from TopMargin, LeftMargin,
// PrintSpace, RightMargin and BottomMargin in this order, each in document
// order: a TextBlock is a text region, a ComposedBlock whose TYPE names a
// table is a table region whose TextBlocks are its cells (other
// ComposedBlocks are looked into), an Illustration or GraphicalElement is a
// picture region. A TextLine is a line, a String a word, its Glyph
// elements its characters; a String without glyphs has its CONTENT split
// evenly over its box (a warning says so). Confidences: Glyph GC, else the
// String's CC digit (0 sure to 9 unsure), else its WC. A HYP ends the
// line's last word.
//
// Writing (ALTO v4). Header blocks go to TopMargin, footer blocks to
// BottomMargin, the rest to PrintSpace, each in reading order; a TextBlock
// per text region (titles, headers and footers tagged), a TextLine per
// line, a String per word with its Glyph elements and an SP between words,
// an Illustration per picture (a GraphicalElement for a rule), a table as
// a ComposedBlock of TYPE table with a TextBlock per cell.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "OcrCommon.h"
#include "OcrFormats.h"
#include "StructureWriters.h"
#include "Utf8.h"

namespace dstool {

namespace {

// Resolution used to convert mm10 and inch1200 lengths when none is given
// (dots per inch); the same as the readers' assumed resolution.
constexpr double thAltoDefaultDpi = 300.0;
// Width of a hyphen without a box of its own, as a fraction of its line's
// height.
constexpr double thHyphenWidth = 0.3;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

pugi::xml_node Child(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c) == local) return c;
  }
  return pugi::xml_node();
}

struct AltoReader {
  std::string_view bytes;
  double scale = 1.0;  // pixels per unit
  OcrPage page;
  std::string error;
  bool stringsWithoutGlyphs = false;

  bool Fail(const pugi::xml_node& n, const std::string& what) {
    error = XmlPosition(bytes, n) + XmlTag(n) + ": " + what;
    return false;
  }

  bool Length(const pugi::xml_node& n, const char* attr, std::optional<int32_t>& out) {
    const pugi::xml_attribute a = n.attribute(attr);
    if (!a) return true;
    double v = 0;
    if (!ParseNumber(TrimSpace(a.value()), v) || std::fabs(v * scale) > 2e9) {
      return Fail(n, std::string("bad ") + attr + " \"" + a.value() + "\" (a number expected)");
    }
    out = static_cast<int32_t>(std::lround(v * scale));
    return true;
  }

  // The element's box; none when it has no position, an error when it has
  // part of one or a bad number.
  bool BoxOf(const pugi::xml_node& n, std::optional<Box>& out) {
    std::optional<int32_t> h, v, w, ht;
    if (!Length(n, "HPOS", h) || !Length(n, "VPOS", v) || !Length(n, "WIDTH", w) ||
        !Length(n, "HEIGHT", ht)) {
      return false;
    }
    if (!h && !v && !w && !ht) return true;
    if (!h || !v || !w || !ht) return Fail(n, "HPOS, VPOS, WIDTH and HEIGHT must come together");
    out = Box{*h, *v, static_cast<int32_t>(static_cast<int64_t>(*h) + *w),
              static_cast<int32_t>(static_cast<int64_t>(*v) + *ht)};
    return true;
  }

  bool Confidence(const pugi::xml_node& n, const char* attr, std::optional<double>& out) {
    const pugi::xml_attribute a = n.attribute(attr);
    if (!a) return true;
    double v = 0;
    if (!ParseNumber(TrimSpace(a.value()), v) || v < 0 || v > 1) {
      return Fail(n, std::string("bad ") + attr + " \"" + a.value() + "\" (a number from 0 to 1 expected)");
    }
    out = v;
    return true;
  }

  bool Line(const pugi::xml_node& n, std::vector<OcrLine>& lines) {
    OcrLine l;
    if (!BoxOf(n, l.box)) return false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string name = LocalName(c);
      if (name == "String") {
        OcrWord w;
        if (!BoxOf(c, w.box) || !Confidence(c, "WC", w.confidence)) return false;
        const std::string content = c.attribute("CONTENT").value();
        bool glyphs = false;
        for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) {
          if (g.type() != pugi::node_element || LocalName(g) != "Glyph") continue;
          glyphs = true;
          OcrGlyph gl;
          gl.text = g.attribute("CONTENT").value();
          if (!BoxOf(g, gl.box) || !Confidence(g, "GC", gl.confidence)) return false;
          if (!gl.text.empty()) w.glyphs.push_back(std::move(gl));
        }
        if (!glyphs) {
          std::basic_string<char32_t> scalars;
          SplitScalars(content, scalars);
          std::string cc;
          for (char d : std::string(c.attribute("CC").value())) {
            if (d >= '0' && d <= '9') cc.push_back(d);
          }
          for (size_t i = 0; i < scalars.size(); ++i) {
            OcrGlyph g;
            AppendUtf8(g.text, scalars[i]);
            if (cc.size() == scalars.size()) g.confidence = 1.0 - (cc[i] - '0') / 9.0;
            w.glyphs.push_back(std::move(g));
          }
          if (!w.glyphs.empty()) {
            stringsWithoutGlyphs = true;
            if (!w.box) return Fail(c, "a String without glyphs needs HPOS, VPOS, WIDTH and HEIGHT");
          }
        } else if (!w.box) {
          for (const OcrGlyph& g : w.glyphs) {
            if (!g.box) return Fail(c, "a String without box whose glyphs have no boxes");
          }
        }
        l.words.push_back(std::move(w));
      } else if (name == "HYP") {
        OcrGlyph g;
        g.text = c.attribute("CONTENT").value();
        if (!BoxOf(c, g.box)) return false;
        if (g.text.empty() || l.words.empty()) continue;
        OcrWord& last = l.words.back();
        // A hyphen without a box of its own follows the last glyph when the
        // word's glyphs have boxes; otherwise it shares the word's box.
        bool boxed = !last.glyphs.empty();
        for (const OcrGlyph& lg : last.glyphs) boxed = boxed && lg.box && !lg.box->IsEmpty();
        if (!g.box && boxed && last.box) {
          const auto w = static_cast<int32_t>(std::lround(thHyphenWidth * static_cast<double>(last.box->Height())));
          g.box = Box{last.box->right, last.box->top, last.box->right + std::max(1, w), last.box->bottom};
        }
        if (last.box && g.box) last.box->Include(*g.box);
        last.glyphs.push_back(std::move(g));
      }
    }
    lines.push_back(std::move(l));
    return true;
  }

  bool Lines(const pugi::xml_node& block, std::vector<OcrLine>& lines) {
    for (pugi::xml_node c = block.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && LocalName(c) == "TextLine" && !Line(c, lines)) return false;
    }
    return true;
  }

  bool TableCells(const pugi::xml_node& n, OcrRegion& table) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string name = LocalName(c);
      if (name == "TextBlock") {
        OcrCell cell;
        std::optional<Box> b;
        if (!BoxOf(c, b)) return false;
        if (!b) return Fail(c, "a table cell needs HPOS, VPOS, WIDTH and HEIGHT");
        cell.box = *b;
        if (!Lines(c, cell.lines)) return false;
        table.cells.push_back(std::move(cell));
      } else if (name == "ComposedBlock" && !TableCells(c, table)) {
        return false;
      }
    }
    return true;
  }

  bool Blocks(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string name = LocalName(c);
      if (name == "TextBlock") {
        OcrRegion r;
        if (!BoxOf(c, r.box) || !Lines(c, r.lines)) return false;
        page.regions.push_back(std::move(r));
      } else if (name == "ComposedBlock") {
        if (Lower(c.attribute("TYPE").value()).find("table") != std::string::npos) {
          OcrRegion r;
          r.type = OcrRegion::Type::kTable;
          if (!BoxOf(c, r.box) || !TableCells(c, r)) return false;
          page.regions.push_back(std::move(r));
        } else if (!Blocks(c)) {
          return false;
        }
      } else if (name == "Illustration" || name == "GraphicalElement") {
        OcrRegion r;
        r.type = OcrRegion::Type::kPicture;
        if (!BoxOf(c, r.box)) return false;
        if (!r.box) return Fail(c, "a picture needs HPOS, VPOS, WIDTH and HEIGHT");
        page.regions.push_back(std::move(r));
      }
    }
    return true;
  }
};

}  // namespace

bool ParseAlto(std::string_view bytes, PageDescription& out, std::string& error,
               const PageOverrides& overrides) {
  out = PageDescription{};
  pugi::xml_document doc;
  if (!LoadXml(bytes, doc, error)) return false;
  const pugi::xml_node root = doc.document_element();
  if (LocalName(root) != "alto") {
    error = XmlPosition(bytes, root) + XmlTag(root) + ": not an ALTO document (no alto root)";
    return false;
  }
  AltoReader r;
  r.bytes = bytes;
  const double dpi = overrides.resolution ? *overrides.resolution : thAltoDefaultDpi;
  const pugi::xml_node unit = Child(Child(root, "Description"), "MeasurementUnit");
  const std::string unitName = TrimSpace(unit.text().get());
  if (unitName == "mm10") {
    r.scale = dpi / 254.0;
  } else if (unitName == "inch1200") {
    r.scale = dpi / 1200.0;
  } else if (!unitName.empty() && unitName != "pixel") {
    error = XmlPosition(bytes, unit) + "<MeasurementUnit>: unknown unit \"" + unitName +
            "\" (pixel, mm10 or inch1200)";
    return false;
  }
  const pugi::xml_node layout = Child(root, "Layout");
  const pugi::xml_node pageNode = Child(layout, "Page");
  if (!pageNode) {
    error = XmlPosition(bytes, root) + "<alto>: no Layout/Page element";
    return false;
  }
  if (!r.Length(pageNode, "WIDTH", r.page.width) || !r.Length(pageNode, "HEIGHT", r.page.height)) {
    error = r.error;
    return false;
  }
  if ((!r.page.width || !r.page.height) && (!overrides.width || !overrides.height)) {
    error = XmlPosition(bytes, pageNode) + XmlTag(pageNode) +
            ": no WIDTH and HEIGHT, so no page size; give --width and --height";
    return false;
  }
  for (const char* space : {"TopMargin", "LeftMargin", "PrintSpace", "RightMargin", "BottomMargin"}) {
    const pugi::xml_node s = Child(pageNode, space);
    if (s && !r.Blocks(s)) {
      error = r.error;
      return false;
    }
  }
  // ALTO does not record the resolution: the builder notes the assumed one.
  return BuildPageFromOcr(r.page, overrides, "strings without Glyph elements", out, error);
}

namespace {

std::string Pos(const Box& b) {
  return "HPOS=\"" + std::to_string(b.left) + "\" VPOS=\"" + std::to_string(b.top) + "\" WIDTH=\"" +
         std::to_string(b.Width()) + "\" HEIGHT=\"" + std::to_string(b.Height()) + "\"";
}

struct AltoWriter {
  std::ostream& os;
  int blocks = 0;
  int lines = 0;
  int strings = 0;
  int glyphs = 0;

  void TextLines(const std::vector<LayoutPara>& paras, const std::string& indent) {
    for (const LayoutPara& p : paras) {
      for (const LayoutLine& l : p.lines) {
        if (l.words.empty()) continue;
        os << indent << "<TextLine ID=\"line_" << ++lines << "\" " << Pos(l.box) << ">\n";
        for (size_t i = 0; i < l.words.size(); ++i) {
          const LayoutWord& w = l.words[i];
          if (i > 0) {
            const Box& prev = l.words[i - 1].box;
            const int64_t gap = static_cast<int64_t>(w.box.left) - prev.right;
            os << indent << " <SP WIDTH=\"" << (gap > 0 ? gap : 0) << "\" VPOS=\"" << prev.top
               << "\" HPOS=\"" << prev.right << "\"/>\n";
          }
          os << indent << " <String ID=\"string_" << ++strings << "\" " << Pos(w.box);
          if (auto c = w.Confidence()) os << " WC=\"" << FormatNumber(*c) << "\"";
          os << " CONTENT=\"" << XmlEscape(w.Text()) << "\">\n";
          for (const LayoutChar& c : w.chars) {
            os << indent << "  <Glyph ID=\"glyph_" << ++glyphs << "\" " << Pos(c.box);
            if (c.confidence) os << " GC=\"" << FormatNumber(*c.confidence) << "\"";
            os << " CONTENT=\"" << XmlEscape(c.text) << "\"/>\n";
          }
          os << indent << " </String>\n";
        }
        os << indent << "</TextLine>\n";
      }
    }
  }

  void Region(const LayoutRegion& r, const std::string& indent) {
    if (r.kind == REGION_PICTURE) {
      const char* tag = r.role == LayoutRole::kRuling ? "GraphicalElement" : "Illustration";
      os << indent << "<" << tag << " ID=\"block_" << ++blocks << "\" " << Pos(r.box) << "/>\n";
      return;
    }
    if (r.kind == REGION_TABLE) {
      os << indent << "<ComposedBlock ID=\"block_" << ++blocks << "\" TYPE=\"table\" " << Pos(r.box) << ">\n";
      for (const LayoutCell& c : r.cells) {
        os << indent << " <TextBlock ID=\"block_" << ++blocks << "\" " << Pos(c.box) << ">\n";
        TextLines(c.paras, indent + "  ");
        os << indent << " </TextBlock>\n";
      }
      os << indent << "</ComposedBlock>\n";
      return;
    }
    os << indent << "<TextBlock ID=\"block_" << ++blocks << "\" " << Pos(r.box);
    switch (r.role) {
      case LayoutRole::kHeader: os << " TAGREFS=\"TAG_HEADER\""; break;
      case LayoutRole::kFooter: os << " TAGREFS=\"TAG_FOOTER\""; break;
      case LayoutRole::kTitle: os << " TAGREFS=\"TAG_TITLE\""; break;
      default: break;
    }
    os << ">\n";
    TextLines(r.paras, indent + " ");
    os << indent << "</TextBlock>\n";
  }

  void Space(const char* name, const std::vector<const LayoutRegion*>& regions, const Box& box) {
    if (regions.empty() && std::string(name) != "PrintSpace") return;
    os << "   <" << name << " " << Pos(box) << ">\n";
    for (const LayoutRegion* r : regions) Region(*r, "    ");
    os << "   </" << name << ">\n";
  }
};

}  // namespace

void WriteAlto(std::ostream& os, const AnalyzedPage& a) {
  const std::vector<LayoutRegion> regions = CollectLayout(a);
  std::vector<const LayoutRegion*> top, bottom, body;
  Box topBox, bottomBox;
  for (const LayoutRegion& r : regions) {
    if (r.role == LayoutRole::kHeader) {
      top.push_back(&r);
      topBox.Include(r.box);
    } else if (r.role == LayoutRole::kFooter) {
      bottom.push_back(&r);
      bottomBox.Include(r.box);
    } else {
      body.push_back(&r);
    }
  }
  os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     << "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v4#\""
     << " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
     << " xsi:schemaLocation=\"http://www.loc.gov/standards/alto/ns-v4# "
        "http://www.loc.gov/alto/v4/alto-4-2.xsd\">\n"
     << " <Description>\n  <MeasurementUnit>pixel</MeasurementUnit>\n"
     << "  <sourceImageInformation>\n   <fileName>" << XmlEscape(a.source) << "</fileName>\n"
     << "  </sourceImageInformation>\n"
     << "  <OCRProcessing ID=\"OCR_0\">\n   <ocrProcessingStep>\n    <processingSoftware>\n"
     << "     <softwareName>docstruct</softwareName>\n    </processingSoftware>\n"
     << "   </ocrProcessingStep>\n  </OCRProcessing>\n </Description>\n"
     << " <Tags>\n  <LayoutTag ID=\"TAG_HEADER\" LABEL=\"header\"/>\n"
     << "  <LayoutTag ID=\"TAG_FOOTER\" LABEL=\"footer\"/>\n"
     << "  <LayoutTag ID=\"TAG_TITLE\" LABEL=\"title\"/>\n </Tags>\n"
     << " <Layout>\n  <Page ID=\"page_1\" PHYSICAL_IMG_NR=\"1\" WIDTH=\"" << a.page.width
     << "\" HEIGHT=\"" << a.page.height << "\">\n";
  AltoWriter w{os};
  w.Space("TopMargin", top, topBox);
  w.Space("BottomMargin", bottom, bottomBox);
  w.Space("PrintSpace", body, Box{0, 0, a.page.width, a.page.height});
  os << "  </Page>\n </Layout>\n</alto>\n";
}

}  // namespace dstool
