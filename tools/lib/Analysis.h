// Running the library on a page description and taking its output back
// to the input's characters.
//
// The library keeps only one UTF-16 unit of a character and passes its
// charInfoB attribute through to the output untouched. The tool therefore
// hands the library, in charInfoB, a serial number of each character (its
// position among the page's characters) and, as the code, the first
// UTF-16 unit of its text. Each output character is then found again by
// its serial, its own charInfoB is put back, and its full text, charInfoA
// and confidence are known from the input node. The restored output array is
// byte for byte what the C entry point returns for the original nodes.
#ifndef DOCSTRUCT_TOOLS_ANALYSIS_H_
#define DOCSTRUCT_TOOLS_ANALYSIS_H_

#include <cstdint>
#include <vector>

#include "PageModel.h"

class StageObserver;

namespace dstool {

struct AnalysisResult {
  int32_t status = DS_OK;        // the library's result code
  std::vector<QP_NODE_T> nodes;  // output records, charInfoB restored
  // Per output record: the index in the page's nodes of the character it
  // came from, -1 for other records (and for a character not found).
  std::vector<int32_t> inputOf;
  double seconds = 0;            // time spent in the library
};

// The library's records for the page's nodes. With `serials`, each
// character's charInfoB holds its serial instead of its own value.
std::vector<QP_NODE_T> BuildRequestNodes(const PageDescription& page, bool serials);

// Runs the analysis with the option word `options`. Without an observer
// the run goes through the exported entry points; with one, through the
// internal driver, which shows the observer the document after each stage.
AnalysisResult Analyze(const PageDescription& page, uint16_t options,
                       StageObserver* observer = nullptr);

// The meaning of a library result code ("out of memory", ...).
const char* LibraryErrorText(int32_t code);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_ANALYSIS_H_
