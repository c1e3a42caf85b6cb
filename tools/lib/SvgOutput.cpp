// The SVG picture of an analysed page. One element per output record of
// the kinds zone, region, paragraph, line and word, in array order, each a
// rectangle whose class names its kind (and sub-kind), so that the picture
// is easy to style and to check. Regions carry their reading-order number;
// header and footer zones are shaded and labelled. Stroke widths and label
// sizes scale with the page resolution.
#include <sstream>

#include "StructureWriters.h"

namespace dstool {

namespace {

// Stroke widths and font size at 300 dpi, in pixels; scaled by the page's
// resolution so the picture looks alike at any resolution.
constexpr double thZoneStroke = 6.0;
// These are sizes at the reference resolution. A page of 600 dpi doubles them, so a region stroke
// becomes 10 pixels; one of 150 dpi halves it to 2.5.
constexpr double thRegionStroke = 5.0;
constexpr double thParaStroke = 3.0;
constexpr double thLineStroke = 2.0;
constexpr double thWordStroke = 1.0;
constexpr double thLabelSize = 40.0;
constexpr double thReferenceDpi = 300.0;

// Gives six significant digits without trailing zeros: 83.33333 becomes 83.3333 and 12.0 becomes
// 12. Using a stream of its own leaves the caller's number format untouched.
std::string Num(double v) {
  std::ostringstream s;
  s.precision(6);
  s << v;
  return s.str();
}

// The class is written as it stands, while the title is escaped because it can hold text from the
// page. An empty title gives a self-closing element.
void RectElement(std::ostream& os, const std::string& cls, size_t index, const Box& b,
                 const std::string& title) {
  // A negative width or height is an error in SVG, so an inverted box is drawn with size 0 at its
  // left and top.
  const int64_t w = b.Width() > 0 ? b.Width() : 0;
  const int64_t h = b.Height() > 0 ? b.Height() : 0;
  os << "  <rect class=\"" << cls << "\" data-index=\"" << index << "\" x=\"" << b.left
     << "\" y=\"" << b.top << "\" width=\"" << w << "\" height=\"" << h << "\"";
  if (title.empty()) {
    os << "/>\n";
  } else {
    os << "><title>" << XmlEscape(title) << "</title></rect>\n";
  }
}

}  // namespace

// SVG paints in document order, so the background goes out first, then the rectangles in array
// order, then the labels.
void WriteStructureSvg(std::ostream& os, const AnalyzedPage& a, const SvgOptions& options) {
  int32_t width = a.page.width;
  int32_t height = a.page.height;
  // The page record's size wins over the description's; the latter serves when the result is empty
  // or does not start with a page record.
  if (!a.result.nodes.empty() && a.result.nodes[0].kind == NODE_PAGE) {
    width = a.result.nodes[0].u.page.pageWidth;
    height = a.result.nodes[0].u.page.pageHeight;
  }
  // A page without a positive resolution is drawn at scale 1. Dividing by a double keeps
  // fractions, so 200 dpi gives 0.666667 and not 0.
  const double scale = a.page.resolution > 0 ? a.page.resolution / thReferenceDpi : 1.0;
  // SVG fills shapes with black by default, so the rect rule turns fill off and outlines do not
  // hide each other. The class rules for the page and for header and footer zones are more
  // specific and put a fill back.
  os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
     << " width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << " "
     << height << "\">\n"
     << "  <title>" << XmlEscape(a.source) << "</title>\n"
     << "  <style>\n"
     << "    rect { fill: none; }\n"
     << "    .page { fill: #ffffff; stroke: #000000; stroke-width: " << Num(2 * scale) << "; }\n"
     << "    .zone { stroke: #7f7f7f; stroke-width: " << Num(thZoneStroke * scale)
     << "; stroke-dasharray: " << Num(24 * scale) << " " << Num(12 * scale) << "; }\n"
     << "    .zone.header, .zone.footer { fill: #ffd700; fill-opacity: 0.18; stroke: #b8860b; }\n"
     << "    .zone.title { stroke: #9467bd; }\n"
     << "    .zone.ruling { stroke: #8c564b; }\n"
     << "    .region { stroke: #1f77b4; stroke-width: " << Num(thRegionStroke * scale) << "; }\n"
     << "    .region.table { stroke: #17becf; }\n"
     << "    .region.picture { stroke: #e377c2; }\n"
     << "    .cell { stroke: #17becf; stroke-width: " << Num(thParaStroke * scale) << "; }\n"
     << "    .para { stroke: #2ca02c; stroke-width: " << Num(thParaStroke * scale) << "; }\n"
     << "    .line { stroke: #ff7f0e; stroke-width: " << Num(thLineStroke * scale) << "; }\n"
     << "    .word { stroke: #d62728; stroke-width: " << Num(thWordStroke * scale) << "; }\n"
     << "    .order { fill: #1f77b4; font: bold " << Num(thLabelSize * scale)
     << "px sans-serif; }\n"
     << "    .hf-label { fill: #b8860b; font: italic " << Num(thLabelSize * scale)
     << "px sans-serif; }\n"
     << "  </style>\n";
  // The image takes the place of the white page rectangle. It is stretched to the page size, so
  // outlines still match when its pixel size differs. The link is given twice because SVG 1.1
  // readers know only the xlink form.
  if (!options.imageHref.empty()) {
    const std::string href = XmlEscape(options.imageHref);
    os << "  <image href=\"" << href << "\" xlink:href=\"" << href << "\" x=\"0\" y=\"0\" width=\""
       << width << "\" height=\"" << height << "\" preserveAspectRatio=\"none\" opacity=\"0.6\"/>\n";
  } else {
    os << "  <rect class=\"page\" x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height
       << "\"/>\n";
  }
  // Labels are collected apart and written last, or later rectangles would be painted over them.
  std::ostringstream labels;
  const double label = thLabelSize * scale;
  for (size_t r = 0; r < a.result.nodes.size(); ++r) {
    const QP_NODE_T& q = a.result.nodes[r];
    const StructNode& sn = a.structure.nodes[r];
    switch (q.kind) {
      case NODE_ZONE: {
        const std::string kind = ZoneKindName(q.u.zone.zoneKind);
        RectElement(os, "zone " + kind, r, sn.outline, "zone " + kind);
        // The label stands to the right of the zone. Since y is the text's baseline, one label
        // height is added to the top: at 300 dpi a zone with right 1000 and top 50 gets its label
        // at 1010, 90.
        if (q.u.zone.zoneKind == ZONE_HEADER || q.u.zone.zoneKind == ZONE_FOOTER) {
          labels << "  <text class=\"hf-label\" x=\"" << Num(sn.outline.right + label / 4)
                 << "\" y=\"" << Num(sn.outline.top + label) << "\">" << kind << "</text>\n";
        }
        break;
      }
      case NODE_REGION: {
        const std::string kind = RegionKindName(q.u.region.regionKind);
        RectElement(os, "region " + kind, r, sn.outline,
                    "region " + std::to_string(sn.order) + " " + kind);
        // The number sits inside the region's upper left corner: at 300 dpi, left 100 and top 200
        // give 108, 240.
        labels << "  <text class=\"order\" x=\"" << Num(sn.outline.left + label * 0.2) << "\" y=\""
               << Num(sn.outline.top + label) << "\">" << sn.order << "</text>\n";
        break;
      }
      case NODE_CELL:
        RectElement(os, "cell", r, sn.outline, "");
        break;
      case NODE_PARA:
        RectElement(os, "para " + ParaTypeName(q.u.para.paraType), r, sn.outline,
                    "para " + ParaTypeName(q.u.para.paraType) + ", " +
                        ParaAlignName(q.u.para.paraAlign));
        break;
      case NODE_LINE:
        RectElement(os, "line", r, sn.outline, sn.text);
        break;
      case NODE_WORD:
        RectElement(os, "word", r, sn.outline, sn.text);
        break;
      // Characters get no element, and the page record was already used for the picture's size.
      default:
        break;
    }
  }
  os << labels.str() << "</svg>\n";
}

}  // namespace dstool
