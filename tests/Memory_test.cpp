// The memory service's fault simulator and the growable arrays on top.
#include <gtest/gtest.h>

#include "platform/QPMemory.h"
#include "restore/UDA.h"

namespace {

TEST(Memory, FailAfterRefusesTheNthRequestOnceOrPersistently) {
  QP_FailAfter(2, false);
  void* a = QP_Alloc(8);
  void* b = QP_Alloc(8);
  void* c = QP_Alloc(8);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  // With the persistent flag the refusal lasts until QP_ClearFailure, so both the allocation and
  // the reallocation below get null.
  QP_FailAfter(1, true);
  EXPECT_EQ(QP_Alloc(8), nullptr);
  // The result is not stored in a, because a must keep pointing at the old block for the later
  // growth and free.
  EXPECT_EQ(QP_Realloc(a, 64), nullptr) << "a refused growth keeps the old block";
  QP_ClearFailure();
  a = QP_Realloc(a, 64);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(QP_LiveBlocks(), 2);
  QP_Free(a);
  QP_Free(c);
  EXPECT_EQ(QP_LiveBlocks(), 0);
}

JNODE Rec(uint16_t kind) {
  JNODE j;
  j.setKind(kind);
  return j;
}

TEST(Uda, GrowsLinearlyBy1024AndKeepsRecordsOnFailure) {
  UDA u;
  QP_ResetCounters();
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(u.Add(Rec(NODE_CHAR)), i);
  EXPECT_EQ(QP_AllocationCount(), 1) << "1024 records take one allocation";
  // The array is full at 1024 of 1024, so the next Add has to ask for memory and is refused. The
  // refusal is used up by that one request, which is why the same Add then succeeds.
  QP_FailAfter(1, false);
  EXPECT_EQ(u.Add(Rec(NODE_LINE)), -1);
  EXPECT_EQ(u.GetCount(), 1024);
  EXPECT_EQ(u.nodes.capacity, 1024);
  EXPECT_EQ(u[1023].kind(), NODE_CHAR);
  EXPECT_EQ(u.Add(Rec(NODE_LINE)), 1024);
  EXPECT_EQ(u.nodes.capacity, 2048);
  EXPECT_TRUE(u.FreeExtra());
  EXPECT_EQ(u.nodes.capacity, 1025);
  u.RemoveAll();
  EXPECT_EQ(u.nodes.capacity, 0);
  EXPECT_EQ(u.Add(Rec(NODE_PAGE)), 0);
  EXPECT_EQ(u.nodes.capacity, 1024);
  u.RemoveAll();
  EXPECT_TRUE(u.FreeExtra()) << "empty: nothing to do";
  EXPECT_EQ(QP_LiveBlocks(), 0);
}

TEST(Uda, FreeExtraOnEmptyReleasesAndOnFailureKeeps) {
  UDA u;
  u.Add(Rec(NODE_PAGE));
  u.Add(Rec(NODE_ZONE));
  QP_FailAfter(1, false);
  EXPECT_TRUE(u.FreeExtra());
  EXPECT_EQ(u.nodes.capacity, 1024) << "a failed shrink changes nothing";
  QP_ClearFailure();
  // Zeroing count directly leaves the block of 1024 records in place, unlike RemoveAll, which
  // takes the capacity to 0, so FreeExtra has something to release.
  u.nodes.count = 0;
  EXPECT_TRUE(u.FreeExtra());
  EXPECT_EQ(u.GetData(), nullptr);
  EXPECT_EQ(QP_LiveBlocks(), 0);
}

}  // namespace
