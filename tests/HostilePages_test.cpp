// Hostile pages: extreme coordinates, degenerate rectangles, crowds of
// identical boxes, every class of character code, pages at and beyond the
// 65535-slot limit of a tree, and malformed requests. Each case has its
// documented result; a successful result must also be a well-formed output
// array (page first, known kinds, words followed by their characters) that
// only holds characters of the input.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tree/IOD.h"
#include "docstruct/docstruct.h"
#include "pagenorm/CIod2Xod.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/SyntheticPage.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

using CharKey = std::tuple<uint16_t, int32_t, int32_t, int32_t, int32_t>;

CharKey KeyOf(uint16_t code, const QP_RECT_T& r) {
  if (code == 9 || code == 32 || code == 13) return {code, 0, 0, 0, 0};
  return {code, r.left, r.top, r.right, r.bottom};
}

// Checks the shape of an output array against its input; returns a
// description of the first fault, or an empty string.
std::string CheckOutput(const QP_NODE_T* in, int32_t inCount, const QP_NODE_T* out,
                        int32_t outCount) {
  if (outCount <= 0 || out == nullptr) return "no output";
  if (out[0].kind != NODE_PAGE) return "first node is not the page";
  std::map<CharKey, int> available;
  for (int32_t i = 0; i < inCount; ++i)
    if (in[i].kind == NODE_CHAR) ++available[KeyOf(in[i].u.chr.charCode, in[i].u.chr.rect)];
  for (int32_t i = 0; i < outCount; ++i) {
    const QP_NODE_T& n = out[i];
    const std::string at = " at output " + std::to_string(i);
    if (n.kind > NODE_WORD) return "unknown kind" + at;
    if (n.reserved != 0) return "reserved bytes set" + at;
    if (i > 0 && n.kind == NODE_PAGE) return "second page node" + at;
    if (n.kind == NODE_WORD) {
      const uint32_t c = n.u.word.charCount;
      if (c == 0 || c > static_cast<uint32_t>(outCount - i - 1)) return "bad word length" + at;
      for (uint32_t k = 1; k <= c; ++k)
        if (out[i + static_cast<int32_t>(k)].kind != NODE_CHAR) return "word not followed by chars" + at;
    }
    if (n.kind == NODE_CHAR) {
      if (n.u.chr.charCode == 13) return "carriage return in output" + at;
      auto it = available.find(KeyOf(n.u.chr.charCode, n.u.chr.rect));
      if (it == available.end() || it->second == 0) return "character not in the input" + at;
      --it->second;
    }
  }
  return "";
}

struct Page {
  std::vector<QP_NODE_T> nodes;
  int32_t width = 2480;
  int32_t height = 3508;
};

Page FromBuilder(PageBuilder& b, int32_t w = 2480, int32_t h = 3508) {
  Page p;
  p.nodes = b.nodes();
  p.width = w;
  p.height = h;
  return p;
}

// A text region at (x, y) with `lines` lines of `chars` characters of size
// cw x ch.
void TextRegion(PageBuilder& b, int32_t x, int32_t y, int32_t lines, int32_t chars, int32_t cw,
                int32_t ch) {
  const int64_t right = static_cast<int64_t>(x) + static_cast<int64_t>(chars) * (cw + 2);
  const int64_t bottom = static_cast<int64_t>(y) + static_cast<int64_t>(lines) * (ch + 10);
  b.Region(REGION_HTEXT, R(x, y, static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX)),
                           static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX))));
  for (int32_t l = 0; l < lines; ++l) {
    b.Line();
    const int32_t top = y + l * (ch + 10);
    for (int32_t c = 0; c < chars; ++c) {
      const int32_t left = x + c * (cw + 2);
      b.Char(static_cast<uint16_t>('a' + (c * 7 + l) % 26), R(left, top, left + cw, top + ch));
    }
  }
}

// Pages at the tree limit: a region with lines of 60 characters, `total`
// input nodes besides the page node.
Page SlotPage(int32_t total) {
  PageBuilder b;
  b.Page();
  b.Region(REGION_HTEXT, R(0, 0, 4000, 200000));
  int32_t left = total - 1;
  int32_t y = 0;
  while (left > 0) {
    b.Line();
    --left;
    const int32_t chars = std::min(left, 60);
    for (int32_t c = 0; c < chars; ++c) b.Char('x', R(10 + c * 22, y, 30 + c * 22, y + 30));
    left -= chars;
    y += 45;
  }
  return FromBuilder(b, 4000, 200000);
}

struct Case {
  const char* name;
  std::function<Page()> build;
  int32_t expected;  // result for every option word 0..3
};

std::vector<Case> Cases() {
  std::vector<Case> v;
  v.push_back({"page node only", [] {
                 PageBuilder b;
                 b.Page(7, -7);
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"page size and resolution zero or negative", [] {
                 PageBuilder b;
                 b.Page();
                 TextRegion(b, 100, 100, 3, 10, 20, 30);
                 Page p = FromBuilder(b, 0, -5);
                 return p;
               },
               DS_OK});
  v.push_back({"coordinates near the 32-bit maximum", [] {
                 PageBuilder b;
                 b.Page();
                 TextRegion(b, INT32_MAX - 2000, INT32_MAX - 400, 4, 20, 40, 50);
                 return FromBuilder(b, INT32_MAX, INT32_MAX);
               },
               DS_OK});
  v.push_back({"coordinates near the 32-bit minimum", [] {
                 PageBuilder b;
                 b.Page();
                 TextRegion(b, INT32_MIN, INT32_MIN + 10, 4, 20, 40, 50);
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"boxes spanning the whole 32-bit range", [] {
                 PageBuilder b;
                 b.Page();
                 b.Region(REGION_HTEXT, R(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
                 b.Line();
                 b.Char('A', R(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
                 b.Char('B', R(INT32_MIN, 0, 0, INT32_MAX));
                 b.Line();
                 b.Char('C', R(INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX));
                 b.Region(REGION_TABLE, R(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
                 b.Cell(R(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
                 b.Line();
                 b.Char('D', R(INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1));
                 b.Region(REGION_PICTURE, R(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
                 b.Region(REGION_VTEXT, R(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
                 b.Line();
                 b.Char('E', R(INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MAX));
                 return FromBuilder(b, INT32_MAX, INT32_MAX);
               },
               DS_OK});
  v.push_back({"coordinates beyond 16 bits", [] {
                 PageBuilder b;
                 b.Page();
                 TextRegion(b, 70000, 100000, 6, 30, 40, 50);
                 TextRegion(b, 140000, 100000, 6, 30, 40, 50);
                 return FromBuilder(b, 300000, 200000);
               },
               DS_OK});
  v.push_back({"negative coordinates", [] {
                 PageBuilder b;
                 b.Page();
                 TextRegion(b, -5000, -3000, 5, 20, 30, 40);
                 b.Region(REGION_PICTURE, R(-900, -900, -100, -100));
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"zero-size and inverted rectangles", [] {
                 PageBuilder b;
                 b.Page();
                 b.Region(REGION_HTEXT, R(500, 500, 100, 100));
                 b.Line();
                 b.Char('a', R(10, 10, 10, 10));
                 b.Char('b', R(50, 50, 20, 20));
                 b.Char('c', R(30, 10, 60, 10));
                 b.Line();
                 b.Char('d', R(0, 0, 0, 0));
                 b.Region(REGION_TABLE, R(300, 300, 300, 300));
                 b.Cell(R(10, 10, 5, 5));
                 b.Line();
                 b.Char('e', R(7, 9, 3, 1));
                 b.Cell(R(0, 0, 0, 0));
                 b.Region(REGION_PICTURE, R(9, 9, 1, 1));
                 b.Region(REGION_VTEXT, R(0, 0, 0, 0));
                 b.Line();
                 b.Char('f', R(100, 100, 90, 90));
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"three thousand identical characters in one line", [] {
                 PageBuilder b;
                 b.Page();
                 b.Region(REGION_HTEXT, R(100, 100, 200, 200));
                 b.Line();
                 for (int i = 0; i < 3000; ++i) b.Char('m', R(100, 100, 130, 140));
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"two thousand identical lines", [] {
                 PageBuilder b;
                 b.Page();
                 b.Region(REGION_HTEXT, R(100, 100, 800, 140));
                 for (int i = 0; i < 2000; ++i) {
                   b.Line();
                   b.Char('m', R(100, 100, 130, 140));
                   b.Char('n', R(132, 100, 162, 140));
                 }
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"a thousand identical regions, cells and pictures", [] {
                 PageBuilder b;
                 b.Page();
                 for (int i = 0; i < 400; ++i) {
                   b.Region(REGION_HTEXT, R(100, 100, 800, 140));
                   b.Line();
                   b.Char('m', R(100, 100, 130, 140));
                 }
                 for (int i = 0; i < 300; ++i) b.Region(REGION_PICTURE, R(100, 100, 800, 140));
                 b.Region(REGION_TABLE, R(100, 100, 800, 140));
                 for (int i = 0; i < 300; ++i) {
                   b.Cell(R(100, 100, 800, 140));
                   b.Line();
                   b.Char('m', R(100, 100, 130, 140));
                 }
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"every class of character code", [] {
                 const uint16_t codes[] = {0,      9,      13,     32,     '0',    '9',
                                           'A',    'z',    '(',    '[',    '{',    0x201C,
                                           0x3008, 0xFF08, 0x3000, 0x3131, 0xAC00, 0xD7A3,
                                           0x4E00, 0x9FFF, 0xF900, 0xD800, 0xDC00, 0xFFFF,
                                           '.',    ',',    0x3002, 0xFF0E, '-',    0x00A0};
                 PageBuilder b;
                 b.Page();
                 b.Region(REGION_HTEXT, R(100, 100, 2000, 400));
                 for (int line = 0; line < 3; ++line) {
                   b.Line();
                   int32_t x = 100;
                   for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
                     const uint16_t c = codes[(i + static_cast<size_t>(line) * 7) %
                                              (sizeof codes / sizeof codes[0])];
                     b.Char(c, R(x, 100 + line * 60, x + 30, 140 + line * 60));
                     x += 32;
                   }
                 }
                 b.Region(REGION_VTEXT, R(2100, 100, 2200, 2000));
                 b.Line();
                 int32_t y = 100;
                 for (uint16_t c : codes) {
                   b.Char(c, R(2100, y, 2140, y + 40));
                   y += 42;
                 }
                 return FromBuilder(b);
               },
               DS_OK});
  v.push_back({"largest synthetic page below the slot limit", [] {
                 dstest::SyntheticPage s = dstest::MakePage(dstest::StandardShapes().back());
                 Page p;
                 p.nodes = s.nodes;
                 p.width = s.width;
                 p.height = s.height;
                 return p;
               },
               DS_OK});
  // 65534 input nodes and the root fill the first tree exactly; the layout
  // tree needs the same slots plus its blocks, so it runs out of ids.
  v.push_back({"page filling the first tree to 65535 slots", [] { return SlotPage(65534); },
               DS_ERR_NO_MEMORY});
  v.push_back({"page beyond the 65535-slot limit", [] { return SlotPage(70000); },
               DS_ERR_NO_MEMORY});
  v.push_back({"word node in the input", [] {
                 PageBuilder b;
                 b.Page();
                 TextRegion(b, 100, 100, 2, 5, 20, 30);
                 QP_NODE_T n;
                 std::memset(&n, 0, sizeof n);
                 n.kind = 0xFFFF;
                 b.Raw(n);
                 return FromBuilder(b);
               },
               DS_ERR_UNKNOWN_KIND});
  v.push_back({"cell before any table region", [] {
                 PageBuilder b;
                 b.Page();
                 b.Cell(R(0, 0, 10, 10));
                 return FromBuilder(b);
               },
               DS_ERR_BAD_ORDER});
  return v;
}

TEST(HostilePages, EachGivesItsDocumentedResult) {
  for (const Case& c : Cases()) {
    const Page page = c.build();
    for (uint16_t options = 0; options < 4; ++options) {
      SCOPED_TRACE(std::string(c.name) + ", options " + std::to_string(options));
      std::vector<QP_NODE_T> nodes = page.nodes;
      tagDSREQUEST req;
      std::memset(&req, 0, sizeof req);
      req.nodes = nodes.data();
      req.nodeCount = static_cast<int32_t>(nodes.size());
      req.resolution = 300;
      req.pageWidth = page.width;
      req.pageHeight = page.height;
      req.options = options;
      const int64_t live = QP_LiveBlocks();
      const int32_t rc = UnderstandDocStruct(&req);
      EXPECT_EQ(rc, c.expected);
      EXPECT_EQ(QP_LiveBlocks(), live);
      EXPECT_EQ(0, std::memcmp(nodes.data(), page.nodes.data(), nodes.size() * sizeof(QP_NODE_T)))
          << "the input was written";
      if (rc == DS_OK) {
        EXPECT_EQ(CheckOutput(nodes.data(), req.nodeCount, req.outNodes, req.outNodeCount), "");
        SafeFreeNodes(req.outNodes);
      } else {
        EXPECT_EQ(req.outNodes, nullptr);
      }
    }
  }
}

TEST(HostilePages, MalformedRequests) {
  EXPECT_EQ(UnderstandDocStruct(nullptr), DS_ERR_BAD_ORDER);
  EXPECT_EQ(SafeFreeNodes(nullptr), 1);

  tagDSREQUEST req;
  std::memset(&req, 0, sizeof req);
  req.nodeCount = 5;
  EXPECT_EQ(UnderstandDocStruct(&req), DS_ERR_BAD_ORDER) << "null nodes with a count";
  EXPECT_EQ(req.outNodes, nullptr);

  // No nodes at all, by a zero or a negative count (with or without an
  // array behind it): a page without regions, the same for all three.
  PageBuilder b;
  b.Page();
  TextRegion(b, 100, 100, 2, 5, 20, 30);
  std::vector<std::vector<QP_NODE_T>> outs;
  struct Variant {
    const char* name;
    QP_NODE_T* nodes;
    int32_t count;
  };
  const Variant variants[] = {{"null, 0", nullptr, 0},
                              {"array, 0", b.nodes().data(), 0},
                              {"array, -1", b.nodes().data(), -1},
                              {"null, INT32_MIN", nullptr, INT32_MIN}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    std::memset(&req, 0, sizeof req);
    req.nodes = v.nodes;
    req.nodeCount = v.count;
    req.resolution = 300;
    req.pageWidth = 1000;
    req.pageHeight = 2000;
    ASSERT_EQ(UnderstandDocStruct(&req), DS_OK);
    ASSERT_GE(req.outNodeCount, 1);
    EXPECT_EQ(req.outNodes[0].kind, NODE_PAGE);
    EXPECT_EQ(req.outNodes[0].u.page.pageWidth, 1000);
    EXPECT_EQ(req.outNodes[0].u.page.resolution, 300);
    outs.emplace_back(req.outNodes, req.outNodes + req.outNodeCount);
    EXPECT_EQ(SafeFreeNodes(req.outNodes), 0);
  }
  for (size_t i = 1; i < outs.size(); ++i) {
    ASSERT_EQ(outs[i].size(), outs[0].size());
    EXPECT_EQ(0, std::memcmp(outs[i].data(), outs[0].data(), outs[0].size() * sizeof(QP_NODE_T)));
  }
}

// The slot limit itself: 65534 input nodes and the root fill the first
// tree exactly; one node more does not fit and stage 1 answers 2.
TEST(HostilePages, FirstTreeHoldsExactly65535Slots) {
  for (int32_t total : {65534, 65535}) {
    SCOPED_TRACE(total);
    Page page = SlotPage(total);
    tagIOD iod;
    iod.nodes = page.nodes.data();
    iod.nodeCount = static_cast<int32_t>(page.nodes.size());
    iod.resolution = 300;
    iod.pageWidth = page.width;
    iod.pageHeight = page.height;
    XOD xod;
    CIod2Xod stage;
    const bool ok = stage.Execute(&iod, &xod);
    if (total == 65534) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(xod.tree.count, 65535);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(stage.errorCode, DS_ERR_NO_MEMORY);
    }
  }
}

// Tiny type spread over the whole 16-bit range, in region mode: 400 text
// regions stacked in one column, each of two lines with a 3-pixel
// character at the far left and one at x = 65000. Line heads and tails are
// normalised by a sweep of one-pixel windows over the group's extent for
// every block of the column; visiting every window and testing every line
// in it would take minutes, while only the few windows holding a line end
// can change anything. The page must come back promptly (a hang shows as
// the test's timeout).
TEST(HostilePages, TinyTypeAcrossTheWholeRangeEndsPromptly) {
  PageBuilder b;
  b.Page();
  for (int32_t k = 0; k < 400; ++k) {
    const int32_t y = k * 20;
    b.Region(REGION_HTEXT, R(0, y, 65003, y + 10));
    for (int32_t l = 0; l < 2; ++l) {
      b.Line();
      b.Char('a', R(l, y + l * 5, l + 3, y + l * 5 + 3));
      b.Char('a', R(65000 + l, y + l * 5, 65003 + l, y + l * 5 + 3));
    }
  }
  tagDSREQUEST req = b.Request(65010, 8000, 300, OPTION_KEEP_REGIONS);
  ASSERT_EQ(UnderstandDocStruct(&req), DS_OK);
  EXPECT_EQ(CheckOutput(b.nodes().data(), req.nodeCount, req.outNodes, req.outNodeCount), "");
  SafeFreeNodes(req.outNodes);
}

// Vertical text whose lines end at or left of x = 0 (wholly negative
// coordinates, or character boxes that are all empty, which leave the line
// an empty rectangle) still seeds vertical text blocks in grow mode, so
// its characters reach the output as in region mode and horizontal text.
TEST(HostilePages, GrowModeKeepsVerticalTextLeftOfTheOrigin) {
  struct Variant {
    const char* name;
    QP_RECT_T box;
  };
  const Variant variants[] = {{"negative coordinates", R(-200, 100, -170, 130)},
                              {"inverted character boxes", R(130, 100, 100, 130)}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    PageBuilder b;
    b.Page();
    b.Region(REGION_VTEXT, v.box);
    b.Line();
    b.Char('a', v.box);
    b.Char('b', R(v.box.left, v.box.top + 40, v.box.right, v.box.bottom + 40));
    tagDSREQUEST req = b.Request(2480, 3508, 300, 0);
    ASSERT_EQ(UnderstandDocStruct(&req), DS_OK);
    int chars = 0;
    for (int32_t i = 0; i < req.outNodeCount; ++i) chars += req.outNodes[i].kind == NODE_CHAR;
    EXPECT_EQ(chars, 2);
    SafeFreeNodes(req.outNodes);
  }
}

// Option bits above the two defined ones change nothing.
TEST(HostilePages, UnknownOptionBitsAreIgnored) {
  dstest::PageShape shape;
  shape.tableRows = 2;
  shape.tableCols = 2;
  shape.pictures = 1;
  dstest::SyntheticPage page = dstest::MakePage(shape);
  for (uint16_t low = 0; low < 4; ++low) {
    SCOPED_TRACE(low);
    tagDSREQUEST a = page.Request(low);
    tagDSREQUEST b = page.Request(static_cast<uint16_t>(low | 0xFFFC));
    ASSERT_EQ(UnderstandDocStruct(&a), DS_OK);
    ASSERT_EQ(UnderstandDocStruct(&b), DS_OK);
    ASSERT_EQ(a.outNodeCount, b.outNodeCount);
    EXPECT_EQ(0, std::memcmp(a.outNodes, b.outNodes,
                             static_cast<size_t>(a.outNodeCount) * sizeof(QP_NODE_T)));
    SafeFreeNodes(a.outNodes);
    SafeFreeNodes(b.outNodes);
  }
}

}  // namespace
