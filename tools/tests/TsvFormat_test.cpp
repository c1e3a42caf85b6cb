// The TSV word list: engine output read into page descriptions, its
// detection, and its errors with their row and field.
#include <gtest/gtest.h>

#include "InputReader.h"
#include "Structure.h"
#include "ToolTestSupport.h"
#include "TsvFormat.h"

namespace dstool {
namespace {

using dstooltest::DataFile;
using dstooltest::ReadBytes;

// `vertical` counts a subset of `regions`, not further regions. The defaulted comparison lets a
// test check all five numbers at once.
struct Counts {
  size_t regions = 0, vertical = 0, lines = 0, words = 0, chars = 0;
  bool operator==(const Counts&) const = default;
};

// Found by GoogleTest when a comparison fails, so the message shows readable counts instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << c.regions << " regions (" << c.vertical << " vertical), " << c.lines << " lines, "
            << c.words << " words, " << c.chars << " characters";
}

// Words are the runs of characters between the spaces of a line.
Counts Count(const PageDescription& page) {
  // One pass over the nodes in their order, with `inWord` telling whether the previous node was a
  // character other than a space. The characters "a", "b", " ", "c" in one line give two words and
  // three characters.
  Counts c;
  bool inWord = false;
  for (const InputNode& n : page.nodes) {
    // A new line or region also ends a word. Without this, the last word of one line and the first
    // of the next would count as one, as no space stands between them.
    if (n.kind != NODE_CHAR) inWord = false;
    if (n.kind == NODE_REGION) {
      ++c.regions;
      c.vertical += n.regionKind == REGION_VTEXT;
    }
    c.lines += n.kind == NODE_LINE;
    if (n.kind == NODE_CHAR && n.text != " ") {
      ++c.chars;
      c.words += inWord ? 0 : 1;
      inWord = true;
    } else if (n.kind == NODE_CHAR) {
      inWord = false;
    }
  }
  return c;
}

// Reads with automatic detection, so each use also checks that the bytes are recognized. A failure
// is recorded but does not stop the caller, which then goes on with whatever the page holds.
PageDescription Read(std::string_view bytes, const PageOverrides& o = {}) {
  PageDescription page;
  std::string error;
  EXPECT_TRUE(ReadPageInput(bytes, InputFormat::kAuto, o, page, error)) << error;
  return page;
}

const std::string kHeader =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";

TEST(TsvReader, EngineOutputOfTheSamplePages) {
  // Blocks, lines, words with text and their characters as the files list them.
  struct Case {
    // The counts leave out spaces, so they can be compared with the number of estimated character
    // boxes in the second warning.
    const char* file;
    Counts counts;
  } cases[] = {
      {"p02_en_news2x2.tsv", {16, 0, 80, 607, 2767}},
      {"p04_en_letter.tsv", {13, 0, 35, 304, 1419}},
      {"p10_ko_news2x2.tsv", {15, 0, 40, 583, 848}},
      {"p14_ko_vert_news.tsv", {11, 7, 39, 472, 862}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadBytes(DataFile(c.file));
    EXPECT_EQ(DetectInputFormat(bytes), InputFormat::kTsv);
    const PageDescription page = Read(bytes);
    EXPECT_EQ(Count(page), c.counts);
    // Must stop the test on a mismatch, because the next lines index both warnings.
    ASSERT_EQ(page.warnings.size(), 2u);
    EXPECT_EQ(page.warnings[0], "the file gives no resolution; assuming 300 dpi (give --resolution)");
    // The same number stands on both sides of "of", because TSV gives boxes for words only and
    // each character box is an estimate.
    EXPECT_EQ(page.warnings[1], std::to_string(c.counts.chars) + " of " + std::to_string(c.counts.chars) +
                                    " character boxes were estimated by splitting their word's box "
                                    "evenly (TSV words carry no character boxes)");
    EXPECT_EQ(AnalyzePage(page, c.file, 0).result.status, DS_OK);
  }
  // The first word of the letter, "NORTHFIELD" at 305,200 471x47 with
  // conf 95.66, split evenly across its width.
  const PageDescription letter = Read(ReadBytes(DataFile("p04_en_letter.tsv")));
  EXPECT_EQ(letter.width, 2480);
  EXPECT_EQ(letter.height, 3508);
  std::vector<const InputNode*> chars;
  for (const InputNode& n : letter.nodes) {
    // Keeps the first ten characters, one for each letter of "NORTHFIELD". The pointers refer into
    // `letter.nodes`, so the page must stay alive and unchanged while they are used.
    if (n.kind == NODE_CHAR && chars.size() < 10) chars.push_back(&n);
  }
  ASSERT_EQ(chars.size(), 10u);
  EXPECT_EQ(chars[0]->text, "N");
  // Each character gets 471 / 10 = 47.1 units, and edges are rounded down: the first ends at 305 +
  // 47 = 352.
  EXPECT_EQ(chars[0]->rect, (Box{305, 200, 352, 247}));
  EXPECT_EQ(chars[9]->text, "D");
  // The last starts at 305 + 423 = 728, from 423.9, and ends exactly at the word's right edge, 305
  // + 471 = 776. Rounding is done per edge, so no error adds up along the word.
  EXPECT_EQ(chars[9]->rect, (Box{728, 200, 776, 247}));
  // The file's percentage becomes a fraction from 0 to 1. A missing confidence counts as 0 and
  // fails the check.
  EXPECT_NEAR(chars[9]->confidence.value_or(0), 0.9566082, 1e-6);
}

TEST(TsvReader, ToleratesWhatScriptsMakeOfTheFile) {
  const std::string letter = ReadBytes(DataFile("p04_en_letter.tsv"));
  const Counts full = Count(Read(letter));
  // Only the word rows kept (regions and lines come from their numbers),
  // Windows line ends and a byte-order mark, trailing tabs stripped.
  std::string words, crlf = "\xEF\xBB\xBF", stripped;
  size_t at = 0;
  bool first = true;
  while (at < letter.size()) {
    const size_t end = letter.find('\n', at);
    const std::string line = letter.substr(at, end - at);
    at = end + 1;
    // Rows of level 5 are the words. The header is kept as well, since the reader finds its
    // columns by name.
    if (first || line.rfind("5\t", 0) == 0) words += line + "\n";
    crlf += line + "\r\n";
    // A row with empty text ends in a tab, so stripping it leaves one field fewer than the header
    // has. The reader must take that missing last field as empty.
    stripped += (line.back() == '\t' ? line.substr(0, line.size() - 1) : line) + "\n";
    first = false;
  }
  // Without the page row the file no longer tells its size, so width and height are passed in.
  const PageDescription wordsOnly = Read(words, PageOverrides{std::nullopt, 2480, 3508});
  EXPECT_EQ(Count(wordsOnly).chars, full.chars);
  EXPECT_EQ(Count(wordsOnly).words, full.words);
  EXPECT_EQ(Count(wordsOnly).regions, full.regions);
  EXPECT_EQ(DetectInputFormat(crlf), InputFormat::kTsv);
  EXPECT_EQ(Count(Read(crlf)), full);
  EXPECT_EQ(Count(Read(stripped)), full);

  // Columns in another order, an extra column, a second page, conf -1.
  const std::string shuffled =
      "text\tlevel\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\tx\n"
      "\t1\t1\t0\t0\t0\t0\t0\t0\t100\t50\t-1\t?\n"
      "ab\t5\t1\t1\t1\t1\t1\t10\t10\t20\t10\t-1\t?\n"
      "cd\t5\t2\t1\t1\t1\t1\t10\t10\t20\t10\t90\t?\n";
  // The size comes from the level 1 row. Only the first page is read, so "cd" on page 2 is left
  // out and "ab" gives one region, one line, one word and two characters.
  const PageDescription page = Read(shuffled);
  EXPECT_EQ(page.width, 100);
  EXPECT_EQ(page.height, 50);
  EXPECT_EQ(Count(page), (Counts{1, 0, 1, 1, 2}));
  EXPECT_EQ(page.nodes.back().text, "b");
  // "ab" is 20 wide from 10, so each character gets 10 and "b" covers 20 to 30.
  EXPECT_EQ(page.nodes.back().rect, (Box{20, 10, 30, 20}));
  // A conf of -1 means that none is known, which must not turn into a number.
  EXPECT_FALSE(page.nodes.back().confidence.has_value());
}

TEST(TsvReader, MalformedFilesNameTheRowAndField) {
  const std::string page = kHeader + "1\t1\t0\t0\t0\t0\t0\t0\t100\t100\t-1\t\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"column missing", "level\tpage_num\tblock_num\n", "1:1: not a TSV word list: the header has no column \"par_num\""},
      {"column twice", "level\tlevel\n", "1:7: column \"level\" twice"},
      {"empty", "", "1:1: not a TSV word list: the file is empty"},
      {"too few fields", page + "5\t1\t1\t1\t1\n", "3:1: 5 fields where the header has 12"},
      {"too many fields", page + "5\t1\t1\t1\t1\t1\t0\t0\t5\t5\t90\tab\tc\n", "3:1: 13 fields where the header has 12"},
      {"level", page + "6\t1\t1\t1\t1\t1\t0\t0\t5\t5\t90\tab\n",
       "3:1: bad level \"6\" (an integer from 1 to 5 expected)"},
      {"negative width", page + "5\t1\t1\t1\t1\t1\t0\t0\t-5\t5\t90\tab\n",
       "3:17: bad width \"-5\" (an integer from 0 to 2147483647 expected)"},
      {"not a number", page + "5\t1\tx\t1\t1\t1\t0\t0\t5\t5\t90\tab\n",
       "3:5: bad block_num \"x\" (an integer from 0 to 2147483647 expected)"},
      {"conf", page + "5\t1\t1\t1\t1\t1\t0\t0\t5\t5\t101\tab\n",
       "3:21: bad conf \"101\" (-1 or a number from 0 to 100 expected)"},
      {"box beyond 32 bits", page + "5\t1\t1\t1\t1\t1\t2147483000\t0\t1000\t5\t90\tab\n",
       "3:26: the box reaches beyond the 32-bit coordinate range"},
      {"word without a box", page + "5\t1\t1\t1\t1\t1\t7\t7\t0\t5\t90\tab\n",
       "3:17: a word with text but an empty box"},
      {"no page size", kHeader + "5\t1\t1\t1\t1\t1\t0\t0\t5\t5\t90\tab\n",
       "1:1: the file gives no page size; give --width and --height"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDescription out;
    std::string error;
    // The format is given here, so even an empty file or a broken header reaches the TSV reader
    // and gets its message instead of failing in detection.
    EXPECT_FALSE(ReadPageInput(c.bytes, InputFormat::kTsv, {}, out, error));
    EXPECT_EQ(error, c.error);
  }
  // An empty word (the engine's rows for rules) is no error.
  EXPECT_EQ(Count(Read(page + "5\t1\t1\t1\t1\t1\t7\t7\t0\t0\t95\t \n")).chars, 0u);
}

}  // namespace
}  // namespace dstool
