// PENDING: the OCR formats are not written yet.
#include "OcrFormats.h"

namespace dstool {

OcrFlavour DetectXmlFlavour(std::string_view) { return OcrFlavour::kUnknown; }

bool ParseHocr(std::string_view, PageDescription&, std::string& error, const PageOverrides&) {
  error = "1:1: XML input is not available yet";
  return false;
}
bool ParseAlto(std::string_view, PageDescription&, std::string& error, const PageOverrides&) {
  error = "1:1: XML input is not available yet";
  return false;
}
bool ParsePageXml(std::string_view, PageDescription&, std::string& error, const PageOverrides&) {
  error = "1:1: XML input is not available yet";
  return false;
}
void WriteAlto(std::ostream&, const AnalyzedPage&) {}
void WritePageXml(std::ostream&, const AnalyzedPage&) {}
void WriteHocr(std::ostream&, const AnalyzedPage&) {}

}  // namespace dstool
