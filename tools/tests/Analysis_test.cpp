// Analysis through the tool: the output is the C entry point's, every
// output character finds its input character again, and the structure
// rebuilt from the flat array nests as the array means it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Analysis.h"
#include "api/O2U.h"
#include "PageJson.h"
#include "SamplePage.h"
#include "Structure.h"
#include "StructureWriters.h"

namespace dstool {
namespace {

// The C entry point on the page's own nodes, without the tool's serials.
std::vector<QP_NODE_T> DirectCall(const PageDescription& page, uint16_t options, int32_t& status) {
  // The request below holds a bare pointer into this vector, so it must live, and must not grow,
  // until the call returns.
  std::vector<QP_NODE_T> nodes = BuildRequestNodes(page, false);
  tagDSREQUEST req;
  // Fields not assigned below, the output pointer and count among them, enter the call as zero.
  std::memset(&req, 0, sizeof req);
  req.nodes = nodes.data();
  req.nodeCount = static_cast<int32_t>(nodes.size());
  req.resolution = page.resolution;
  req.pageWidth = page.width;
  req.pageHeight = page.height;
  req.options = options;
  status = UnderstandDocStruct(&req);
  std::vector<QP_NODE_T> out;
  // On a refusal the output fields are not read: the caller gets an empty vector and learns why
  // from status.
  if (status == DS_OK) {
    // Copy first, free after: the array belongs to the library's allocator and is gone after the
    // next statement.
    out.assign(req.outNodes, req.outNodes + req.outNodeCount);
    SafeFreeNodes(req.outNodes);
  }
  return out;
}

// The sample page with values that make each character recognisable. The numbers start at 1000 in
// 16 bits, so they stay distinct for up to 64536 characters.
PageDescription SampleWithAttributes() {
  PageDescription page = SamplePage();
  uint16_t b = 1000;
  for (InputNode& n : page.nodes) {
    if (n.kind != NODE_CHAR) continue;
    n.charInfoB = b++;  // each its own value, none equal to its serial
    // The counter has already moved on here: the first character gets charInfoB 1000 and charInfoA
    // -1001. The two fields never hold the same number, so a mix-up between them shows.
    n.charInfoA = -static_cast<int32_t>(b);
  }
  // A scalar outside the 16-bit range in the middle of a line.
  for (InputNode& n : page.nodes) {
    // Only the first "G" is replaced, and the round-trip test below fails if the sample has none.
    if (n.kind == NODE_CHAR && n.text == "G") {
      n.text = "\xF0\x9D\x90\x86";  // MATHEMATICAL BOLD CAPITAL G
      // The character is U+1D406, in UTF-16 the pair D835 DC06. A 16-bit code has room for the
      // first half only, so the full text cannot be recovered from charCode and has to come from
      // the input node.
      n.charCode = 0xD835;
      break;
    }
  }
  return page;
}

TEST(Analysis, OutputIsTheEntryPointsOutputForTheOriginalNodes) {
  const PageDescription page = SampleWithAttributes();
  // Values 0 to 3 cover every combination of the two lowest option bits.
  for (int o = 0; o < 4; ++o) {
    const auto options = static_cast<uint16_t>(o);
    SCOPED_TRACE(options);
    int32_t status = -1;
    const std::vector<QP_NODE_T> direct = DirectCall(page, options, status);
    const AnalysisResult viaTool = Analyze(page, options);
    ASSERT_EQ(status, DS_OK);
    ASSERT_EQ(viaTool.status, DS_OK);
    // This must be fatal: memcmp below reads direct.size() records from both arrays and would run
    // past a shorter one.
    ASSERT_EQ(viaTool.nodes.size(), direct.size());
    // Comparing bytes covers each field of a record, charInfoB included, so a serial left in place
    // of the page's own value would fail here.
    EXPECT_EQ(std::memcmp(viaTool.nodes.data(), direct.data(), direct.size() * sizeof(QP_NODE_T)), 0);
    // The same through the internal driver (the stage-dump path).
    StageObserver quiet;
    // The observer is the plain base object; passing its address is what selects the other path.
    const AnalysisResult viaDriver = Analyze(page, options, &quiet);
    ASSERT_EQ(viaDriver.nodes.size(), direct.size());
    EXPECT_EQ(std::memcmp(viaDriver.nodes.data(), direct.data(), direct.size() * sizeof(QP_NODE_T)), 0);
  }
}

TEST(Analysis, JsonPageToJsonStructureMatchesTheEntryPoint) {
  // JSON page -> analysis -> JSON: the flat records of the output are the
  // entry point's records, field by field.
  std::ostringstream pageJson;
  WritePageJson(pageJson, SampleWithAttributes());
  PageDescription page;
  std::string error;
  ASSERT_TRUE(ParsePageJson(pageJson.str(), page, error)) << error;
  int32_t status = -1;
  // The direct call gets the page as parsed back, not the one written, so both sides start from
  // the same nodes.
  const std::vector<QP_NODE_T> direct = DirectCall(page, 0, status);
  ASSERT_EQ(status, DS_OK);
  std::ostringstream out;
  WriteStructureJson(out, AnalyzePage(page, "page.json", 0));
  const nlohmann::json doc = nlohmann::json::parse(out.str());
  // The document holds the result twice: flat under "nodes", compared here by index, and nested
  // under "page", which the next test walks.
  const nlohmann::json& nodes = doc["nodes"];
  ASSERT_EQ(nodes.size(), direct.size());
  auto rect = [](const QP_RECT_T& r) { return nlohmann::json::array({r.left, r.top, r.right, r.bottom}); };
  for (size_t i = 0; i < direct.size(); ++i) {
    SCOPED_TRACE(i);
    const QP_NODE_T& q = direct[i];
    const nlohmann::json& j = nodes[i];
    EXPECT_EQ(j["kind"], NodeKindName(q.kind));
    // The kind says which member of the union q.u is filled, so each case reads only its own.
    switch (q.kind) {
      case NODE_PAGE:
        EXPECT_EQ(j["pageWidth"], q.u.page.pageWidth);
        EXPECT_EQ(j["resolution"], q.u.page.resolution);
        break;
      case NODE_ZONE:
        EXPECT_EQ(j["zoneKind"], ZoneKindName(q.u.zone.zoneKind));
        // A zone holds a second union inside: a ZONE_COLUMNS zone has column measures where the
        // others have a rectangle, and zoneKind must be looked at before either is read.
        if (q.u.zone.zoneKind == ZONE_COLUMNS) {
          EXPECT_EQ(j["columnCount"], q.u.zone.u.columns.columnCount);
          EXPECT_EQ(j["columnWidth"], q.u.zone.u.columns.columnWidth);
          EXPECT_EQ(j["columnGap"], q.u.zone.u.columns.columnGap);
        } else {
          EXPECT_EQ(j["rect"], rect(q.u.zone.u.rect));
        }
        break;
      case NODE_REGION:
        EXPECT_EQ(j["regionKind"], RegionKindName(q.u.region.regionKind));
        EXPECT_EQ(j["rect"], rect(q.u.region.rect));
        break;
      case NODE_CELL:
        EXPECT_EQ(j["rect"], rect(q.u.cell.rect));
        break;
      case NODE_PARA:
        EXPECT_EQ(j["paraType"], ParaTypeName(q.u.para.paraType));
        EXPECT_EQ(j["paraAlign"], ParaAlignName(q.u.para.paraAlign));
        EXPECT_EQ(j["firstIndent"], q.u.para.firstIndent);
        break;
      case NODE_LINE:
        EXPECT_EQ(j["columnEnd"], q.u.line.columnEnd);
        break;
      case NODE_CHAR:
        EXPECT_EQ(j["charCode"], q.u.chr.charCode);
        EXPECT_EQ(j["rect"], rect(q.u.chr.rect));
        EXPECT_EQ(j["charInfoB"], q.u.chr.charInfoB);
        break;
      case NODE_WORD:
        EXPECT_EQ(j["charCount"], q.u.word.charCount);
        EXPECT_EQ(j["rect"], rect(q.u.word.rect));
        break;
      default:
        // A kind without a case fails the test instead of passing unchecked; the loop still goes
        // on to the next record.
        ADD_FAILURE() << "unexpected kind " << q.kind;
    }
  }
}

TEST(Analysis, EveryOutputCharacterComesBackWithWhatItsInputKnew) {
  const PageDescription page = SampleWithAttributes();
  const AnalyzedPage a = AnalyzePage(page, "sample", 0);
  ASSERT_EQ(a.result.status, DS_OK);
  // Counts, for each input node, how many output characters point back to it.
  std::vector<int> seen(page.nodes.size(), 0);
  size_t chars = 0;
  bool sawWide = false;
  for (size_t r = 0; r < a.result.nodes.size(); ++r) {
    const QP_NODE_T& q = a.result.nodes[r];
    if (q.kind != NODE_CHAR) continue;
    ++chars;
    // inputOf runs parallel to the output records. The check that follows is fatal because a
    // negative value, meaning no input, would otherwise become a huge index.
    const int32_t in = a.result.inputOf[r];
    ASSERT_GE(in, 0) << "output record " << r;
    const InputNode& n = page.nodes[static_cast<size_t>(in)];
    EXPECT_EQ(++seen[static_cast<size_t>(in)], 1) << "input " << in << " output twice";
    EXPECT_EQ(q.u.chr.charCode, n.charCode);
    EXPECT_EQ(q.u.chr.charInfoB, n.charInfoB);
    // For the replaced "G" this holds only if the text was fetched through inputOf, since its
    // charCode is just half of the character.
    EXPECT_EQ(a.structure.nodes[r].text, n.text);
    // Blanks are left out: nothing is asked here about the rectangle an output space carries.
    if (n.charCode != 32) {
      EXPECT_EQ(FromRect(q.u.chr.rect), n.rect);
    }
    sawWide = sawWide || n.text == "\xF0\x9D\x90\x86";
  }
  // Guards the test itself: without the wide character in the output, the text comparison above
  // would prove much less.
  EXPECT_TRUE(sawWide);
  size_t inputChars = 0;
  for (const InputNode& n : page.nodes) inputChars += n.kind == NODE_CHAR ? 1 : 0;
  // No input seen twice, together with equal totals, means that each input character came out
  // exactly once.
  EXPECT_EQ(chars, inputChars);  // the sample has no carriage returns

  // The JSON output carries charInfoA and the confidence of the input.
  std::ostringstream os;
  WriteStructureJson(os, a);
  const nlohmann::json doc = nlohmann::json::parse(os.str());
  ASSERT_EQ(doc["nodes"].size(), a.result.nodes.size());
  size_t checked = 0;
  // Depth-first walk with its own stack. The pointers lead into doc, which is const and outlives
  // the loop, so they stay valid.
  std::vector<const nlohmann::json*> stack{&doc["page"]};
  while (!stack.empty()) {
    const nlohmann::json& j = *stack.back();
    stack.pop_back();
    if (j["kind"] == "char") {
      // "input" is an index into the nodes of the page that was analysed, not into the output.
      const InputNode& n = page.nodes[j["input"].get<size_t>()];
      EXPECT_EQ(j["charInfoA"].get<int32_t>(), n.charInfoA);
      EXPECT_EQ(j["text"].get<std::string>(), n.text);
      // The confidence is dereferenced without a test, so each character of the sample page must
      // carry one.
      EXPECT_DOUBLE_EQ(j["confidence"].get<double>(), *n.confidence);
      ++checked;
    }
    if (j.contains("children")) {
      for (const auto& c : j["children"]) stack.push_back(&c);
    }
  }
  // Without this total, a tree that had lost its characters would pass, as the loop would simply
  // check fewer.
  EXPECT_EQ(checked, chars);
}

TEST(Analysis, LibraryRefusalsKeepTheirCodes) {
  InputNode wordNode;
  wordNode.kind = NODE_WORD;
  // Two refusals: a word node given as input, and a cell that follows the page node with no table
  // region before it.
  struct Case {
    const char* name;
    std::vector<InputNode> nodes;
    int32_t status;
  } cases[] = {
      {"word node", {MakePageNode(), wordNode}, DS_ERR_UNKNOWN_KIND},
      {"cell before table", {MakePageNode(), MakeCellNode(Box{0, 0, 10, 10})}, DS_ERR_BAD_ORDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDescription page;
    page.resolution = 300;
    page.width = 100;
    page.height = 100;
    page.nodes = c.nodes;
    const AnalysisResult r = Analyze(page, 0);
    EXPECT_EQ(r.status, c.status);
    // A refused page gives a status and no records at all.
    EXPECT_TRUE(r.nodes.empty());
  }
  // Running out of memory is checked by its text only in this test; the command's test provokes it
  // with a huge page.
  EXPECT_STREQ(LibraryErrorText(DS_ERR_NO_MEMORY), "out of memory");
  EXPECT_STREQ(LibraryErrorText(DS_ERR_UNKNOWN_KIND), "input node of unknown kind");
  EXPECT_STREQ(LibraryErrorText(DS_ERR_BAD_ORDER), "input out of structural order");
}

QP_NODE_T Rec(uint16_t kind) {
  QP_NODE_T q;
  // Zeroing the whole record, union included, lets a test set just the fields it cares about.
  std::memset(&q, 0, sizeof q);
  q.kind = kind;
  return q;
}

TEST(Structure, NestsTheFlatArray) {
  // page, zone, table, cell, text region, para, line, word(2) a b, space,
  // cell, line, char, region (after the table), line, char
  std::vector<QP_NODE_T> recs;
  recs.push_back(Rec(NODE_PAGE));                                   // 0
  recs.push_back(Rec(NODE_ZONE));                                   // 1
  QP_NODE_T table = Rec(NODE_REGION);
  // The table kind is what lets the cells at 3 and 11 hang below this region.
  table.u.region.regionKind = REGION_TABLE;
  recs.push_back(table);                                            // 2
  recs.push_back(Rec(NODE_CELL));                                   // 3
  recs.push_back(Rec(NODE_REGION));                                 // 4 text block of the cell
  recs.push_back(Rec(NODE_PARA));                                   // 5
  recs.push_back(Rec(NODE_LINE));                                   // 6
  QP_NODE_T word = Rec(NODE_WORD);
  // The count makes the word claim the next two characters, 8 and 9; the space at 10 is past it
  // and belongs to the line again.
  word.u.word.charCount = 2;
  recs.push_back(word);                                             // 7
  QP_NODE_T a = Rec(NODE_CHAR);
  a.u.chr.charCode = 'a';
  a.u.chr.rect = QP_RECT_T{10, 10, 20, 30};
  QP_NODE_T b = a;
  b.u.chr.charCode = 'b';
  b.u.chr.rect = QP_RECT_T{22, 12, 30, 34};
  // The space keeps an all-zero rectangle, which would pull the line's outline to 0, 0 if it were
  // counted.
  QP_NODE_T space = Rec(NODE_CHAR);
  space.u.chr.charCode = ' ';
  recs.push_back(a);                                                // 8
  recs.push_back(b);                                                // 9
  recs.push_back(space);                                            // 10
  recs.push_back(Rec(NODE_CELL));                                   // 11
  recs.push_back(Rec(NODE_LINE));                                   // 12
  recs.push_back(a);                                                // 13
  // The same record as number 4 but in another place: 4 comes straight after its cell and belongs
  // to it, while this one comes after a cell's line and is expected to end the table and hang
  // below the zone.
  recs.push_back(Rec(NODE_REGION));                                 // 14 after the table
  recs.push_back(Rec(NODE_LINE));                                   // 15
  recs.push_back(b);                                                // 16
  AnalysisResult result;
  result.nodes = recs;
  // With -1 for each record and an empty page description there is no input text to fetch, so the
  // strings expected below have to be built from the character codes.
  result.inputOf.assign(recs.size(), -1);
  const Structure s = BuildStructure(PageDescription{}, result);
  // The index is the record and the value its parent, -1 for the root. The flat array has no end
  // marks: record 11, a cell, closes everything open down to the table, so its parent is 2.
  const int32_t parents[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 2, 11, 12, 1, 14, 15};
  ASSERT_EQ(s.nodes.size(), std::size(parents));
  for (size_t i = 0; i < s.nodes.size(); ++i) EXPECT_EQ(s.nodes[i].parent, parents[i]) << "record " << i;
  EXPECT_EQ(s.nodes[6].text, "ab ");
  EXPECT_EQ(s.nodes[7].text, "ab");
  // A line's outline is the union of its characters, the space ignored.
  EXPECT_EQ(s.nodes[6].outline, (Box{10, 10, 30, 34}));
  EXPECT_EQ(s.nodes[5].outline, (Box{10, 10, 30, 34}));
  // Regions are numbered from 1 in array order whatever their depth: the table, then the text
  // block inside its cell, then the region after the table.
  EXPECT_EQ(s.nodes[2].order, 1);
  EXPECT_EQ(s.nodes[4].order, 2);
  EXPECT_EQ(s.nodes[14].order, 3);
}

}  // namespace
}  // namespace dstool
