// The geometric reading order: the block order on small hand-made pages,
// the reordering of an output array, hand-made and random (only siblings
// move, subtrees stay whole, inputOf moves with its records), and the same
// on the shared sample pages in both modes; the default output does not
// change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "GeometricOrder.h"
#include "InputReader.h"
#include "OutputBuilder.h"
#include "ToolTestSupport.h"

namespace dstool {
namespace {

TEST(GeometricSort, ReadsColumnsTitlesSidebarsLettersAndVerticalPages) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;  // in the library's order
    bool vertical;
    std::vector<size_t> expected;
  };
  const Case cases[] = {
      {"two columns under a spanning title, given row by row",
       {{1000, 300, 1800, 1000}, {100, 1100, 900, 1800}, {100, 100, 1800, 200}, {1000, 1100, 1800, 1800},
        {100, 300, 900, 1000}},
       false,
       {2, 4, 1, 0, 3}},
      {"two stacked articles: a title between them closes the first one's columns",
       // A1 B1 (first article), T2, A2 B2, given column by column
       {{100, 300, 900, 700}, {100, 900, 900, 1300}, {1000, 300, 1800, 700}, {1000, 900, 1800, 1300},
        {100, 760, 1800, 840}},
       false,
       {0, 2, 4, 1, 3}},
      {"a sidebar beside the body is read after it",
       {{1500, 400, 1900, 900}, {100, 100, 1400, 2000}}, false, {1, 0}},
      {"letter: the recipient under the sender's address stays after it; closing lines newest first",
       {{300, 2870, 760, 2910}, {300, 2800, 610, 2840}, {1710, 400, 2180, 570}, {300, 670, 910, 970},
        {300, 1170, 2150, 2470}, {300, 2700, 660, 2750}},
       false,
       {2, 3, 4, 5, 1, 0}},
      {"vertical page: two tiers of columns read right to left under a title on the right",
       // lower tier right, upper tier left, title, upper tier right, lower tier left
       {{800, 1800, 1200, 3100}, {200, 300, 600, 1650}, {1500, 300, 1630, 3100}, {800, 300, 1200, 1650},
        {200, 1800, 600, 3100}},
       true,
       {2, 3, 1, 0, 4}},
      {"unrelated and empty boxes keep their order", {{0, 0, 0, 0}, {500, 0, 600, 10}, {0, 500, 10, 600}}, false,
       {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GeometricSort(c.boxes, c.vertical), c.expected);
  }
}

// The same page turned a quarter for vertical writing: what is read top to
// bottom on the horizontal page is read right to left, its rows become
// columns read top to bottom.
Box Turned(const Box& b) { return {3000 - b.bottom, b.left, 3000 - b.top, b.right}; }

TEST(GeometricSort, ABlockAloneInItsBandAboveColumnsCutsThePageIntoTiers) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;  // in the library's order
    std::vector<size_t> expected;
  };
  // Article 2's left column runs lower than its right one; article 3's
  // title stands over the left column only, its two columns below.
  const Box L2{100, 300, 900, 1300}, R2{1000, 300, 1800, 900}, T3{100, 1400, 900, 1480};
  const Box L3{100, 1550, 900, 2000}, R3{1000, 1550, 1800, 2000};
  const Case cases[] = {
      {"a title over the left column comes after the right column above it", {R3, T3, L2, R2, L3}, {2, 3, 1, 4, 0}},
      {"a title over the right column comes after the left column above it",
       {{1000, 1550, 1800, 2000}, {1000, 1400, 1800, 1480}, {1000, 300, 1800, 1300}, {100, 300, 900, 900},
        {100, 1550, 900, 2000}},
       {3, 2, 1, 4, 0}},
      {"the foot of a column whose neighbour ended higher is no cut", {R2, {100, 1000, 900, 1300}, {100, 300, 900, 900}},
       {2, 1, 0}},
      {"nor is it when a spanning title follows",
       {{100, 1550, 900, 2000}, R2, {100, 1000, 900, 1300}, {100, 1400, 1800, 1480}, {100, 300, 900, 900},
        {1000, 1550, 1800, 2000}},
       {4, 2, 1, 3, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GeometricSort(c.boxes, false), c.expected);
    std::vector<Box> turned;
    for (const Box& b : c.boxes) turned.push_back(Turned(b));
    EXPECT_EQ(GeometricSort(turned, true), c.expected) << "turned for vertical writing";
  }
}

TEST(GeometricSort, ASpanningObstacleSeparatesRowsItIsNotSortedWith) {
  // The foot of the left column goes before the head of the right one,
  // unless a title between them (here in another list) spans both.
  const std::vector<Box> blocks{{1000, 300, 1800, 700}, {100, 900, 900, 1300}, {100, 300, 900, 700}};
  EXPECT_EQ(GeometricSort(blocks, false), (std::vector<size_t>{2, 1, 0}));
  EXPECT_EQ(GeometricSort(blocks, false, {{100, 760, 1800, 840}}), (std::vector<size_t>{2, 0, 1}));
}

// The records of the output in their order, by the serial of each line
// (-1 for records other than a line's character).
std::vector<int32_t> Serials(const AnalysisResult& r) {
  std::vector<int32_t> s;
  for (size_t i = 0; i < r.nodes.size(); ++i) {
    if (r.nodes[i].kind == NODE_CHAR) s.push_back(r.inputOf[i]);
  }
  return s;
}

AnalysisResult Reordered(const AnalyzedPage& a) {
  AnalysisResult r = a.result;
  ApplyPermutation(r, GeometricPermutation(a.result, a.structure));
  return r;
}

TEST(GeometricPermutation, MovesZonesAndRegionsWithTheirContent) {
  // Library order: header, the closing title (newest first), the body's
  // columns zone with its regions right one first, footer.
  OutputBuilder b;
  b.Zone(ZONE_HEADER, {100, 100, 1900, 140}).Region({100, 100, 1900, 140}).Line({100, 100, 1900, 140}, 0);
  b.Zone(ZONE_TITLE, {100, 2500, 1200, 2540}).Region({100, 2500, 1200, 2540}).Line({100, 2500, 1200, 2540}, 9);
  b.Zone(ZONE_COLUMNS);
  b.Region({1000, 300, 1800, 2000}).Para().Line({1000, 300, 1800, 340}, 5).Line({1000, 350, 1800, 390}, 6);
  b.Para().Line({1000, 400, 1800, 440}, 7);
  b.Region({100, 300, 900, 2000}).Para().Line({100, 300, 900, 340}, 2).Line({100, 350, 900, 390}, 3);
  b.Zone(ZONE_FOOTER, {100, 2900, 1900, 2940}).Region({100, 2900, 1900, 2940}).Line({100, 2900, 1900, 2940}, 10);
  const AnalyzedPage a = b.Done();
  const AnalysisResult r = Reordered(a);
  EXPECT_EQ(Serials(r), (std::vector<int32_t>{0, 2, 3, 5, 6, 7, 9, 10}));
  // The same records, each region still followed by its paragraphs and
  // lines, and the page first.
  ASSERT_EQ(r.nodes.size(), a.result.nodes.size());
  EXPECT_EQ(r.nodes[0].kind, NODE_PAGE);
  std::vector<std::string> before, after;
  for (const QP_NODE_T& q : a.result.nodes) before.emplace_back(reinterpret_cast<const char*>(&q), sizeof q);
  for (const QP_NODE_T& q : r.nodes) after.emplace_back(reinterpret_cast<const char*>(&q), sizeof q);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
  // Reordering the reordered output changes nothing more.
  AnalyzedPage again = a;
  again.result = r;
  again.result.inputOf.assign(r.nodes.size(), -1);
  again.structure = BuildStructure(PageDescription{}, again.result);
  const std::vector<int32_t> p = GeometricPermutation(again.result, again.structure);
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i], static_cast<int32_t>(i));
}

TEST(GeometricPermutation, LeavesAZoneWhoseMoveWouldHandARegionToATableCell) {
  // A text region right of a table whose last cell is empty: put after
  // the table it would be read as that cell's content.
  OutputBuilder b;
  b.Zone(ZONE_COLUMNS);
  b.Region({1000, 100, 1800, 200}).Line({1000, 100, 1800, 140}, 1);
  b.Region({100, 100, 900, 500}, REGION_TABLE).Cell({100, 100, 900, 300}).Line({100, 100, 900, 140}, 0);
  b.Cell({100, 300, 900, 500});
  const AnalyzedPage a = b.Done();
  EXPECT_EQ(Serials(Reordered(a)), (std::vector<int32_t>{1, 0}));
  // With content in the last cell the region may go after the table.
  OutputBuilder c;
  c.Zone(ZONE_COLUMNS);
  c.Region({1000, 100, 1800, 200}).Line({1000, 100, 1800, 140}, 1);
  c.Region({100, 100, 900, 500}, REGION_TABLE).Cell({100, 100, 900, 500}).Line({100, 100, 900, 140}, 0);
  EXPECT_EQ(Serials(Reordered(c.Done())), (std::vector<int32_t>{0, 1}));
}

TEST(GeometricPermutation, ReadsEndsOfTheRunningHeadAndFootLeftInAColumnSetWithThem) {
  // The column set holds the right end of the running head and the left
  // end of the running foot; as blocks of the set the foot's end would be
  // the foot of the left column.
  OutputBuilder b;
  b.Zone(ZONE_HEADER, {100, 100, 1900, 140}).Region({100, 100, 600, 140}).Line({100, 100, 600, 140}, 0);
  b.Zone(ZONE_COLUMNS);
  b.Region({100, 300, 900, 2000}).Line({100, 300, 900, 340}, 2);
  b.Region({100, 2900, 500, 2940}).Line({100, 2900, 500, 2940}, 4);
  b.Region({1000, 300, 1800, 2000}).Line({1000, 300, 1800, 340}, 3);
  b.Region({1500, 100, 1900, 140}).Line({1500, 100, 1900, 140}, 1);
  b.Zone(ZONE_FOOTER, {100, 2900, 1900, 2940}).Region({1500, 2900, 1900, 2940}).Line({1500, 2900, 1900, 2940}, 5);
  EXPECT_EQ(Serials(Reordered(b.Done())), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  // Beside a single column the head's end would be related to nothing and
  // stay after the column, as the library has it.
  OutputBuilder c;
  c.Zone(ZONE_HEADER, {100, 100, 1900, 140}).Region({100, 100, 600, 140}).Line({100, 100, 600, 140}, 0);
  c.Zone(ZONE_COLUMNS);
  c.Region({100, 300, 900, 2000}).Line({100, 300, 900, 340}, 2);
  c.Region({1500, 100, 1900, 140}).Line({1500, 100, 1900, 140}, 1);
  EXPECT_EQ(Serials(Reordered(c.Done())), (std::vector<int32_t>{0, 1, 2}));
}

// For every record of the reordered array, its parent is its old parent's
// new place: the nesting is the same, only siblings moved.
void ExpectSameNesting(const AnalyzedPage& before, const AnalyzedPage& after, const std::vector<int32_t>& perm) {
  ASSERT_EQ(after.result.nodes.size(), before.result.nodes.size());
  std::vector<int32_t> newPlace(perm.size());
  for (size_t i = 0; i < perm.size(); ++i) newPlace[static_cast<size_t>(perm[i])] = static_cast<int32_t>(i);
  for (size_t i = 0; i < perm.size(); ++i) {
    const auto old = static_cast<size_t>(perm[i]);
    ASSERT_EQ(std::memcmp(&after.result.nodes[i], &before.result.nodes[old], sizeof(QP_NODE_T)), 0);
    ASSERT_EQ(after.result.inputOf[i], before.result.inputOf[old]);
    const int32_t oldParent = before.structure.nodes[old].parent;
    ASSERT_EQ(after.structure.nodes[i].parent, oldParent < 0 ? -1 : newPlace[static_cast<size_t>(oldParent)])
        << "record " << i;
  }
}

TEST(GeometricOrder, OnRandomArraysOnlySiblingsMove) {
  // Arrays of any records in any order, well formed or not: the reordered
  // array always reads back into the same nesting.
  std::mt19937 rng(20261224);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const uint16_t kinds[] = {NODE_PAGE, NODE_ZONE, NODE_ZONE, NODE_REGION, NODE_REGION, NODE_REGION,
                            NODE_CELL, NODE_PARA, NODE_LINE, NODE_LINE, NODE_WORD, NODE_CHAR, NODE_CHAR};
  for (int round = 0; round < 3000; ++round) {
    AnalyzedPage a;
    const int n = pick(1, 60);
    for (int i = 0; i < n; ++i) {
      QP_NODE_T q;
      std::memset(&q, 0, sizeof q);
      q.kind = i == 0 ? NODE_PAGE : kinds[pick(0, static_cast<int>(std::size(kinds)) - 1)];
      const int32_t x = pick(0, 1800), y = pick(0, 2800);
      const QP_RECT_T rect{x, y, x + pick(0, 600), y + pick(0, 400)};
      if (q.kind == NODE_ZONE) {
        q.u.zone.zoneKind = static_cast<uint16_t>(pick(0, 4));
        if (q.u.zone.zoneKind != ZONE_COLUMNS) q.u.zone.u.rect = rect;
      } else if (q.kind == NODE_REGION) {
        q.u.region.rect = rect;
        q.u.region.regionKind = static_cast<uint8_t>(pick(0, 3));
      } else if (q.kind == NODE_CELL) {
        q.u.cell.rect = rect;
      } else if (q.kind == NODE_WORD) {
        q.u.word.charCount = static_cast<uint32_t>(pick(0, 3));
      } else if (q.kind == NODE_CHAR) {
        q.u.chr.rect = rect;
      }
      a.result.nodes.push_back(q);
      a.result.inputOf.push_back(i);  // follows each record
    }
    AnalysisResult plain = a.result;
    plain.inputOf.assign(plain.nodes.size(), -1);
    a.structure = BuildStructure(PageDescription{}, plain);
    const std::vector<int32_t> perm = GeometricPermutation(a.result, a.structure);
    AnalyzedPage after = a;
    ApplyPermutation(after.result, perm);
    plain = after.result;
    plain.inputOf.assign(plain.nodes.size(), -1);
    after.structure = BuildStructure(PageDescription{}, plain);
    SCOPED_TRACE(round);
    ExpectSameNesting(a, after, perm);
    if (HasFatalFailure()) return;
  }
}

TEST(GeometricOrder, OnTheSharedSamplesOnlySiblingsMove) {
  const std::string dir = DOCSTRUCT_SHARED_SAMPLES;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no shared samples at " << dir;
  for (const char* name : {"p02_en_news2x2", "p04_en_letter", "p10_ko_news2x2", "p14_ko_vert_news"}) {
    for (const int mode : {0, OPTION_KEEP_REGIONS}) {
      const auto options = static_cast<uint16_t>(mode);
      SCOPED_TRACE(std::string(name) + " options " + std::to_string(options));
      PageDescription page;
      std::string error;
      ASSERT_TRUE(ReadPageInput(dstooltest::ReadBytes(dir + "/" + name + ".hocr"), InputFormat::kAuto, {}, page,
                                error))
          << error;
      const AnalyzedPage before = AnalyzePage(page, name, options);
      AnalyzedPage after = before;
      const std::vector<int32_t> perm = GeometricPermutation(before.result, before.structure);
      ApplyGeometricOrder(after);
      ExpectSameNesting(before, after, perm);
      if (options == 0) {
        EXPECT_FALSE(std::is_sorted(perm.begin(), perm.end()));  // something moved
      }
    }
  }
}

TEST(GeometricOrder, TheCommandsDefaultOutputIsTheLibrarysOrder) {
  dstooltest::TempDir d;
  const std::string page = dstooltest::DataFile("p04_en_letter.hocr");
  const dstooltest::RunResult plain = dstooltest::RunTool({"analyze", page, "--format", "nodes"});
  const dstooltest::RunResult library =
      dstooltest::RunTool({"analyze", page, "--format", "nodes", "--order", "library"});
  const dstooltest::RunResult geometric =
      dstooltest::RunTool({"analyze", page, "--format", "nodes", "--order", "geometric"});
  ASSERT_EQ(plain.exit, 0) << plain.err;
  EXPECT_EQ(library.out, plain.out);
  ASSERT_EQ(geometric.out.size(), plain.out.size());
  EXPECT_NE(geometric.out, plain.out);
  const dstooltest::RunResult bad = dstooltest::RunTool({"analyze", page, "--order", "reading"});
  EXPECT_EQ(bad.exit, 1);
}

}  // namespace
}  // namespace dstool
