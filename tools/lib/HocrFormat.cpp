// hOCR: reading an OCR engine's XHTML page and writing the analysed one.
//
// Reading. The first element of class ocr_page gives the page size (its
// bbox) and resolution (scan_res). Below it:
//  - ocr_carea is a text region, ocr_table a table region, ocr_photo,
//    ocr_image, ocr_linedrawing, ocr_float and ocr_separator picture
//    regions;
//  - inside a table, each ocr_carea or ocr_par is a cell (a line outside
//    any cell becomes a cell of its own);
//  - ocr_line, ocr_textfloat, ocr_header and ocr_caption are lines; lines
//    outside any area form a text region of their own;
//  - ocrx_word is a word; its ocrx_cinfo elements are its characters, with
//    their boxes (x_bboxes) and confidences (x_conf); a word without them
//    has its text split evenly over its box (a warning says so). x_wconf is
//    the confidence of characters without their own.
// A region whose paragraphs or area are tagged with a language ending in
// "_vert" is vertical; otherwise the lines' geometry decides.
//
// Writing. The page in reading order: ocr_carea per text region (in its
// ocr_par paragraphs, ocr_line lines, ocrx_word words and ocrx_cinfo
// characters with their input boxes and confidences), ocr_photo per picture
// (ocr_separator for a rule), ocr_table per table with an ocr_carea per
// cell.
#include <sstream>

#include "OcrCommon.h"
#include "OcrFormats.h"
#include "StructureWriters.h"
#include "Utf8.h"

namespace dstool {

namespace {

// One entry of a title: its first word is the name, the words after it are the values, still as
// text.
struct Property {
  std::string name;
  std::vector<std::string> values;
};

// Splits an hOCR title into its properties ("bbox 1 2 3 4; x_wconf 95").
std::vector<Property> ParseTitle(const std::string& title) {
  // A semicolon ends a property unless it stands between double quotes, so a file name may contain
  // one: `image "a;b.png"; bbox 0 0 10 20` gives image with one value and bbox with four. The
  // quote characters stay in the value, and blanks split values even inside quotes.
  std::vector<Property> props;
  std::string part;
  bool quoted = false;
  auto flush = [&]() {
    Property p;
    std::istringstream ss(part);
    std::string token;
    while (ss >> token) {
      if (p.name.empty()) {
        p.name = token;
      } else {
        p.values.push_back(token);
      }
    }
    // An empty part, as after a trailing semicolon, has no name and adds nothing.
    if (!p.name.empty()) props.push_back(std::move(p));
    part.clear();
  };
  for (char c : title) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      flush();
    } else {
      part.push_back(c);
    }
  }
  // The last property usually has no semicolon after it, so it is flushed here.
  flush();
  return props;
}

// Returns the first property of that name, or null. The pointer goes into `props`, so the caller
// must keep that vector alive and unchanged while using it.
const Property* Find(const std::vector<Property>& props, const char* name) {
  for (const Property& p : props) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The class attribute is a blank-separated list, and whole names are compared: `ocr_line` is not
// found in `ocr_linedrawing`.
bool HasClass(const pugi::xml_node& n, const char* cls) {
  std::istringstream ss(n.attribute("class").value());
  std::string token;
  while (ss >> token) {
    if (token == cls) return true;
  }
  return false;
}

// Walks the XML depth first and fills `page`. Visit and Element call each other; the current
// region, cell and line say where the next line or word goes. They are indices, not pointers,
// because the vectors they point into grow during the walk; -1 means none is open.
struct HocrReader {
  std::string_view bytes;
  OcrPage page;
  std::string error;
  bool sawPage = false;
  bool wordsWithoutGlyphs = false;
  int region = -1;  // index of the current region
  int cell = -1;    // index of the current cell of a table region
  int line = -1;    // index of the current line
  // Kept as long as `page.regions`: whoever adds a region must resize this too, since Element
  // indexes it by region.
  std::vector<bool> stray;  // per region: made for lines outside any area

  // Returns false so that callers can write `return Fail(...)`; the false then travels up through
  // Visit and ends the walk at the first error.
  bool Fail(const pugi::xml_node& n, const std::string& what) {
    error = XmlPosition(bytes, n) + XmlTag(n) + ": " + what;
    return false;
  }

  // Reads the four values from index `at` on, in the order left, top, right, bottom. Running out
  // of values is an error just like a malformed one, and the message quotes the whole list.
  bool Box4(const pugi::xml_node& n, const std::vector<std::string>& v, size_t at, const char* name,
            Box& out) {
    int32_t c[4];
    for (size_t i = 0; i < 4; ++i) {
      if (at + i >= v.size() || !ParseCoordinate(v[at + i], c[i])) {
        std::string given;
        for (const std::string& s : v) given += (given.empty() ? "" : " ") + s;
        return Fail(n, std::string("bad ") + name + " \"" + given + "\" (four integers each box)");
      }
    }
    out = Box{c[0], c[1], c[2], c[3]};
    return true;
  }

  // A missing bbox is no error: `out` stays empty and the caller decides whether it can do
  // without.
  bool BBox(const pugi::xml_node& n, const std::vector<Property>& props, std::optional<Box>& out) {
    const Property* p = Find(props, "bbox");
    if (p == nullptr) return true;
    // Index 99 lies past the end of a short list, so Box4 fails at once and reports the values
    // given, for example the three of `bbox 1 2 3`.
    if (p->values.size() != 4) return Box4(n, p->values, 99, "bbox", out.emplace());
    return Box4(n, p->values, 0, "bbox", out.emplace());
  }

  bool Confidence(const pugi::xml_node& n, const std::vector<Property>& props, const char* name,
                  std::optional<double>& out) {
    const Property* p = Find(props, name);
    if (p == nullptr) return true;
    double v = 0;
    if (p->values.size() != 1 || !ParseNumber(p->values[0], v) || v < 0 || v > 100) {
      return Fail(n, std::string("bad ") + name + " (a number from 0 to 100 expected)");
    }
    // hOCR confidences are percentages, the page's are fractions: 95 becomes 0.95. WriteHocr
    // multiplies by 100 again.
    out = v / 100.0;
    return true;
  }

  // Needs an open region (`region` >= 0). The reference is good until a region is added.
  OcrRegion& Region() { return page.regions[static_cast<size_t>(region)]; }

  // The line list that new lines belong to. It opens what is missing on the way, a stray region or
  // a table cell, so calling it can change the page; a second call right after returns the same
  // list. The reference must not be held while regions or cells are added.
  std::vector<OcrLine>& Lines() {
    if (region < 0) {
      page.regions.emplace_back();  // lines outside any area
      region = static_cast<int>(page.regions.size()) - 1;
      stray.resize(page.regions.size(), false);
      stray.back() = true;
      // An old cell index would refer to another region's cells.
      cell = -1;
    }
    OcrRegion& r = Region();
    if (r.type == OcrRegion::Type::kTable) {
      if (cell < 0) {
        r.cells.emplace_back();
        cell = static_cast<int>(r.cells.size()) - 1;
      }
      return r.cells[static_cast<size_t>(cell)].lines;
    }
    return r.lines;
  }

  // Compares the last five characters, so `jpn_vert` counts as vertical. The length test comes
  // first because a shorter string would make the start position wrap around.
  bool Vertical(const pugi::xml_node& n) {
    const std::string lang = n.attribute("lang").value();
    return lang.size() >= 5 && lang.compare(lang.size() - 5, 5, "_vert") == 0;
  }

  bool Word(const pugi::xml_node& n, const std::vector<Property>& props) {
    // A word outside any line opens a line without a box. `line` stays set, so loose words that
    // follow join it until a line or an area resets it.
    if (line < 0) {
      Lines().emplace_back();
      line = static_cast<int>(Lines().size()) - 1;
    }
    OcrLine& l = Lines()[static_cast<size_t>(line)];
    OcrWord w;
    if (!BBox(n, props, w.box) || !Confidence(n, props, "x_wconf", w.confidence)) return false;
    bool any = false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || !HasClass(c, "ocrx_cinfo")) continue;
      // Set even if the character turns out empty and is dropped: a word with ocrx_cinfo children
      // does not fall back to its plain text.
      any = true;
      const std::vector<Property> cp = ParseTitle(c.attribute("title").value());
      OcrGlyph g;
      const std::string raw = XmlText(c);
      g.text = TrimSpace(raw);
      if (g.text.empty() && !raw.empty()) g.text = " ";  // a space the engine put inside a word
      const Property* bb = Find(cp, "x_bboxes");
      if (bb != nullptr) {
        if (bb->values.size() != 4) return Box4(c, bb->values, 99, "x_bboxes", g.box.emplace());
        if (!Box4(c, bb->values, 0, "x_bboxes", g.box.emplace())) return false;
      }
      if (!Confidence(c, cp, "x_conf", g.confidence)) return false;
      if (!g.text.empty()) w.glyphs.push_back(std::move(g));
    }
    if (!any) {
      // The word's own text, with its boxes when the title lists them.
      std::basic_string<char32_t> scalars;
      // Without ocrx_cinfo the word's text is cut into code points, and a title with x_bboxes must
      // give four numbers for each: "ab" needs eight, and "b" takes those at indices 4 to 7.
      SplitScalars(TrimSpace(XmlText(n)), scalars);
      const Property* bb = Find(props, "x_bboxes");
      if (bb != nullptr && bb->values.size() != 4 * scalars.size()) {
        return Fail(n, "x_bboxes lists " + std::to_string(bb->values.size()) + " numbers for " +
                           std::to_string(scalars.size()) + " characters");
      }
      for (size_t i = 0; i < scalars.size(); ++i) {
        OcrGlyph g;
        AppendUtf8(g.text, scalars[i]);
        if (bb != nullptr && !Box4(n, bb->values, 4 * i, "x_bboxes", g.box.emplace())) return false;
        w.glyphs.push_back(std::move(g));
      }
      if (bb == nullptr && !scalars.empty()) wordsWithoutGlyphs = true;
    }
    if (!w.glyphs.empty() && !w.box) {
      // With neither a word box nor a box for each character, some character would have no place
      // on the page. A word without characters passes.
      for (const OcrGlyph& g : w.glyphs) {
        if (!g.box) return Fail(n, "a word without bbox whose characters have no boxes");
      }
    }
    l.words.push_back(std::move(w));
    return true;
  }

  bool Visit(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (!Element(c)) return false;
    }
    return true;
  }

  // Handles one element by its class. The order of the tests matters: the page first, then table
  // cells, areas, lines and words, and the first branch that returns decides. An element of no
  // known class is just descended into, so wrappers such as `strong` around words do no harm.
  bool Element(const pugi::xml_node& n) {
    const std::vector<Property> props = ParseTitle(n.attribute("title").value());
    if (HasClass(n, "ocr_page")) {
      // Returning without Visit skips the whole content of a later page.
      if (sawPage) return true;  // only the first page
      sawPage = true;
      std::optional<Box> bb;
      if (!BBox(n, props, bb)) return false;
      if (bb) {
        page.width = static_cast<int32_t>(bb->Width());
        page.height = static_cast<int32_t>(bb->Height());
      }
      // The first number is the resolution used; a second one is ignored.
      if (const Property* res = Find(props, "scan_res")) {
        int32_t dpi = 0;
        if (res->values.empty() || !ParseCoordinate(res->values[0], dpi) || dpi < 1 || dpi > 65535) {
          return Fail(n, "bad scan_res (a resolution from 1 to 65535 expected)");
        }
        page.resolution = dpi;
      }
      pageNode = n;
      return Visit(n);
    }
    // Until the page element is met, other classes are ignored and the walk only looks deeper,
    // through html and body.
    if (!sawPage) return Visit(n);
    const bool inTable = region >= 0 && Region().type == OcrRegion::Type::kTable;
    // `cell` < 0 keeps an ocr_par within an ocr_carea cell from becoming a cell of its own. It
    // falls through to the branches below, and its lines land in the open cell.
    if (inTable && cell < 0 && (HasClass(n, "ocr_carea") || HasClass(n, "ocr_par"))) {
      OcrCell c;
      std::optional<Box> bb;
      if (!BBox(n, props, bb)) return false;
      if (!bb) return Fail(n, "a table cell without bbox");
      c.box = *bb;
      Region().cells.push_back(std::move(c));
      cell = static_cast<int>(Region().cells.size()) - 1;
      line = -1;
      const bool ok = Visit(n);
      cell = -1;
      line = -1;
      return ok;
    }
    const bool picture = HasClass(n, "ocr_photo") || HasClass(n, "ocr_image") ||
                         HasClass(n, "ocr_linedrawing") || HasClass(n, "ocr_separator") ||
                         HasClass(n, "ocr_float");
    // Areas inside a table open no region; their content goes to the table's cells. An area inside
    // a text area does become a region of its own, after the enclosing one in the list.
    if (!inTable && (HasClass(n, "ocr_carea") || HasClass(n, "ocr_table") || picture)) {
      OcrRegion r;
      r.type = HasClass(n, "ocr_table") ? OcrRegion::Type::kTable
               : picture                ? OcrRegion::Type::kPicture
                                        : OcrRegion::Type::kText;
      if (!BBox(n, props, r.box)) return false;
      // A text area may lack a bbox, but a table or picture must bring its own.
      if (r.type != OcrRegion::Type::kText && !r.box) return Fail(n, "an area without bbox");
      if (Vertical(n)) r.vertical = true;
      page.regions.push_back(std::move(r));
      stray.resize(page.regions.size(), false);
      // The enclosing position is saved because areas nest. For a loose line, a photo and another
      // loose line, regions 0, 1 and 2 result: region 0 is stray, so after the photo `region` goes
      // back to -1 and the second line opens region 2, which keeps the document's order.
      const int outer[3] = {region, cell, line};
      region = static_cast<int>(page.regions.size()) - 1;
      cell = -1;
      line = -1;
      const bool ok = Visit(n);
      // Back in the enclosing area; stray lines after an area start a
      // region of their own.
      const bool strayOuter = outer[0] >= 0 && stray[static_cast<size_t>(outer[0])];
      region = strayOuter ? -1 : outer[0];
      cell = strayOuter ? -1 : outer[1];
      line = strayOuter ? -1 : outer[2];
      return ok;
    }
    // One vertical paragraph makes the whole region vertical. There is no return here: the
    // paragraph's children are still to be visited below.
    if (HasClass(n, "ocr_par") && Vertical(n) && region >= 0) Region().vertical = true;
    if (HasClass(n, "ocr_line") || HasClass(n, "ocr_textfloat") || HasClass(n, "ocr_header") ||
        HasClass(n, "ocr_caption")) {
      OcrLine l;
      if (!BBox(n, props, l.box)) return false;
      Lines().push_back(std::move(l));
      // Taken after the push, since Lines() may just have opened the region or cell that holds the
      // line.
      line = static_cast<int>(Lines().size()) - 1;
      const bool ok = Visit(n);
      line = -1;
      return ok;
    }
    if (HasClass(n, "ocrx_word")) return Word(n, props);
    return Visit(n);
  }

  // The ocr_page element, kept so that ParseHocr can give its position when the page size is
  // missing.
  pugi::xml_node pageNode;
};

}  // namespace

// Loads the XML, collects an OcrPage with HocrReader and lets BuildPageFromOcr turn it into the
// page description. `out` is cleared first, so an error before that last step leaves it empty.
bool ParseHocr(std::string_view bytes, PageDescription& out, std::string& error,
               const PageOverrides& overrides) {
  out = PageDescription{};
  pugi::xml_document doc;
  if (!LoadXml(bytes, doc, error)) return false;
  HocrReader r;
  r.bytes = bytes;
  if (!r.Visit(doc)) {
    error = r.error;
    return false;
  }
  if (!r.sawPage) {
    error = "1:1: no element of class ocr_page (not an hOCR page)";
    return false;
  }
  // Both sizes must come from the same side: if the page lacks either one, both overrides are
  // needed, and `--width` alone is not enough.
  if ((!r.page.width || !r.page.height) && (!overrides.width || !overrides.height)) {
    error = XmlPosition(bytes, r.pageNode) + XmlTag(r.pageNode) +
            ": no bbox, so no page size; give --width and --height";
    return false;
  }
  return BuildPageFromOcr(r.page, overrides,
                          r.wordsWithoutGlyphs ? "words without ocrx_cinfo boxes"
                                               : "ocrx_cinfo boxes empty or outside their word",
                          out, error);
}

namespace {

// Same value order as Box4 reads, so written boxes can be read back.
std::string BBoxTitle(const Box& b) {
  return "bbox " + std::to_string(b.left) + " " + std::to_string(b.top) + " " +
         std::to_string(b.right) + " " + std::to_string(b.bottom);
}

// The counters make the element ids unique, so one writer has to serve the whole page. Table cells
// count as blocks too: a first table with two cells uses block_1, block_2 and block_3.
struct HocrWriter {
  std::ostream& os;
  int blocks = 0;
  int pars = 0;
  int lines = 0;
  int words = 0;

  void Paras(const std::vector<LayoutPara>& paras, const std::string& indent) {
    for (const LayoutPara& p : paras) {
      os << indent << "<p class='ocr_par' id='par_" << ++pars << "' title='" << BBoxTitle(p.box) << "'>\n";
      for (const LayoutLine& l : p.lines) {
        os << indent << " <span class='ocr_line' id='line_" << ++lines << "' title='" << BBoxTitle(l.box)
           << "'>";
        for (const LayoutWord& w : l.words) {
          // The line break before each word is the white space that separates words in the text;
          // the character spans follow one another without any, so that a word's text has no gaps.
          os << "\n" << indent << "  <span class='ocrx_word' id='word_" << ++words << "' title='"
             << BBoxTitle(w.box);
          if (auto c = w.Confidence()) os << "; x_wconf " << FormatNumber(*c * 100);
          os << "'>";
          for (const LayoutChar& c : w.chars) {
            os << "<span class='ocrx_cinfo' title='x_bboxes " << c.box.left << " " << c.box.top << " "
               << c.box.right << " " << c.box.bottom;
            if (c.confidence) os << "; x_conf " << FormatNumber(*c.confidence * 100);
            os << "'>" << XmlEscape(c.text) << "</span>";
          }
          os << "</span>";
        }
        os << "\n" << indent << " </span>\n";
      }
      os << indent << "</p>\n";
    }
  }
};

}  // namespace

// Writes the regions in the order CollectLayout gives them, with classes that ParseHocr knows.
void WriteHocr(std::ostream& os, const AnalyzedPage& a) {
  const std::vector<LayoutRegion> regions = CollectLayout(a);
  os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
     << "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
     << "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
     << " <head>\n  <title>" << XmlEscape(a.source) << "</title>\n"
     << "  <meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/>\n"
     << "  <meta name='ocr-system' content='docstruct'/>\n"
     << "  <meta name='ocr-capabilities' content='ocr_page ocr_carea ocr_par ocr_line ocrx_word "
        "ocrx_cinfo ocrp_wconf ocr_table ocr_photo ocr_separator'/>\n"
     << " </head>\n <body>\n";
  // The bbox starts at 0 0, so its right and bottom are the page size. scan_res takes a horizontal
  // and a vertical value, and the page's one resolution serves for both.
  os << "  <div class='ocr_page' id='page_1' title='image \"" << XmlEscape(a.source) << "\"; bbox 0 0 "
     << a.page.width << " " << a.page.height << "; ppageno 0; scan_res " << a.page.resolution << " "
     << a.page.resolution << "'>\n";
  HocrWriter w{os};
  for (const LayoutRegion& r : regions) {
    const std::string title = BBoxTitle(r.box);
    if (r.kind == REGION_PICTURE) {
      // Rulings and other pictures differ in class only; both are written without content, and the
      // reader takes both as picture regions.
      os << "   <div class='" << (r.role == LayoutRole::kRuling ? "ocr_separator" : "ocr_photo")
         << "' id='block_" << ++w.blocks << "' title='" << title << "'></div>\n";
    } else if (r.kind == REGION_TABLE) {
      os << "   <div class='ocr_table' id='block_" << ++w.blocks << "' title='" << title << "'>\n";
      for (const LayoutCell& c : r.cells) {
        // A cell is an ocr_carea within the ocr_table, the form Element turns back into a cell.
        os << "    <div class='ocr_carea' id='block_" << ++w.blocks << "' title='" << BBoxTitle(c.box)
           << "'>\n";
        w.Paras(c.paras, "     ");
        os << "    </div>\n";
      }
      os << "   </div>\n";
    } else {
      // The `_vert` ending is what Vertical() looks for, so a vertical region stays vertical when
      // the file is read back; `und` is the language code for undetermined.
      os << "   <div class='ocr_carea' id='block_" << ++w.blocks << "'"
         << (r.kind == REGION_VTEXT ? " lang='und_vert'" : "") << " title='" << title << "'>\n";
      w.Paras(r.paras, "    ");
      os << "   </div>\n";
    }
  }
  os << "  </div>\n </body>\n</html>\n";
}

}  // namespace dstool
