// What the three OCR formats share.
//
// Readers fill an OcrPage (areas, lines, words, glyphs with whatever boxes
// and confidences the file gives) and BuildPageFromOcr turns it into a
// page description: one region per text block (horizontal or vertical by
// the file's hint or, failing that, by how its lines run), table or
// picture area, the table's cells, the lines, and the characters, with one
// space character between the words of a line. Characters without a
// usable box get an even share of their word's box.
//
// Writers take the analysed page as an OcrLayout: the top-level regions in
// reading order with their role (header, footer, title, ruling, body),
// paragraphs, table cells, lines, and words, a word being a run of
// characters between spaces.
#ifndef DOCSTRUCT_TOOLS_OCRCOMMON_H_
#define DOCSTRUCT_TOOLS_OCRCOMMON_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "InputReader.h"
#include "PageModel.h"
#include "Structure.h"

namespace dstool {

// ---- Reading -------------------------------------------------------------

struct OcrGlyph {
  std::string text;               // one character (one or more scalars)
  std::optional<Box> box;         // as given; missing or unusable boxes are estimated
  std::optional<double> confidence;  // 0 to 1
};

struct OcrWord {
  std::optional<Box> box;
  std::vector<OcrGlyph> glyphs;
  std::optional<double> confidence;  // for glyphs without their own
};

struct OcrLine {
  std::optional<Box> box;
  std::vector<OcrWord> words;
};

struct OcrCell {
  Box box;
  std::vector<OcrLine> lines;
};

struct OcrRegion {
  enum class Type { kText, kTable, kPicture };
  Type type = Type::kText;
  std::optional<Box> box;          // missing: the union of the content
  std::optional<bool> vertical;    // the file's hint on the writing direction
  std::vector<OcrLine> lines;      // text regions
  std::vector<OcrCell> cells;      // tables
};

struct OcrPage {
  std::optional<int32_t> resolution;
  std::optional<int32_t> width;
  std::optional<int32_t> height;
  std::vector<OcrRegion> regions;  // in reading order
};

// Builds the page description. False with `error` when the page size is
// neither in the file nor given; warnings (assumed resolution, estimated
// character boxes, with `glyphWarning` naming why) go to out.warnings.
bool BuildPageFromOcr(const OcrPage& ocr, const PageOverrides& overrides,
                      const std::string& glyphWarning, PageDescription& out, std::string& error);

// Loads XML; false with "LINE:COL: not well-formed XML: ..." on failure or
// when elements nest deeper than the readers follow.
bool LoadXml(std::string_view bytes, pugi::xml_document& doc, std::string& error);
// "LINE:COL: " of an element, for messages.
std::string XmlPosition(std::string_view bytes, const pugi::xml_node& node);
// The element as it opens, for messages: <span class="ocrx_word">.
std::string XmlTag(const pugi::xml_node& node);
// All character data below the element, in document order.
std::string XmlText(const pugi::xml_node& node);
// The element name without a namespace prefix.
std::string LocalName(const pugi::xml_node& node);

// Strict number parsing (the whole text must be the number).
bool ParseInt(std::string_view text, int64_t& value);
bool ParseNumber(std::string_view text, double& value);
// A coordinate: a number within the 32-bit range, rounded to the nearest
// integer.
bool ParseCoordinate(std::string_view text, int32_t& value);
std::string TrimSpace(std::string_view text);

// PAGE XML pieces that the ground-truth reader shares with the page reader:
// the document parsed with its PcGts root checked (false with "LINE:COL:
// what" otherwise), the bounding box of an element's Coords (points or Point children; none
// when it has no Coords, false with "LINE:COL: what" when they are
// malformed), the first child element of a local name, and the region ids
// of a ReadingOrder element (groups flattened, indexed entries by index).
bool LoadPageDocument(std::string_view bytes, pugi::xml_document& doc, pugi::xml_node& root,
                      std::string& error);
bool PageCoordsBox(std::string_view bytes, const pugi::xml_node& element, std::optional<Box>& box,
                   std::string& error);
pugi::xml_node PageChild(const pugi::xml_node& element, const char* local);
std::vector<std::string> PageReadingOrder(const pugi::xml_node& readingOrder);

// ---- Writing -------------------------------------------------------------

struct LayoutChar {
  std::string text;
  Box box;
  std::optional<double> confidence;
};

struct LayoutWord {
  Box box;  // union of its characters
  std::vector<LayoutChar> chars;
  std::string Text() const;
  std::optional<double> Confidence() const;  // mean of the known ones
};

struct LayoutLine {
  Box box;
  std::vector<LayoutWord> words;
};

struct LayoutPara {
  bool real = false;  // an output paragraph (else lines that stood on their own)
  Box box;
  std::vector<LayoutLine> lines;
};

struct LayoutCell {
  Box box;
  std::vector<LayoutPara> paras;
};

enum class LayoutRole { kBody, kHeader, kFooter, kTitle, kRuling };

struct LayoutRegion {
  uint8_t kind = REGION_HTEXT;  // REGION_*
  Box box;
  LayoutRole role = LayoutRole::kBody;
  std::vector<LayoutPara> paras;
  std::vector<LayoutCell> cells;
};

std::vector<LayoutRegion> CollectLayout(const AnalyzedPage& a);

// Writes a number with up to 9 significant digits.
std::string FormatNumber(double value);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_OCRCOMMON_H_
