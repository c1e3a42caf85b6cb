// PAGE XML (the 2013 and 2019 schemas, and the older Point form of
// coordinates): reading an OCR engine's page and writing the analysed one.
//
// Reading. Page gives the page size (imageWidth, imageHeight) and the
// resolution (imageXResolution, in imageResolutionUnit PPI or PPCM).
// Regions come in the order of the ReadingOrder (its groups flattened,
// indexed references by index), then the regions it does not name, in
// document order. A TextRegion is a text region (vertical when its
// readingDirection runs top-to-bottom or bottom-to-top, or its
// textLineOrder left-to-right or right-to-left; else by its lines'
// geometry), a TableRegion a table whose TextRegions are its cells, any
// other region but noise a picture. Boxes are the bounding boxes of the
// Coords points. A TextLine is a line, a Word a word, a Glyph a character
// (text and conf from its first TextEquiv); a Word without glyphs, or a
// line without words, has its text split evenly over its box (a warning
// says so).
//
// Writing (2019 schema). ReadingOrder lists the regions in reading order;
// a TextRegion per text region with @type header, footer, heading (title)
// or paragraph, and for vertical text the reading direction; TextLine,
// Word and Glyph with their boxes, text and confidences; ImageRegion per
// picture (SeparatorRegion for a rule); TableRegion with a TextRegion per
// cell.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

#include "OcrCommon.h"
#include "OcrFormats.h"
#include "StructureWriters.h"
#include "Utf8.h"

namespace dstool {

namespace {

// Centimetres per inch, for resolutions given in PPCM.
constexpr double thCmPerInch = 2.54;
// A line without words is taken for vertical writing when it is more than
// this many times taller than wide (ratio).
constexpr double thVerticalLineAspect = 2.0;

// State of reading one document. The methods return false on the first error, with the message in
// `error`, and the callers pass that straight up. `bytes` must be set before use because Fail
// derives the position from it, and `estimated` stays true once any text has been split into
// computed boxes.
struct PageReader {
  std::string_view bytes;
  OcrPage page;
  std::string error;
  bool estimated = false;

  bool Fail(const pugi::xml_node& n, const std::string& what) {
    error = XmlPosition(bytes, n) + XmlTag(n) + ": " + what;
    return false;
  }

  // Finds the first child element with this local name, or returns a null handle, which tests as
  // false. Only direct children are looked at, so the Coords of a nested element are not mistaken
  // for the parent's own.
  static pugi::xml_node Child(const pugi::xml_node& n, const char* local) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && LocalName(c) == local) return c;
    }
    return pugi::xml_node();
  }

  // The bounding box of the element's Coords.
  bool Coords(const pugi::xml_node& n, std::optional<Box>& out, bool required) {
    const pugi::xml_node c = Child(n, "Coords");
    // Missing Coords are an error only where the caller requires them. Otherwise `out` is left as
    // it was and the result is true, so callers must look at the optional itself.
    if (!c) {
      if (required) return Fail(n, "no Coords");
      return true;
    }
    std::vector<std::pair<int32_t, int32_t>> points;
    const pugi::xml_attribute pts = c.attribute("points");
    // The attribute takes precedence: Point children are read only when it is absent. An attribute
    // that is there but blank yields no points and fails below, also for an optional box.
    if (pts) {
      const std::string text = pts.value();
      size_t i = 0;
      // Each turn skips white space and takes one x,y pair up to the next white space. "10,20
      // 110,20 110,50 10,50" gives four points and the box [10, 20, 110, 50].
      while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
        if (i >= text.size()) break;
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string pair = text.substr(i, end - i);
        const size_t comma = pair.find(',');
        int32_t x = 0, y = 0;
        if (comma == std::string::npos || !ParseCoordinate(pair.substr(0, comma), x) ||
            !ParseCoordinate(pair.substr(comma + 1), y)) {
          return Fail(c, "bad point \"" + pair + "\" in points (x,y pairs expected)");
        }
        points.emplace_back(x, y);
        i = end;
      }
    } else {
      for (pugi::xml_node p = c.first_child(); p; p = p.next_sibling()) {
        if (p.type() != pugi::node_element || LocalName(p) != "Point") continue;
        int32_t x = 0, y = 0;
        if (!ParseCoordinate(TrimSpace(p.attribute("x").value()), x) ||
            !ParseCoordinate(TrimSpace(p.attribute("y").value()), y)) {
          return Fail(p, "bad Point (integer x and y expected)");
        }
        points.emplace_back(x, y);
      }
    }
    if (points.empty()) return Fail(c, "no points");
    // Starts from the first point, not from zeros, so that the origin does not enter the box. The
    // right and bottom edges are the largest coordinates themselves, so a single point gives an
    // empty box.
    Box b{points[0].first, points[0].second, points[0].first, points[0].second};
    for (const auto& [x, y] : points) {
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
    out = b;
    return true;
  }

  // Text and confidence of the element's first TextEquiv.
  bool TextEquiv(const pugi::xml_node& n, std::string& text, std::optional<double>& conf) {
    const pugi::xml_node te = Child(n, "TextEquiv");
    // An element without TextEquiv is no error; text and conf keep what the caller put in them.
    if (!te) return true;
    text = XmlText(Child(te, "Unicode"));
    const pugi::xml_attribute c = te.attribute("conf");
    if (c) {
      double v = 0;
      if (!ParseNumber(TrimSpace(c.value()), v) || v < 0 || v > 1) {
        return Fail(te, "bad conf \"" + std::string(c.value()) + "\" (a number from 0 to 1 expected)");
      }
      conf = v;
    }
    return true;
  }

  // Words from text without glyph boxes: each scalar an even share of the
  // box; spaces separate the words.
  static void SplitText(const std::string& text, const Box& box, bool vertical,
                        std::optional<double> conf, std::vector<OcrWord>& words) {
    // The box is divided by the number of scalars, not of bytes, and spaces take a share too. "ab
    // cd" over a box from 0 to 50 gives shares of 10: the first word covers 0 to 20, the second 30
    // to 50.
    std::basic_string<char32_t> scalars;
    SplitScalars(text, scalars);
    const size_t n = scalars.size();
    OcrWord w;
    // Ends the current word, and does nothing after leading or repeated spaces. The reset is
    // needed because a moved-from optional still holds its old box, which the next word would
    // otherwise extend.
    auto flush = [&]() {
      if (!w.glyphs.empty()) words.push_back(std::move(w));
      w = OcrWord{};
    };
    for (size_t i = 0; i < n; ++i) {
      if (scalars[i] == ' ' || scalars[i] == '\t') {
        flush();
        continue;
      }
      Box b = box;
      // Computes the edge before scalar k from the whole length, so rounding errors do not add up
      // and neighbours share an edge. A length of 10 for three scalars gives the edges 0, 3, 6 and
      // 10. The 64-bit product avoids overflow with large coordinates.
      const auto share = [&](int32_t lo, int32_t hi, size_t k) {
        return static_cast<int32_t>(lo + (static_cast<int64_t>(hi) - lo) * static_cast<int64_t>(k) /
                                             static_cast<int64_t>(n));
      };
      if (vertical) {
        b.top = share(box.top, box.bottom, i);
        b.bottom = share(box.top, box.bottom, i + 1);
      } else {
        b.left = share(box.left, box.right, i);
        b.right = share(box.left, box.right, i + 1);
      }
      OcrGlyph g;
      AppendUtf8(g.text, scalars[i]);
      g.box = b;
      g.confidence = conf;
      w.glyphs.push_back(std::move(g));
      // The word's box grows with its glyphs: the first one sets it, later ones are merged in by
      // Box::Include, which ignores shares that came out empty.
      w.box = w.box ? std::optional<Box>([&] { Box u = *w.box; u.Include(b); return u; }()) : b;
    }
    flush();
  }

  // Reads one TextLine and appends it to `lines`, also when it turns out to hold no text. Text is
  // taken from the deepest level available: glyphs first, then the text of a word, then the text
  // of the line.
  bool Line(const pugi::xml_node& n, std::optional<bool> verticalHint, std::vector<OcrLine>& lines) {
    OcrLine l;
    if (!Coords(n, l.box, false)) return false;
    bool anyWord = false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || LocalName(c) != "Word") continue;
      // Set for any Word element, even an empty one. The line's own TextEquiv is then not
      // consulted, so text given on both levels is not read twice.
      anyWord = true;
      OcrWord w;
      if (!Coords(c, w.box, false)) return false;
      std::string wordText;
      if (!TextEquiv(c, wordText, w.confidence)) return false;
      bool anyGlyph = false;
      for (pugi::xml_node g = c.first_child(); g; g = g.next_sibling()) {
        if (g.type() != pugi::node_element || LocalName(g) != "Glyph") continue;
        // Counts the element, not its text. A Word whose Glyph elements all lack text is left
        // without glyphs; its own text is not split in their place.
        anyGlyph = true;
        OcrGlyph gl;
        if (!Coords(g, gl.box, false) || !TextEquiv(g, gl.text, gl.confidence)) return false;
        if (!gl.text.empty()) w.glyphs.push_back(std::move(gl));
      }
      if (!anyGlyph && !TrimSpace(wordText).empty()) {
        if (!w.box) return Fail(c, "a Word without glyphs needs Coords");
        std::vector<OcrWord> split;
        // The region's hint decides if there is one, else the shape of the box. A box 20 wide and
        // 50 tall is vertical, as 50 is more than 2.0 times 20; one 40 tall is not, as the
        // comparison is strict.
        const bool vertical = verticalHint.value_or(static_cast<double>(w.box->Height()) >
                                                    thVerticalLineAspect * static_cast<double>(w.box->Width()));
        SplitText(TrimSpace(wordText), *w.box, vertical, w.confidence, split);
        for (OcrWord& s : split) {
          // SplitText may return several pieces if the word's text contains spaces. Their glyphs
          // all go back into this one word, which keeps the box from its own Coords.
          for (OcrGlyph& g : s.glyphs) w.glyphs.push_back(std::move(g));
        }
        estimated = true;
      }
      // A word without a box of its own can be placed only through its glyphs, so each of them
      // must have one.
      if (!w.box) {
        for (const OcrGlyph& g : w.glyphs) {
          if (!g.box) return Fail(c, "a Word without Coords whose glyphs have none");
        }
      }
      l.words.push_back(std::move(w));
    }
    if (!anyWord) {
      std::string text;
      std::optional<double> conf;
      if (!TextEquiv(n, text, conf)) return false;
      if (!TrimSpace(text).empty()) {
        if (!l.box) return Fail(n, "a TextLine without words needs Coords");
        const bool vertical = verticalHint.value_or(static_cast<double>(l.box->Height()) >
                                                    thVerticalLineAspect * static_cast<double>(l.box->Width()));
        // Here the pieces become the words of the line, unlike the case above where they are
        // joined into one.
        SplitText(TrimSpace(text), *l.box, vertical, conf, l.words);
        estimated = true;
      }
    }
    lines.push_back(std::move(l));
    return true;
  }

  // Tells vertical (true) from horizontal (false) writing, or returns nullopt when neither
  // attribute says, which leaves it to the box shape in Line. A missing attribute reads as an
  // empty string and matches nothing.
  static std::optional<bool> VerticalHint(const pugi::xml_node& region) {
    const std::string rd = region.attribute("readingDirection").value();
    const std::string lo = region.attribute("textLineOrder").value();
    // Lines that follow each other sideways mean vertical text. This test runs first, so if the
    // two attributes disagree the region counts as vertical.
    if (rd == "top-to-bottom" || rd == "bottom-to-top" || lo == "left-to-right" || lo == "right-to-left") {
      return true;
    }
    if (rd == "left-to-right" || rd == "right-to-left" || lo == "top-to-bottom" || lo == "bottom-to-top") {
      return false;
    }
    return std::nullopt;
  }

  bool Lines(const pugi::xml_node& region, std::optional<bool> hint, std::vector<OcrLine>& lines) {
    for (pugi::xml_node c = region.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element && LocalName(c) == "TextLine" && !Line(c, hint, lines)) return false;
    }
    return true;
  }

  // Reads one region element into `out` (nested text regions follow it).
  bool Region(const pugi::xml_node& n, std::vector<OcrRegion>& out) {
    const std::string name = LocalName(n);
    OcrRegion r;
    // Tested before Coords, so that a noise region without coordinates does not fail the page.
    if (name == "NoiseRegion") return true;
    if (!Coords(n, r.box, true)) return false;
    if (name == "TextRegion") {
      r.vertical = VerticalHint(n);
      if (!Lines(n, r.vertical, r.lines)) return false;
      // The region is stored before its nested regions are read, so in `out` a parent comes before
      // its children.
      out.push_back(std::move(r));
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && IsRegion(c) && !Region(c, out)) return false;
      }
      return true;
    }
    if (name == "TableRegion") {
      r.type = OcrRegion::Type::kTable;
      // Just the direct TextRegion children become cells, in document order. Each has its own
      // direction hint, so a table can mix vertical and horizontal cells.
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || LocalName(c) != "TextRegion") continue;
        OcrCell cell;
        std::optional<Box> b;
        if (!Coords(c, b, true)) return false;
        // Coords was called with required set, so a true result means that the box has a value.
        cell.box = *b;
        if (!Lines(c, VerticalHint(c), cell.lines)) return false;
        r.cells.push_back(std::move(cell));
      }
      out.push_back(std::move(r));
      return true;
    }
    r.type = OcrRegion::Type::kPicture;
    out.push_back(std::move(r));
    return true;
  }

  // Recognises a region by its name ending in "Region", with something in front of it. Names such
  // as RegionRefIndexed or ReadingOrder do not match.
  static bool IsRegion(const pugi::xml_node& n) {
    const std::string name = LocalName(n);
    return name.size() > 6 && name.compare(name.size() - 6, 6, "Region") == 0;
  }

  // Appends the region ids of one reading-order group to `out`, depth first. The entries of a
  // group are collected and sorted before any is followed, so a nested group's members stay
  // together at the place of that group.
  static void Refs(const pugi::xml_node& group, std::vector<std::string>& out) {
    std::vector<std::pair<long, pugi::xml_node>> items;
    long position = 0;
    for (pugi::xml_node c = group.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string name = LocalName(c);
      if (name.find("RegionRef") == 0 || name.find("Group") != std::string::npos) {
        // An entry without a readable index is ranked by its position among the references and
        // groups of its parent. Position advances for indexed entries too, so the third entry
        // without an index ranks as 2.
        long index = position++;
        const pugi::xml_attribute ia = c.attribute("index");
        int64_t v = 0;
        if (ia && ParseInt(TrimSpace(ia.value()), v)) index = static_cast<long>(v);
        items.emplace_back(index, c);
      }
    }
    // The sort is stable, so entries with equal indexes keep their document order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, c] : items) {
      const pugi::xml_attribute ref = c.attribute("regionRef");
      // A group may itself refer to a region; that id goes before the ids of its members.
      if (ref) out.push_back(ref.value());
      if (LocalName(c).find("Group") != std::string::npos) Refs(c, out);
    }
  }
};

}  // namespace

bool PageCoordsBox(std::string_view bytes, const pugi::xml_node& element, std::optional<Box>& box,
                   std::string& error) {
  // A temporary reader serves for one call, and its message is handed on. An element without
  // Coords is no failure: the result is true and `box` stays untouched.
  PageReader r;
  r.bytes = bytes;
  if (r.Coords(element, box, false)) return true;
  error = r.error;
  return false;
}

bool LoadPageDocument(std::string_view bytes, pugi::xml_document& doc, pugi::xml_node& root,
                      std::string& error) {
  if (!LoadXml(bytes, doc, error)) return false;
  // `root` is a handle into `doc`, so the caller must keep the document alive as long as it uses
  // the node.
  root = doc.document_element();
  if (LocalName(root) != "PcGts") {
    error = XmlPosition(bytes, root) + XmlTag(root) + ": not a PAGE document (no PcGts root)";
    return false;
  }
  return true;
}

pugi::xml_node PageChild(const pugi::xml_node& element, const char* local) {
  return PageReader::Child(element, local);
}

std::vector<std::string> PageReadingOrder(const pugi::xml_node& readingOrder) {
  // The ids are returned as found: they are not checked against the page's regions, and repeated
  // ones stay repeated.
  std::vector<std::string> ids;
  PageReader::Refs(readingOrder, ids);
  return ids;
}

bool ParsePageXml(std::string_view bytes, PageDescription& out, std::string& error,
                  const PageOverrides& overrides) {
  out = PageDescription{};
  pugi::xml_document doc;
  pugi::xml_node root;
  if (!LoadPageDocument(bytes, doc, root, error)) return false;
  PageReader r;
  r.bytes = bytes;
  const pugi::xml_node pageNode = PageReader::Child(root, "Page");
  if (!pageNode) {
    error = XmlPosition(bytes, root) + "<PcGts>: no Page element";
    return false;
  }
  // Checks the three numbers alike but stores only the two sizes. The resolution needs its unit
  // and is read again below.
  for (const char* attr : {"imageWidth", "imageHeight", "imageXResolution"}) {
    const pugi::xml_attribute a = pageNode.attribute(attr);
    if (!a) continue;
    int32_t v = 0;
    if (!ParseCoordinate(TrimSpace(a.value()), v) || v < 1 || v > 65535) {
      error = XmlPosition(bytes, pageNode) + XmlTag(pageNode) + ": bad " + attr + " \"" + a.value() +
              "\" (a number from 1 to 65535 expected)";
      return false;
    }
    if (std::string(attr) == "imageWidth") r.page.width = v;
    if (std::string(attr) == "imageHeight") r.page.height = v;
  }
  if (const pugi::xml_attribute res = pageNode.attribute("imageXResolution")) {
    double dpi = 0;
    // The result needs no test, since the loop above has already refused anything but a number
    // from 1 to 65535.
    ParseNumber(TrimSpace(res.value()), dpi);
    // A value of 118 in PPCM becomes 299.72 and is rounded to 300. The product can exceed the
    // allowed range, so it is clamped before rounding.
    if (std::string(pageNode.attribute("imageResolutionUnit").value()) == "PPCM") dpi *= thCmPerInch;
    r.page.resolution = static_cast<int32_t>(std::lround(std::clamp(dpi, 1.0, 65535.0)));
  }
  // When the file lacks either size, both overrides are needed; a height given by the caller does
  // not complete a file that has just the width.
  if ((!r.page.width || !r.page.height) && (!overrides.width || !overrides.height)) {
    error = XmlPosition(bytes, pageNode) + XmlTag(pageNode) +
            ": no imageWidth and imageHeight, so no page size; give --width and --height";
    return false;
  }
  // Regions in document order with their ids, then in reading order.
  std::vector<std::pair<std::string, std::vector<OcrRegion>>> regions;
  // Each direct region child of the page forms one group: itself and the regions nested in it. The
  // group is stored under the outer id and later moves as a whole, so nested regions keep their
  // place behind their parent.
  for (pugi::xml_node c = pageNode.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || !PageReader::IsRegion(c)) continue;
    std::vector<OcrRegion> got;
    if (!r.Region(c, got)) {
      error = r.error;
      return false;
    }
    regions.emplace_back(c.attribute("id").value(), std::move(got));
  }
  std::vector<std::string> order;
  const pugi::xml_node ro = PageReader::Child(pageNode, "ReadingOrder");
  if (ro) PageReader::Refs(ro, order);
  std::vector<bool> taken(regions.size(), false);
  std::map<std::string, size_t> byId;
  for (size_t i = 0; i < regions.size(); ++i) {
    // Regions without an id cannot be referred to and are left out. If an id occurs twice, emplace
    // keeps the first; the other region is picked up by the final pass.
    if (!regions[i].first.empty()) byId.emplace(regions[i].first, i);
  }
  // Moves one group into the page. The `taken` mark makes a second reference to the same id
  // harmless, as the group has been moved from by then.
  auto take = [&](size_t i) {
    if (taken[i]) return;
    taken[i] = true;
    for (OcrRegion& g : regions[i].second) r.page.regions.push_back(std::move(g));
  };
  // Ids that match no entry are passed over. With the regions a, b, c and the order c, a, this
  // loop takes c and a, and the next one adds b.
  for (const std::string& id : order) {
    auto it = byId.find(id);
    if (it != byId.end()) take(it->second);
  }
  for (size_t i = 0; i < regions.size(); ++i) take(i);
  return BuildPageFromOcr(r.page, overrides,
                          r.estimated ? "words or lines without Glyph elements"
                                      : "glyph boxes empty or outside their word",
                          out, error);
}

namespace {

// Writes the four corners clockwise from the top left. The box [10, 20, 110, 50] gives "10,20
// 110,20 110,50 10,50", from which Coords reads the same box again.
std::string Points(const Box& b) {
  const std::string l = std::to_string(b.left), t = std::to_string(b.top), r = std::to_string(b.right),
                    bo = std::to_string(b.bottom);
  return "<Coords points=\"" + l + "," + t + " " + r + "," + t + " " + r + "," + bo + " " + l + "," + bo +
         "\"/>";
}

std::string Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // The time is UTC, but the text carries no zone mark. It has 19 characters for a four-digit
  // year, so the buffer has room to spare.
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

std::string Equiv(const std::string& text, std::optional<double> conf) {
  std::string s = "<TextEquiv";
  // Without a confidence the attribute is left out, so that an unknown value is not read back as
  // 0.
  if (conf) s += " conf=\"" + FormatNumber(*conf) + "\"";
  return s + "><Unicode>" + XmlEscape(text) + "</Unicode></TextEquiv>";
}

// Writes text lines and numbers them. The counters run on from one call to the next, so one writer
// must serve the whole page: ids such as "l1" or "w1" would repeat if each region had its own.
struct PageWriter {
  std::ostream& os;
  int lines = 0;
  int words = 0;
  int glyphs = 0;

  void TextLines(const std::vector<LayoutPara>& paras, const std::string& indent) {
    for (const LayoutPara& p : paras) {
      for (const LayoutLine& l : p.lines) {
        // Skipped before the counter moves, so the line ids have no gaps.
        if (l.words.empty()) continue;
        const std::string id = "l" + std::to_string(++lines);
        os << indent << "<TextLine id=\"" << id << "\">" << Points(l.box) << "\n";
        std::string lineText;
        for (const LayoutWord& w : l.words) {
          // The line's text is put together from its words with single spaces, while the words are
          // being written.
          lineText += (lineText.empty() ? "" : " ") + w.Text();
          os << indent << " <Word id=\"w" << ++words << "\">" << Points(w.box) << "\n";
          for (const LayoutChar& c : w.chars) {
            os << indent << "  <Glyph id=\"g" << ++glyphs << "\">" << Points(c.box)
               << Equiv(c.text, c.confidence) << "</Glyph>\n";
          }
          // The text comes after the glyphs, and for a line after its words, because the schema
          // fixes this order of child elements.
          os << indent << "  " << Equiv(w.Text(), w.Confidence()) << "\n" << indent << " </Word>\n";
        }
        os << indent << " " << Equiv(lineText, std::nullopt) << "\n" << indent << "</TextLine>\n";
      }
    }
  }
};

}  // namespace

void WritePageXml(std::ostream& os, const AnalyzedPage& a) {
  const std::vector<LayoutRegion> regions = CollectLayout(a);
  // Taken once, so that both dates in the metadata are the same.
  const std::string now = Now();
  os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     << "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\""
     << " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
     << " xsi:schemaLocation=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15 "
        "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15/pagecontent.xsd\">\n"
     << " <Metadata>\n  <Creator>docstruct</Creator>\n  <Created>" << now << "</Created>\n  <LastChange>"
     << now << "</LastChange>\n </Metadata>\n"
     << " <Page imageFilename=\"" << XmlEscape(a.source) << "\" imageWidth=\"" << a.page.width
     << "\" imageHeight=\"" << a.page.height << "\" imageXResolution=\"" << a.page.resolution
     << "\" imageYResolution=\"" << a.page.resolution << "\" imageResolutionUnit=\"PPI\">\n";
  // With no regions the element is left out, so no empty group is written.
  if (!regions.empty()) {
    os << "  <ReadingOrder>\n   <OrderedGroup id=\"ro\" caption=\"reading order\">\n";
    for (size_t i = 0; i < regions.size(); ++i) {
      // Indexes start at 0 but ids at 1. The ids must be formed just as in the loop over the
      // regions below, or the references would lead nowhere.
      os << "    <RegionRefIndexed index=\"" << i << "\" regionRef=\"r" << i + 1 << "\"/>\n";
    }
    os << "   </OrderedGroup>\n  </ReadingOrder>\n";
  }
  PageWriter w{os};
  for (size_t i = 0; i < regions.size(); ++i) {
    const LayoutRegion& r = regions[i];
    const std::string id = "r" + std::to_string(i + 1);
    if (r.kind == REGION_PICTURE) {
      const char* tag = r.role == LayoutRole::kRuling ? "SeparatorRegion" : "ImageRegion";
      os << "  <" << tag << " id=\"" << id << "\">" << Points(r.box) << "</" << tag << ">\n";
    } else if (r.kind == REGION_TABLE) {
      os << "  <TableRegion id=\"" << id << "\">" << Points(r.box) << "\n";
      for (size_t c = 0; c < r.cells.size(); ++c) {
        // The cell's id is built on that of its table: the second cell of region r3 is "r3c2".
        os << "   <TextRegion id=\"" << id << "c" << c + 1 << "\" type=\"other\">" << Points(r.cells[c].box)
           << "\n";
        w.TextLines(r.cells[c].paras, "    ");
        os << "   </TextRegion>\n";
      }
      os << "  </TableRegion>\n";
    } else {
      // Roles other than header, footer and title are written as a paragraph.
      const char* type = r.role == LayoutRole::kHeader   ? "header"
                         : r.role == LayoutRole::kFooter ? "footer"
                         : r.role == LayoutRole::kTitle  ? "heading"
                                                         : "paragraph";
      os << "  <TextRegion id=\"" << id << "\" type=\"" << type << "\"";
      // The two attributes are written as a matching pair, so VerticalHint finds the same
      // direction on reading and the box shapes are not needed.
      if (r.kind == REGION_VTEXT) {
        os << " readingDirection=\"top-to-bottom\" textLineOrder=\"right-to-left\"";
      } else {
        os << " readingDirection=\"left-to-right\" textLineOrder=\"top-to-bottom\"";
      }
      os << ">" << Points(r.box) << "\n";
      w.TextLines(r.paras, "   ");
      os << "  </TextRegion>\n";
    }
  }
  os << " </Page>\n</PcGts>\n";
}

}  // namespace dstool
