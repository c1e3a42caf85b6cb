// The layout stage driver: page fields, root, and the order of its passes
// in grow mode and region mode.
#include "layout/Xod2Sld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"

namespace {

using dstest::DumpTree;
using dstest::R;
using dstest::XLine;
using dstest::XRegion;

struct Page {
  XOD xod;
  SLD sld;
  Page() {
    xod.resolution = 300;
    xod.pageWidth = 2480;
    xod.pageHeight = 3508;
    XNODE page;
    page.setKind(XN_PAGE);
    page.setPageInfo(0xA1B2C3D4u);
    page.setPageInfo2(-7);
    xod.tree.AddRoot(page);
  }
  uint16_t X(const XNODE& n, uint16_t parent = 0) {
    XNODE copy = n;
    return xod.tree.AddLastBelow(copy, parent);
  }
};

// Count of nodes of `kind` anywhere in the tree.
int CountKind(const LTree& t, uint16_t kind) {
  int n = 0;
  for (int32_t i = 0; i < t.count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    if (t.IsLive(id) && t.GetAt(id).kind() == kind) ++n;
  }
  return n;
}

// Header text region 0; picture A (1), table T1 (2), picture B (3), table
// T2 (4) in the body; no body text.
struct PicturesAndTables : Page {
  uint16_t a = 0, b = 0;
  PicturesAndTables() {
    const uint16_t h = X(XRegion(XN_HREGION, R(0, 10, 200, 30), 0));
    X(XLine(XN_HLINE, R(0, 10, 200, 30)), h);
    a = X(XRegion(XN_PICTURE, R(0, 300, 100, 400), 1));
    X(XRegion(XN_TABLE, R(0, 450, 100, 480), 2));
    b = X(XRegion(XN_PICTURE, R(0, 500, 1000, 900), 3));
    X(XRegion(XN_TABLE, R(0, 600, 100, 650), 4));
  }
};

TEST(Xod2Sld, PageWithoutRegionsGivesRootOnly) {
  Page p;
  LNODE stale = dstest::LNode(LN_HEADER, R(1, 1, 2, 2));
  p.sld.tree.AddRoot(stale);  // whatever the SLD held is dropped
  p.sld.tree.AddLastBelow(stale, 0);
  Xod2Sld stage;
  ASSERT_TRUE(stage.UnderstandLayout(&p.xod, &p.sld));
  EXPECT_EQ(stage.errorCode, 0);
  EXPECT_EQ(DumpTree(p.sld.tree), "0#0");
  EXPECT_EQ(p.sld.resolution, 300);
  EXPECT_EQ(p.sld.pageWidth, 2480);
  EXPECT_EQ(p.sld.pageHeight, 3508);
  const LNODE root = p.sld.tree.GetAt(0);
  EXPECT_EQ(root.kind(), LN_ROOT);
  EXPECT_EQ(root.pageInfo(), 0xA1B2C3D4u);
  EXPECT_EQ(root.pageInfo2(), -7);
  EXPECT_EQ(root.rect(), R(0, 0, 0, 0));
}

TEST(Xod2Sld, GrowModePicturesFirstInReverseTablesLastInOrder) {
  PicturesAndTables p;
  Xod2Sld stage;
  ASSERT_TRUE(stage.UnderstandLayout(&p.xod, &p.sld));
  // Root: B, A (each inserted first), the header, then T1, T2.
  EXPECT_EQ(DumpTree(p.sld.tree), "0#0{15#6 15#5 21#1{8#2{10#3{12#4}}} 16#7 16#8}");
  EXPECT_EQ(p.sld.tree.GetAt(6).regionIndex(), 3);
  EXPECT_EQ(p.sld.tree.GetAt(5).regionIndex(), 1);
  EXPECT_EQ(p.sld.tree.GetAt(7).regionIndex(), 2);
  EXPECT_EQ(p.sld.tree.GetAt(8).regionIndex(), 4);
  EXPECT_TRUE(p.xod.tree.IsLive(p.a)) << "pictures stay in the XOD";
}

TEST(Xod2Sld, RegionModeTransfersEachRegionOnceInInputOrder) {
  PicturesAndTables p;
  const uint16_t text = p.X(XRegion(XN_HREGION, R(200, 300, 900, 480), 5));
  Xod2Sld stage;
  stage.options = 1;
  ASSERT_TRUE(stage.UnderstandLayout(&p.xod, &p.sld));
  // No grow-mode picture or table transfer besides the region-mode one.
  EXPECT_EQ(CountKind(p.sld.tree, LN_PICTURE), 2);
  EXPECT_EQ(CountKind(p.sld.tree, LN_TABLE), 2);
  EXPECT_FALSE(p.xod.tree.IsLive(text)) << "text regions leave the XOD";
  // Region-mode blocks carry the input order and mark 1.
  bool sawBlock = false;
  for (int32_t i = 0; i < p.sld.tree.count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    if (!p.sld.tree.IsLive(id) || p.sld.tree.GetAt(id).orderKey() != 5) continue;
    const LNODE n = p.sld.tree.GetAt(id);
    if (n.kind() == LN_HTEXTBLOCK) {
      sawBlock = true;
      EXPECT_EQ(n.mark(), 1);
      EXPECT_EQ(n.regionRect(), R(200, 300, 900, 480));
    }
  }
  EXPECT_TRUE(sawBlock);
}

TEST(Xod2Sld, FailingHeaderPassStopsTheStage) {
  PicturesAndTables p;
  QP_FailAfter(2, true);  // the SLD root is the first request
  Xod2Sld stage;
  const bool ok = stage.UnderstandLayout(&p.xod, &p.sld);
  QP_ClearFailure();
  EXPECT_FALSE(ok);
  EXPECT_EQ(stage.errorCode, 2);
  EXPECT_EQ(DumpTree(p.sld.tree), "0#0") << "no picture or table transfer after the failure";
}

TEST(Xod2Sld, RootThatCannotBeMadeIsError2) {
  Page p;
  QP_FailAfter(1, true);
  Xod2Sld stage;
  const bool ok = stage.UnderstandLayout(&p.xod, &p.sld);
  QP_ClearFailure();
  EXPECT_FALSE(ok);
  EXPECT_EQ(stage.errorCode, 2);
}

TEST(Xod2Sld, AllocationFailuresGiveError2AndLeakNothing) {
  for (uint16_t mode : {uint16_t{0}, uint16_t{1}}) {
    SCOPED_TRACE(mode == 0 ? "grow mode" : "region mode");
    const int failing = dstest::SweepAfterSetup(
        []() {
          auto p = std::make_unique<PicturesAndTables>();
          p->sld.tree.minCapacity = 1;  // every SLD insertion needs storage
          p->sld.tree.growBy = 1;
          return p;
        },
        [mode](PicturesAndTables& p) {
          Xod2Sld stage;
          stage.options = mode;
          // Growing slot by slot from the first insertion on, so that
          // every insertion meets its own refusal.
          stage.literalForms = ds::kLiteralTreeGrowth;
          if (!stage.UnderstandLayout(&p.xod, &p.sld)) return stage.errorCode;
          return 0;
        });
    EXPECT_GE(failing, 9) << "root, header items, events, open lists, header, nodes";
  }
}

}  // namespace
