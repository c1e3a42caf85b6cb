// The indexed tree container and its depth-first walk.
#include "tree/JTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layout/SLD.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LineEndFixtures.h"

namespace {

using dstest::DumpTree;
using dstest::LNode;
using dstest::R;

LNODE N(uint16_t kind) { return LNode(kind, R(0, 0, 0, 0)); }

class JTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LNODE root = N(LN_ROOT);
    ASSERT_TRUE(t.AddRoot(root));
  }
  LTree t;
  uint16_t Add(uint16_t parent, uint16_t kind = LN_HLINE) {
    LNODE n = N(kind);
    return t.AddLastBelow(n, parent);
  }
};

TEST(JTreeEmpty, RefusesEverythingButTheRoot) {
  LTree t;
  LNODE n = N(LN_HLINE);
  EXPECT_EQ(t.AddFirstBelow(n, 0), 65535);
  EXPECT_EQ(t.AddLastBelow(n, 0), 65535);
  EXPECT_EQ(t.AddAfter(n, 0), 65535);
  EXPECT_EQ(t.MoveFirstBelow(1, 0), 0);
  EXPECT_EQ(t.MoveLastBelow(1, 0), 0);
  EXPECT_EQ(t.MoveAfter(1, 0), 0);
  EXPECT_FALSE(t.IsLive(0));
  EXPECT_TRUE(t.AddRoot(n));
  EXPECT_FALSE(t.AddRoot(n)) << "a root only in an empty tree";
  EXPECT_EQ(t.capacity, 1024) << "the first allocation holds 1024 slots";
}

TEST_F(JTreeTest, InsertionsLinkSiblingsInOrder) {
  const uint16_t a = Add(0), b = Add(0);
  LNODE n = N(LN_CHAR);
  const uint16_t f = t.AddFirstBelow(n, 0);
  const uint16_t m = t.AddAfter(n, a);
  EXPECT_EQ(t.AddAfter(n, 0), 65535) << "the root has no siblings";
  EXPECT_EQ(DumpTree(t), "0#0{14#3 12#1 14#4 12#2}");
  EXPECT_EQ(t.GetLastChildId(0), b);
  EXPECT_EQ(t.GetPrevId(m), a);
  EXPECT_EQ(t.GetPrevId(b), m);
  EXPECT_EQ(t.GetPrevId(f), 65535);
  EXPECT_EQ(t.GetParentId(m), 0);
  EXPECT_EQ(t.GetNextId(b), 65535);
  EXPECT_EQ(t.GetLastChildId(a), 65535);
}

TEST_F(JTreeTest, RemovalFreesTheSubtreeAndReusesIdsLastInFirstOut) {
  const uint16_t a = Add(0), b = Add(0);
  const uint16_t a1 = Add(a), a2 = Add(a);
  const uint16_t a11 = Add(a1);
  t._RemoveAt(a);
  EXPECT_EQ(DumpTree(t), "0#0{12#2}");
  for (uint16_t id : {a, a1, a2, a11}) {
    EXPECT_FALSE(t.IsLive(id));
    EXPECT_EQ(t.entries[id].firstChild, 0);
  }
  EXPECT_EQ(t.GetPrevId(b), 65535);
  EXPECT_EQ(t.count, 6) << "count never shrinks";
  // Children go last first, deepest first, then the node itself: the free
  // list is a, a1, a11, a2 (last freed first).
  EXPECT_EQ(Add(b), a);
  EXPECT_EQ(Add(b), a1);
  EXPECT_EQ(Add(b), a11);
  EXPECT_EQ(Add(b), a2);
  EXPECT_EQ(Add(b), 6);
  t._RemoveAt(65535);
  t._RemoveAt(a);
  t._RemoveAt(a);  // a second removal of a free id changes nothing
  EXPECT_EQ(t.freeHead, a);
}

TEST_F(JTreeTest, GetAtOutsideTheSlotsInUseGivesTheZeroRecord) {
  const uint16_t a = Add(0, LN_CHAR);
  t._RemoveAt(a);
  EXPECT_EQ(t.GetAt(a).kind(), LN_CHAR) << "a free slot keeps its record bytes";
  EXPECT_EQ(t.RecordAt(a).kind(), LN_CHAR);
  EXPECT_EQ(&t.RecordAt(0), &t.entries[0].record) << "read in place";
  const LNODE zero;
  for (uint16_t id : {static_cast<uint16_t>(t.count), static_cast<uint16_t>(65535)}) {
    SCOPED_TRACE(id);
    const LNODE got = t.GetAt(id);
    EXPECT_EQ(std::memcmp(got.bytes_, zero.bytes_, sizeof zero.bytes_), 0);
    EXPECT_EQ(std::memcmp(t.RecordAt(id).bytes_, zero.bytes_, sizeof zero.bytes_), 0);
  }
  LTree empty;
  EXPECT_EQ(empty.GetAt(0).kind(), 0) << "no slot array at all";
  EXPECT_EQ(empty.RecordAt(0).kind(), 0);
}

TEST_F(JTreeTest, MovesKeepIdsAndHandleTheNoOpCases) {
  const uint16_t a = Add(0), b = Add(0), c = Add(0);
  const uint16_t c1 = Add(c);
  EXPECT_EQ(t.MoveAfter(b, a), 1);
  EXPECT_EQ(DumpTree(t), "0#0{12#1 12#2 12#3{12#4}}");
  EXPECT_EQ(t.MoveFirstBelow(a, 0), 1);
  EXPECT_EQ(DumpTree(t), "0#0{12#1 12#2 12#3{12#4}}");
  EXPECT_EQ(t.MoveLastBelow(c1, c), 1);
  EXPECT_EQ(t.GetPrevId(c1), 65535);
  EXPECT_EQ(t.GetNextId(c1), 65535);
  EXPECT_EQ(t.MoveFirstBelow(c, a), 1);
  EXPECT_EQ(DumpTree(t), "0#0{12#1{12#3{12#4}} 12#2}");
  EXPECT_EQ(t.MoveAfter(a, b), 1);
  EXPECT_EQ(DumpTree(t), "0#0{12#2 12#1{12#3{12#4}}}");
  EXPECT_EQ(t.MoveLastBelow(b, 0), 1);
  EXPECT_EQ(DumpTree(t), "0#0{12#1{12#3{12#4}} 12#2}");
  EXPECT_EQ(t.MoveAfter(a, 0), 0);
  EXPECT_EQ(t.MoveFirstBelow(a, 99), 0);
  EXPECT_EQ(t.MoveFirstBelow(99, 0), 0);
  t._RemoveAt(b);
  EXPECT_EQ(t.MoveLastBelow(a, b), 0) << "a free parent";
}

TEST_F(JTreeTest, GrowsBy1024AndIsFullAt65535SlotsEvenWithFreeSlots) {
  for (int i = 1; i < 1024; ++i) ASSERT_NE(Add(0), 65535);
  EXPECT_EQ(t.capacity, 1024);
  EXPECT_EQ(Add(0), 1024);
  EXPECT_EQ(t.capacity, 2048) << "the 1025th append grows the array";
  LNODE line = N(LN_HLINE);
  while (t.count < 65535) ASSERT_NE(t.AddFirstBelow(line, 0), 65535);
  EXPECT_EQ(t.count, 65535);
  t._RemoveAt(7);
  LNODE n = N(LN_CHAR);
  EXPECT_EQ(t.AddLastBelow(n, 0), 65535);
  EXPECT_EQ(t.AddFirstBelow(n, 0), 65535);
  EXPECT_EQ(t.AddAfter(n, 8), 65535);
  EXPECT_EQ(t.freeHead, 7);
}

TEST_F(JTreeTest, FailedAllocationLeavesTheTreeUnchanged) {
  for (int i = 1; i < 1024; ++i) ASSERT_NE(Add(0), 65535);
  const uint16_t last = t.GetLastChildId(0);
  const auto before = DumpTree(t);
  QP_FailAfter(1, false);
  EXPECT_EQ(Add(0), 65535);
  QP_ClearFailure();
  EXPECT_EQ(DumpTree(t), before);
  EXPECT_EQ(t.GetNextId(last), 65535);
  EXPECT_EQ(t.capacity, 1024);
  EXPECT_EQ(t.count, 1024);
}

// ---- Walk ------------------------------------------------------------------

class Recorder : public JTreeClient {
 public:
  std::vector<std::string> log;
  uint16_t skipAt = 65535, stopEnterAt = 65535, stopLeaveAt = 65535;
  int32_t OnEnterNode(uint16_t id) override {
    log.push_back("+" + std::to_string(id));
    if (id == stopEnterAt) return WALK_STOP;
    if (id == skipAt) return WALK_SKIP;
    return 7;  // any other value acts like WALK_CONTINUE
  }
  int32_t OnLeaveNode(uint16_t id) override {
    log.push_back("-" + std::to_string(id));
    return id == stopLeaveAt ? WALK_STOP : WALK_SKIP;
  }
  std::string Joined() const {
    std::string s;
    for (const auto& e : log) s += e + " ";
    return s;
  }
};

TEST_F(JTreeTest, WalkVisitsDepthFirstWithSkipAndStop) {
  const uint16_t a = Add(0), b = Add(0);
  Add(a);
  Add(b);
  struct Case {
    const char* name;
    uint16_t skip, stopEnter, stopLeave;
    const char* expected;
    WalkResult result;
  } cases[] = {
      {"plain", 65535, 65535, 65535, "+0 +1 +3 -3 -1 +2 +4 -4 -2 -0 ", WalkResult::kCompleted},
      {"skip", a, 65535, 65535, "+0 +1 +2 +4 -4 -2 -0 ", WalkResult::kCompleted},
      {"stop deep", 65535, 3, 65535, "+0 +1 +3 ", WalkResult::kStopped},
      {"stop on leave", 65535, 65535, a, "+0 +1 +3 -3 -1 ", WalkResult::kStopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r;
    r.skipAt = c.skip;
    r.stopEnterAt = c.stopEnter;
    r.stopLeaveAt = c.stopLeave;
    EXPECT_EQ(RunWalk(&t, &r), c.result);
    EXPECT_EQ(r.Joined(), c.expected);
    EXPECT_EQ(t.client, nullptr) << "the previous client is restored";
  }
}

TEST(JTreeWalk, RootOnlyAndEmptyTree) {
  LTree t;
  Recorder r;
  EXPECT_EQ(RunWalk(&t, &r), WalkResult::kNotStarted);
  EXPECT_TRUE(r.log.empty());
  LNODE n = N(LN_ROOT);
  t.AddRoot(n);
  EXPECT_EQ(RunWalk(&t, &r), WalkResult::kCompleted);
  EXPECT_EQ(r.Joined(), "+0 -0 ");
}

// A visitor that removes the node it visits (answering WALK_SKIP) and
// appends children to the next one: the walk goes on with the sibling
// that followed, and visits children added during OnEnterNode.
class Mutator : public JTreeClient {
 public:
  LTree* t = nullptr;
  std::vector<uint16_t> entered;
  int32_t OnEnterNode(uint16_t id) override {
    entered.push_back(id);
    if (id == 1) {
      t->_RemoveAt(id);
      return WALK_SKIP;
    }
    if (id == 2) {
      LNODE n = LNode(LN_CHAR, R(0, 0, 0, 0));
      t->AddLastBelow(n, id);
    }
    return WALK_CONTINUE;
  }
};

TEST_F(JTreeTest, WalkToleratesRemovalOfTheVisitedNodeAndSeesNewChildren) {
  Add(0);
  Add(0);
  Mutator m;
  m.t = &t;
  EXPECT_EQ(RunWalk(&t, &m), WalkResult::kCompleted);
  // Node 1 is removed; its freed id is reused for the child added under 2.
  EXPECT_EQ(m.entered, (std::vector<uint16_t>{0, 1, 2, 1}));
}

// A pass run from inside another pass's OnEnterNode leaves the outer
// visitor installed again.
class Inner : public JTreeClient {
 public:
  int visits = 0;
  int32_t OnEnterNode(uint16_t) override {
    ++visits;
    return WALK_CONTINUE;
  }
};
class Outer : public JTreeClient {
 public:
  LTree* t = nullptr;
  Inner inner;
  bool restored = true;
  int32_t OnEnterNode(uint16_t id) override {
    if (id == 1) {
      RunWalk(t, &inner, 0);
      restored = restored && t->client == this;
    }
    return WALK_CONTINUE;
  }
};

TEST_F(JTreeTest, NestedPassRestoresTheOuterClient) {
  Add(0);
  Add(0);
  Outer o;
  o.t = &t;
  EXPECT_EQ(RunWalk(&t, &o), WalkResult::kCompleted);
  EXPECT_TRUE(o.restored);
  EXPECT_EQ(o.inner.visits, 3);
}

}  // namespace

namespace {

// A node is never moved into its own subtree: the move is refused and the
// tree stays as it was (it would otherwise be cut off and close a cycle).
TEST_F(JTreeTest, MovesIntoTheNodesOwnSubtreeAreRefused) {
  const uint16_t a = Add(0), b = Add(0);
  const uint16_t a1 = Add(a);
  const uint16_t a11 = Add(a1);
  const std::string before = DumpTree(t);
  struct Case {
    const char* name;
    int (LTree::*move)(uint16_t, uint16_t);
    uint16_t node, target;
  } cases[] = {
      {"first below itself", &LTree::MoveFirstBelow, a, a},
      {"last below its child", &LTree::MoveLastBelow, a, a1},
      {"first below its grandchild", &LTree::MoveFirstBelow, a, a11},
      {"after itself", &LTree::MoveAfter, a, a},
      {"after its grandchild", &LTree::MoveAfter, a, a11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((t.*c.move)(c.node, c.target), 0);
    EXPECT_EQ(DumpTree(t), before);
  }
  EXPECT_EQ(t.MoveLastBelow(a1, b), 1) << "moving a descendant out is fine";
  EXPECT_EQ(DumpTree(t), "0#0{12#1 12#2{12#3{12#4}}}");
}

}  // namespace

namespace {

int Pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A random tree of up to 40 nodes built by insertions at random places,
// some removed again; now and then a parent or prev link is overwritten,
// as a damaged tree would have it (a next link closing a loop would hold
// up every search for a last child, moved node by node or not).
void BuildRandomTree(LTree& t, std::mt19937& rng) {
  LNODE root = N(LN_ROOT);
  ASSERT_TRUE(t.AddRoot(root));
  const int nodes = Pick(rng, 1, 40);
  for (int i = 0; i < nodes; ++i) {
    LNODE n = LNode(LN_HLINE, R(i, 0, i, 0));
    const uint16_t at = static_cast<uint16_t>(Pick(rng, 0, t.count - 1));
    const int how = Pick(rng, 0, 2);
    if (how == 0) t.AddLastBelow(n, at);
    else if (how == 1) t.AddFirstBelow(n, at);
    else t.AddAfter(n, at);
  }
  const int removed = Pick(rng, 0, 2);
  for (int i = 0; i < removed && t.count > 1; ++i) t._RemoveAt(static_cast<uint16_t>(Pick(rng, 1, t.count - 1)));
  if (t.count > 1 && Pick(rng, 0, 3) == 0) {
    auto& s = t.entries[Pick(rng, 1, t.count - 1)];
    uint16_t* links[] = {&s.parent, &s.prev};
    *links[Pick(rng, 0, 1)] = static_cast<uint16_t>(Pick(rng, 0, t.count));
  }
}

// A run moved at once leaves the tree that moving its nodes one after the
// other leaves (the first to the end of the destination, each further one
// after the one before), or, when refused, the tree as it was.
TEST(JTreeRun, MovingARunAtOnceEqualsMovingItNodeByNode) {
  std::mt19937 rng(7);
  int moved = 0, refused = 0;
  for (int i = 0; i < 20000; ++i) {
    SCOPED_TRACE(::testing::Message() << "tree " << i);
    std::mt19937 again = rng;
    LTree run, single;
    BuildRandomTree(run, rng);
    BuildRandomTree(single, again);
    const uint16_t first = static_cast<uint16_t>(Pick(rng, 0, run.count));
    // The run: up to six steps along next links; now and then an end
    // that is not on the chain.
    std::vector<uint16_t> chain = {first};
    const int steps = Pick(rng, 0, 6);
    while (static_cast<int>(chain.size()) <= steps && run.IsLive(chain.back()) &&
           run.IsLive(run.entries[chain.back()].next))
      chain.push_back(run.entries[chain.back()].next);
    const uint16_t last =
        Pick(rng, 0, 9) == 0 ? static_cast<uint16_t>(Pick(rng, 0, run.count)) : chain.back();
    // The destination: anywhere, often the run's parent or next to it.
    const int where = Pick(rng, 0, 3);
    const uint16_t parent =
        where == 0 && run.IsLive(first) ? run.entries[first].parent
        : where == 1 && run.IsLive(first) && run.IsLive(run.entries[first].parent)
            ? run.entries[run.entries[first].parent].next
            : static_cast<uint16_t>(Pick(rng, 0, run.count));
    const int32_t n = run.MoveRunLastBelow(first, last, parent);
    if (n == 0) {
      ++refused;
      ASSERT_EQ(dstest::FirstTreeDifference(run, single), "");
      continue;
    }
    ++moved;
    chain.resize(1);  // the run as the tree links it
    while (chain.back() != last && static_cast<int32_t>(chain.size()) < run.count)
      chain.push_back(single.entries[chain.back()].next);
    ASSERT_EQ(chain.back(), last);
    ASSERT_EQ(n, static_cast<int32_t>(chain.size()));
    ASSERT_EQ(single.MoveLastBelow(chain[0], parent), 1);
    for (size_t k = 1; k < chain.size(); ++k) ASSERT_EQ(single.MoveAfter(chain[k], chain[k - 1]), 1);
    ASSERT_EQ(dstest::FirstTreeDifference(run, single), "");
  }
  EXPECT_GT(moved, 5000);
  EXPECT_GT(refused, 2000);
}

}  // namespace

namespace {

// Appends after a node just made, with its next link 65535, take the slots
// (free list first, then new ones, growing in small steps), links and
// growth that AddAfter takes, also when storage is refused part way.
TEST(JTreeAppendEnd, AppendingAtAnOpenEndEqualsAddAfter) {
  std::mt19937 rng(11);
  int refusedRuns = 0, grown = 0;
  for (int i = 0; i < 5000; ++i) {
    SCOPED_TRACE(::testing::Message() << "tree " << i);
    std::mt19937 again = rng;
    LTree fast, plain;
    fast.growBy = plain.growBy = 4;
    fast.minCapacity = plain.minCapacity = 4;
    BuildRandomTree(fast, rng);
    BuildRandomTree(plain, again);
    const uint16_t parent = static_cast<uint16_t>(Pick(rng, 0, fast.count - 1));
    const int appends = Pick(rng, 0, 12);
    const int failAt = Pick(rng, 0, 12);  // the append whose storage is refused
    const int32_t capacity = fast.capacity;
    LNODE n = LNode(LN_CHAR, R(1, 2, 3, 4));
    uint16_t lastFast = fast.AddLastBelow(n, parent);
    uint16_t lastPlain = plain.AddLastBelow(n, parent);
    ASSERT_EQ(lastFast, lastPlain);
    if (lastFast == ds::kNoNode || fast.entries[lastFast].next != ds::kNoNode) continue;
    for (int k = 0; k < appends; ++k) {
      n.setCharCode(static_cast<uint16_t>(k));
      if (k == failAt) QP_FailAfter(1, false);
      const uint16_t a = fast.AddAfterEnd(n, lastFast);
      if (k == failAt) QP_FailAfter(1, false);
      const uint16_t b = plain.AddAfter(n, lastPlain);
      QP_ClearFailure();
      ASSERT_EQ(a, b);
      ASSERT_EQ(dstest::FirstTreeDifference(fast, plain), "");
      ASSERT_EQ(fast.freeHead, plain.freeHead);
      ASSERT_EQ(fast.capacity, plain.capacity);
      if (a == ds::kNoNode) {
        ++refusedRuns;
        break;
      }
      lastFast = a;
      lastPlain = b;
    }
    if (fast.capacity > capacity) ++grown;
  }
  EXPECT_GT(refusedRuns, 100);
  EXPECT_GT(grown, 1000);
}

}  // namespace
