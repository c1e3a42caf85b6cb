// The OCR engine's tab-separated word list (TSV): one row per page, block,
// paragraph, line and word, each with its numbers, box, confidence and
// text, read into a page description.
#ifndef DOCSTRUCT_TOOLS_TSVFORMAT_H_
#define DOCSTRUCT_TOOLS_TSVFORMAT_H_

#include <string>
#include <string_view>

#include "InputReader.h"
#include "PageModel.h"

namespace dstool {

// True when the first line (past a byte-order mark) is tab-separated and
// names a column "level", as the header of such a file does.
bool LooksLikeTsv(std::string_view bytes);

// Reads the first page of the file. On failure false with `error` =
// "LINE:COL: what" naming the row and field. The page size comes from the
// page row (level 1) or `overrides`; warnings (assumed resolution,
// character boxes estimated from word boxes) go to out.warnings.
bool ParseTsv(std::string_view bytes, PageDescription& out, std::string& error,
              const PageOverrides& overrides = {});

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_TSVFORMAT_H_
