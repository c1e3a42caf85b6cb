// Stream form of the documents: byte layout, exact round trips, and
// readers that survive short, corrupted and memory-starved input.
#include "stream/DocStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/QPMemory.h"
#include "support/Fixtures.h"

namespace {

using dstest::DumpTree;
using dstest::R;

// The id that means "no slot" in links and in the free head. Ids are 16 bits wide, so giving up
// this one value leaves 0 to 65534, which is why a full tree has 65535 slots.
constexpr uint16_t kNone = 65535;

template <typename Obj>
std::string Bytes(const Obj& obj) {
  std::ostringstream os;
  os << obj;
  return os.str();
}

// A stream buffer that cannot seek, like a pipe.
class PipeBuf : public std::streambuf {
 public:
  // The get area must point into data_, because the parameter has already been moved from. Seeking
  // is not overridden and the base class answers it with failure, so a reader cannot learn the
  // length in advance. The whole string is a single get area, and after its last byte the default
  // underflow reports the end of the stream.
  explicit PipeBuf(std::string s) : data_(std::move(s)) {
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }

 private:
  std::string data_;
};

// Every slot of two trees is the same: links and record bytes.
template <typename Tree>
void ExpectSameSlots(const Tree& a, const Tree& b) {
  // A fatal assertion leaves only this helper and the caller goes on, but it does keep the loop
  // below from reading past the end of the shorter slot array.
  ASSERT_EQ(a.count, b.count);
  EXPECT_EQ(a.freeHead, b.freeHead);
  for (int32_t i = 0; i < a.count; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    EXPECT_EQ(a.entries[i].parent, b.entries[i].parent);
    EXPECT_EQ(a.entries[i].prev, b.entries[i].prev);
    EXPECT_EQ(a.entries[i].next, b.entries[i].next);
    EXPECT_EQ(a.entries[i].firstChild, b.entries[i].firstChild);
    EXPECT_EQ(0, std::memcmp(&a.entries[i].record, &b.entries[i].record,
                             sizeof a.entries[i].record));
  }
}

// Page, two regions with lines and characters; a line subtree and a
// character removed, so the free list holds several slots.
void BuildXod(XOD& xod) {
  xod.resolution = 300;
  xod.pageWidth = 2480;
  xod.pageHeight = 3508;
  XTree& t = xod.tree;
  XNODE page;
  page.setKind(XN_PAGE);
  page.setPageInfo(0xA1B2C3D4u);
  ASSERT_TRUE(t.AddRoot(page));
  XNODE reg = dstest::XRegion(XN_HREGION, R(10, 10, 500, 300), 0);
  const uint16_t r1 = t.AddLastBelow(reg, 0);
  const uint16_t r2 = t.AddLastBelow(reg, 0);
  XNODE line = dstest::XLine(XN_HLINE, R(10, 10, 500, 40), 200, 240);
  const uint16_t l1 = t.AddLastBelow(line, r1);
  const uint16_t l2 = t.AddLastBelow(line, r1);
  const uint16_t l3 = t.AddLastBelow(line, r2);
  XNODE ch = dstest::XChar(u'A', R(10, 10, 30, 40));
  t.AddLastBelow(ch, l1);
  const uint16_t c2 = t.AddLastBelow(ch, l2);
  t.AddLastBelow(ch, l3);
  t.AddLastBelow(ch, l3);
  t._RemoveAt(l3);
  t._RemoveAt(c2);
}

void BuildSld(SLD& sld) {
  sld.resolution = 200;
  sld.pageWidth = 1700;
  sld.pageHeight = 2200;
  LTree& t = sld.tree;
  LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
  ASSERT_TRUE(t.AddRoot(root));
  LNODE blk = dstest::LNode(LN_HTEXTBLOCK, R(5, 5, 400, 100));
  blk.setPrevNeighbor(kNone);
  const uint16_t b = t.AddLastBelow(blk, 0);
  LNODE line = dstest::LLine(LN_HLINE, R(5, 5, 400, 30), 140, 200, 3);
  const uint16_t l = t.AddLastBelow(line, b);
  LNODE ch = dstest::LChar(u'x', R(5, 5, 20, 30));
  t.AddLastBelow(ch, l);
  const uint16_t gone = t.AddLastBelow(ch, l);
  t._RemoveAt(gone);
}

// The tag goes into charInfoA whatever the kind is, so that records of one list can be told apart
// after a round trip.
JNODE Rec(uint16_t kind, int32_t tag) {
  JNODE j;
  j.setKind(kind);
  j.setCharInfoA(tag);
  return j;
}

TEST(DocStream, EmptyXodIsPageNumbersThenNoFreeSlotAndNoSlots) {
  XOD xod;
  xod.resolution = 300;
  xod.pageWidth = -2;
  xod.pageHeight = 0x01020304;
  const std::string s = Bytes(xod);
  // Three 32-bit numbers with the low byte first (300 is 0x12C, hence 2c 01 00 00), then the
  // 16-bit free head and the 16-bit slot count. The length must be passed, because a string made
  // from the bare literal would end at its first zero byte, after two bytes.
  const std::string expected("\x2c\x01\x00\x00"
                             "\xfe\xff\xff\xff"
                             "\x04\x03\x02\x01"
                             "\xff\xff\x00\x00",
                             16);
  EXPECT_EQ(s, expected);

  XOD back;
  std::istringstream is(s);
  is >> back;
  EXPECT_FALSE(is.fail());
  EXPECT_EQ(back.resolution, 300);
  EXPECT_EQ(back.pageWidth, -2);
  EXPECT_EQ(back.pageHeight, 0x01020304);
  EXPECT_EQ(back.tree.count, 0);
  EXPECT_EQ(back.tree.freeHead, kNone);
}

TEST(DocStream, RecordsAreTheirRawBytesReservedBytesIncluded) {
  // Instantiated once for each record type. Inside the lambda, Rec is the type of the record and
  // hides the helper function of the same name.
  auto check = [](auto rec) {
    using Rec = decltype(rec);
    // The pattern climbs from 0x81, up to 0xB8 in the 56-byte record. No byte is zero and no two
    // are alike, so a skipped, swapped or cleared byte shows, wherever it lies.
    for (size_t i = 0; i < sizeof rec.bytes_; ++i) rec.bytes_[i] = static_cast<uint8_t>(0x81 + i);
    const std::string s = Bytes(rec);
    ASSERT_EQ(s.size(), sizeof rec.bytes_);
    EXPECT_EQ(0, std::memcmp(s.data(), rec.bytes_, s.size()));
    Rec back;
    std::istringstream is(s);
    is >> back;
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(0, std::memcmp(back.bytes_, rec.bytes_, sizeof rec.bytes_));
    // A short record leaves the target alone.
    Rec untouched;
    // One byte is missing, for example 47 of 48 are there. A reader that filled the target
    // directly would leave a nonzero kind in it, so the kind of 0 below shows that nothing was
    // copied before the read was complete.
    std::istringstream shortIs(s.substr(0, s.size() - 1));
    shortIs >> untouched;
    EXPECT_TRUE(shortIs.fail());
    EXPECT_EQ(untouched.kind(), 0);
  };
  {
    SCOPED_TRACE("tagXNODE, 48 bytes");
    check(tagXNODE{});
  }
  {
    SCOPED_TRACE("LNODE, 56 bytes");
    check(LNODE{});
  }
  {
    SCOPED_TRACE("JNODE, 32 bytes");
    check(JNODE{});
  }
}

TEST(DocStream, XodRoundTripKeepsIdsAndFreeList) {
  XOD xod;
  BuildXod(xod);
  const std::string s = Bytes(xod);
  // 12 bytes of page numbers, 4 for the free head and the count, then 56 for each slot: a 48-byte
  // record and four 16-bit links. Freed slots are written too, so the ten slots of the fixture
  // make 576 bytes.
  EXPECT_EQ(s.size(), 12u + 4u + static_cast<size_t>(xod.tree.count) * 56u);

  XOD back;
  std::istringstream is(s);
  is >> back;
  ASSERT_FALSE(is.fail());
  EXPECT_EQ(back.resolution, 300);
  EXPECT_EQ(back.pageWidth, 2480);
  EXPECT_EQ(back.pageHeight, 3508);
  ExpectSameSlots(xod.tree, back.tree);
  EXPECT_EQ(DumpTree(back.tree), DumpTree(xod.tree));
  EXPECT_EQ(back.tree.capacity, 1024) << "room by the growth rule";

  // The next insertions reuse the same freed ids on both sides.
  XNODE ch = dstest::XChar(u'B', R(0, 0, 1, 1));
  // Four insertions use up exactly the four free slots, so the whole order of the free list is
  // compared and not just its head.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(back.tree.AddLastBelow(ch, 1), xod.tree.AddLastBelow(ch, 1));
  }
}

TEST(DocStream, SldRoundTripAndPageNumbersClearedBeforeReading) {
  SLD sld;
  BuildSld(sld);
  const std::string s = Bytes(sld);
  EXPECT_EQ(s.size(), 12u + 4u + static_cast<size_t>(sld.tree.count) * 64u);

  SLD back;
  BuildSld(back);
  // The target starts with different contents: dropping block 1 takes its line and character
  // along, which leaves the root alone and a longer free list. Whatever the reader failed to
  // replace would differ from the source.
  back.tree._RemoveAt(1);
  std::istringstream is(s);
  is >> back;
  ASSERT_FALSE(is.fail());
  EXPECT_EQ(back.resolution, 200);
  EXPECT_EQ(back.pageWidth, 1700);
  EXPECT_EQ(back.pageHeight, 2200);
  ExpectSameSlots(sld.tree, back.tree);

  SLD truncated;
  BuildSld(truncated);
  // Six bytes cover the resolution and half of the page width. The fixture had set the width to
  // 1700, so the 0 expected below can only come from the reader.
  std::istringstream shortIs(s.substr(0, 6));
  shortIs >> truncated;
  EXPECT_TRUE(shortIs.fail());
  EXPECT_EQ(truncated.pageWidth, 0) << "page numbers are zeroed before they are read";
  EXPECT_EQ(truncated.tree.count, 0);
}

TEST(DocStream, ReadingFewerSlotsIntoABiggerTreeLeavesExactlyThose) {
  XOD small;
  XNODE page;
  ASSERT_TRUE(small.tree.AddRoot(page));
  XNODE reg = dstest::XRegion(XN_VREGION, R(1, 2, 3, 4));
  small.tree.AddLastBelow(reg, 0);

  XOD big;
  BuildXod(big);
  ASSERT_GT(big.tree.count, 2);
  std::istringstream is(Bytes(small));
  is >> big;
  ASSERT_FALSE(is.fail());
  // The old tree had ten slots and the free head 7. A head left over from it would point outside
  // the two slots that remain, so it must be replaced together with the count.
  EXPECT_EQ(big.tree.count, 2);
  EXPECT_EQ(big.tree.freeHead, kNone);
  EXPECT_EQ(DumpTree(big.tree), "0#0{2#1}");
}

TEST(DocStream, TreeWithRemovedRootRoundTrips) {
  XOD xod;
  BuildXod(xod);
  // Removing the root takes everything below it along. What has to survive the trip is then a tree
  // without a live node, just free slots and the order in which they are chained.
  xod.tree._RemoveAt(0);
  XOD back;
  std::istringstream is(Bytes(xod));
  is >> back;
  ASSERT_FALSE(is.fail());
  ExpectSameSlots(xod.tree, back.tree);
}

TEST(DocStream, UdaIsWrittenInReverseIndexOrder) {
  UDA uda;
  ASSERT_EQ(uda.Add(Rec(NODE_PAGE, 0xA)), 0);
  ASSERT_EQ(uda.Add(Rec(NODE_LINE, 0xB)), 1);
  ASSERT_EQ(uda.Add(Rec(NODE_CHAR, 0xC)), 2);
  const std::string s = Bytes(uda);
  // A 32-bit count comes first, then the records without links between them: 4 + 3 * 32 = 100
  // bytes. The order c, b, a below means that a reader has to turn the list around again.
  ASSERT_EQ(s.size(), 4u + 3u * 32u);
  EXPECT_EQ(s.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
  const std::string c = Bytes(uda[2]), b = Bytes(uda[1]), a = Bytes(uda[0]);
  EXPECT_EQ(s.substr(4), c + b + a);

  auto expectRestored = [&](std::istream& is) {
    UDA back;
    // A record that is already in the target must disappear. If the reader appended, the count
    // would be 4 and not 3.
    back.Add(Rec(NODE_WORD, 99));
    is >> back;
    ASSERT_FALSE(is.fail());
    ASSERT_EQ(back.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(0, std::memcmp(back[i].bytes_, uda[i].bytes_, 32)) << "index " << i;
  };
  {
    SCOPED_TRACE("seekable stream");
    std::istringstream is(s);
    expectRestored(is);
  }
  {
    SCOPED_TRACE("stream that cannot seek");
    PipeBuf buf(s);
    std::istream is(&buf);
    expectRestored(is);
  }
}

TEST(DocStream, UdaLongerThanOneChunkFromAPipe) {
  UDA uda;
  // The tag equals the index, so a group of records put back in the wrong place or order is
  // noticed at the first wrong element. The 5000 records take 160000 bytes.
  for (int32_t i = 0; i < 5000; ++i) ASSERT_EQ(uda.Add(Rec(NODE_CHAR, i)), i);
  PipeBuf buf(Bytes(uda));
  std::istream is(&buf);
  UDA back;
  is >> back;
  ASSERT_FALSE(is.fail());
  ASSERT_EQ(back.GetCount(), 5000);
  for (int32_t i = 0; i < 5000; ++i) ASSERT_EQ(back[i].charInfoA(), i);
}

TEST(DocStream, BadUdaCountsFailWithoutAskingForStorage) {
  struct Case {
    const char* name;
    int32_t count;
    bool pipe;
  };
  const Case cases[] = {
      {"negative", -1, false},
      {"most negative", INT32_MIN, true},
      {"more records than the stream holds", INT32_MAX, false},
      {"more than the stream holds, from a pipe", 3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s(4, '\0');
    const uint32_t u = static_cast<uint32_t>(c.count);
    // The count is laid down by hand with the low byte first: 3000 is 0xBB8 and gives b8 0b 00 00,
    // and -1 gives four ff bytes. The shifts work on the unsigned copy so that negative counts are
    // split up in a defined way.
    for (int k = 0; k < 4; ++k) s[k] = static_cast<char>((u >> (8 * k)) & 0xFF);
    // 64 bytes are room for just two records, so 3000 and INT32_MAX both promise more than
    // follows.
    s += std::string(64, '\x11');
    const int64_t live = QP_LiveBlocks();
    QP_ResetCounters();
    UDA back;
    back.Add(Rec(NODE_PAGE, 1));
    PipeBuf buf(s);
    std::istream pipe(&buf);
    std::istringstream ss(s);
    std::istream& is = c.pipe ? pipe : ss;
    is >> back;
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(back.GetCount(), 0);
    // The live count was taken before the list existed, and the list is still in scope here. The
    // failed read must therefore have released even the storage of the record added beforehand.
    EXPECT_EQ(QP_LiveBlocks(), live);
    // Only a stream that can seek lets the reader compare the count with the bytes left before it
    // allocates. From a pipe the shortage may show only while reading, so allocations are not
    // counted there.
    if (!c.pipe) {
      EXPECT_EQ(QP_AllocationCount(), 1) << "only the record added above";
    }
  }
}

// Every prefix of a document's stream fails the reader and leaves the
// document empty without leaking storage.
TEST(DocStream, TruncatedStreamsFailAtEveryLength) {
  XOD xod;
  BuildXod(xod);
  SLD sld;
  BuildSld(sld);
  UDA uda;
  for (int32_t i = 0; i < 3; ++i) uda.Add(Rec(NODE_CHAR, i));

  struct Doc {
    const char* name;
    std::string bytes;
    // Fills a document, reads into it and tells whether it came out empty. Starting from a filled
    // one matters, since a new document would look empty even if the reader never cleared it.
    std::function<bool(std::istream&)> readAndCheckEmpty;
  };
  const Doc docs[] = {
      {"XOD", Bytes(xod),
       [](std::istream& is) {
         XOD d;
         BuildXod(d);
         is >> d;
         return d.tree.count == 0 && d.tree.entries == nullptr;
       }},
      {"SLD", Bytes(sld),
       [](std::istream& is) {
         SLD d;
         BuildSld(d);
         is >> d;
         return d.tree.count == 0 && d.tree.entries == nullptr;
       }},
      {"UDA", Bytes(uda),
       [](std::istream& is) {
         UDA d;
         d.Add(Rec(NODE_PAGE, 7));
         is >> d;
         return d.GetCount() == 0;
       }},
  };
  for (const Doc& d : docs) {
    SCOPED_TRACE(d.name);
    const int64_t live = QP_LiveBlocks();
    for (size_t len = 0; len < d.bytes.size(); ++len) {
      std::istringstream is(d.bytes.substr(0, len));
      // The document lives inside the call and is gone when it returns, so a block count above the
      // starting value is a leak. The full length is left out of the loop because that read
      // succeeds.
      const bool empty = d.readAndCheckEmpty(is);
      ASSERT_TRUE(is.fail()) << "prefix of " << len << " bytes";
      ASSERT_TRUE(empty) << "prefix of " << len << " bytes";
      ASSERT_EQ(QP_LiveBlocks(), live) << "prefix of " << len << " bytes";
    }
  }
}

// Corrupted links, each a small change to the fixture of BuildXod: root 0;
// regions 1, 2; lines 3, 4 under region 1; character 6 under line 3; the
// free list 7, 5, 8, 9 (the character of line 4, then the removed line of
// region 2 with its two characters).
TEST(DocStream, CorruptedLinksAreRejected) {
  XOD ref;
  BuildXod(ref);
  // Ids of the fixture, checked so the cases below stay meaningful.
  ASSERT_EQ(DumpTree(ref.tree), "0#0{1#1{5#3{7#6} 5#4} 1#2}");
  ASSERT_EQ(ref.tree.freeHead, 7);
  ASSERT_EQ(ref.tree.entries[7].next, 5);
  ASSERT_EQ(ref.tree.entries[5].next, 8);
  ASSERT_EQ(ref.tree.entries[8].next, 9);
  ASSERT_EQ(ref.tree.entries[9].next, kNone);

  struct Case {
    const char* name;
    std::function<void(XTree&)> corrupt;
  };
  const Case cases[] = {
      {"parent out of range", [](XTree& t) { t.entries[3].parent = 200; }},
      {"first child out of range", [](XTree& t) { t.entries[6].firstChild = 99; }},
      {"next out of range", [](XTree& t) { t.entries[4].next = 1000; }},
      {"link to a free slot", [](XTree& t) { t.entries[4].firstChild = 8; }},
      {"child names another parent", [](XTree& t) { t.entries[6].parent = 4; }},
      {"prev and next do not pair", [](XTree& t) { t.entries[4].prev = 1; }},
      {"second child claims to be first", [](XTree& t) { t.entries[4].prev = kNone; }},
      {"root with a sibling", [](XTree& t) { t.entries[0].next = 1; }},
      {"root with a parent", [](XTree& t) { t.entries[0].parent = 2; }},
      {"cycle in children (node moved below its own child)",
       [](XTree& t) {
         // What moving region 1 to the end of its own line 3 would link.
         t.entries[0].firstChild = 2;
         t.entries[2].prev = kNone;
         // Every pair of links still agrees here: 6 and 1 name each other as neighbours, and 1
         // names 3 as its parent. Only a walk from the root shows the fault, since it meets 0 and
         // 2 and never reaches 1, 3, 4 and 6.
         t.entries[6].next = 1;
         t.entries[1].parent = 3;
         t.entries[1].prev = 6;
         t.entries[1].next = kNone;
       }},
      {"ring of siblings cut off from the parent",
       [](XTree& t) {
         t.entries[1].firstChild = kNone;
         // 3 and 4 now follow each other in both directions and still name region 1 as parent, so
         // neighbour checks pass. Following next from either of them would never end.
         t.entries[3].prev = 4;
         t.entries[4].next = 3;
       }},
      {"self-parent",
       [](XTree& t) {
         t.entries[3].firstChild = kNone;
         // Node 6 is its own parent and its own first child, so the parent and child links confirm
         // each other although nothing above leads to it.
         t.entries[6].parent = 6;
         t.entries[6].firstChild = 6;
       }},
      {"live slots below a free root", [](XTree& t) { t.entries[0].firstChild = 0; }},
      {"free slot with a parent", [](XTree& t) { t.entries[5].parent = 2; }},
      {"free-list cycle", [](XTree& t) { t.entries[9].next = 7; }},
      {"free list misses a slot", [](XTree& t) { t.entries[8].next = kNone; }},
      {"free list enters a live slot", [](XTree& t) { t.entries[8].next = 2; }},
      {"free head out of range", [](XTree& t) { t.freeHead = 500; }},
      {"free head on a live slot", [](XTree& t) { t.freeHead = 1; }},
  };
  const int64_t live = QP_LiveBlocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XOD bad;
    BuildXod(bad);
    // The damage is done in memory and then written out. This works because the writer passes
    // links on as they are, and it is the reader that has to refuse them.
    c.corrupt(bad.tree);
    std::istringstream is(Bytes(bad));
    XOD back;
    is >> back;
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(back.tree.count, 0);
    EXPECT_EQ(back.tree.entries, nullptr);
    EXPECT_EQ(back.tree.freeHead, kNone);
  }
  EXPECT_EQ(QP_LiveBlocks(), live);

  // An empty tree must not name a free slot either.
  std::istringstream is(std::string(12, '\0') + std::string("\x03\x00\x00\x00", 4));
  XOD back;
  is >> back;
  // The last four bytes are a free head of 3 and a count of 0, so the head names a slot that does
  // not exist. It must not be left in the document after the failure.
  EXPECT_TRUE(is.fail());
  EXPECT_EQ(back.tree.freeHead, kNone);
}

TEST(DocStream, DepthIsBoundedAt256LevelsBelowTheRoot) {
  auto chain = [](int levels) {
    XOD xod;
    XNODE n;
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
    EXPECT_TRUE(xod.tree.AddRoot(n));
    uint16_t at = 0;
    for (int k = 0; k < levels; ++k) at = xod.tree.AddFirstBelow(n, at);
    return Bytes(xod);
  };
  {
    std::istringstream is(chain(256));
    XOD back;
    is >> back;
    EXPECT_FALSE(is.fail());
    // 256 levels and the root make 257 slots. One more level, 258 slots, is refused below, which
    // pins the limit from both sides.
    EXPECT_EQ(back.tree.count, 257);
  }
  {
    std::istringstream is(chain(257));
    XOD back;
    is >> back;
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(back.tree.count, 0);
  }
}

// A full tree of 65535 slots in one wide fan: accepted, and the check is
// linear (a quadratic check would take minutes here).
TEST(DocStream, FullTreeRoundTrips) {
  SLD sld;
  LNODE n;
  ASSERT_TRUE(sld.tree.AddRoot(n));
  // Each new node goes right after the one before, so the loop never has to look for the end of
  // the growing row of siblings. It stops with ids 0 to 65534 in use, and 65535 is also the
  // largest count that 16 bits can hold.
  uint16_t last = sld.tree.AddFirstBelow(n, 0);
  while (sld.tree.count < 65535) last = sld.tree.AddAfter(n, last);
  SLD back;
  std::istringstream is(Bytes(sld));
  is >> back;
  ASSERT_FALSE(is.fail());
  EXPECT_EQ(back.tree.count, 65535);
  EXPECT_EQ(back.tree.GetLastChildId(0), 65534);
}

TEST(DocStream, AllocationFailureWhileReadingFailsTheStreamAndLeaksNothing) {
  XOD xod;
  BuildXod(xod);
  SLD sld;
  BuildSld(sld);
  UDA uda;
  for (int32_t i = 0; i < 3000; ++i) uda.Add(Rec(NODE_CHAR, i));
  // The streams are made before the sweep starts, so that the failing allocations fall into
  // reading and not into building or writing the fixtures.
  const std::string xs = Bytes(xod), ss = Bytes(sld), us = Bytes(uda);

  struct Case {
    const char* name;
    // Returns 0 for a complete read and 2 for a read that failed and left the document empty.
    std::function<int()> scenario;
  };
  const Case cases[] = {
      {"XOD",
       [&] {
         std::istringstream is(xs);
         XOD d;
         is >> d;
         if (!is.fail()) return 0;
         EXPECT_EQ(d.tree.count, 0);
         return 2;
       }},
      {"SLD",
       [&] {
         std::istringstream is(ss);
         SLD d;
         is >> d;
         if (!is.fail()) return 0;
         EXPECT_EQ(d.tree.count, 0);
         return 2;
       }},
      {"UDA",
       [&] {
         std::istringstream is(us);
         UDA d;
         is >> d;
         if (!is.fail()) return 0;
         EXPECT_EQ(d.GetCount(), 0);
         return 2;
       }},
      {"UDA from a pipe, several growth steps",
       [&] {
         PipeBuf buf(us);
         std::istream is(&buf);
         UDA d;
         is >> d;
         // A stream that looks good but yields fewer than 3000 records returns 1. This catches a
         // reader that takes a failed growth step for the end of the data.
         if (!is.fail()) return d.GetCount() == 3000 ? 0 : 1;
         EXPECT_EQ(d.GetCount(), 0);
         return 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GE(dstest::SweepAllocationFailures(c.scenario), 1);
  }
}

}  // namespace
