// The sample page is typeset here from its text with simple font metrics:
// each character's advance and its top and bottom follow its class
// (capitals, ascenders, x-height letters, descenders, punctuation), in
// fractions of the em; body lines are justified by widening the spaces.
#include "SamplePage.h"

#include <cmath>
#include <string>
#include <vector>

#include "Utf8.h"

namespace dstool {

namespace {

constexpr int32_t kDpi = 300;
constexpr int32_t kWidth = 2480;   // A4 at 300 dpi
constexpr int32_t kHeight = 3508;
constexpr int32_t kMarginLeft = 236;
constexpr int32_t kMarginRight = 2244;

double PointsToPixels(double points) { return points * kDpi / 72.0; }

bool In(char32_t c, const char* set) {
  for (const char* p = set; *p != 0; ++p) {
    if (static_cast<char32_t>(static_cast<unsigned char>(*p)) == c) return true;
  }
  return false;
}

// Advance in ems.
double Advance(char32_t c) {
  if (c == ' ') return 0.26;
  if (In(c, "ilIjt.,;:'!|()")) return 0.28;
  if (In(c, "fr-")) return 0.36;
  if (In(c, "mwMW")) return 0.82;
  if (c >= 'A' && c <= 'Z') return 0.66;
  if (c >= '0' && c <= '9') return 0.52;
  return 0.52;
}

// Top and bottom of the ink against the baseline, in ems (y down).
void Ink(char32_t c, double& top, double& bottom) {
  bottom = 0.0;
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || In(c, "bdfhklt'!()|%&")) {
    top = -0.70;
  } else if (In(c, ".,")) {
    top = -0.10;
  } else if (In(c, ":;")) {
    top = -0.46;
  } else if (c == '-') {
    top = -0.30;
    bottom = -0.22;
  } else {
    top = -0.48;
  }
  if (In(c, "gjpqy")) bottom = 0.21;
  if (In(c, ",;")) bottom = 0.12;
  if (In(c, "()")) bottom = 0.18;
  if (c == 'i' || c == 'j') top = -0.68;
}

class Typesetter {
 public:
  explicit Typesetter(PageDescription& page) : page_(page) {}

  // Sets one line of `text` at (x, baseline) in `points`; `extraSpace` is
  // added to every space (justification). Returns the line's right edge.
  int32_t Line(const std::string& text, double x, double baseline, double points,
               double extraSpace = 0.0) {
    page_.nodes.push_back(MakeLineNode());
    const double em = PointsToPixels(points);
    std::basic_string<char32_t> scalars;
    SplitScalars(text, scalars);
    for (char32_t c : scalars) {
      const double adv = Advance(c) * em + (c == ' ' ? extraSpace : 0.0);
      std::string t;
      AppendUtf8(t, c);
      double top = 0;
      double bottom = 0;
      Ink(c, top, bottom);
      const double bearing = c == ' ' ? 0.0 : 0.05 * em;
      Box b{static_cast<int32_t>(std::lround(x + bearing)),
            static_cast<int32_t>(std::lround(baseline + top * em)),
            static_cast<int32_t>(std::lround(x + adv - bearing)),
            static_cast<int32_t>(std::lround(baseline + bottom * em))};
      if (c == ' ') {
        b.top = static_cast<int32_t>(std::lround(baseline - 0.48 * em));
        b.bottom = static_cast<int32_t>(std::lround(baseline));
      }
      InputNode n = MakeCharNode(t, b);
      n.confidence = c == ' ' ? 1.0 : 0.97;
      page_.nodes.push_back(n);
      x += adv;
    }
    return static_cast<int32_t>(std::lround(x));
  }

  static double Width(const std::string& text, double points) {
    std::basic_string<char32_t> scalars;
    SplitScalars(text, scalars);
    double w = 0;
    for (char32_t c : scalars) w += Advance(c);
    return w * PointsToPixels(points);
  }

  // Breaks `text` into lines of at most `width` pixels, sets them
  // justified (the last one ragged) from `baseline` down with `leading`
  // pixels between baselines; the first line is indented by `indent`.
  double Paragraph(const std::string& text, double left, double width, double baseline,
                   double points, double leading, double indent) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
      if (c == ' ') {
        if (!w.empty()) words.push_back(w);
        w.clear();
      } else {
        w.push_back(c);
      }
    }
    if (!w.empty()) words.push_back(w);
    size_t i = 0;
    bool first = true;
    while (i < words.size()) {
      const double avail = width - (first ? indent : 0.0);
      std::string line = words[i];
      size_t j = i + 1;
      while (j < words.size() && Width(line + " " + words[j], points) <= avail) {
        line += " " + words[j];
        ++j;
      }
      const size_t gaps = j - i - 1;
      const bool last = j >= words.size();
      const double extra = (!last && gaps > 0) ? (avail - Width(line, points)) / static_cast<double>(gaps) : 0.0;
      Line(line, left + (first ? indent : 0.0), baseline, points, extra);
      baseline += leading;
      first = false;
      i = j;
    }
    return baseline;
  }

 private:
  PageDescription& page_;
};

}  // namespace

PageDescription SamplePage() {
  PageDescription page;
  page.resolution = kDpi;
  page.width = kWidth;
  page.height = kHeight;
  page.nodes.push_back(MakePageNode());
  Typesetter ts(page);

  // Running header.
  page.nodes.push_back(MakeRegionNode(REGION_HTEXT, Box{kMarginLeft, 150, kMarginRight, 200}));
  ts.Line("The Northfield Courier", kMarginLeft, 190, 9);
  const std::string headRight = "Tuesday 12 March, page 3";
  ts.Line(headRight, kMarginRight - Typesetter::Width(headRight, 9), 190, 9);

  // Title.
  page.nodes.push_back(MakeRegionNode(REGION_HTEXT, Box{kMarginLeft, 300, kMarginRight, 520}));
  ts.Line("Glasshouse reopens after", kMarginLeft, 390, 28);
  ts.Line("two years of repairs", kMarginLeft, 500, 28);

  // Body text: two paragraphs.
  const double bodyPt = 10.5;
  const double leading = PointsToPixels(bodyPt * 1.35);
  const double width = kMarginRight - kMarginLeft;
  page.nodes.push_back(MakeRegionNode(REGION_HTEXT, Box{kMarginLeft, 600, kMarginRight, 975}));
  double y = 650;
  y = ts.Paragraph(
      "The old glasshouse at the east end of the park opened its doors again on Saturday. "
      "Volunteers replaced more than four hundred panes of glass, rebuilt the heating and "
      "repainted every iron rib of the roof, which had rusted through in many places.",
      kMarginLeft, width, y, bodyPt, leading, 0);
  y = ts.Paragraph(
      "Visitors can see the palm collection from ten until four each day. Entry stays free, "
      "and the society asks for small gifts towards the next phase: a new pond and seating "
      "for the school groups that come every week in spring.",
      kMarginLeft, width, y, bodyPt, leading, PointsToPixels(bodyPt * 2));

  // A table: header row and two rows, three columns; one cell with two lines.
  const int32_t tableTop = 1320;
  const int32_t rowH = 120;
  const int32_t colX[] = {kMarginLeft, kMarginLeft + 700, kMarginLeft + 1350, kMarginRight};
  page.nodes.push_back(
      MakeRegionNode(REGION_TABLE, Box{kMarginLeft, tableTop, kMarginRight, tableTop + 4 * rowH}));
  const char* cells[3][3] = {{"Work", "Volunteers", "Hours"},
                             {"Glazing", "38", "2 150"},
                             {"Heating and pipes", "12", "640"}};
  for (int row = 0; row < 3; ++row) {
    const int32_t top = tableTop + row * rowH;
    const int32_t bottom = top + (row == 2 ? 2 * rowH : rowH);
    for (int col = 0; col < 3; ++col) {
      page.nodes.push_back(MakeCellNode(Box{colX[col], top, colX[col + 1], bottom}));
      const double x = colX[col] + 30;
      if (row == 2 && col == 0) {
        ts.Line("Heating and", x, top + 80, bodyPt);
        ts.Line("pipes", x, top + 80 + leading, bodyPt);
      } else {
        ts.Line(cells[row][col], x, top + 80, row == 0 ? bodyPt + 1 : bodyPt);
      }
    }
  }

  // A picture with its caption below.
  page.nodes.push_back(MakeRegionNode(REGION_PICTURE, Box{kMarginLeft, 1980, 1600, 2900}));
  page.nodes.push_back(MakeRegionNode(REGION_HTEXT, Box{kMarginLeft, 2930, 1600, 3000}));
  ts.Line("The palm house seen from the east lawn.", kMarginLeft, 2980, 9);

  // Footer.
  page.nodes.push_back(MakeRegionNode(REGION_HTEXT, Box{1180, 3300, 1300, 3350}));
  ts.Line("- 3 -", 1190, 3340, 9);
  return page;
}

}  // namespace dstool
