// A page of two paragraphs through the C API: the paragraph records, the
// lines under each and the column end in the output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docstruct/docstruct.h"
#include "support/Fixtures.h"

namespace {

using dstest::PageBuilder;
using dstest::R;

// One text region in the middle of a 2000 x 3000 page: characters 40 x 40
// at a 44-pixel pitch, lines 60 pixels apart. Each paragraph opens with a
// line indented by two characters and closes with a short line; the full
// lines and the indented ones end at the same x.
PageBuilder TwoParagraphs() {
  const std::u16string full = u"abcdefghijklmnopqrst";  // 20 characters
  PageBuilder b;
  b.Page();
  b.Region(REGION_HTEXT, R(100, 1000, 976, 1340));
  int32_t y = 1000;
  auto line = [&](int32_t indentChars, size_t n) {
    b.TextLine(full.substr(0, n), 100 + 44 * indentChars, y, 40, 40, 44);
    y += 60;
  };
  line(2, 18);
  line(0, 20);
  line(0, 20);
  line(0, 8);
  line(2, 18);
  line(0, 5);
  return b;
}

struct OutPara {
  uint16_t type, align, headIndent, tailIndent, firstIndent;
  int lines;
  bool operator==(const OutPara&) const = default;
};

std::string Show(const std::vector<OutPara>& v) {
  std::string s;
  for (const OutPara& p : v)
    s += "{" + std::to_string(p.type) + " " + std::to_string(p.align) + " " +
         std::to_string(p.headIndent) + " " + std::to_string(p.tailIndent) + " " +
         std::to_string(p.firstIndent) + " " + std::to_string(p.lines) + "}";
  return s;
}

TEST(ParagraphPage, IndentedAndShortLinesDelimitParagraphs) {
  for (int options : {0, OPTION_KEEP_REGIONS}) {
    SCOPED_TRACE(options);
    PageBuilder b = TwoParagraphs();
    tagDSREQUEST req = b.Request(2000, 3000, 300, static_cast<uint16_t>(options));
    ASSERT_EQ(UnderstandDocStruct(&req), DS_OK);
    std::vector<OutPara> paras;
    std::vector<int32_t> columnEnds;
    int carriageReturns = 0;
    for (int i = 0; i < req.outNodeCount; ++i) {
      const QP_NODE_T& n = req.outNodes[i];
      if (n.kind == NODE_PARA)
        paras.push_back({n.u.para.paraType, n.u.para.paraAlign, n.u.para.headIndent,
                         n.u.para.tailIndent, n.u.para.firstIndent, 0});
      if (n.kind == NODE_LINE) {
        if (!paras.empty()) ++paras.back().lines;
        columnEnds.push_back(n.u.line.columnEnd);
      }
      if (n.kind == NODE_CHAR && n.u.chr.charCode == 13) ++carriageReturns;
    }
    SafeFreeNodes(req.outNodes);

    const std::vector<OutPara> expected = {
        {PARA_WHOLE, ALIGN_JUSTIFY, 0, 0, 88, 4},
        {PARA_WHOLE, ALIGN_JUSTIFY, 0, 0, 88, 2},
    };
    EXPECT_EQ(paras, expected) << Show(paras);
    EXPECT_EQ(columnEnds, (std::vector<int32_t>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(carriageReturns, 0) << "run-end marks are never output";
  }
}

}  // namespace
