// Reading a page description from any supported input: the JSON page
// description, the raw node file, and the OCR formats (hOCR, ALTO, PAGE,
// the TSV word list).
// The format is recognised from the content unless it is given.
#ifndef DOCSTRUCT_TOOLS_INPUTREADER_H_
#define DOCSTRUCT_TOOLS_INPUTREADER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PageModel.h"

namespace dstool {

enum class InputFormat { kAuto, kJson, kNodes, kHocr, kAlto, kPageXml, kTsv };

std::optional<InputFormat> InputFormatFromName(std::string_view name);  // auto json nodes hocr alto page tsv
const char* InputFormatName(InputFormat format);

// Page numbers given on the command line; they replace the file's.
struct PageOverrides {
  std::optional<int32_t> resolution;
  std::optional<int32_t> width;
  std::optional<int32_t> height;
};

// Recognises the format: '{' opens JSON; '<' opens XML, whose root element
// tells ALTO ("alto"), PAGE ("PcGts") and hOCR (an "html" page holding an
// "ocr_page"); a tab-separated first line naming a column "level" is a
// TSV word list; anything else is taken for a raw node file.
InputFormat DetectInputFormat(std::string_view bytes);

// Reads `bytes` in `format` (kAuto: detected) into `out` and applies the
// overrides. On failure returns false with `error` = "POSITION: what".
// `detected`, when given, receives the format used.
bool ReadPageInput(std::string_view bytes, InputFormat format, const PageOverrides& overrides,
                   PageDescription& out, std::string& error, InputFormat* detected = nullptr);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_INPUTREADER_H_
