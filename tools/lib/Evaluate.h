// Layout quality against ground truth (`docstruct evaluate`).
//
// The truth is a PAGE XML page whose TextRegions are the page's text
// blocks, each with a type (header, footer, heading, paragraph, ...) and
// its TextLines, and whose ReadingOrder orders the blocks. An analysed
// page (fresh from the library, or read back from the tool's JSON output)
// is scored against it: reading order of the lines, lines found, blocks
// and paragraphs matched, merged and split, header, footer and titles.
// docs/evaluation.md defines every figure; the rules in brief:
//  - lines are matched one to one by box overlap: every truth and result
//    line pair whose intersection over union is at least thLineIoU is a
//    candidate, and candidates are taken greedily, highest overlap first
//    (ties: lower truth index, then lower result index), each line once;
//  - the order score is the share of pairs of matched truth lines that
//    the result puts in the truth's order (none when fewer than two lines
//    match);
//  - a truth block and a result block are linked when their intersection
//    covers at least thCoverShare of the smaller of the two; a block with
//    exactly one link whose partner has exactly one link is matched; a
//    result block linked to several truth blocks is a merge; a truth block
//    linked to several result blocks is a split.
#ifndef DOCSTRUCT_TOOLS_EVALUATE_H_
#define DOCSTRUCT_TOOLS_EVALUATE_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "PageModel.h"
#include "Structure.h"

namespace dstool {

// ---- Ground truth ---------------------------------------------------------

struct TruthRegion {
  std::string id;
  std::string type;           // the TextRegion's @type ("" when it has none)
  Box box;
  std::vector<size_t> lines;  // indices into TruthPage::lines
};

struct TruthPage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<TruthRegion> regions;  // text regions in reading order
  std::vector<Box> lines;            // text lines in reading order
};

// Reads the truth: the TextRegions named by the ReadingOrder in its order,
// then the others in document order, each with its TextLines in document
// order. A region without Coords takes the union of its lines. On failure
// false with `error` = "LINE:COL: what".
bool ReadTruthPage(std::string_view bytes, TruthPage& out, std::string& error);

// ---- Results read back ----------------------------------------------------

// True when `bytes` is the tool's JSON output (docs/output-format.md).
bool IsStructureJson(std::string_view bytes);

// Reads the tool's JSON output back into an analysed page: the records of
// its "nodes" array and their structure. The page description is empty
// (the records keep only the first UTF-16 unit of a character), so input
// order cannot be scored. False with `error` when the file is not such
// output, holds a failed analysis or a record it cannot take back.
bool ReadStructureJson(std::string_view bytes, AnalyzedPage& out, std::string& error);

// ---- Scores ---------------------------------------------------------------

// Truth blocks against result blocks.
struct BlockCounts {
  int32_t truth = 0;    // truth blocks
  int32_t result = 0;   // result blocks
  int32_t matched = 0;  // one-to-one matches
  int32_t merges = 0;   // result blocks over several truth blocks
  int32_t merged = 0;   // truth blocks in a merge
  int32_t splits = 0;   // truth blocks over several result blocks
  int32_t missed = 0;   // truth blocks linked to nothing
  int32_t extra = 0;    // result blocks linked to nothing
};

// Header or footer: the truth has one and a result zone of that kind is
// linked to it (kFound) or none is (kMissed); the truth has none and the
// result has one (kExtra) or not (kNone).
enum class Presence { kNone, kFound, kMissed, kExtra };
const char* PresenceName(Presence p);  // "-", "found", "missed", "extra"

struct PageScores {
  std::string result;  // the result's name
  std::string truth;   // the truth's name
  std::optional<double> order;       // the result's order score
  std::optional<double> inputOrder;  // the input's order score, when asked and known
  int32_t truthLines = 0;
  int32_t resultLines = 0;
  int32_t matchedLines = 0;  // missed = truth - matched, extra = result - matched
  BlockCounts blocks;
  BlockCounts paragraphs;
  Presence header = Presence::kNone;
  Presence footer = Presence::kNone;
  int32_t truthTitles = 0;  // truth headings
  int32_t titlesFound = 0;  // truth headings linked to a result title
  int32_t otherTitles = 0;  // result titles linked to no truth heading
};

// Scores one analysed page. With `inputOrder`, the order of the page
// description's own lines (its input) is scored too, if it has any.
PageScores EvaluatePage(const AnalyzedPage& a, const TruthPage& truth, bool inputOrder);

// A table, one row per page and a row of means; and the same as JSON.
void WriteEvaluationTable(std::ostream& os, const std::vector<PageScores>& pages, bool inputOrder);
void WriteEvaluationJson(std::ostream& os, const std::vector<PageScores>& pages, bool inputOrder);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_EVALUATE_H_
