// What the command-line tool and the Python package both need from a run:
// the output formats and how they are rendered, the names of the output
// files of a batch, the option word of a page, and the text of an input
// error. Keeping them here gives both the same bytes and the same names.
#ifndef DOCSTRUCT_TOOLS_TOOLCOMMON_H_
#define DOCSTRUCT_TOOLS_TOOLCOMMON_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Structure.h"
#include "StructureWriters.h"

namespace dstool {

// The output formats by name, in the order the help lists them:
// text json nodes svg html alto page hocr.
const std::vector<std::string>& OutputFormatNames();
bool IsOutputFormat(std::string_view format);

// Writes the analysed page in `format` (an unknown name writes text).
void RenderStructure(std::string_view format, const AnalyzedPage& a, const SvgOptions& svg,
                     std::ostream& os);

// The file name ending of a format's output: ".structure.json", ".alto.xml", ...
std::string OutputExtension(std::string_view format);

// A path's base name without its last extension; "page" when that is
// empty, "stdin" for standard input ("-").
std::string FileStem(const std::string& path);

// The stems of a batch's output files, one per input in input order: the
// input's stem, with "-N" (N its 1-based place) appended when an earlier
// input has taken that stem, and "-K" (K = 2, 3, ...) further when an
// earlier input has taken that too. No two inputs get the same stem.
std::vector<std::string> OutputStems(const std::vector<std::string>& inputs);

// The option word of a run: the page's own word unless any of the run's
// settings is given, then `options` (default 0) with the two flags added.
uint16_t RunOptionWord(std::optional<uint16_t> pageOptions, std::optional<uint32_t> options,
                       bool keepRegions, bool koreanWords);

// "NAME:LINE:COL: error: what" from a reader's "LINE:COL: what" (or
// "NAME: byte N: error: what" from "byte N: what").
std::string InputErrorMessage(const std::string& name, const std::string& error);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_TOOLCOMMON_H_
