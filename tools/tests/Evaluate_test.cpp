// Scores against ground truth: hand-made pages with known answers, the
// truth reader, results read back from JSON, the command with its errors,
// and the pinned figures of the shared sample pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Evaluate.h"
#include "OutputBuilder.h"
#include "PageJson.h"
#include "SamplePage.h"
#include "StructureWriters.h"
#include "ToolTestSupport.h"

namespace dstool {
namespace {

using dstooltest::RunTool;
using dstooltest::TempDir;

// One text region of a hand-made truth page. Only the lines get coordinates: TruthXml writes no
// Coords for the region itself, so its box has to come from the union of its lines.
struct TruthRegionSpec {
  std::string type;
  std::vector<Box> lines;
};

// The four corners go clockwise from the top left, as "x,y" pairs split by spaces: Box{0, 0, 100,
// 10} becomes "0,0 100,0 100,10 0,10".
std::string Points(const Box& b) {
  const std::string l = std::to_string(b.left), t = std::to_string(b.top), r = std::to_string(b.right),
                    bo = std::to_string(b.bottom);
  return "<Coords points=\"" + l + "," + t + " " + r + "," + t + " " + r + "," + bo + " " + l + "," + bo + "\"/>";
}

// A PAGE document: the regions r1, r2, ... with their lines, read in the
// order given by `order` (region numbers from 1; empty: no ReadingOrder).
std::string TruthXml(const std::vector<TruthRegionSpec>& regions, const std::vector<int>& order) {
  // The page size is the same for every truth page, 2000 by 3000; the hand-made boxes have to fit
  // in it, and the reader's test expects the width 2000.
  std::string x = "<?xml version=\"1.0\"?>\n<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">"
                  "<Page imageWidth=\"2000\" imageHeight=\"3000\">";
  if (!order.empty()) {
    x += "<ReadingOrder><OrderedGroup id=\"ro\">";
    // The index counts from 0 but the region numbers count from 1: order {3, 1} gives index 0 to
    // r3 and index 1 to r1. Regions left out of `order` get no reference at all.
    for (size_t i = 0; i < order.size(); ++i) {
      x += "<RegionRefIndexed index=\"" + std::to_string(i) + "\" regionRef=\"r" + std::to_string(order[i]) + "\"/>";
    }
    x += "</OrderedGroup></ReadingOrder>";
  }
  for (size_t i = 0; i < regions.size(); ++i) {
    // Ids follow the position in `regions`, starting at r1; the references written above rely on
    // the same numbering.
    x += "<TextRegion id=\"r" + std::to_string(i + 1) + "\" type=\"" + regions[i].type + "\">";
    for (const Box& l : regions[i].lines) x += "<TextLine>" + Points(l) + "</TextLine>";
    x += "</TextRegion>";
  }
  return x + "</Page></PcGts>\n";
}

// Goes through the real reader, so the scoring tests also depend on ReadTruthPage. The check is an
// EXPECT because a fatal ASSERT can't be used in a function that returns a value; after a failed
// read the caller still gets the page as the reader left it.
TruthPage Truth(const std::vector<TruthRegionSpec>& regions, std::vector<int> order = {}) {
  TruthPage t;
  std::string error;
  EXPECT_TRUE(ReadTruthPage(TruthXml(regions, order), t, error)) << error;
  return t;
}

// Lines are 40 high. Callers that stack them step the top by 50, which leaves a gap of 10, so
// neighbours never overlap and can't be matched to each other.
Box LineAt(int32_t left, int32_t top, int32_t width = 800) { return Box{left, top, left + width, top + 40}; }

// A news page: header, a heading over two columns of three lines, footer.
const Box kHeader = Box{100, 100, 1900, 140};
const Box kTitle = Box{100, 200, 1900, 260};
const Box kFooter = Box{100, 2900, 1900, 2940};
// With the default width of 800, Column(100) spans 100 to 900 and Column(1000) spans 1000 to 1800:
// same rows, no overlap sideways.
std::vector<Box> Column(int32_t left) { return {LineAt(left, 300), LineAt(left, 350), LineAt(left, 400)}; }

// Nine lines in five regions (1 + 1 + 3 + 3 + 1). No order is passed, so the regions are read as
// listed, left column before right.
TruthPage NewsTruth() {
  return Truth({{"header", {kHeader}},
                {"heading", {kTitle}},
                {"paragraph", Column(100)},
                {"paragraph", Column(1000)},
                {"footer", {kFooter}}});
}

// Union of the boxes. Only the extremes matter, so a caller may pass just the first and last line
// of a block.
Box Around(const std::vector<Box>& lines) {
  Box b;
  for (const Box& l : lines) b.Include(l);
  return b;
}

// The builder keeps a current place: Region opens a block, Para a paragraph in it, and the Line
// calls that follow land there. The calls must stay in this order.
void AddColumn(OutputBuilder& b, int32_t left) {
  b.Region(Around(Column(left))).Para();
  for (const Box& l : Column(left)) b.Line(l);
}

// The result that belongs to NewsTruth, with identical boxes. `swapped` changes only which column
// is emitted first, so it can affect the order score but not the matching of lines or blocks.
// Header, title and footer get no Para on purpose, which the paragraph counts rely on.
AnalyzedPage NewsResult(bool swapped) {
  OutputBuilder b;
  b.Zone(ZONE_HEADER, kHeader).Region(kHeader).Line(kHeader);
  b.Zone(ZONE_TITLE, kTitle).Region(kTitle).Line(kTitle);
  b.Zone(ZONE_COLUMNS);
  AddColumn(b, swapped ? 1000 : 100);
  AddColumn(b, swapped ? 100 : 1000);
  b.Zone(ZONE_FOOTER, kFooter).Region(kFooter).Line(kFooter);
  return b.Done();
}

TEST(Evaluate, APerfectResultScoresOne) {
  const PageScores s = EvaluatePage(NewsResult(false), NewsTruth(), false);
  // Fatal, because the next line dereferences the score, which is empty when there is no pair of
  // lines to compare.
  ASSERT_TRUE(s.order);
  EXPECT_DOUBLE_EQ(*s.order, 1.0);
  // No input order was asked for: the last argument of EvaluatePage is false.
  EXPECT_FALSE(s.inputOrder);
  EXPECT_EQ(s.truthLines, 9);
  EXPECT_EQ(s.matchedLines, 9);
  EXPECT_EQ(s.resultLines, 9);
  EXPECT_EQ(s.blocks.truth, 5);
  EXPECT_EQ(s.blocks.matched, 5);
  EXPECT_EQ(s.blocks.merges + s.blocks.splits + s.blocks.missed + s.blocks.extra, 0);
  // The header, title and footer regions hold loose lines: paragraphs of
  // their own, linked to no truth paragraph.
  EXPECT_EQ(s.paragraphs.truth, 2);
  EXPECT_EQ(s.paragraphs.matched, 2);
  EXPECT_EQ(s.paragraphs.extra, 3);
  EXPECT_EQ(s.header, Presence::kFound);
  EXPECT_EQ(s.footer, Presence::kFound);
  EXPECT_EQ(s.truthTitles, 1);
  EXPECT_EQ(s.titlesFound, 1);
  EXPECT_EQ(s.otherTitles, 0);
}

TEST(Evaluate, SwappedColumnsScoreWhatThePairCountSays) {
  // 9 matched lines make 36 pairs; the 3 x 3 pairs across the two
  // columns are inverted: 27 / 36.
  const PageScores s = EvaluatePage(NewsResult(true), NewsTruth(), false);
  ASSERT_TRUE(s.order);
  EXPECT_DOUBLE_EQ(*s.order, 27.0 / 36.0);
  // Blocks are matched by place, not by sequence, so the swap costs nothing here.
  EXPECT_EQ(s.blocks.matched, 5);
  // The truth in a ReadingOrder that reads the right column first agrees
  // with the swapped result.
  const TruthPage rightFirst = Truth({{"header", {kHeader}},
                                      {"heading", {kTitle}},
                                      {"paragraph", Column(100)},
                                      {"paragraph", Column(1000)},
                                      {"footer", {kFooter}}},
                                     {1, 2, 4, 3, 5});
  EXPECT_DOUBLE_EQ(*EvaluatePage(NewsResult(true), rightFirst, false).order, 1.0);
}

TEST(Evaluate, MergesSplitsAndMissesAreCounted) {
  // Truth: paragraphs A and B one above the other, C beside them, D far
  // off. Result: one block over A and B (a merge), C in two halves (a
  // split), nothing at D, and a block over nothing.
  const std::vector<Box> a{LineAt(100, 300), LineAt(100, 350)};
  const std::vector<Box> b{LineAt(100, 450), LineAt(100, 500)};
  const std::vector<Box> c{LineAt(1000, 300), LineAt(1000, 350), LineAt(1000, 400), LineAt(1000, 450)};
  const std::vector<Box> d{LineAt(100, 2000)};
  const TruthPage truth =
      Truth({{"paragraph", a}, {"paragraph", b}, {"paragraph", c}, {"paragraph", d}});
  OutputBuilder r;
  r.Zone(ZONE_COLUMNS);
  // The first line of A and the last of B are enough for the box over both: 100, 300, 900, 540.
  // All four lines go into one paragraph, so the paragraphs merge just as the blocks do.
  r.Region(Around({a[0], b[1]})).Para();
  for (const Box& l : a) r.Line(l);
  for (const Box& l : b) r.Line(l);
  r.Region(Around({c[0], c[1]})).Para().Line(c[0]).Line(c[1]);
  r.Region(Around({c[2], c[3]})).Para().Line(c[2]).Line(c[3]);
  r.Region(LineAt(100, 1500)).Para().Line(LineAt(100, 1500));
  const PageScores s = EvaluatePage(r.Done(), truth, false);
  // Each result region holds exactly one paragraph and every truth region is a paragraph, so both
  // levels must give the same counts.
  for (const BlockCounts* k : {&s.blocks, &s.paragraphs}) {
    SCOPED_TRACE(k == &s.blocks ? "blocks" : "paragraphs");
    EXPECT_EQ(k->truth, 4);
    EXPECT_EQ(k->result, 4);
    // A block that takes part in a merge or a split doesn't count as matched, although all its
    // lines are.
    EXPECT_EQ(k->matched, 0);
    EXPECT_EQ(k->merges, 1);
    // `merges` counts the result blocks that cover several truth blocks, `merged` the truth blocks
    // they cover: one block over A and B gives 1 and 2.
    EXPECT_EQ(k->merged, 2);
    EXPECT_EQ(k->splits, 1);
    EXPECT_EQ(k->missed, 1);
    EXPECT_EQ(k->extra, 1);
  }
  // Lines are matched on their own, whatever block holds them: 2 of A, 2 of B and 4 of C. The
  // truth's ninth line, D, finds nothing, and the result's ninth, at 1500, lies over nothing.
  EXPECT_EQ(s.matchedLines, 8);
  EXPECT_EQ(s.resultLines - s.matchedLines, 1);
}

TEST(Evaluate, LinesMatchOneToOneFromHalfTheirUnion) {
  // Area 1000, so the ratios are easy to read: a box 50 wide gives 500 / 1000 and matches, 49 wide
  // gives 0.49 and doesn't. The small letters' box is 96 by 7, or 0.672. The two candidates reach
  // 0.6 and 0.9, but one truth line can take only one of them.
  const Box truthLine{0, 0, 100, 10};
  struct Case {
    const char* name;
    std::vector<Box> result;
    int32_t matched;
  };
  const Case cases[] = {
      {"same box", {truthLine}, 1},
      {"intersection over union exactly one half", {Box{0, 0, 50, 10}}, 1},
      {"just below one half", {Box{0, 0, 49, 10}}, 0},
      {"ink box of a line of small letters", {Box{2, 3, 98, 10}}, 1},
      {"two candidates: the better one is taken, the other is extra", {Box{0, 0, 60, 10}, Box{0, 0, 90, 10}}, 1},
      {"an empty result box", {Box{0, 0, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputBuilder b;
    b.Zone(ZONE_COLUMNS).Region(Box{0, 0, 100, 10});
    for (const Box& l : c.result) b.Line(l);
    const PageScores s = EvaluatePage(b.Done(), Truth({{"paragraph", {truthLine}}}), false);
    EXPECT_EQ(s.matchedLines, c.matched);
    // Unmatched boxes still count as result lines: 2 - 1 = 1 for the two candidates, and 1 - 0 = 1
    // for the empty box.
    EXPECT_EQ(s.resultLines - s.matchedLines, static_cast<int32_t>(c.result.size()) - c.matched);
    EXPECT_FALSE(s.order);  // one line makes no pair
  }
}

TEST(Evaluate, InputOrderScoresThePageDescriptionsOwnLines) {
  // The input holds the two columns right one first; the result reads
  // them left first.
  AnalyzedPage a = NewsResult(false);
  // Builds the input as a flat node list: a region, then for each line a line node followed by one
  // character. The line node is made without a box, so the character's box is what gives the line
  // its place.
  for (const std::vector<Box>& column : {Column(1000), Column(100)}) {
    a.page.nodes.push_back(MakeRegionNode(REGION_HTEXT, Around(column)));
    for (const Box& l : column) {
      a.page.nodes.push_back(MakeLineNode());
      a.page.nodes.push_back(MakeCharNode("x", l));
    }
  }
  // Header, title and footer are left out of the truth. The result still has those three lines,
  // but unmatched lines form no pairs and leave the order at 1.0.
  const TruthPage truth = Truth({{"paragraph", Column(100)}, {"paragraph", Column(1000)}});
  const PageScores s = EvaluatePage(a, truth, true);
  EXPECT_DOUBLE_EQ(*s.order, 1.0);
  ASSERT_TRUE(s.inputOrder);
  // Six matched lines make 15 pairs; the 3 x 3 = 9 pairs across the columns are inverted in the
  // input, which leaves 6.
  EXPECT_DOUBLE_EQ(*s.inputOrder, 6.0 / 15.0);
}

TEST(TruthPage, ReadsTheReadingOrderAndRefusesBadCoordinates) {
  // r3 is named first, r1 second; r2 is not named and follows in document
  // order. A region without Coords takes its lines' union.
  const TruthPage t = Truth({{"a", {LineAt(0, 0)}}, {"b", {LineAt(0, 100), LineAt(0, 150)}}, {"c", {LineAt(0, 200)}}},
                            {3, 1});
  ASSERT_EQ(t.regions.size(), 3u);
  EXPECT_EQ(t.width, 2000);
  EXPECT_EQ(t.regions[0].id, "r3");
  EXPECT_EQ(t.regions[1].id, "r1");
  EXPECT_EQ(t.regions[2].id, "r2");
  EXPECT_EQ(t.regions[2].type, "b");
  // Union of the two lines, with tops at 100 and 150 and each 40 high.
  EXPECT_EQ(t.regions[2].box, (Box{0, 100, 800, 190}));
  ASSERT_EQ(t.lines.size(), 4u);
  EXPECT_EQ(t.lines[0], LineAt(0, 200));
  // A region's `lines` are indices into the page's list, which itself is in reading order: r3
  // takes 0, r1 takes 1, r2 takes 2 and 3.
  EXPECT_EQ(t.regions[2].lines, (std::vector<size_t>{2, 3}));

  TruthPage bad;
  std::string error;
  EXPECT_FALSE(ReadTruthPage("<alto/>", bad, error));
  EXPECT_NE(error.find("not a PAGE document"), std::string::npos) << error;
  // The second point, "x", has no comma and no number.
  EXPECT_FALSE(ReadTruthPage("<PcGts><Page><TextRegion><TextLine><Coords points=\"1,2 x\"/></TextLine>"
                             "</TextRegion></Page></PcGts>",
                             bad, error));
  EXPECT_NE(error.find("bad point"), std::string::npos) << error;
  // A region without Coords can fall back on its lines, but a line has nothing to fall back on, so
  // this is an error.
  EXPECT_FALSE(ReadTruthPage("<PcGts><Page><TextRegion><TextLine/></TextRegion></Page></PcGts>", bad, error));
  EXPECT_NE(error.find("<TextLine>: no Coords"), std::string::npos) << error;
}

TEST(StructureJson, ReadsBackTheStructureOfTheToolsOutput) {
  const AnalyzedPage live = AnalyzePage(SamplePage(), "sample", 0);
  std::ostringstream json;
  WriteStructureJson(json, live);
  ASSERT_TRUE(IsStructureJson(json.str()));
  AnalyzedPage back;
  std::string error;
  ASSERT_TRUE(ReadStructureJson(json.str(), back, error)) << error;
  // Fatal, because the loop below indexes both pages with the same i.
  ASSERT_EQ(back.result.nodes.size(), live.result.nodes.size());
  for (size_t i = 0; i < live.result.nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.result.nodes[i].kind, live.result.nodes[i].kind);
    EXPECT_EQ(back.structure.nodes[i].parent, live.structure.nodes[i].parent);
    EXPECT_EQ(back.structure.nodes[i].outline, live.structure.nodes[i].outline);
  }
  EXPECT_EQ(back.source, "sample");

  std::ostringstream page;
  WritePageJson(page, SamplePage());
  // A page description is JSON as well, yet it is an input and not a result; the check has to tell
  // them apart. A root that isn't an object is turned down too.
  EXPECT_FALSE(IsStructureJson(page.str()));
  EXPECT_FALSE(IsStructureJson("[1]"));
  AnalyzedPage failed = live;
  // The nodes stay in place and only the status changes, so the refusal must come from the status.
  // Writing a failed analysis is allowed; reading it back for scoring is not.
  failed.result.status = DS_ERR_BAD_ORDER;
  std::ostringstream refused;
  WriteStructureJson(refused, failed);
  EXPECT_FALSE(ReadStructureJson(refused.str(), back, error));
  EXPECT_EQ(error, "the file holds a failed analysis");
}

// ---- The command -----------------------------------------------------------

const std::string kSamples = DOCSTRUCT_SHARED_SAMPLES;
// ExpectFigures passes the pages in this order and compares them by index, so each table of pinned
// figures must list them in the same order.
const char* const kSampleNames[] = {"p02_en_news2x2", "p04_en_letter", "p10_ko_news2x2", "p14_ko_vert_news"};

bool HaveSamples() { return std::filesystem::is_directory(kSamples); }

TEST(EvaluateCli, RefusesWhatItCannotPair) {
  TempDir d;
  const std::string page = d.File("page.json");
  dstooltest::WriteBytes(page, [] {
    std::ostringstream os;
    WritePageJson(os, SamplePage());
    return os.str();
  }());
  dstooltest::WriteBytes(d.File("alto.truth.xml"), "<alto/>");
  // A valid truth, so that the missing result is the only thing wrong in the last case.
  dstooltest::WriteBytes(d.File("ok.truth.xml"), TruthXml({{"paragraph", {LineAt(100, 100)}}}, {}));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit;
    const char* message;
  };
  // Exit 1 stands for arguments that don't fit together, exit 2 for files that are absent or can't
  // be read. The directory holds alto.truth.xml and ok.truth.xml but no page.truth.xml, so
  // page.json finds no partner there.
  const Case cases[] = {
      {"no truth", {"evaluate", page}, 1, "give --truth (one per result) or --truth-dir"},
      {"both kinds of truth", {"evaluate", page, "--truth", page, "--truth-dir", d.path()}, 1, "give --truth"},
      {"one truth for two results", {"evaluate", page, page, "--truth", page}, 1, "2 results but 1 truths"},
      {"nothing in the directory", {"evaluate", page, "--truth-dir", d.path()}, 2, "no truth for it in"},
      {"a truth that is not PAGE", {"evaluate", page, "--truth", d.File("alto.truth.xml")}, 2, "not a PAGE document"},
      {"a missing result", {"evaluate", d.File("none.hocr"), "--truth", d.File("ok.truth.xml")}, 2, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const dstooltest::RunResult r = RunTool(c.args);
    EXPECT_EQ(r.exit, c.exit) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The figures of the shared pages, pinned: order and input order (to
// 0.001), lines matched, blocks matched, merges and splits, paragraphs
// matched, header, footer, titles found.
struct Pinned {
  const char* page;
  double order;
  double input;
  int lines;
  int blocks;
  int merges;
  int splits;
  int paragraphs;
  const char* header;
  const char* footer;
  int titles;
};

// Scores all the sample pages in one run of the command, with `extra` placed before the fixed
// options. A failed ASSERT in here leaves only this helper, so the test goes on with its next
// table.
void ExpectFigures(const std::vector<std::string>& extra, const std::vector<Pinned>& pinned) {
  std::vector<std::string> args{"evaluate"};
  for (const char* n : kSampleNames) args.push_back(kSamples + "/" + n + ".hocr");
  for (const std::string& e : extra) args.push_back(e);
  for (const char* a : {"--truth-dir", "--input-order", "--json"}) {
    args.push_back(a);
    // The one option of the three that takes a value, which must follow it directly.
    if (std::string(a) == "--truth-dir") args.push_back(kSamples);
  }
  const dstooltest::RunResult r = RunTool(args);
  ASSERT_EQ(r.exit, 0) << r.err;
  const nlohmann::json doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["pages"].size(), pinned.size());
  for (size_t i = 0; i < pinned.size(); ++i) {
    const Pinned& p = pinned[i];
    const nlohmann::json& j = doc["pages"][i];
    SCOPED_TRACE(p.page);
    // Guards against comparing a page with another page's figures if the output order ever differs
    // from the table's.
    EXPECT_NE(j["result"].get<std::string>().find(p.page), std::string::npos);
    // Half a unit of the third decimal: a pinned 0.844 accepts 0.8435 to 0.8445.
    EXPECT_NEAR(j["order"].get<double>(), p.order, 0.0005);
    EXPECT_NEAR(j["inputOrder"].get<double>(), p.input, 0.0005);
    EXPECT_EQ(j["lines"]["matched"], p.lines);
    EXPECT_EQ(j["blocks"]["matched"], p.blocks);
    EXPECT_EQ(j["blocks"]["merges"], p.merges);
    EXPECT_EQ(j["blocks"]["splits"], p.splits);
    EXPECT_EQ(j["paragraphs"]["matched"], p.paragraphs);
    EXPECT_EQ(j["header"], p.header);
    EXPECT_EQ(j["footer"], p.footer);
    EXPECT_EQ(j["titles"]["found"], p.titles);
  }
}

TEST(EvaluateCli, SharedSamplesGiveTheirPinnedFigures) {
  if (!HaveSamples()) GTEST_SKIP() << "no shared samples at " << kSamples;
  // clang-format off
  ExpectFigures({}, {
      {"p02_en_news2x2",   0.844, 0.994, 79, 6, 4, 3, 6, "found",  "found", 3},
      {"p04_en_letter",    0.683, 1.000, 32, 10, 0, 2, 2, "found", "found", 0},
      {"p10_ko_news2x2",   0.505, 0.790, 21, 4, 7, 9, 0, "missed", "found", 3},
      {"p14_ko_vert_news", 0.819, 0.987, 31, 3, 13, 7, 0, "found", "found", 1}});
  // Only the order column may differ from the table above, as with p10 going from 0.505 to 0.933.
  // Reordering moves blocks but changes no box, so matches, merges and splits stay the same.
  ExpectFigures({"--order", "geometric"}, {
      {"p02_en_news2x2",   0.981, 0.994, 79, 6, 4, 3, 6, "found",  "found", 3},
      {"p04_en_letter",    0.976, 1.000, 32, 10, 0, 2, 2, "found", "found", 0},
      {"p10_ko_news2x2",   0.933, 0.790, 21, 4, 7, 9, 0, "missed", "found", 3},
      {"p14_ko_vert_news", 0.931, 0.987, 31, 3, 13, 7, 0, "found", "found", 1}});
  // With the regions kept, the order equals the input order on every page. The blocks differ from
  // the first table (p14 has 3 merges, not 13), while the matched lines stay as they were.
  ExpectFigures({"--keep-regions"}, {
      {"p02_en_news2x2",   0.994, 0.994, 79, 5, 4, 4, 6, "found",  "found", 3},
      {"p04_en_letter",    1.000, 1.000, 32, 12, 0, 0, 2, "found", "found", 0},
      {"p10_ko_news2x2",   0.790, 0.790, 21, 3, 3, 5, 0, "missed", "found", 1},
      {"p14_ko_vert_news", 0.987, 0.987, 31, 2, 3, 3, 0, "found", "found", 1}});
  // Same block figures as the table above; only the order may move, and it can pass the input's
  // own: 0.976 against 0.790 on p10.
  ExpectFigures({"--keep-regions", "--order", "geometric"}, {
      {"p02_en_news2x2",   0.996, 0.994, 79, 5, 4, 4, 6, "found",  "found", 3},
      {"p04_en_letter",    1.000, 1.000, 32, 12, 0, 0, 2, "found", "found", 0},
      {"p10_ko_news2x2",   0.976, 0.790, 21, 3, 3, 5, 0, "missed", "found", 1},
      {"p14_ko_vert_news", 0.987, 0.987, 31, 2, 3, 3, 0, "found", "found", 1}});
  // clang-format on
}

TEST(EvaluateCli, TheToolsJsonOutputScoresLikeThePageItCameFrom) {
  if (!HaveSamples()) GTEST_SKIP() << "no shared samples at " << kSamples;
  TempDir d;
  const std::string hocr = kSamples + "/p04_en_letter.hocr";
  const std::string truth = kSamples + "/p04_en_letter.truth.xml";
  ASSERT_EQ(RunTool({"analyze", hocr, "--format", "json", "-o", d.File("letter.structure.json")}).exit, 0);
  const dstooltest::RunResult live = RunTool({"evaluate", hocr, "--truth", truth, "--json", "--input-order"});
  // Matched by name: letter.truth.xml for letter.structure.json.
  std::filesystem::copy_file(truth, d.File("letter.truth.xml"));
  const dstooltest::RunResult back =
      RunTool({"evaluate", d.File("letter.structure.json"), "--truth-dir", d.path(), "--json", "--input-order"});
  ASSERT_EQ(live.exit, 0) << live.err;
  ASSERT_EQ(back.exit, 0) << back.err;
  nlohmann::json a = nlohmann::json::parse(live.out)["pages"][0];
  nlohmann::json b = nlohmann::json::parse(back.out)["pages"][0];
  EXPECT_TRUE(b["inputOrder"].is_null());  // the JSON output keeps no input
  // Takes out what rightly differs between the two runs: the names of the files, and the input
  // order that only the hOCR run can give. Everything left is compared as a whole, so a figure
  // added to the output later is covered too.
  for (nlohmann::json* j : {&a, &b}) {
    j->erase("result");
    j->erase("truth");
    j->erase("inputOrder");
  }
  EXPECT_EQ(a, b);
  // The table: a row per page and the means.
  const dstooltest::RunResult table = RunTool({"evaluate", hocr, "--truth", truth});
  ASSERT_EQ(table.exit, 0) << table.err;
  // Searching backwards from position 0 can only hit at the very start, so this asks whether the
  // table begins with "page".
  EXPECT_EQ(table.out.rfind("page", 0), 0u) << table.out;
  // The line break before it makes sure that "mean" starts a row.
  EXPECT_NE(table.out.find("\nmean "), std::string::npos) << table.out;
  // The order pinned for p04 in the default mode; if that figure changes, this one has to follow.
  EXPECT_NE(table.out.find(" 0.683 "), std::string::npos) << table.out;
}

}  // namespace
}  // namespace dstool
