// Stage 1: building the XOD from the input nodes, and the stage as a whole.
#include "pagenorm/CIod2Xod.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "pagenorm/Shifter.h"
#include "pagenorm/SlopeCalc.h"
#include "pagenorm/XLAcalc.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/PageNormFixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/Wrap.h"

namespace {

using dstest::BuildOnly;
using dstest::DumpTree;
using dstest::Iod;
using dstest::PageBuilder;
using dstest::R;

// Every field but the kind is zero, so a test can pass kinds such as NODE_ZONE, NODE_WORD or an
// unknown value through Raw without the build depending on leftover stack bytes.
QP_NODE_T RawNode(uint16_t kind) {
  QP_NODE_T n;
  std::memset(&n, 0, sizeof n);
  n.kind = kind;
  return n;
}

// Compares the whole raw record instead of chosen fields, so a stray write to a field that no test
// names still shows up as a difference.
bool SameBytes(const XNODE& a, const XNODE& b) {
  return std::memcmp(a.bytes_, b.bytes_, sizeof a.bytes_) == 0;
}

// Stands in wherever the geometry is irrelevant: the order rules are checked through a dump that
// shows no rectangles.
const QP_RECT_T kBox = R(10, 20, 110, 60);

// One input sequence and its outcome. The builder calls run in the order in which the nodes are
// read, and that order is what is being tested.
struct OrderCase {
  const char* name;
  std::function<void(PageBuilder&)> input;
  int32_t code;      // expected error code, 0 for success
  // Each node prints as kind#slot with its children in braces. In 0#0{1#1{5#2{7#3}}} the root in
  // slot 0 holds a horizontal region in slot 1, which holds a line in slot 2, which holds a
  // character in slot 3. It is nullptr for failing cases, where it is not read.
  const char* dump;  // expected tree on success
};

// Slot numbers in the dumps prove more than the shape does: a dropped node must not use up a slot,
// or every later number would shift. Among the failures, 5 stands for nodes in an order or of a
// region type that cannot be placed, and 3 for a node kind that the build does not accept.
TEST(BuildXod, OrderRules) {
  const OrderCase cases[] = {
      {"page node only", [](PageBuilder& b) { b.Page(); }, 0, "0#0"},
      {"no nodes at all", [](PageBuilder&) {}, 0, "0#0"},
      {"lines and characters before the first region are dropped",
       [](PageBuilder& b) {
         // The region still gets slot 1, so the line and the character before it were never added,
         // not added and removed later.
         b.Page().Line().Char('x', kBox).Region(REGION_HTEXT, kBox).Line().Char('a', kBox);
       },
       0, "0#0{1#1{5#2{7#3}}}"},
      {"characters after a region and before its first line are dropped",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, kBox).Char('x', kBox).Line().Char('a', kBox);
       },
       0, "0#0{1#1{5#2{7#3}}}"},
      {"a vertical region holds vertical lines",
       [](PageBuilder& b) { b.Region(REGION_VTEXT, kBox).Line().Char('a', kBox); }, 0,
       "0#0{2#1{6#2{7#3}}}"},
      {"a region closes the current line",
       [](PageBuilder& b) {
         // The second region takes slot 3 and 'x' disappears. Had the first line stayed current,
         // 'x' would show up as 7#4 below 5#2.
         b.Region(REGION_HTEXT, kBox).Line().Region(REGION_HTEXT, kBox).Char('x', kBox);
       },
       0, "0#0{1#1{5#2} 1#3}"},
      {"a picture region takes nothing and closes the line",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, kBox).Line().Region(REGION_PICTURE, kBox).Char('x', kBox);
       },
       0, "0#0{1#1{5#2} 3#3}"},
      {"a cell closes the current line",
       [](PageBuilder& b) {
         b.Region(REGION_TABLE, kBox).Cell(kBox).Line().Cell(kBox).Char('x', kBox);
       },
       0, "0#0{4#1{8#2{5#3} 8#4}}"},
      {"cells go under the latest of two tables",
       [](PageBuilder& b) {
         // Slots run on across tables: the first uses 1 to 4 and the second 5 to 8. The second
         // cell has to hang below 4#5, not below the first table.
         b.Region(REGION_TABLE, kBox).Cell(kBox).Line().Char('a', kBox);
         b.Region(REGION_TABLE, kBox).Cell(kBox).Line().Char('b', kBox);
       },
       0, "0#0{4#1{8#2{5#3{7#4}}} 4#5{8#6{5#7{7#8}}}}"},
      {"after a table, lines go to the next text region again",
       [](PageBuilder& b) {
         b.Region(REGION_TABLE, kBox).Cell(kBox).Region(REGION_HTEXT, kBox).Line().Char('a',
                                                                                        kBox);
       },
       0, "0#0{4#1{8#2} 1#3{5#4{7#5}}}"},
      {"zone and paragraph nodes leave the cursors alone",
       [](PageBuilder& b) {
         b.Region(REGION_HTEXT, kBox).Line().Raw(RawNode(NODE_ZONE)).Raw(RawNode(NODE_PARA));
         b.Char('a', kBox);
       },
       0, "0#0{1#1{5#2{7#3}}}"},
      {"a cell before any region", [](PageBuilder& b) { b.Page().Cell(kBox); }, 5, nullptr},
      {"a cell in a text region", [](PageBuilder& b) { b.Region(REGION_HTEXT, kBox).Cell(kBox); },
       5, nullptr},
      {"a cell in a text region that follows a table",
       [](PageBuilder& b) {
         // The latest region alone decides whether a cell fits; the earlier table does not come
         // back into play.
         b.Region(REGION_TABLE, kBox).Cell(kBox).Region(REGION_HTEXT, kBox).Cell(kBox);
       },
       5, nullptr},
      {"a line right after a table region",
       [](PageBuilder& b) { b.Region(REGION_TABLE, kBox).Line(); }, 5, nullptr},
      {"a line between a second table and its first cell",
       [](PageBuilder& b) {
         // Starting a second table must forget the first table's cell, otherwise this line would
         // quietly land in the wrong table.
         b.Region(REGION_TABLE, kBox).Cell(kBox).Region(REGION_TABLE, kBox).Line();
       },
       5, nullptr},
      {"a line in a picture region",
       [](PageBuilder& b) { b.Region(REGION_PICTURE, kBox).Line(); }, 5, nullptr},
      {"a region type outside the format",
       [](PageBuilder& b) { b.Region(4, kBox).Line().Char('a', kBox); }, 5, nullptr},
      {"a word node as the very last node",
       [](PageBuilder& b) {
         // The tree is already complete when the word node arrives, yet the build has to fail and
         // discard all of it.
         b.Region(REGION_HTEXT, kBox).Line().Char('a', kBox).Raw(RawNode(NODE_WORD));
       },
       3, nullptr},
      {"the largest kind first", [](PageBuilder& b) { b.Raw(RawNode(0xFFFF)).Page(); }, 3,
       nullptr},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageBuilder b;
    c.input(b);
    XOD xod;
    // Stops the test on a wrong code, because the checks below choose their expectations by that
    // code.
    ASSERT_EQ(BuildOnly(b, xod), c.code);
    if (c.code == 0) {
      EXPECT_EQ(DumpTree(xod.tree), c.dump);
    } else {
      EXPECT_EQ(xod.tree.count, 0) << "a rejected description leaves the tree emptied";
      EXPECT_EQ(xod.tree.entries, nullptr);
    }
  }
}

TEST(BuildXod, RecordsCarryTheInputFieldsAndNothingElse) {
  PageBuilder b;
  // The values have their high bits set or are negative, so a narrowed or sign-changed field would
  // not compare equal.
  b.Page(0x11112222u, -7).Page(0xA0B0C0D0u, -42);  // the later page node wins
  b.Region(REGION_TABLE, R(0, 0, 500, 400)).Cell(R(5, 6, 250, 200));
  b.Region(REGION_PICTURE, R(600, 0, 900, 300));
  b.Region(REGION_HTEXT, R(0, 500, 900, 600)).Line(0x1234, 0x5678, 0x9ABCDEF0u);
  b.Char(0xAC00, R(10, 510, 50, 550), 0x4321, -99);
  // The blanks are given real rectangles on purpose, so that the empty ones expected below can
  // only come from the build.
  b.Char(9, R(60, 510, 70, 550)).Char(32, R(70, 510, 80, 550)).Char(13, R(80, 510, 90, 550));
  XOD xod;
  ASSERT_EQ(BuildOnly(b, xod), 0);
  ASSERT_EQ(DumpTree(xod.tree), "0#0{4#1{8#2} 3#3 1#4{5#5{7#6 7#7 7#8 7#9}}}");

  // Expected records start from a default XNODE and set just the fields the build should fill; the
  // byte comparison then rejects anything extra.
  XNODE page;
  page.setPageInfo(0xA0B0C0D0u);
  page.setPageInfo2(-42);
  EXPECT_TRUE(SameBytes(xod.tree.GetAt(0), page));

  const uint16_t regionKinds[] = {XN_TABLE, XN_PICTURE, XN_HREGION};
  // Slot 2 belongs to the cell, so slot numbers and region indexes differ: slots 1, 3 and 4 must
  // carry the indexes 0, 1 and 2.
  const uint16_t regionIds[] = {1, 3, 4};
  const QP_RECT_T regionRects[] = {R(0, 0, 500, 400), R(600, 0, 900, 300), R(0, 500, 900, 600)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    XNODE region = dstest::XRegion(regionKinds[i], regionRects[i], i);
    EXPECT_TRUE(SameBytes(xod.tree.GetAt(regionIds[i]), region))
        << "regionIndex counts every region in input order";
  }
  XNODE cell;
  cell.setKind(XN_CELL);
  cell.setRect(R(5, 6, 250, 200));
  cell.setOrigRect(R(5, 6, 250, 200));
  EXPECT_TRUE(SameBytes(xod.tree.GetAt(2), cell));

  XNODE line;
  line.setKind(XN_HLINE);
  // The builder's first two line arguments arrive crosswise: 0x5678, the second, is info A and
  // 0x1234, the first, is info B.
  line.setLineInfoA(0x5678);
  line.setLineInfoB(0x1234);
  line.setLineInfoC(0x9ABCDEF0u);
  EXPECT_TRUE(SameBytes(xod.tree.GetAt(5), line)) << "a line's rectangle is not read";

  XNODE hangul = dstest::XChar(0xAC00, R(10, 510, 50, 550));
  hangul.setCharInfoB(0x4321);
  hangul.setCharInfoA(-99);
  EXPECT_TRUE(SameBytes(xod.tree.GetAt(6), hangul));
  const uint16_t blanks[] = {9, 32, 13};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(blanks[i]);
    EXPECT_TRUE(SameBytes(xod.tree.GetAt(static_cast<uint16_t>(7 + i)),
                          dstest::XChar(blanks[i], R(0, 0, 0, 0))))
        << "tab, space and return keep their code and get empty rectangles";
  }
}

TEST(BuildXod, RebuildingEmptiesThePreviousTreeAndNullNodesAreRejected) {
  PageBuilder b;
  b.Region(REGION_HTEXT, kBox).Line().Char('a', kBox);
  XOD xod;
  ASSERT_EQ(BuildOnly(b, xod), 0);
  // The second build reuses the same XOD; slots starting at 0 again show that nothing was appended
  // to the first tree.
  ASSERT_EQ(BuildOnly(b, xod), 0);
  EXPECT_EQ(DumpTree(xod.tree), "0#0{1#1{5#2{7#3}}}");

  tagIOD iod = Iod(b);
  iod.nodes = nullptr;
  CIod2Xod stage;
  EXPECT_FALSE(stage.BuildXod(&iod, &xod));
  EXPECT_EQ(stage.errorCode, 5) << "a count without nodes cannot be read";
  // The node pointer is still null here, so null is an error only together with a positive count.
  iod.nodeCount = -3;
  CIod2Xod again;
  EXPECT_TRUE(again.BuildXod(&iod, &xod)) << "a count of 0 or less means no nodes";
  EXPECT_EQ(DumpTree(xod.tree), "0#0");
}

TEST(BuildXod, TooManyNodesForTheTreeIsLackOfStorage) {
  // One region with 6000 lines of 10 characters: more than 65535 slots.
  PageBuilder b;
  b.Region(REGION_HTEXT, R(0, 0, 2000, 2000));
  // Each line costs 11 slots, itself and 10 characters, so 6000 lines ask for 66000 besides the
  // page and the region.
  for (int line = 0; line < 6000; ++line) b.TextLine(u"abcdefghij", 0, line, 10, 1, 10);
  XOD xod;
  EXPECT_EQ(BuildOnly(b, xod), 2);
  // Running out of slots differs from a rejected description, after which the tree is empty.
  EXPECT_EQ(xod.tree.count, 65535) << "the tree as far as it was built";
}

TEST(CIod2Xod, ExecuteCopiesThePageNumbersAndNormalises) {
  PageBuilder b;
  b.Page(5, 6).Region(REGION_HTEXT, R(0, 0, 300, 100)).Line();  // an empty line...
  b.Region(REGION_HTEXT, R(0, 0, 300, 100)).TextLine(u"ab", 10, 20, 30, 40, 35);
  XOD xod;
  const tagIOD iod = Iod(b, 2480, 3508, 300);
  CIod2Xod stage;
  ASSERT_TRUE(stage.Execute(&iod, &xod));
  EXPECT_EQ(stage.errorCode, 0);
  EXPECT_EQ(xod.resolution, 300);
  EXPECT_EQ(xod.pageWidth, 2480);
  EXPECT_EQ(xod.pageHeight, 3508);
  // ...and its region are gone; the other region is renumbered and bounded.
  ASSERT_EQ(DumpTree(xod.tree), "0#0{1#3{5#4{7#5 7#6}}}");
  // Removal keeps slot numbers but not region indexes: the surviving region stays in slot 3 while
  // its index drops from 1 to 0.
  EXPECT_EQ(xod.tree.GetAt(3).regionIndex(), 0);
  // The two characters are 30 wide and 35 apart, from 10 to 40 and from 45 to 75, and 40 high from
  // 20 to 60; the region's input rectangle is replaced by their union.
  EXPECT_EQ(dstest::ToString(xod.tree.GetAt(3).rect()), "(10,20,75,60)");
  // The font size is held in eighths: a height of 40 gives 320.
  EXPECT_EQ(xod.tree.GetAt(4).fontSize(), 320);
}

TEST(CIod2Xod, NoBlockOutlivesTheStageOnAnyPath) {
  PageBuilder good;
  good.Page().Region(REGION_HTEXT, R(0, 0, 300, 100)).TextLine(u"ab", 10, 20, 30, 40, 35);
  // This empty line and the one in the vertical region give both removal passes something to list,
  // so their storage is exercised too.
  good.Region(REGION_TABLE, R(0, 200, 300, 400)).Cell(R(0, 200, 300, 400)).Line();
  good.Region(REGION_VTEXT, R(0, 500, 100, 900)).Line();
  PageBuilder unknown = good;
  // The bad node comes last, so the build fails when a tree already exists that has to be
  // released.
  unknown.Raw(RawNode(7));
  PageBuilder badOrder = good;
  badOrder.Region(REGION_PICTURE, kBox).Line();

  const int64_t baseline = QP_LiveBlocks();
  for (PageBuilder* b : {&unknown, &badOrder}) {
    {
      // The inner scope destroys the XOD before the blocks are counted; otherwise its tree could
      // still be counted as live.
      XOD xod;
      EXPECT_NE(dstest::RunStage1(*b, xod), 0);
    }
    EXPECT_EQ(QP_LiveBlocks(), baseline);
  }
  // Each run makes its own XOD inside the lambda, so no tree is carried from one refused request
  // to the next.
  EXPECT_GE(dstest::SweepAllocationFailures([&] {
              XOD xod;
              return dstest::RunStage1(good, xod);
            }),
            2)
      << "the tree and the removal lists allocate";
}

// The line attributes one round at a time on the characters themselves:
// the start values from the line's rect, then up to three rounds.
class AttributesByRounds : public XnodeHandler {
 public:
  int32_t OnEnterNode(uint16_t id) override {
    XNODE line = xod->GetAt(id);
    const QP_RECT_T r = line.rect();
    const uint16_t kind = line.kind();
    if (kind == XN_PICTURE) return WALK_SKIP;
    // Other kinds must continue, because lines are reached through regions, tables and cells.
    if (kind != XN_HLINE && kind != XN_VLINE) return WALK_CONTINUE;
    const bool horizontal = kind == XN_HLINE;
    const int32_t lo = horizontal ? r.top : r.left;
    const int32_t hi = horizontal ? r.bottom : r.right;
    // Four times the sum of the edges is eight times the middle: edges 20 and 60 give a centre of
    // 320, and a size of 320 below. The ds helpers do the arithmetic because plain int subtraction
    // would overflow at the 32-bit extremes that the random pages contain.
    line.setCenterLine(ds::Lo16(ds::Mul32(ds::Add32(hi, lo), 4)));
    line.setFontSize(ds::Lo16(ds::Mul32(ds::Sub32(hi, lo), 8)));
    // The line is a local copy, and the rounds get only the tree and the id, so the start values
    // must be stored before the first round.
    xod->SetAt(id, line);
    XLAcalc rounds;
    for (const float ratio : {0.4f, 0.2f, 0.1f}) {
      const bool measured = horizontal ? rounds.CalcHLineAttribute(xod, id, ratio)
                                       : rounds.CalcVLineAttribute(xod, id, ratio);
      // A round that measures nothing ends the line; the smaller ratios are not tried.
      if (!measured) break;
    }
    return WALK_SKIP;
  }
};

// The stage with every step run in full and a walk of its own: the shear
// and the second bound pass whatever the slope, the attributes round by
// round.
bool ExecuteEveryStep(const tagIOD& iod, XOD& xod) {
  // The order matters throughout: lines go before regions, bounds are taken before the slope is
  // measured, and attributes come last because they start from the final line rectangles.
  CIod2Xod stage;
  if (!stage.BuildXod(&iod, &xod)) return false;
  xod.resolution = iod.resolution;
  xod.pageWidth = iod.pageWidth;
  xod.pageHeight = iod.pageHeight;
  // Must precede the region pass, since a region holding only empty lines becomes empty through
  // this step.
  stage.RemoveEmptyLine(&xod.tree);
  if (!stage.RemoveEmptyTextRegion(&xod.tree)) return false;
  stage.CalcRgnLineBound(&xod.tree);
  SlopeCalc slope;
  slope.Execute(&xod.tree);
  Shifter shifter;
  shifter.Execute(&xod, slope.slope);
  // The shear may have moved the characters, so the bounds taken before it can no longer be relied
  // on.
  stage.CalcRgnLineBound(&xod.tree);
  AttributesByRounds attributes;
  attributes.Execute(&xod.tree);
  return true;
}

// A random page: horizontal and vertical regions, a table with cells,
// pictures, blank characters, empty lines, characters measured for the
// line attributes or not; characters level (the page's slope is 0) or
// tilted, near the page edges, at or below zero, or at 32-bit extremes.
PageBuilder RandomStagePage(dstest::RandomDraw& rnd, bool level) {
  PageBuilder b;
  b.Page();
  const int32_t regions = rnd.Int(1, 6);
  for (int32_t g = 0; g < regions; ++g) {
    // One draw in ten each gives a picture, a table and a vertical region; the other seven give
    // horizontal text.
    const int32_t shape = rnd.Int(0, 9);
    if (shape == 0) {
      b.Region(REGION_PICTURE, R(rnd.Int(-50, 500), rnd.Int(-50, 500), 900, 900));
      continue;
    }
    const bool table = shape == 1;
    const bool vertical = shape == 2;
    b.Region(table ? REGION_TABLE : vertical ? REGION_VTEXT : REGION_HTEXT, R(0, 0, 1000, 1000));
    const int32_t lines = rnd.Int(0, 5);
    for (int32_t l = 0; l < lines; ++l) {
      // The first line of a table always gets a cell before it, since a line directly after a
      // table region is rejected and would end the test in a build failure. Later lines open a new
      // cell half the time.
      if (table && (l == 0 || rnd.OneIn(2))) b.Cell(R(rnd.Int(-20, 400), rnd.Int(0, 400), 900, 950));
      b.Line();
      const int32_t base = rnd.OneIn(8) ? rnd.Int(-40, 5) : rnd.Int(0, 1960);
      const int32_t tilt = level ? 0 : rnd.Int(-3, 3);
      const int32_t lineSize = rnd.Int(0, 30);
      const int32_t chars = rnd.Int(0, 8);
      for (int32_t c = 0; c < chars; ++c) {
        const int32_t along = rnd.Int(-10, 1990);
        const int32_t across = base + tilt * c;
        // On a level page the characters of a line share one size as well as one base, so both
        // their edges line up and add no slope.
        const int32_t size = level ? lineSize : rnd.Int(0, 30);
        QP_RECT_T r = vertical ? R(across, along, across + size, along + size)
                               : R(along, across, along + size, across + size);
        // Kept to tilted pages, because such a rectangle would break the common edges on which a
        // level page depends.
        if (!level && rnd.OneIn(40)) r = R(INT32_MIN + 3, INT32_MIN + 1, INT32_MAX - 2, INT32_MAX);
        // Of twelve draws, three give a blank, four give 0xAC00 and five give 'a'.
        const int32_t pick = rnd.Int(0, 11);
        const uint16_t code = pick == 0   ? 32
                              : pick == 1 ? 9
                              : pick == 2 ? 13
                              : pick <= 6 ? 0xAC00
                                          : 'a';
        b.Char(code, r);
      }
    }
  }
  return b;
}

TEST(CIod2Xod, SharedWalksGiveTheTreeOfOneWalkPerStep) {
  // The fixed seed repeats the same sequence, but the pages share one generator: page i depends on
  // the draws of all pages before it and cannot be rebuilt from i alone.
  dstest::RandomDraw rnd(20261225);
  int32_t levelPages = 0;
  int32_t tiltedPages = 0;
  int32_t nothingRemoved = 0;
  int32_t somethingRemoved = 0;
  for (int32_t i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const bool level = i % 2 == 0;
    PageBuilder b = RandomStagePage(rnd, level);
    const tagIOD iod = Iod(b, rnd.Int(0, 2000), rnd.Int(0, 2000));
    XOD full;
    XOD fast;
    ASSERT_TRUE(ExecuteEveryStep(iod, full));
    CIod2Xod stage;
    ASSERT_TRUE(stage.Execute(&iod, &fast));
    ASSERT_EQ(dstest::CompareSlots(full.tree, fast.tree), "");
    // Measured again on the finished tree, after the comparison, just to sort the page into one of
    // the two counts.
    SlopeCalc slope;
    slope.Execute(&fast.tree);
    ++(slope.slope == 0.0 ? levelPages : tiltedPages);
    // Only the removals free slots.
    ++(full.tree.freeHead == ds::kNoNode ? nothingRemoved : somethingRemoved);
  }
  // Without these minimums the test could pass on pages that never reach the branches where the
  // two forms differ.
  EXPECT_GT(levelPages, 1000);
  EXPECT_GT(tiltedPages, 1000);
  EXPECT_GT(nothingRemoved, 300);
  EXPECT_GT(somethingRemoved, 300);
}

// Whether the tree holds a line without children: what the empty-line
// pass leaves behind when its list cannot grow.
bool HoldsEmptyLine(const XTree& tree) {
  // Goes through the slots directly, so freed ones are met as well; the IsLive test keeps their
  // old records from counting.
  for (int32_t id = 0; id < tree.count; ++id) {
    const uint16_t kind = tree.entries[id].record.kind();
    if (tree.IsLive(static_cast<uint16_t>(id)) && (kind == XN_HLINE || kind == XN_VLINE) &&
        tree.entries[id].firstChild == ds::kNoNode)
      return true;
  }
  return false;
}

// With any one storage request refused, the stage either reports the
// lack of storage or ends with the tree of an undisturbed run (unless the
// empty-line pass could not list every empty line, which then stays):
// the line attributes, which keep their samples in storage of their own,
// measure the characters directly instead.
TEST(CIod2Xod, RefusedStorageGivesTheSameTreeOrFails) {
  dstest::RandomDraw rnd(1225);
  int32_t completed = 0;
  for (int32_t i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    PageBuilder b = RandomStagePage(rnd, i % 2 == 0);
    // If the page ends with an open line, that line gains at least 200 characters; after a picture
    // or a region without lines they are dropped.
    for (int32_t c = rnd.Int(200, 400); c > 0; --c) b.Char(0xAC00, R(c, 10, c + 20, 30));
    const tagIOD iod = Iod(b, rnd.Int(0, 2000), rnd.Int(0, 2000));
    XOD reference;
    ASSERT_TRUE(ExecuteEveryStep(iod, reference));
    // There is no fixed limit: n grows until a run makes fewer than n requests and so meets no
    // refusal. That last run is compared as well.
    for (int32_t n = 1;; ++n) {
      XOD xod;
      CIod2Xod stage;
      // Cleared for every run, so that the failed count below speaks of this run alone.
      QP_ResetCounters();
      QP_FailAfter(n, false);
      const bool ok = stage.Execute(&iod, &xod);
      const bool refused = QP_FailedCount() > 0;
      QP_ClearFailure();
      if (!ok) {
        ASSERT_EQ(stage.errorCode, DS_ERR_NO_MEMORY);
      } else if (!HoldsEmptyLine(xod.tree)) {
        ASSERT_EQ(dstest::CompareSlots(reference.tree, xod.tree), "") << "request " << n;
        // Counts only runs that lost a request and still matched the reference, which is the
        // fallback this test is about.
        if (refused) ++completed;
      }
      if (!refused) break;
    }
  }
  EXPECT_GT(completed, 100) << "runs that met a refusal and still completed";
}

}  // namespace
