// The JSON page description and the raw node file: what is read, what is
// refused and where, and that writing and reading are inverse.
#include <gtest/gtest.h>

#include <sstream>

#include "NodeFile.h"
#include "PageJson.h"
#include "SamplePage.h"

namespace dstool {
namespace {

TEST(PageJson, ReadsEveryKindWithItsFields) {
  // The node order makes no sensible page, with a zone and an unknown kind at the end. Parsing
  // checks the fields of each node and leaves the order of nodes alone.
  const std::string text = R"({
  "resolution": 200, "width": 1700, "height": 2200, "options": 3,
  "nodes": [
    {"kind": "page", "pageInfo": 4000000000, "pageInfo2": -7},
    {"kind": "region", "type": "table", "rect": [10, 20, 900, 400]},
    {"kind": "cell", "rect": [10, 20, 400, 200]},
    {"kind": "line", "lineInfoA": 1, "lineInfoB": 2, "lineInfoC": 3},
    {"kind": "char", "text": "\ud835\udc00", "rect": [12, 22, 40, 60], "charInfoA": -5, "charInfoB": 9, "confidence": 0.5},
    {"kind": "char", "text": " "},
    {"kind": "char", "code": 65, "rect": [50, 22, 70, 60]},
    {"kind": "zone"},
    {"kind": 9}
  ]})";
  PageDescription page;
  std::string error;
  ASSERT_TRUE(ParsePageJson(text, page, error)) << error;
  EXPECT_EQ(page.resolution, 200);
  EXPECT_EQ(page.width, 1700);
  EXPECT_EQ(page.height, 2200);
  EXPECT_EQ(page.options, std::optional<uint16_t>(3));
  ASSERT_EQ(page.nodes.size(), 9u);
  // 4000000000 is above the largest signed 32-bit value, 2147483647, so this field has to be read
  // as unsigned, whereas pageInfo2 must accept negatives.
  EXPECT_EQ(page.nodes[0].pageInfo, 4000000000u);
  EXPECT_EQ(page.nodes[0].pageInfo2, -7);
  EXPECT_EQ(page.nodes[1].regionKind, REGION_TABLE);
  EXPECT_EQ(page.nodes[1].rect, (Box{10, 20, 900, 400}));
  EXPECT_EQ(page.nodes[3].lineInfoA, 1);
  EXPECT_EQ(page.nodes[3].lineInfoB, 2);
  EXPECT_EQ(page.nodes[3].lineInfoC, 3u);
  // A scalar outside the basic plane keeps its text; the library gets
  // the high surrogate.
  EXPECT_EQ(page.nodes[4].text, "\xF0\x9D\x90\x80");
  // U+1D400 less 0x10000 is 0xD400; its top ten bits are 0x35, and 0xD800 + 0x35 = 0xD835.
  EXPECT_EQ(page.nodes[4].charCode, 0xD835);
  EXPECT_EQ(page.nodes[4].charInfoA, -5);
  EXPECT_EQ(page.nodes[4].charInfoB, 9);
  EXPECT_EQ(page.nodes[4].confidence, std::optional<double>(0.5));
  EXPECT_EQ(page.nodes[5].charCode, 32);  // a space needs no rectangle
  EXPECT_EQ(page.nodes[6].text, "A");     // the text of a bare code
  EXPECT_EQ(page.nodes[7].kind, NODE_ZONE);
  // A kind given as a number passes through even when it has no name, while an unknown name such
  // as "blob" is refused in the test below.
  EXPECT_EQ(page.nodes[8].kind, 9);  // kept for the library to refuse
}

TEST(PageJson, WriteThenReadGivesTheSamePage) {
  PageDescription page = SamplePage();
  page.options = 2;
  page.nodes[0].pageInfo = 77;
  InputNode odd = MakeCharNode("\xF0\x9F\x98\x80", Box{1, 2, 3, 4});
  // The text alone would give the surrogate 0xD83D, so the page only survives if the writer puts
  // out the code beside the text and the parser lets that code win.
  odd.charCode = 0x1234;  // a code that is not the text's first unit
  odd.charInfoA = -1;
  odd.charInfoB = 65535;
  page.nodes.push_back(odd);
  std::ostringstream os;
  WritePageJson(os, page);
  PageDescription back;
  std::string error;
  ASSERT_TRUE(ParsePageJson(os.str(), back, error)) << error;
  std::string why;
  // Compares the whole description, so a field that the writer drops or the parser ignores shows
  // up here, with `why` naming the difference.
  EXPECT_TRUE(SameDescription(page, back, &why)) << why;
}

TEST(PageJson, RefusesMalformedInputWithItsPosition) {
  const std::string head = "{\"resolution\": 300, \"width\": 100, \"height\": 100,\n \"nodes\": [\n";
  struct Case {
    const char* name;
    std::string text;
    // Syntax errors point at the offending byte: the second comma in column 20, or column 30 for
    // the byte that should have continued \xC3. Errors in a field's value or name point at the
    // start of the object holding it, so top-level fields give "1:1". With "too deep", the 65th
    // bracket is the first beyond the limit.
    std::string position;  // "LINE:COL"
    std::string message;   // part of the message
  } cases[] = {
      {"syntax", "{\"resolution\": 300,,}", "1:20", "not valid JSON"},
      {"truncated", head + "  {\"kind\": \"page\"}", "3:19", "not valid JSON"},
      {"not an object", "[1, 2]", "1:1", "must be a JSON object"},
      {"no resolution", "{\"width\": 1, \"height\": 1, \"nodes\": []}", "1:1", "no \"resolution\""},
      {"width range", "{\"resolution\": 300, \"width\": 70000, \"height\": 1, \"nodes\": []}", "1:1",
       "\"width\" must be an integer from 1 to 65535, not 70000"},
      {"fraction", "{\"resolution\": 300.5, \"width\": 1, \"height\": 1, \"nodes\": []}", "1:1",
       "not a fraction"},
      {"unknown top field", "{\"resolution\": 300, \"width\": 1, \"height\": 1, \"nodes\": [], \"x\": 1}",
       "1:1", "unknown field \"x\""},
      {"nodes not array", "{\"resolution\": 300, \"width\": 1, \"height\": 1, \"nodes\": {}}", "1:1",
       "\"nodes\" must be an array"},
      {"unknown kind", head + "  {\"kind\": \"page\"},\n  {\"kind\": \"blob\"}]}", "4:3",
       "nodes[1]: unknown node kind \"blob\""},
      {"no kind", head + "  {\"rect\": [1, 2, 3, 4]}]}", "3:3", "nodes[0]: the node has no \"kind\""},
      {"short rect", head + "  {\"kind\": \"cell\", \"rect\": [1, 2, 3]}]}", "3:3",
       "\"rect\" must be an array of 4 integers"},
      {"rect fraction", head + "  {\"kind\": \"cell\", \"rect\": [1, 2, 3.5, 4]}]}", "3:3",
       "\"rect[2]\" must be an integer"},
      {"coordinate range", head + "  {\"kind\": \"cell\", \"rect\": [1, 2, 3, 2147483648]}]}", "3:3",
       "\"rect[3]\" must be an integer from -2147483648 to 2147483647"},
      {"field of another kind", head + "  {\"kind\": \"line\", \"rect\": [1, 2, 3, 4]}]}", "3:3",
       "unknown field \"rect\" for a line node"},
      {"region without type", head + "  {\"kind\": \"region\", \"rect\": [1, 2, 3, 4]}]}", "3:3",
       "no \"type\""},
      {"bad region type", head + "  {\"kind\": \"region\", \"type\": \"poem\", \"rect\": [1, 2, 3, 4]}]}",
       "3:3", "unknown region type \"poem\""},
      {"char without text", head + "  {\"kind\": \"char\", \"rect\": [1, 2, 3, 4]}]}", "3:3",
       "neither \"text\" nor \"code\""},
      {"char without rect", head + "  {\"kind\": \"char\", \"text\": \"a\"}]}", "3:3", "no \"rect\""},
      {"empty text", head + "  {\"kind\": \"char\", \"text\": \"\", \"rect\": [1, 2, 3, 4]}]}", "3:3",
       "\"text\" must be a non-empty string"},
      {"code range", head + "  {\"kind\": \"char\", \"code\": 65536, \"rect\": [1, 2, 3, 4]}]}", "3:3",
       "\"code\" must be an integer from 0 to 65535"},
      {"confidence", head + "  {\"kind\": \"char\", \"text\": \"a\", \"rect\": [1, 2, 3, 4], \"confidence\": 2}]}",
       "3:3", "\"confidence\" must be a number from 0 to 1"},
      {"lineInfoB range", head + "  {\"kind\": \"line\", \"lineInfoB\": -1}]}", "3:3",
       "\"lineInfoB\" must be an integer from 0 to 65535, not -1"},
      {"too deep", std::string(100, '[') + std::string(100, ']'), "1:65", "nesting deeper than 64"},
      {"bad utf-8", head + "  {\"kind\": \"char\", \"text\": \"\xC3\x28\", \"rect\": [1, 2, 3, 4]}]}",
       "3:30", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDescription page;
    std::string error;
    ASSERT_FALSE(ParsePageJson(c.text, page, error));
    // The position is all that precedes the first ": ". The colon inside "3:3" has no space after
    // it and so does not end it. Comparing the whole prefix means that "3:30" cannot pass for
    // "3:3".
    EXPECT_EQ(error.substr(0, error.find(": ")), c.position) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(NodeFile, ReadsRecordsAndRefusesAPartialOne) {
  PageDescription page = SamplePage();
  std::ostringstream os;
  WritePageNodes(os, page);
  PageDescription back;
  // The node file holds just the records, so resolution and size are filled in by hand before
  // parsing.
  back.resolution = page.resolution;
  back.width = page.width;
  back.height = page.height;
  std::string error;
  ASSERT_TRUE(ParseNodeFile(os.str(), back, error)) << error;
  ASSERT_EQ(back.nodes.size(), page.nodes.size());
  for (size_t i = 0; i < page.nodes.size(); ++i) {
    InputNode expected = page.nodes[i];
    // Cleared in the copy alone; every other field of the node must come through the records
    // unchanged.
    expected.confidence.reset();  // not in the records
    EXPECT_EQ(back.nodes[i], expected) << "node " << i;
  }
  // One byte after the last whole record makes a partial record, which must be refused rather than
  // dropped silently.
  EXPECT_FALSE(ParseNodeFile(os.str() + "x", back, error));
  // rfind with position 0 tests for a prefix. The offset named is where the partial record starts,
  // which equals the length of the complete records.
  EXPECT_EQ(error.rfind("byte " + std::to_string(os.str().size()) + ": ", 0), 0u) << error;
}

}  // namespace
}  // namespace dstool
