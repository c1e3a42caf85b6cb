// The exported entry points and the pipeline driver, through the C API.
#include "docstruct/docstruct.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/O2U.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

// A made-up address that is compared but never dereferenced. Together with a negative count, which
// no successful call returns, it shows whether a call wrote to its outputs.
QP_NODE_T* const kSentinelNodes = reinterpret_cast<QP_NODE_T*>(0x5A5A5A50);
constexpr int32_t kSentinelCount = -4242;

// Clearing the whole node first gives the unused bytes of the union a fixed value, so nodes made
// here can be compared byte by byte.
QP_NODE_T RawNode(uint16_t kind) {
  QP_NODE_T n;
  std::memset(&n, 0, sizeof n);
  n.kind = kind;
  return n;
}

// A small page: one text region with a line of five characters.
PageBuilder SmallPage() {
  PageBuilder b;
  b.Page(0xCAFEF00Du, -123).Region(REGION_HTEXT, R(100, 100, 600, 160));
  b.TextLine(u"Hello", 100, 110, 40, 40, 44);
  return b;
}

// Calls the entry point with the outputs pre-filled with sentinels.
int32_t Call(tagDSREQUEST& request) {
  // The outputs are filled again before each call, so a request can be used several times and each
  // call is judged by itself.
  request.outNodes = kSentinelNodes;
  request.outNodeCount = kSentinelCount;
  return UnderstandDocStruct(&request);
}

TEST(UnderstandDocStruct, SuccessHandsBackAnArrayThatStartsWithThePage) {
  for (int options : {0, 1, 2, 3, 0x8000}) {
    SCOPED_TRACE(options);
    PageBuilder b = SmallPage();
    // The input is copied before the call, so that the comparison further down can show a write to
    // any node.
    const std::vector<QP_NODE_T> input = b.nodes();
    // The width of 72480 does not fit the 16-bit field of the page node. Success is still
    // expected, with 72480 - 65536 = 6944 in the output.
    tagDSREQUEST request = b.Request(70000 + 2480, 3508, 300, static_cast<uint16_t>(options));
    ASSERT_EQ(Call(request), DS_OK);
    ASSERT_NE(request.outNodes, kSentinelNodes);
    ASSERT_NE(request.outNodes, nullptr);
    ASSERT_GE(request.outNodeCount, 1);
    const QP_NODE_T& page = request.outNodes[0];
    EXPECT_EQ(page.kind, NODE_PAGE);
    EXPECT_EQ(page.u.page.pageInfo, 0xCAFEF00Du);
    EXPECT_EQ(page.u.page.pageInfo2, -123);
    EXPECT_EQ(page.u.page.pageWidth, static_cast<uint16_t>(70000 + 2480)) << "low 16 bits";
    EXPECT_EQ(page.u.page.pageHeight, 3508);
    EXPECT_EQ(page.u.page.resolution, 300);
    EXPECT_EQ(std::memcmp(input.data(), b.nodes().data(), input.size() * sizeof(QP_NODE_T)), 0)
        << "the input is never written";
    EXPECT_EQ(SafeFreeNodes(request.outNodes), 0);
  }
}

TEST(UnderstandDocStruct, AnEmptyDescriptionGivesThePageAlone) {
  PageBuilder b;
  tagDSREQUEST request = b.Request(1000, 2000, 200);
  // A description without nodes arrives as a null pointer. With no count beside it this is a valid
  // request, not an error, and the page node is made from the request's own numbers.
  ASSERT_EQ(request.nodes, nullptr);
  ASSERT_EQ(Call(request), DS_OK);
  ASSERT_EQ(request.outNodeCount, 1);
  EXPECT_EQ(request.outNodes[0].kind, NODE_PAGE);
  EXPECT_EQ(request.outNodes[0].u.page.resolution, 200);
  EXPECT_EQ(SafeFreeNodes(request.outNodes), 0);
}

TEST(UnderstandDocStruct, OnlyPlacedCharactersAreOutputAndNeverCarriageReturns) {
  PageBuilder b;
  b.Page().Line().Char('x', R(0, 0, 10, 10));      // before the first region
  b.Region(REGION_HTEXT, R(0, 0, 1000, 1000));
  b.Char('y', R(0, 0, 10, 10));                     // before the first line
  b.Line().Char('a', R(100, 100, 120, 130), 0x77).Char('b', R(122, 100, 142, 130));
  b.Char(13, R(144, 100, 150, 130)).Char('c', R(152, 100, 172, 130));
  // Of the seven characters given, x and y have no line inside a region to go to, and code 13 is
  // dropped although it stands in the middle of a line. That leaves a, b, c and d in their order.
  b.Char('d', R(174, 100, 194, 130));
  tagDSREQUEST request = b.Request(1000, 1000);
  ASSERT_EQ(Call(request), DS_OK);
  std::u16string codes;
  const QP_NODE_T* first = nullptr;
  for (int32_t i = 0; i < request.outNodeCount; ++i) {
    const QP_NODE_T& n = request.outNodes[i];
    if (n.kind != NODE_CHAR) continue;
    // This points into the output array, so it may be used only until the array is freed at the
    // end of the test.
    if (first == nullptr) first = &n;
    codes.push_back(static_cast<char16_t>(n.u.chr.charCode));
  }
  EXPECT_EQ(codes, u"abcd");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dstest::ToString(first->u.chr.rect), "(100,100,120,130)");
  EXPECT_EQ(first->u.chr.charInfoB, 0x77);
  EXPECT_EQ(SafeFreeNodes(request.outNodes), 0);
}

// One description and the return code it must lead to. In the table below, 3 goes with node kinds
// that may not appear in the input, and 5 with known nodes in a place where they do not belong or
// with an unknown region type.
struct ErrorCase {
  const char* name;
  std::function<void(PageBuilder&)> input;
  int32_t code;
};

TEST(UnderstandDocStruct, RejectedDescriptionsLeaveTheOutputsAlone) {
  const QP_RECT_T box = R(0, 0, 100, 100);
  const ErrorCase cases[] = {
      {"a word node first", [](PageBuilder& b) { b.Raw(RawNode(NODE_WORD)); }, 3},
      {"a kind of 8 in the middle",
       [&](PageBuilder& b) {
         b.Page().Raw(RawNode(8)).Region(REGION_HTEXT, box).Line().Char('a', box);
       },
       3},
      {"a word node as the very last node",
       [&](PageBuilder& b) {
         // Everything before the last node is valid, so the error shows up only after a whole page
         // has been taken in. That work must still be discarded.
         b.Page().Region(REGION_HTEXT, box).Line().Char('a', box).Raw(RawNode(NODE_WORD));
       },
       3},
      {"the largest kind", [](PageBuilder& b) { b.Page().Raw(RawNode(0xFFFF)); }, 3},
      {"a cell before any table", [&](PageBuilder& b) { b.Page().Cell(box); }, 5},
      {"a cell in a text region",
       [&](PageBuilder& b) { b.Region(REGION_HTEXT, box).Cell(box); }, 5},
      {"a line right after a table region",
       [&](PageBuilder& b) { b.Region(REGION_TABLE, box).Line().Char('a', box); }, 5},
      {"a line in a picture region",
       [&](PageBuilder& b) { b.Region(REGION_PICTURE, box).Line(); }, 5},
      {"a region type outside the format",
       [&](PageBuilder& b) { b.Region(7, box).Line().Char('a', box); }, 5},
  };
  const int64_t baseline = QP_LiveBlocks();
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageBuilder b;
    c.input(b);
    tagDSREQUEST request = b.Request(1000, 1000);
    EXPECT_EQ(Call(request), c.code);
    EXPECT_EQ(request.outNodes, kSentinelNodes);
    EXPECT_EQ(request.outNodeCount, kSentinelCount);
    // The builder and the request are still alive here, so the baseline is matched only if the
    // call itself gave back whatever it had allocated.
    EXPECT_EQ(QP_LiveBlocks(), baseline) << "nothing outlives a failed call";
  }
}

TEST(UnderstandDocStruct, BadRequests) {
  EXPECT_EQ(UnderstandDocStruct(nullptr), DS_ERR_BAD_ORDER);

  PageBuilder b = SmallPage();
  tagDSREQUEST request = b.Request(1000, 1000);
  // The positive node count from the builder stays in place, so the request now promises nodes
  // that it does not carry.
  request.nodes = nullptr;
  EXPECT_EQ(Call(request), DS_ERR_BAD_ORDER) << "a count without nodes";
  EXPECT_EQ(request.outNodes, kSentinelNodes);
  EXPECT_EQ(request.outNodeCount, kSentinelCount);

  // The pointer is still null from above. With a count of -1 the same request is taken as an empty
  // page and succeeds, so its output has to be freed.
  request.nodeCount = -1;
  ASSERT_EQ(Call(request), DS_OK) << "no nodes and no count: an empty page";
  EXPECT_EQ(SafeFreeNodes(request.outNodes), 0);
}

TEST(UnderstandDocStruct, APageBeyondTheTreeCapacityIsLackOfStorage) {
  // 7000 lines of 10 characters: more nodes than a tree can hold.
  PageBuilder b;
  b.Page().Region(REGION_HTEXT, R(0, 0, 2000, 2000));
  // 7000 * 10 characters are 70000 nodes even before the lines are counted, while a tree ends at
  // 65535 slots. The call must then fail as a whole and not hand back a shortened page.
  for (int line = 0; line < 7000; ++line) b.TextLine(u"0123456789", 0, line % 1900, 10, 1, 10);
  tagDSREQUEST request = b.Request(2000, 2000);
  const int64_t baseline = QP_LiveBlocks();
  EXPECT_EQ(Call(request), DS_ERR_NO_MEMORY);
  EXPECT_EQ(request.outNodes, kSentinelNodes);
  EXPECT_EQ(request.outNodeCount, kSentinelCount);
  EXPECT_EQ(QP_LiveBlocks(), baseline);
}

TEST(UnderstandDocStruct, EveryFailedAllocationGivesTwoAndLeaksNothing) {
  PageBuilder b = SmallPage();
  // A table with a cell and a picture join the text region, so that the failures also hit the
  // handling of the other region types.
  b.Region(REGION_TABLE, R(100, 300, 600, 500)).Cell(R(100, 300, 600, 500));
  b.TextLine(u"\uAC00\uAC00", 110, 310, 40, 40, 44);
  b.Region(REGION_PICTURE, R(100, 600, 600, 900));
  for (int options : {0, 1}) {
    SCOPED_TRACE(options);
    const int failing = dstest::SweepAllocationFailures([&] {
      tagDSREQUEST request = b.Request(1000, 1000, 300, static_cast<uint16_t>(options));
      const int32_t rc = Call(request);
      // A run that succeeds owns its array and has to free it, or the sweep would see it as a
      // leak.
      if (rc == DS_OK) SafeFreeNodes(request.outNodes);
      // -1 is neither success nor lack of memory. It marks a run that failed and still changed the
      // output pointer.
      if (rc != DS_OK && request.outNodes != kSentinelNodes) return -1;
      return static_cast<int>(rc);
    });
    EXPECT_GE(failing, 3) << "each stage allocates: the sweep must reach all three";
  }
}

TEST(SafeFreeNodes, NullIsOneAndARealArrayIsZero) {
  EXPECT_EQ(SafeFreeNodes(nullptr), 1);
  PageBuilder b = SmallPage();
  tagDSREQUEST request = b.Request(1000, 1000);
  ASSERT_EQ(Call(request), DS_OK);
  QP_NODE_T* nodes = request.outNodes;
  EXPECT_EQ(SafeFreeNodes(nodes), 0);
  // The exported function receives the pointer by value and cannot clear it. Both variables still
  // hold the old address, which must not be dereferenced or freed again.
  EXPECT_EQ(nodes, request.outNodes) << "the caller's pointer is not changed";

  // The final list is filled by hand, without running the stages, so that the conversion to an
  // array is tested alone. The negative coordinates show that signed values pass through
  // unchanged.
  O2U filled;
  JNODE a = JNODE::FromNode(RawNode(NODE_PAGE));
  a.setPageInfo(0x01020304u);
  JNODE c = JNODE::FromNode(RawNode(NODE_CHAR));
  c.setCharRect(R(-1, 2, -3, 4));
  ASSERT_EQ(filled.GetFinalUda()->Add(a), 0);
  ASSERT_EQ(filled.GetFinalUda()->Add(c), 1);
  QP_NODE_T* two = nullptr;
  int32_t twoCount = 0;
  ASSERT_TRUE(filled.ConvertNodeArray(filled.GetFinalUda(), two, twoCount));
  ASSERT_EQ(twoCount, 2);
  EXPECT_EQ(std::memcmp(two, filled.GetFinalUda()->GetData(), 2 * sizeof(QP_NODE_T)), 0)
      << "the records are copied unchanged, in order";
  EXPECT_EQ(SafeFreeNodes(two), 0);

  QP_NODE_T* none = nullptr;
  EXPECT_EQ(O2U::SafeFreeNodeArray(none), 1);
  O2U driver;
  QP_NODE_T* copy = nullptr;
  // Starts at -1 so that the 0 expected below must have been written by the conversion.
  int32_t count = -1;
  ASSERT_TRUE(driver.ConvertNodeArray(driver.GetFinalUda(), copy, count));
  EXPECT_EQ(count, 0);
  // The result 0 also shows that an empty list still yields a real array, because a null pointer
  // gives 1.
  EXPECT_EQ(O2U::SafeFreeNodeArray(copy), 0);
  EXPECT_EQ(copy, nullptr) << "the driver's form clears the pointer";
}

// Records which documents the driver showed, in order.
class Recorder : public StageObserver {
 public:
  void AfterStage1(const XOD& xod) override {
    seen += "1";
    width = xod.pageWidth;
    height = xod.pageHeight;
  }
  void AfterStage2(const SLD&) override { seen += "2"; }
  void AfterStage3(const UDA& uda) override {
    seen += "3";
    records = uda.GetCount();
  }
  std::string seen;
  // The -1 tells a third stage that was never shown from one that produced an empty list.
  int32_t width = 0, height = 0, records = -1;
};

TEST(O2U, RunsTheStagesInOrderAndShowsEachDocument) {
  PageBuilder b = SmallPage();
  O2U driver;
  Recorder recorder;
  // The driver is given just the address, so the recorder has to stay alive for as long as the
  // stages run.
  driver.observer = &recorder;
  ASSERT_TRUE(driver.GenerateStructDoc(b.nodes().data(), static_cast<int32_t>(b.nodes().size()),
                                       300, 3508, 2480, 0));
  EXPECT_EQ(driver.errorCode, 0);
  EXPECT_EQ(recorder.seen, "123");
  EXPECT_EQ(recorder.width, 2480) << "SetIodData takes the height before the width";
  EXPECT_EQ(recorder.height, 3508);
  EXPECT_EQ(driver.iod.pageWidth, 2480);
  EXPECT_EQ(recorder.records, driver.GetFinalUda()->GetCount());
  EXPECT_GE(driver.GetFinalUda()->GetCount(), 1);

  PageBuilder bad;
  bad.Page().Cell(R(0, 0, 1, 1));
  O2U failing;
  Recorder none;
  failing.observer = &none;
  // The 2 is the number of nodes in the bad page, the page node and the cell. The cell has no
  // table around it, so the first stage fails and not even "1" is recorded.
  EXPECT_FALSE(failing.GenerateStructDoc(bad.nodes().data(), 2, 300, 100, 100, 0));
  EXPECT_EQ(failing.errorCode, 5);
  EXPECT_EQ(none.seen, "") << "no later stage runs after a failed one";
}

}  // namespace
