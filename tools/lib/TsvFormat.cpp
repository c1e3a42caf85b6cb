// Reading the OCR engine's TSV word list.
//
// The file is a header line naming the columns (level page_num block_num
// par_num line_num word_num left top width height conf text, in any order;
// other columns are ignored) and one row per element:
//   level 1  the page: its width and height are the page size;
//   level 2  a block: a text region with the row's box;
//   level 3  a paragraph of a block (nothing of its own here);
//   level 4  a line of a paragraph, with its box;
//   level 5  a word of a line: box, confidence (0 to 100) and text.
// Elements are known by their numbers, not by where the rows stand: a word
// belongs to the line (block_num, par_num, line_num), which is made when a
// row first names it, so a file cut down to its word rows still reads.
// Regions and lines keep the order in which they are first named. Only the
// rows of the first page number are read.
//
// The format gives no character boxes, no block types and no resolution:
// every block is a text region (one without words drops out in the
// analysis), each word's text is split evenly over its box as the other
// readers do for words without character boxes (with their warning), and
// the resolution is assumed unless given. A conf of -1 (what non-word rows
// carry) means no confidence.
#include "TsvFormat.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <vector>

#include "OcrCommon.h"
#include "PageJson.h"
#include "Utf8.h"

namespace dstool {

namespace {

enum Column { kLevel, kPageNum, kBlockNum, kParNum, kLineNum, kWordNum, kLeft, kTop, kWidth,
              kHeight, kConf, kText, kColumnCount };

constexpr std::array<const char*, kColumnCount> kColumnNames = {
    "level", "page_num", "block_num", "par_num", "line_num", "word_num",
    "left",  "top",      "width",     "height",  "conf",     "text"};

constexpr int64_t kLevelPage = 1;
constexpr int64_t kLevelBlock = 2;
constexpr int64_t kLevelParagraph = 3;
constexpr int64_t kLevelLine = 4;
constexpr int64_t kLevelWord = 5;

// The confidence of rows that are not words.
constexpr double kNoConfidence = -1;
// Confidences are percentages.
constexpr double thMaxConfidence = 100;

// Detection looks for the header in this much of the file (bytes).
constexpr size_t thMaxHeaderBytes = 4096;

constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMinInt32 = std::numeric_limits<int32_t>::min();

std::string_view SkipByteOrderMark(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
  return b;
}

struct Field {
  std::string_view text;
  size_t offset = 0;  // in the whole file
};

struct TsvReader {
  std::string_view bytes;
  std::string error;
  std::array<size_t, kColumnCount> index{};  // position of each column in a row
  size_t columns = 0;                        // fields of the header
  OcrPage page;
  std::optional<int64_t> pageNum;
  bool sawPageRow = false;
  std::map<int64_t, size_t> regionOf;                          // block_num -> region
  std::map<std::array<int64_t, 3>, std::array<size_t, 2>> lineOf;  // -> region, line

  bool Fail(size_t offset, const std::string& what) {
    error = LineColumn(bytes, offset) + ": " + what;
    return false;
  }

  static void Split(std::string_view line, size_t offset, std::vector<Field>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      const size_t end = tab == std::string_view::npos ? line.size() : tab;
      out.push_back(Field{line.substr(start, end - start), offset + start});
      if (tab == std::string_view::npos) return;
      start = tab + 1;
    }
  }

  bool Header(std::string_view line, size_t offset) {
    std::vector<Field> fields;
    Split(line, offset, fields);
    columns = fields.size();
    std::array<bool, kColumnCount> seen{};
    for (size_t i = 0; i < fields.size(); ++i) {
      for (size_t c = 0; c < kColumnCount; ++c) {
        if (fields[i].text != kColumnNames[c]) continue;
        if (seen[c]) return Fail(fields[i].offset, std::string("column \"") + kColumnNames[c] + "\" twice");
        seen[c] = true;
        index[c] = i;
      }
    }
    for (size_t c = 0; c < kColumnCount; ++c) {
      if (!seen[c]) {
        return Fail(offset, std::string("not a TSV word list: the header has no column \"") +
                                kColumnNames[c] + "\"");
      }
    }
    return true;
  }

  bool Int(const Field& f, Column c, int64_t lo, int64_t hi, int64_t& v) {
    if (ParseInt(f.text, v) && v >= lo && v <= hi) return true;
    return Fail(f.offset, std::string("bad ") + kColumnNames[c] + " \"" + std::string(f.text) +
                              "\" (an integer from " + std::to_string(lo) + " to " +
                              std::to_string(hi) + " expected)");
  }

  OcrRegion& Region(int64_t block) {
    auto [it, made] = regionOf.try_emplace(block, page.regions.size());
    if (made) page.regions.emplace_back();
    return page.regions[it->second];
  }

  OcrLine& Line(int64_t block, int64_t par, int64_t line) {
    OcrRegion& r = Region(block);
    auto [it, made] = lineOf.try_emplace({block, par, line},
                                         std::array<size_t, 2>{regionOf[block], r.lines.size()});
    if (made) r.lines.emplace_back();
    return page.regions[it->second[0]].lines[it->second[1]];
  }

  bool Row(std::string_view line, size_t offset, std::vector<Field>& f) {
    Split(line, offset, f);
    // Writers that strip trailing white space drop the tab before an empty
    // text in the last column.
    if (f.size() + 1 == columns && index[kText] == columns - 1) f.push_back(Field{"", offset + line.size()});
    if (f.size() != columns) {
      return Fail(offset, std::to_string(f.size()) + " fields where the header has " +
                              std::to_string(columns));
    }
    int64_t n[kConf] = {};
    if (!Int(f[index[kLevel]], kLevel, kLevelPage, kLevelWord, n[kLevel])) return false;
    for (Column c : {kPageNum, kBlockNum, kParNum, kLineNum, kWordNum, kWidth, kHeight}) {
      if (!Int(f[index[c]], c, 0, kMaxInt32, n[c])) return false;
    }
    for (Column c : {kLeft, kTop}) {
      if (!Int(f[index[c]], c, kMinInt32, kMaxInt32, n[c])) return false;
    }
    if (n[kLeft] + n[kWidth] > kMaxInt32 || n[kTop] + n[kHeight] > kMaxInt32) {
      return Fail(f[index[kWidth]].offset, "the box reaches beyond the 32-bit coordinate range");
    }
    const Field& confField = f[index[kConf]];
    double conf = 0;
    if (!ParseNumber(confField.text, conf) || (conf != kNoConfidence && (conf < 0 || conf > thMaxConfidence))) {
      return Fail(confField.offset, "bad conf \"" + std::string(confField.text) +
                                        "\" (-1 or a number from 0 to 100 expected)");
    }
    if (!pageNum) pageNum = n[kPageNum];
    if (n[kPageNum] != *pageNum) return true;  // only the first page
    const Box box{static_cast<int32_t>(n[kLeft]), static_cast<int32_t>(n[kTop]),
                  static_cast<int32_t>(n[kLeft] + n[kWidth]), static_cast<int32_t>(n[kTop] + n[kHeight])};
    switch (n[kLevel]) {
      case kLevelPage:
        if (!sawPageRow) {
          sawPageRow = true;
          page.width = static_cast<int32_t>(n[kWidth]);
          page.height = static_cast<int32_t>(n[kHeight]);
        }
        break;
      case kLevelBlock:
        Region(n[kBlockNum]).box = box;
        break;
      case kLevelParagraph:
        Region(n[kBlockNum]);
        break;
      case kLevelLine:
        Line(n[kBlockNum], n[kParNum], n[kLineNum]).box = box;
        break;
      case kLevelWord: {
        OcrWord w;
        w.box = box;
        if (conf != kNoConfidence) w.confidence = conf / thMaxConfidence;
        std::basic_string<char32_t> scalars;
        SplitScalars(TrimSpace(f[index[kText]].text), scalars);
        if (!scalars.empty() && box.IsEmpty()) {
          return Fail(f[index[kWidth]].offset, "a word with text but an empty box");
        }
        for (char32_t s : scalars) {
          OcrGlyph g;
          AppendUtf8(g.text, s);
          w.glyphs.push_back(std::move(g));
        }
        Line(n[kBlockNum], n[kParNum], n[kLineNum]).words.push_back(std::move(w));
        break;
      }
    }
    return true;
  }

  bool Read() {
    const std::string_view body = SkipByteOrderMark(bytes);
    size_t at = bytes.size() - body.size();
    bool header = true;
    std::vector<Field> fields;
    while (at < bytes.size()) {
      size_t end = bytes.find('\n', at);
      if (end == std::string_view::npos) end = bytes.size();
      std::string_view line = bytes.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (header) {
        if (!Header(line, at)) return false;
        header = false;
      } else if (!line.empty() && !Row(line, at, fields)) {
        return false;
      }
      at = end + 1;
    }
    if (header) return Fail(0, "not a TSV word list: the file is empty");
    return true;
  }
};

}  // namespace

bool LooksLikeTsv(std::string_view bytes) {
  std::string_view b = SkipByteOrderMark(bytes);
  b = b.substr(0, std::min(b.find('\n'), thMaxHeaderBytes));
  if (!b.empty() && b.back() == '\r') b.remove_suffix(1);
  std::vector<Field> fields;
  TsvReader::Split(b, 0, fields);
  if (fields.size() < 2) return false;
  for (const Field& f : fields) {
    if (f.text == kColumnNames[kLevel]) return true;
  }
  return false;
}

bool ParseTsv(std::string_view bytes, PageDescription& out, std::string& error,
              const PageOverrides& overrides) {
  out = PageDescription{};
  TsvReader r;
  r.bytes = bytes;
  if (!r.Read()) {
    error = r.error;
    return false;
  }
  return BuildPageFromOcr(r.page, overrides, "TSV words carry no character boxes", out, error);
}

}  // namespace dstool
