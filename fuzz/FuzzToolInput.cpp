// Fuzz targets: the command-line tool's input readers. One program per
// format (FUZZ_TOOL_JSON, FUZZ_TOOL_HOCR, FUZZ_TOOL_ALTO, FUZZ_TOOL_PAGE,
// FUZZ_TOOL_TSV)
// and one through the reader that recognises the format (FUZZ_TOOL_AUTO).
//
// A reader must never crash, hang or throw; on failure it must say why.
// A JSON page that was read must write back to JSON that reads as the same
// page. Every page that was read is then analysed by the library, which
// must answer with one of its documented codes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "Analysis.h"
#include "InputReader.h"
#include "OcrFormats.h"
#include "PageJson.h"
#include "PageModel.h"
#include "TsvFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  dstool::PageDescription page;
  std::string error;
#if defined(FUZZ_TOOL_JSON)
  const bool ok = dstool::ParsePageJson(in, page, error);
#elif defined(FUZZ_TOOL_HOCR)
  const bool ok = dstool::ParseHocr(in, page, error);
#elif defined(FUZZ_TOOL_ALTO)
  const bool ok = dstool::ParseAlto(in, page, error);
#elif defined(FUZZ_TOOL_PAGE)
  const bool ok = dstool::ParsePageXml(in, page, error);
#elif defined(FUZZ_TOOL_TSV)
  const bool ok = dstool::ParseTsv(in, page, error);
#elif defined(FUZZ_TOOL_AUTO)
  const bool ok =
      dstool::ReadPageInput(in, dstool::InputFormat::kAuto, dstool::PageOverrides{}, page, error);
#else
#error "define one of FUZZ_TOOL_JSON, _HOCR, _ALTO, _PAGE, _TSV, _AUTO"
#endif
  if (!ok) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
#if defined(FUZZ_TOOL_JSON)
  std::ostringstream os;
  dstool::WritePageJson(os, page);
  dstool::PageDescription again;
  std::string error2;
  if (!dstool::ParsePageJson(os.str(), again, error2)) __builtin_trap();
  if (!dstool::SameDescription(page, again)) __builtin_trap();
#endif
  if (page.nodes.size() <= 4096) {
    const dstool::AnalysisResult r = dstool::Analyze(page, page.options.value_or(0));
    if (r.status != DS_OK && r.status != DS_ERR_NO_MEMORY && r.status != DS_ERR_UNKNOWN_KIND &&
        r.status != DS_ERR_BAD_ORDER)
      __builtin_trap();
  }
  return 0;
}
