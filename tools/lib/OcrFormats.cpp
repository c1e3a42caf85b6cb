// Recognising the OCR formats by their root element.
#include "OcrFormats.h"

namespace dstool {

// Scans the raw bytes without parsing, so a match does not show that the document is well-formed.
OcrFlavour DetectXmlFlavour(std::string_view bytes) {
  // The first element's name, past the declaration, comments, processing
  // instructions and the document type.
  size_t i = 0;
  while ((i = bytes.find('<', i)) != std::string_view::npos) {
    if (bytes.compare(i, 4, "<!--") == 0) {
      const size_t end = bytes.find("-->", i + 4);
      if (end == std::string_view::npos) return OcrFlavour::kUnknown;
      // Jumps past the whole comment, since a tag inside it could pass for the root.
      i = end + 3;
      continue;
    }
    if (i + 1 < bytes.size() && (bytes[i + 1] == '?' || bytes[i + 1] == '!')) {
      ++i;
      continue;
    }
    break;
  }
  if (i == std::string_view::npos) return OcrFlavour::kUnknown;
  size_t end = i + 1;
  while (end < bytes.size() && bytes[end] != ' ' && bytes[end] != '>' && bytes[end] != '/' &&
         bytes[end] != '\t' && bytes[end] != '\n' && bytes[end] != '\r') {
    ++end;
  }
  std::string_view name = bytes.substr(i + 1, end - i - 1);
  // Dropping the prefix lets x:alto match as alto.
  const size_t colon = name.find(':');
  if (colon != std::string_view::npos) name = name.substr(colon + 1);
  if (name == "alto") return OcrFlavour::kAlto;
  if (name == "PcGts") return OcrFlavour::kPageXml;
  // The ocr_page search covers all the bytes, so a root other than html still counts as hOCR when
  // that text appears anywhere.
  if (name == "html" || bytes.find("ocr_page") != std::string_view::npos) return OcrFlavour::kHocr;
  return OcrFlavour::kUnknown;
}

}  // namespace dstool
