// Region mode end to end through the C API: every input text region comes
// back as one text region with its input rectangle and its own lines, in
// input order; the Korean word rules (option 3) change only the words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstruct/docstruct.h"
#include "support/Fixtures.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

struct Output {
  int rc = -1;
  std::vector<QP_NODE_T> nodes;
};

Output Analyse(PageBuilder& b, uint16_t options) {
  tagDSREQUEST req = b.Request(1240, 1754, 150, options);
  Output out;
  out.rc = UnderstandDocStruct(&req);
  if (out.rc == DS_OK) {
    out.nodes.assign(req.outNodes, req.outNodes + req.outNodeCount);
    SafeFreeNodes(req.outNodes);
  }
  return out;
}

// A page of four regions in input order: a title line, two body columns
// side by side (the right one in Hangul with a comma), and a picture below.
PageBuilder TwoColumnPage() {
  PageBuilder b;
  b.Page(7, 8);
  b.Region(REGION_HTEXT, R(100, 100, 1100, 160));
  b.TextLine(u"Harbour news", 100, 100, 40, 60, 44);
  b.Region(REGION_HTEXT, R(100, 200, 560, 420));
  for (int i = 0; i < 5; ++i) b.TextLine(u"ships in port", 100, 200 + 44 * i, 20, 30, 24);
  b.Region(REGION_HTEXT, R(640, 200, 1100, 420));
  for (int i = 0; i < 5; ++i) b.TextLine(u"\uAC00\uB098, \uB2E4\uB77C", 640, 200 + 44 * i, 30, 30, 34);
  b.Region(REGION_PICTURE, R(100, 500, 1100, 900));
  return b;
}

bool SameRect(const QP_RECT_T& a, const QP_RECT_T& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RegionModePage, EachInputRegionComesBackWithItsRectangleAndLines) {
  PageBuilder b = TwoColumnPage();
  const QP_RECT_T inputRects[] = {R(100, 100, 1100, 160), R(100, 200, 560, 420),
                                  R(640, 200, 1100, 420), R(100, 500, 1100, 900)};
  for (uint16_t options : {uint16_t{1}, uint16_t{3}}) {
    SCOPED_TRACE(::testing::Message() << "options " << options);
    const Output out = Analyse(b, options);
    ASSERT_EQ(out.rc, DS_OK);
    ASSERT_FALSE(out.nodes.empty());
    EXPECT_EQ(out.nodes[0].kind, NODE_PAGE);
    EXPECT_EQ(out.nodes[0].u.page.pageInfo, 7u);
    // Regions in output order, with the number of lines that follow each.
    std::vector<QP_RECT_T> rects;
    std::vector<uint8_t> kinds;
    std::vector<int> lines;
    for (const QP_NODE_T& n : out.nodes) {
      if (n.kind == NODE_REGION) {
        rects.push_back(n.u.region.rect);
        kinds.push_back(n.u.region.regionKind);
        lines.push_back(0);
      } else if (n.kind == NODE_LINE && !lines.empty()) {
        ++lines.back();
      }
    }
    ASSERT_EQ(rects.size(), 4u) << "one output region per input region";
    const int expectedLines[] = {1, 5, 5, 0};
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(::testing::Message() << "region " << i);
      EXPECT_TRUE(SameRect(rects[i], inputRects[i])) << dstest::ToString(rects[i]);
      EXPECT_EQ(kinds[i], i == 3 ? REGION_PICTURE : REGION_HTEXT);
      EXPECT_EQ(lines[i], expectedLines[i]);
    }
  }
}

TEST(RegionModePage, KoreanWordRulesChangeOnlyTheWords) {
  PageBuilder b = TwoColumnPage();
  const Output plain = Analyse(b, OPTION_KEEP_REGIONS);
  const Output korean = Analyse(b, OPTION_KEEP_REGIONS | OPTION_KOREAN_WORDS);
  ASSERT_EQ(plain.rc, DS_OK);
  ASSERT_EQ(korean.rc, DS_OK);
  // Without the word records both outputs are the same records.
  auto withoutWords = [](const std::vector<QP_NODE_T>& v) {
    std::vector<std::string> r;
    for (const QP_NODE_T& n : v) {
      if (n.kind != NODE_WORD) r.emplace_back(reinterpret_cast<const char*>(&n), sizeof n);
    }
    return r;
  };
  EXPECT_EQ(withoutWords(plain.nodes), withoutWords(korean.nodes));
  // A Hangul line "가나, 다라": no number/letter words by default; under
  // the Korean rules "가나," (3 characters, the comma included) and "다라".
  auto hangulWordCounts = [](const std::vector<QP_NODE_T>& v) {
    std::vector<uint32_t> counts;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
      if (v[i].kind == NODE_WORD && v[i + 1].u.chr.charCode == 0xAC00) {
        counts.push_back(v[i].u.word.charCount);
        if (i + 5 < v.size() && v[i + 5].kind == NODE_WORD) counts.push_back(v[i + 5].u.word.charCount);
      }
    }
    return counts;
  };
  EXPECT_TRUE(hangulWordCounts(plain.nodes).empty());
  const std::vector<uint32_t> counts = hangulWordCounts(korean.nodes);
  ASSERT_EQ(counts.size(), 10u) << "two words on each of the five Hangul lines";
  for (size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], i % 2 == 0 ? 3u : 2u);
}

}  // namespace
