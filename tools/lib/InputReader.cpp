/*
 * Turns the bytes of an input file into a checked page description. The format is detected from
 * the content if the caller leaves it open, and one parser for that format fills the page. Page
 * numbers given by the caller then replace the parsed ones, and the range check runs last, so it
 * covers numbers from either source.
 */
#include "InputReader.h"

#include "NodeFile.h"
#include "OcrFormats.h"
#include "PageJson.h"
#include "TsvFormat.h"

namespace dstool {

namespace {

// Raw node files carry no page numbers; without --resolution this one is
// assumed (dots per inch), the resolution of the engine's usual scans.
constexpr int32_t thDefaultResolution = 300;
// Page sizes beyond this do not fit the output page record (16 bits).
constexpr int32_t thMaxPageSide = 65535;

// Returns the size of `b` when nothing but whitespace is left, so callers must test the index
// before using it. A UTF-8 byte order mark followed by a newline and "{" gives 4.
size_t FirstNonSpace(std::string_view b) {
  size_t i = 0;
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r')) ++i;
  return i;
}

// Stops at the first bad number, resolution before width before height. A width of 0 gives "1:1:
// the page width must be from 1 to 65535, not 0".
bool CheckPageNumbers(const PageDescription& page, std::string& error) {
  auto bad = [&](const char* what, int32_t v, int32_t hi) {
    error = std::string("1:1: the page ") + what + " must be from 1 to " + std::to_string(hi) +
            ", not " + std::to_string(v);
    return false;
  };
  if (page.resolution < 1 || page.resolution > thMaxPageSide) {
    return bad("resolution", page.resolution, thMaxPageSide);
  }
  if (page.width < 1 || page.width > thMaxPageSide) return bad("width", page.width, thMaxPageSide);
  if (page.height < 1 || page.height > thMaxPageSide) return bad("height", page.height, thMaxPageSide);
  return true;
}

}  // namespace

// Matches exactly, including case; an unknown name gives no value. InputFormatName is the inverse,
// so a new format has to be added to both.
std::optional<InputFormat> InputFormatFromName(std::string_view name) {
  if (name == "auto") return InputFormat::kAuto;
  if (name == "json") return InputFormat::kJson;
  if (name == "nodes") return InputFormat::kNodes;
  if (name == "hocr") return InputFormat::kHocr;
  if (name == "alto") return InputFormat::kAlto;
  if (name == "page") return InputFormat::kPageXml;
  if (name == "tsv") return InputFormat::kTsv;
  return std::nullopt;
}

const char* InputFormatName(InputFormat format) {
  switch (format) {
    case InputFormat::kAuto: return "auto";
    case InputFormat::kJson: return "json";
    case InputFormat::kNodes: return "nodes";
    case InputFormat::kHocr: return "hocr";
    case InputFormat::kAlto: return "alto";
    case InputFormat::kPageXml: return "page";
    case InputFormat::kTsv: return "tsv";
  }
  // Reached only by a value outside the enumerators; without a default label the compiler can warn
  // when a new one is not handled.
  return "?";
}

InputFormat DetectInputFormat(std::string_view bytes) {
  // The index serves only to look at the first significant character; the detectors below still
  // get the whole input, byte order mark included.
  const size_t i = FirstNonSpace(bytes);
  if (i < bytes.size() && bytes[i] == '{') return InputFormat::kJson;
  if (i < bytes.size() && bytes[i] == '<') {
    const OcrFlavour f = DetectXmlFlavour(bytes);
    if (f == OcrFlavour::kAlto) return InputFormat::kAlto;
    if (f == OcrFlavour::kPageXml) return InputFormat::kPageXml;
    return InputFormat::kHocr;  // also for XML of no known kind: its reader says what is wrong
  }
  if (LooksLikeTsv(bytes)) return InputFormat::kTsv;
  return InputFormat::kNodes;
}

bool ReadPageInput(std::string_view bytes, InputFormat format, const PageOverrides& overrides,
                   PageDescription& out, std::string& error, InputFormat* detected) {
  if (format == InputFormat::kAuto) format = DetectInputFormat(bytes);
  // Set before parsing, so the caller learns the format even when the read fails.
  if (detected != nullptr) *detected = format;
  // Clears what an earlier read left in `out`. After a failure it may be partly filled and should
  // not be used.
  out = PageDescription{};
  bool ok = false;
  switch (format) {
    case InputFormat::kJson:
      ok = ParsePageJson(bytes, out, error);
      break;
    case InputFormat::kNodes:
      ok = ParseNodeFile(bytes, out, error);
      if (ok) {
        // Set after parsing and before the overrides, so a given resolution still wins over the
        // default.
        out.resolution = thDefaultResolution;
        // Both sizes are needed, as this format has no other source for them; one alone is
        // refused.
        if (!overrides.width || !overrides.height) {
          error = "byte 0: a raw node file carries no page size; give --width and --height";
          return false;
        }
      }
      break;
    case InputFormat::kHocr:
      ok = ParseHocr(bytes, out, error, overrides);
      break;
    case InputFormat::kAlto:
      ok = ParseAlto(bytes, out, error, overrides);
      break;
    case InputFormat::kPageXml:
      ok = ParsePageXml(bytes, out, error, overrides);
      break;
    case InputFormat::kTsv:
      ok = ParseTsv(bytes, out, error, overrides);
      break;
    // Not reached after detection, which never returns kAuto; `ok` would stay false.
    case InputFormat::kAuto:
      break;
  }
  if (!ok) return false;
  // The JSON and node parsers are not given the overrides, so they take effect here. The OCR
  // parsers get them too, but the values are set again so that they win in every format.
  if (overrides.resolution) out.resolution = *overrides.resolution;
  if (overrides.width) out.width = *overrides.width;
  if (overrides.height) out.height = *overrides.height;
  return CheckPageNumbers(out, error);
}

}  // namespace dstool
