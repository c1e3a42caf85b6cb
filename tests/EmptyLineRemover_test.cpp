// Removal of empty lines and empty text regions, with region renumbering.
#include "pagenorm/EmptyLineRemover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pagenorm/CIod2Xod.h"
#include "pagenorm/EmptyTextRegionRemover.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/PageNormFixtures.h"
#include "tree/PassForm.h"

namespace {

using dstest::BuildOnly;
using dstest::DumpTree;
using dstest::PageBuilder;
using dstest::R;

// One box serves for all regions, cells and characters, because these tests look at the shape of
// the tree and at the numbering, not at positions.
const QP_RECT_T kBox = R(0, 0, 100, 50);

// Walks the children of the root in sibling order. The loop ends when the next id is not a live
// slot, which also covers a page without regions.
std::vector<int32_t> RegionIndices(const XTree& t) {
  std::vector<int32_t> out;
  for (uint16_t c = t.GetFirstChildId(0); t.IsLive(c); c = t.GetNextId(c)) {
    out.push_back(t.GetAt(c).regionIndex());
  }
  return out;
}

// Five regions: 0 text with a line of spaces, 1 text whose only line is
// empty, 2 a table with an empty cell and a cell holding an empty line,
// 3 a vertical region without lines, 4 a picture.
PageBuilder FiveRegions() {
  PageBuilder b;
  b.Page().Region(REGION_HTEXT, kBox).Line().Char(32, kBox).Char(32, kBox);  // ids 1-4
  b.Region(REGION_HTEXT, kBox).Line();                                        // ids 5-6
  b.Region(REGION_TABLE, kBox).Cell(kBox).Cell(kBox).Line();                  // ids 7-10
  b.Region(REGION_VTEXT, kBox);                                               // id 11
  b.Region(REGION_PICTURE, kBox);                                             // id 12
  return b;
}

TEST(EmptyRemoval, EmptyLinesThenEmptyTextRegionsGoAndRegionsAreRenumbered) {
  PageBuilder b = FiveRegions();
  XOD xod;
  ASSERT_EQ(BuildOnly(b, xod), 0);
  ASSERT_EQ(DumpTree(xod.tree), "0#0{1#1{5#2{7#3 7#4}} 1#5{5#6} 4#7{8#8 8#9{5#10}} 2#11 3#12}");

  CIod2Xod stage;
  EXPECT_TRUE(stage.RemoveEmptyLine(&xod.tree));
  EXPECT_EQ(DumpTree(xod.tree), "0#0{1#1{5#2{7#3 7#4}} 1#5 4#7{8#8 8#9} 2#11 3#12}")
      << "a line of spaces stays; lines without characters go, also in cells";

  EXPECT_TRUE(stage.RemoveEmptyTextRegion(&xod.tree));
  EXPECT_EQ(stage.errorCode, 0);
  EXPECT_EQ(DumpTree(xod.tree), "0#0{1#1{5#2{7#3 7#4}} 4#7{8#8 8#9} 3#12}")
      << "emptied cells, tables and pictures stay";
  // Removal does not move nodes. The table stays in slot 7 and the picture in slot 12, and only
  // their indices drop, from 2 to 1 and from 4 to 2.
  EXPECT_EQ(RegionIndices(xod.tree), (std::vector<int32_t>{0, 1, 2}));
}

TEST(EmptyRemoval, APageWithoutRegionsLeftKeepsItsRoot) {
  PageBuilder b;
  b.Page(9).Region(REGION_HTEXT, kBox).Line().Line().Region(REGION_VTEXT, kBox);
  XOD xod;
  ASSERT_EQ(dstest::RunStage1(b, xod), 0) << "the stage goes on";
  // Both regions are gone, the first after losing its two lines and the second because it never
  // had one. The stage still returns 0 and the page node keeps its data.
  EXPECT_EQ(DumpTree(xod.tree), "0#0");
  EXPECT_EQ(xod.tree.GetAt(0).pageInfo(), 9u);
}

TEST(EmptyRemoval, ListsGrowPastTheirFirstBlock) {
  PageBuilder b;
  b.Region(REGION_HTEXT, kBox);
  for (int i = 0; i < 1500; ++i) b.Line();
  for (int i = 0; i < 1100; ++i) b.Region(REGION_HTEXT, kBox).Region(REGION_PICTURE, kBox);
  XOD xod;
  ASSERT_EQ(BuildOnly(b, xod), 0);
  CIod2Xod stage;
  stage.RemoveEmptyLine(&xod.tree);
  ASSERT_TRUE(stage.RemoveEmptyTextRegion(&xod.tree));
  const std::vector<int32_t> indices = RegionIndices(xod.tree);
  // If one of the 1500 lines were missed, the first region would stay and the count would be 1101.
  // Picture i starts with index 2i + 2 and has i + 2 removed text regions before it, which leaves
  // exactly i.
  ASSERT_EQ(indices.size(), 1100u) << "only the pictures are left";
  for (int32_t i = 0; i < 1100; ++i) ASSERT_EQ(indices[static_cast<size_t>(i)], i);
}

TEST(EmptyRemoval, LackOfMemoryForTheLists) {
  PageBuilder b = FiveRegions();
  XOD xod;
  ASSERT_EQ(BuildOnly(b, xod), 0);
  const std::string before = DumpTree(xod.tree);

  CIod2Xod stage;
  QP_FailAfter(1, false);
  EXPECT_TRUE(stage.RemoveEmptyLine(&xod.tree)) << "the line pass never fails";
  QP_ClearFailure();
  EXPECT_EQ(DumpTree(xod.tree), before) << "no line could be listed, none removed";

  // Runs again with memory available, so that the region pass below starts from a tree that does
  // contain empty text regions.
  stage.RemoveEmptyLine(&xod.tree);
  const std::string lines = DumpTree(xod.tree);
  QP_FailAfter(1, false);
  EXPECT_FALSE(stage.RemoveEmptyTextRegion(&xod.tree));
  QP_ClearFailure();
  EXPECT_EQ(stage.errorCode, 2);
  EXPECT_EQ(DumpTree(xod.tree), lines) << "a failed region pass changes nothing";
  // The indices are checked separately because the dump shows kinds and slots only. A pass that
  // renumbered before it failed would go unnoticed there.
  EXPECT_EQ(RegionIndices(xod.tree), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

TEST(EmptyRemoval, AdjustRegionIndexWantsATextRegion) {
  PageBuilder b = FiveRegions();
  XOD xod;
  ASSERT_EQ(BuildOnly(b, xod), 0);
  CIod2Xod stage;
  stage.RemoveEmptyLine(&xod.tree);
  EmptyTextRegionRemover remover;
  remover.Execute(&xod.tree);  // installs the tree; removes regions 1 and 3
  EXPECT_FALSE(remover.AdjustRegionIndex(7)) << "a table";
  EXPECT_FALSE(remover.AdjustRegionIndex(5)) << "a removed region";
  EXPECT_FALSE(remover.AdjustRegionIndex(0)) << "the page";
  EXPECT_TRUE(remover.AdjustRegionIndex(1));
  // The call lowers the index of the regions after region 1 and leaves region 1 itself alone, so
  // 0, 1, 2 becomes 0, 0, 1. It does not ask whether the region is empty.
  EXPECT_EQ(RegionIndices(xod.tree), (std::vector<int32_t>{0, 0, 1}));
}

// Random pages of text regions (some left empty), tables and pictures:
// renumbering in one pass leaves the tree exactly as renumbering region by
// region does, slot bytes and free list included. A third of the pages
// get a numbering other than 0, 1, 2, ... (gaps, repeats, descending),
// which the one-pass form must leave to the step-by-step form.
TEST(EmptyRemoval, OnePassRenumberingMatchesRegionByRegion) {
  // The fixed seed makes each run build the same pages, so a seed number in a failure message can
  // be reproduced.
  std::mt19937 rng(20261225);
  int onePass = 0;
  for (int seed = 0; seed < 400; ++seed) {
    PageBuilder b;
    b.Page();
    const int regions = static_cast<int>(rng() % 40);
    for (int r = 0; r < regions; ++r) {
      switch (rng() % 6) {
        case 0: b.Region(REGION_PICTURE, kBox); break;
        case 1: b.Region(REGION_TABLE, kBox).Cell(kBox).Line(); break;
        case 2: b.Region(REGION_VTEXT, kBox); break;
        case 3: b.Region(REGION_HTEXT, kBox).Line(); break;  // emptied by the line pass
        default: b.Region(REGION_HTEXT, kBox).Line().Char(65, kBox); break;
      }
    }
    const bool renumber = rng() % 3 == 0;
    const uint32_t numbering = static_cast<uint32_t>(rng());
    XOD xods[2];
    for (int form = 0; form < 2; ++form) {
      ASSERT_EQ(BuildOnly(b, xods[form]), 0);
      XTree& t = xods[form].tree;
      if (renumber) {
        int32_t k = 0;
        for (uint16_t c = t.GetFirstChildId(0); t.IsLive(c); c = t.GetNextId(c), ++k) {
          // The record is changed in a local copy, and SetAt puts it back into the tree.
          XNODE n = t.GetAt(c);
          n.setRegionIndex(numbering % 2 == 0 ? regions - k : k * static_cast<int32_t>(numbering % 4));
          t.SetAt(c, n);
        }
      }
      CIod2Xod stage;
      // The first tree may use the one-pass form, while the second is forced to renumber region by
      // region. Both are built from the same description.
      stage.literalForms = form == 0 ? ds::kLiteralNone : ds::kLiteralRegionNumbers;
      stage.RemoveEmptyLine(&t);
      ASSERT_TRUE(stage.RemoveEmptyTextRegion(&t));
    }
    const XTree& a = xods[0].tree;
    const XTree& l = xods[1].tree;
    ASSERT_EQ(a.count, l.count) << "seed " << seed;
    ASSERT_EQ(a.freeHead, l.freeHead) << "seed " << seed;
    // The comparison covers free slots too, so both forms must also remove the regions in the same
    // order. The counts were compared first because the length depends on them.
    ASSERT_EQ(std::memcmp(a.entries, l.entries, sizeof(a.entries[0]) * a.count), 0) << "seed " << seed;
    if (!renumber) ++onePass;
  }
  // About two thirds of the 400 pages keep their normal numbering. The lower bound makes sure that
  // the one-pass form is really exercised and that the test does not just compare the slow form
  // with itself.
  EXPECT_GT(onePass, 200);
}

}  // namespace
