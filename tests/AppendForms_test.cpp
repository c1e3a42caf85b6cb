// Appends by a remembered last child, block statistics folded line by
// line and trees sized up front, each held against its walking form on
// random trees, slot for slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "api/O2U.h"
#include "layout/TextLineTransfer.h"
#include "layout/XTTransmitter.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/Wrap.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

// Coordinates and font figures that reach the corners of their types:
// zero and inverted boxes, negative and 32-bit-extreme edges, 16-bit sums
// that wrap.
class Draw : public dstest::RandomDraw {
 public:
  using RandomDraw::RandomDraw;
  int32_t Coord() {
    switch (Int(0, 9)) {
      case 0:
        return INT32_MIN + Int(0, 3);
      case 1:
        return INT32_MAX - Int(0, 3);
      case 2:
        return -Int(0, 500);
      default:
        return Int(0, 3000);
    }
  }
  QP_RECT_T Rect() {
    if (OneIn(6)) return R(0, 0, 0, 0);  // a line of blanks
    const int32_t l = Coord();
    const int32_t t = Coord();
    if (OneIn(5)) return R(l, t, Coord(), Coord());
    return R(l, t, ds::Add32(l, Int(-5, 400)), ds::Add32(t, Int(-5, 60)));
  }
  uint16_t Font() { return OneIn(4) ? static_cast<uint16_t>(65535 - Int(0, 3)) : static_cast<uint16_t>(Int(0, 400)); }
  uint8_t Samples() { return OneIn(5) ? 0 : static_cast<uint8_t>(OneIn(3) ? 255 : Int(1, 40)); }
};

// ---- AddLastBelowAfter / _RemoveAtAfter against their walks ---------------

// Twin trees under the same random operations (inserts, moves, removals);
// one appends and removes by walking, the other by per-parent memories of
// the last child that the other operations leave stale on purpose.
TEST(AddLastBelowAfter, SameTreeAsTheWalkWhateverTheMemory) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    Draw d(seed);
    LTree walked, remembered;
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    ASSERT_TRUE(walked.AddRoot(root));
    ASSERT_TRUE(remembered.AddRoot(root));
    std::vector<uint16_t> memory(64, ds::kNoNode);
    for (int step = 0; step < 200; ++step) {
      const uint16_t a = static_cast<uint16_t>(d.Int(0, walked.count));  // may be out of range
      const uint16_t b = static_cast<uint16_t>(d.Int(0, walked.count));
      LNODE rec = dstest::LNode(static_cast<uint16_t>(d.Int(1, 20)), d.Rect());
      switch (d.Int(0, 10)) {
        case 0:
          EXPECT_EQ(walked.AddFirstBelow(rec, a), remembered.AddFirstBelow(rec, a));
          break;
        case 1:
          EXPECT_EQ(walked.MoveLastBelow(a, b), remembered.MoveLastBelow(a, b));
          break;
        case 2:
          EXPECT_EQ(walked.MoveAfter(a, b), remembered.MoveAfter(a, b));
          break;
        case 3:
          if (a != 0) {
            walked._RemoveAt(a);
            remembered._RemoveAt(a);
          }
          break;
        case 10:
          if (a != 0) {
            walked._RemoveAt(a);
            remembered._RemoveAtAfter(a, memory[a % memory.size()]);
          }
          break;
        case 4:  // a memory that names some other node
          memory[a % memory.size()] = b;
          break;
        default: {
          uint16_t& last = memory[a % memory.size()];
          EXPECT_EQ(walked.AddLastBelow(rec, a), remembered.AddLastBelowAfter(rec, a, &last));
        }
      }
      ASSERT_EQ(CompareSlots(walked, remembered), "") << "step " << step;
    }
  }
}

// ---- Lines into a block: TBLineAppender against AddXLtoTB -----------------

// An XOD region of random lines (random characters, figures and boxes) and
// an SLD block that may already hold lines, as a seed block does.
struct LinePage : dstest::TwoTrees {
  uint16_t block = ds::kNoNode;
  std::vector<uint16_t> lines;  // XOD lines in order

  explicit LinePage(uint32_t seed) {
    Draw d(seed);
    // Root siblings before and after the block, so appends at the root
    // have something to walk past.
    for (int i = d.Int(0, 3); i > 0; --i) L(dstest::LNode(LN_PICTURE, d.Rect()));
    LNODE b = dstest::LNode(d.OneIn(2) ? LN_HTEXTBLOCK : LN_VTEXTBLOCK, d.Rect());
    b.setFontSize(d.Font());
    block = L(b);
    for (int i = d.Int(0, 3); i > 0; --i) {
      LNODE l = dstest::LLine(LN_HLINE, d.Rect(), 0, d.Font(), d.Samples());
      L(l, block);
    }
    const uint16_t region = X(dstest::XRegion(XN_HREGION, d.Rect()));
    for (int i = d.Int(0, 12); i > 0; --i) {
      XNODE x = dstest::XLine(d.OneIn(3) ? XN_VLINE : XN_HLINE, d.Rect(), 0, d.Font());
      x.setSizeSamples(d.Samples());
      const uint16_t line = X(x, region);
      for (int c = d.Int(0, 9); c > 0; --c) X(dstest::XChar(static_cast<uint16_t>('a' + c), d.Rect()), line);
      lines.push_back(line);
    }
  }
};

// Both forms, every combination of the two bits, and an outside change of
// the block between appends (a line removed, the block's figures
// overwritten), which the appender must notice and refold.
TEST(TBLineAppender, SameTreesAsAddXLtoTB) {
  const uint32_t forms[] = {ds::kLiteralNone, ds::kLiteralCharAppend, ds::kLiteralBlockStats,
                            ds::kLiteralCharAppend | ds::kLiteralBlockStats};
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    SCOPED_TRACE(seed);
    const uint32_t form = forms[seed % 4];
    LinePage walked(seed), appended(seed);
    Draw d(seed * 7919u);
    const int disturbAt = d.OneIn(3) ? d.Int(0, 12) : -1;
    TBLineAppender appender(&appended.xod, &appended.sld, appended.block, form);
    for (size_t i = 0; i < walked.lines.size(); ++i) {
      if (static_cast<int>(i) == disturbAt) {
        for (LinePage* p : {&walked, &appended}) {
          if (seed % 2 == 0) {
            p->sld._RemoveAt(p->sld.GetLastChildId(p->block));
          } else {
            LNODE b = p->sld.GetAt(p->block);
            b.setSizeSamples(7);
            p->sld.SetAt(p->block, b);
          }
        }
      }
      EXPECT_EQ(AddXLtoTB(&walked.xod, &walked.sld, walked.lines[i], walked.block),
                appender.Add(appended.lines[i]));
    }
    CalcTBfsct(&walked.sld, walked.block);
    appender.Finish();
    ASSERT_EQ(CompareSlots(walked.sld, appended.sld), "");
    ASSERT_EQ(CompareSlots(walked.xod, appended.xod), "");
  }
}

// With the n-th request refused, both forms fail at the same insertion and
// leave the same trees.
TEST(TBLineAppender, FailedInsertionLeavesTheSameTrees) {
  int failedRuns = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    for (int n = 1; n < 40; ++n) {
      auto fill = [](LinePage& p) {
        p.sld.growBy = 1;  // every insertion asks for storage
        LNODE pad = dstest::LNode(LN_PICTURE, R(0, 0, 0, 0));
        while (p.sld.count < p.sld.capacity) p.sld.AddFirstBelow(pad, 0);
      };
      LinePage walked(seed), appended(seed);
      fill(walked);
      fill(appended);
      bool walkedOk = true, appendedOk = true;
      QP_FailAfter(n, false);
      for (uint16_t l : walked.lines) walkedOk = walkedOk && AddXLtoTB(&walked.xod, &walked.sld, l, walked.block);
      QP_FailAfter(n, false);
      TBLineAppender appender(&appended.xod, &appended.sld, appended.block, ds::kLiteralNone);
      for (uint16_t l : appended.lines) appendedOk = appendedOk && appender.Add(l);
      QP_ClearFailure();
      EXPECT_EQ(walkedOk, appendedOk) << "request " << n;
      ASSERT_EQ(CompareSlots(walked.sld, appended.sld), "") << "request " << n;
      failedRuns += walkedOk ? 0 : 1;
    }
  }
  EXPECT_GT(failedRuns, 100);
}

// ---- Region mode and tables ----------------------------------------------

// A random XOD page of text regions (either direction, with empty ones),
// pictures and tables (cells of zero to three lines, lines outside any
// cell), behind header nodes already in the SLD.
struct RegionPage : dstest::TwoTrees {
  explicit RegionPage(uint32_t seed) {
    Draw d(seed);
    for (int i = d.Int(0, 2); i > 0; --i) L(dstest::LNode(LN_HEADER, d.Rect()));
    for (int r = d.Int(1, 14); r > 0; --r) {
      const int what = d.Int(0, 5);
      if (what == 0) {
        X(dstest::XRegion(XN_PICTURE, d.Rect(), r));
      } else if (what == 1) {
        const uint16_t table = X(dstest::XRegion(XN_TABLE, d.Rect(), r));
        for (int c = d.Int(0, 6); c > 0; --c) {
          const uint16_t parent = d.OneIn(6) ? table : X(dstest::XRegion(XN_CELL, d.Rect()), table);
          for (int l = d.Int(0, 3); l > 0; --l) Line(d, parent, XN_HLINE);
        }
      } else {
        const bool vertical = d.OneIn(3);
        const uint16_t region = X(dstest::XRegion(vertical ? XN_VREGION : XN_HREGION, d.Rect(), r));
        for (int l = d.Int(0, 8); l > 0; --l) Line(d, region, d.OneIn(4) ? XN_VLINE : XN_HLINE);
      }
    }
  }
  void Line(Draw& d, uint16_t parent, uint16_t kind) {
    XNODE x = dstest::XLine(kind, d.Rect(), static_cast<uint16_t>(d.Int(0, 9000)), d.Font());
    x.setSizeSamples(d.Samples());
    const uint16_t line = X(x, parent);
    for (int c = d.Int(0, 12); c > 0; --c) X(dstest::XChar(static_cast<uint16_t>('A' + c), d.Rect()), line);
  }
};

TEST(AssignTextBlock, EveryFormGivesTheTreesOfTheWalkingForm) {
  const uint32_t walking = ds::kLiteralCharAppend | ds::kLiteralBlockStats;
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    SCOPED_TRACE(seed);
    RegionPage expected(seed);
    Xod2Sld literal;
    literal.literalForms = walking;
    const bool ok = literal.AssignTextBlock(&expected.xod, &expected.sld);
    for (uint32_t form : {ds::kLiteralNone, ds::kLiteralCharAppend, ds::kLiteralBlockStats}) {
      RegionPage actual(seed);
      Xod2Sld stage;
      stage.literalForms = form;
      EXPECT_EQ(stage.AssignTextBlock(&actual.xod, &actual.sld), ok);
      ASSERT_EQ(CompareSlots(expected.sld, actual.sld), "") << "form " << form;
      ASSERT_EQ(CompareSlots(expected.xod, actual.xod), "") << "form " << form;
    }
  }
}

// All tables of a page at once (the grow-mode call), both forms.
TEST(XTTransmitter, RememberedEndsGiveTheTreeOfTheWalk) {
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    SCOPED_TRACE(seed);
    RegionPage expected(seed), actual(seed);
    XTTransmitter walk, remember;
    walk.literalForms = ds::kLiteralCharAppend;
    EXPECT_EQ(walk.Execute(&expected.xod, &expected.sld, ds::kNoNode),
              remember.Execute(&actual.xod, &actual.sld, ds::kNoNode));
    ASSERT_EQ(CompareSlots(expected.sld, actual.sld), "");
  }
}

// ---- Trees sized from the input ------------------------------------------

// A page of `lines` lines of `chars` characters in one region.
std::vector<QP_NODE_T> FlatPage(int lines, int chars) {
  std::vector<QP_NODE_T> nodes;
  QP_NODE_T n{};
  n.kind = NODE_PAGE;
  nodes.push_back(n);
  n = QP_NODE_T{};
  n.kind = NODE_REGION;
  n.u.region.rect = R(0, 0, 20 * chars, 40 * lines);
  nodes.push_back(n);
  for (int l = 0; l < lines; ++l) {
    n = QP_NODE_T{};
    n.kind = NODE_LINE;
    nodes.push_back(n);
    for (int c = 0; c < chars; ++c) {
      n = QP_NODE_T{};
      n.kind = NODE_CHAR;
      n.u.chr.charCode = static_cast<uint16_t>(c % 5 == 4 ? ' ' : 'a' + c % 26);
      n.u.chr.rect = R(20 * c, 40 * l, 20 * c + 18, 40 * l + 30);
      nodes.push_back(n);
    }
  }
  return nodes;
}

// The sized XOD holds the same slots as the grown one, in one block;
// when that block is refused the tree grows as usual, with the same result.
TEST(TreeGrowth, SizedXodHasTheSlotsOfTheGrownOne) {
  std::vector<QP_NODE_T> nodes = FlatPage(150, 30);  // 4,652 nodes
  tagIOD iod;
  iod.nodes = nodes.data();
  iod.nodeCount = static_cast<int32_t>(nodes.size());
  XOD grown, sized, refused;
  CIod2Xod literal;
  literal.literalForms = ds::kLiteralTreeGrowth;
  ASSERT_TRUE(literal.BuildXod(&iod, &grown));
  QP_ResetCounters();
  ASSERT_TRUE(CIod2Xod().BuildXod(&iod, &sized));
  EXPECT_EQ(QP_AllocationCount(), 1) << "one block for the whole page";
  EXPECT_EQ(sized.tree.capacity, iod.nodeCount + 1);
  EXPECT_EQ(CompareSlots(grown.tree, sized.tree), "");

  QP_FailAfter(1, false);
  ASSERT_TRUE(CIod2Xod().BuildXod(&iod, &refused));
  QP_ClearFailure();
  EXPECT_EQ(refused.tree.capacity % 1024, 0) << "grown in the usual steps";
  EXPECT_EQ(CompareSlots(grown.tree, refused.tree), "");
}

// The output array's capacity once the last record is written, against
// the SLD's slots at that moment.
class OutputSize : public StageObserver {
 public:
  void AfterStage2(const SLD& sld) override { sld_ = &sld; }
  void AfterStage3(const UDA& uda) override {
    sldSlots = sld_->tree.count;
    capacity = uda.nodes.capacity;
  }
  int32_t sldSlots = 0;
  int32_t capacity = 0;

 private:
  const SLD* sld_ = nullptr;
};

// The output array is enlarged once, after the page record, for the SLD's
// nodes and a word per four of them, instead of growing record block by
// record block (the page record's first block must not undo the sizing);
// the literal form grows in the usual steps, with the same records.
TEST(TreeGrowth, OutputArraySizedOnceForThePage) {
  std::vector<QP_NODE_T> nodes = FlatPage(150, 30);
  tagIOD iod;
  iod.nodes = nodes.data();
  iod.nodeCount = static_cast<int32_t>(nodes.size());
  for (const uint16_t options : {uint16_t{0}, uint16_t{OPTION_KEEP_REGIONS}}) {
    OutputSize sized, grown;
    O2U a, b;
    a.observer = &sized;
    b.observer = &grown;
    b.literalForms = ds::kLiteralTreeGrowth;
    ASSERT_TRUE(a.GenerateStructDoc(&iod, options));
    ASSERT_TRUE(b.GenerateStructDoc(&iod, options));
    EXPECT_EQ(sized.capacity, sized.sldSlots + sized.sldSlots / 4) << "options " << options;
    EXPECT_GT(a.uda.GetCount(), 2048) << "the page needs more than the first blocks";
    EXPECT_EQ(grown.capacity % 1024, 0) << "grown in the usual steps";
    ASSERT_EQ(a.uda.GetCount(), b.uda.GetCount());
    EXPECT_EQ(std::memcmp(a.uda.GetData(), b.uda.GetData(),
                          sizeof(JNODE) * static_cast<size_t>(a.uda.GetCount())),
              0);
  }
}

}  // namespace
