// The HTML view: the page template of tools/lib/html with its style,
// script, title, page size, image element and data filled in. The data is
// the page's JSON output (WriteStructureJson) as it stands, so the view
// shows exactly the fields and names of that output; the script draws the
// outlines from it when the page opens.
#include "HtmlOutput.h"

#include <sstream>

#include "StructureWriters.h"

namespace dstool {

namespace html {
extern const char kPage[];
extern const char kStyle[];
extern const char kScript[];
}  // namespace html

std::string JsonForScript(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (const char c : json) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

void WriteStructureHtml(std::ostream& os, const AnalyzedPage& a, const HtmlOptions& options) {
  int32_t width = a.page.width;
  int32_t height = a.page.height;
  if (!a.result.nodes.empty() && a.result.nodes[0].kind == NODE_PAGE) {
    width = a.result.nodes[0].u.page.pageWidth;
    height = a.result.nodes[0].u.page.pageHeight;
  }
  std::ostringstream json;
  WriteStructureJson(json, a);
  std::string image;
  if (!options.imageHref.empty()) {
    image = "<image id=\"page-image\" href=\"" + XmlEscape(options.imageHref) +
            "\" x=\"0\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" +
            std::to_string(height) + "\" preserveAspectRatio=\"none\"/>";
  }
  // Each {{NAME}} of the template is replaced once, in a single pass, so
  // nothing that is put in is read as a placeholder again.
  const std::string page = html::kPage;
  size_t at = 0;
  while (at < page.size()) {
    const size_t open = page.find("{{", at);
    const size_t close = open == std::string::npos ? open : page.find("}}", open + 2);
    if (close == std::string::npos) {
      os << page.substr(at);
      break;
    }
    os << page.substr(at, open - at);
    const std::string name = page.substr(open + 2, close - open - 2);
    if (name == "TITLE") {
      os << XmlEscape(a.source);
    } else if (name == "STYLE") {
      os << html::kStyle;
    } else if (name == "SCRIPT") {
      os << html::kScript;
    } else if (name == "DATA") {
      os << JsonForScript(json.str());
    } else if (name == "WIDTH") {
      os << width;
    } else if (name == "HEIGHT") {
      os << height;
    } else if (name == "IMAGE") {
      os << image;
    } else {
      os << page.substr(open, close + 2 - open);
    }
    at = close + 2;
  }
}

}  // namespace dstool
