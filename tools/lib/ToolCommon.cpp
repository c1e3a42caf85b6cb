/*
 * Holds the choices that depend only on a format name, a path or a few settings, with no state
 * beyond one constant list of names. A format name checked with IsOutputFormat selects a writer in
 * RenderStructure and a file ending in OutputExtension, so a new format has to be added to the
 * list and to both chains. For a batch, OutputStems builds on FileStem, and the caller joins
 * folder, stem and ending into a path. The remaining functions settle the option word and the
 * wording of reader errors.
 */
#include "ToolCommon.h"

#include <algorithm>
#include <set>

#include "HtmlOutput.h"
#include "OcrFormats.h"

namespace dstool {

const std::vector<std::string>& OutputFormatNames() {
  static const std::vector<std::string> names = {"text", "json", "nodes", "svg",
                                                 "html", "alto", "page", "hocr"};
  return names;
}

bool IsOutputFormat(std::string_view format) {
  const std::vector<std::string>& names = OutputFormatNames();
  return std::find(names.begin(), names.end(), format) != names.end();
}

void RenderStructure(std::string_view format, const AnalyzedPage& a, const SvgOptions& svg,
                     std::ostream& os) {
  if (format == "json") {
    WriteStructureJson(os, a);
  } else if (format == "nodes") {
    WriteStructureNodes(os, a);
  } else if (format == "svg") {
    WriteStructureSvg(os, a, svg);
  } else if (format == "html") {
    WriteStructureHtml(os, a, HtmlOptions{svg.imageHref});
  } else if (format == "alto") {
    WriteAlto(os, a);
  } else if (format == "page") {
    WritePageXml(os, a);
  } else if (format == "hocr") {
    WriteHocr(os, a);
  } else {
    // Text is also where "text" itself lands, so a name missing from the chain above gives a tree
    // and no error.
    WriteStructureText(os, a);
  }
}

std::string OutputExtension(std::string_view format) {
  if (format == "text") return ".txt";
  if (format == "json") return ".structure.json";
  if (format == "nodes") return ".out.nodes";
  if (format == "svg") return ".svg";
  if (format == "alto") return ".alto.xml";
  if (format == "page") return ".page.xml";
  if (format == "hocr") return ".hocr";
  if (format == "html") return ".html";
  return ".out";
}

std::string FileStem(const std::string& path) {
  if (path == "-") return "stdin";
  const size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  // A dot in first place is part of the name: ".page" stays whole, while "a.tar.gz" loses one
  // ending and becomes "a.tar".
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  return base.empty() ? "page" : base;
}

std::vector<std::string> OutputStems(const std::vector<std::string>& inputs) {
  std::vector<std::string> stems;
  stems.reserve(inputs.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string stem = FileStem(inputs[i]);
    std::string name = stem;
    if (taken.count(name) > 0) {
      // A numbered stem may itself be another input's stem ("p-2.json"
      // beside two "p" files); the pages must not share an output file.
      const std::string numbered = stem + "-" + std::to_string(i + 1);
      name = numbered;
      // For stems "p-3", "p", "p" the third input finds "p" taken, then "p-3" taken too, and ends
      // as "p-3-2".
      for (int k = 2; taken.count(name) > 0; ++k) name = numbered + "-" + std::to_string(k);
    }
    taken.insert(name);
    stems.push_back(std::move(name));
  }
  return stems;
}

uint16_t RunOptionWord(std::optional<uint16_t> pageOptions, std::optional<uint32_t> options,
                       bool keepRegions, bool koreanWords) {
  // The page's own word is used whole or not at all: with koreanWords alone, the bits the page
  // carried are dropped, not merged.
  if (!options && !keepRegions && !koreanWords) return pageOptions.value_or(0);
  auto word = static_cast<uint16_t>(options.value_or(0));
  if (keepRegions) word = static_cast<uint16_t>(word | OPTION_KEEP_REGIONS);
  if (koreanWords) word = static_cast<uint16_t>(word | OPTION_KOREAN_WORDS);
  return word;
}

std::string InputErrorMessage(const std::string& name, const std::string& error) {
  const size_t sep = error.find(": ");
  if (sep == std::string::npos) return name + ": error: " + error;
  const std::string position = error.substr(0, sep);
  const std::string what = error.substr(sep + 2);
  // A leading digit marks a line and column: "12:5: bad" gives "NAME:12:5: error: bad", while
  // "byte 40: bad" gets a space after the name.
  const bool lineCol = !position.empty() && position[0] >= '0' && position[0] <= '9';
  return name + (lineCol ? ":" : ": ") + position + ": error: " + what;
}

}  // namespace dstool
