// What the command and the Python package share: output file names of a
// batch, the option word of a run, and the text of an input error.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ToolCommon.h"

namespace dstool {
namespace {

TEST(ToolCommon, OutputStemsKeepTheFirstAndNumberRepeatsByPlace) {
  EXPECT_EQ(OutputStems({"a/page.hocr", "b/page.xml", "c.d/page", "other.json", "page.x.y"}),
            (std::vector<std::string>{"page", "page-2", "page-3", "other", "page.x"}));
  // A numbered stem never takes another input's output file, whichever comes first.
  EXPECT_EQ(OutputStems({"p.hocr", "p.xml", "p-2.json"}),
            (std::vector<std::string>{"p", "p-2", "p-2-3"}));
  EXPECT_EQ(OutputStems({"p-3.json", "p.hocr", "p.xml", "q/p-3.xml"}),
            (std::vector<std::string>{"p-3", "p", "p-3-2", "p-3-4"}));
  struct Case {
    const char* path;
    const char* stem;
  };
  for (const Case& c : {Case{".hidden", ".hidden"}, Case{"dir/", "page"}, Case{"", "page"},
                        Case{"dir.x/file", "file"}, Case{"a.b.c", "a.b"}, Case{"-", "stdin"}}) {
    EXPECT_EQ(FileStem(c.path), c.stem) << c.path;
  }
}

TEST(ToolCommon, TheRunsSettingsReplaceThePagesOptionWord) {
  struct Case {
    std::optional<uint16_t> page;
    std::optional<uint32_t> options;
    bool keepRegions;
    bool koreanWords;
    uint16_t word;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, false, false, 0},
      {3, std::nullopt, false, false, 3},    // the page's own word
      {3, 0u, false, false, 0},              // replaced by the given word
      {3, std::nullopt, false, true, 2},     // any flag replaces it too
      {1, 4u, true, true, 7},                // the flags add to the given word
      {std::nullopt, 0x1FFFFu, false, false, 0xFFFF},  // kept to 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunOptionWord(c.page, c.options, c.keepRegions, c.koreanWords), c.word);
  }
}

TEST(ToolCommon, InputErrorsNameTheFileThenThePosition) {
  EXPECT_EQ(InputErrorMessage("p.json", "3:7: unknown field"), "p.json:3:7: error: unknown field");
  EXPECT_EQ(InputErrorMessage("p.nodes", "byte 32: ends inside a node"),
            "p.nodes: byte 32: error: ends inside a node");
  EXPECT_EQ(InputErrorMessage("p", "no position"), "p: error: no position");
}

TEST(ToolCommon, EveryOutputFormatHasItsOwnEnding) {
  std::vector<std::string> endings;
  for (const std::string& f : OutputFormatNames()) {
    EXPECT_TRUE(IsOutputFormat(f));
    endings.push_back(OutputExtension(f));
    for (size_t i = 0; i + 1 < endings.size(); ++i) EXPECT_NE(endings[i], endings.back()) << f;
  }
  EXPECT_EQ(OutputFormatNames().size(), 8u);
  EXPECT_FALSE(IsOutputFormat("pdf"));
}

}  // namespace
}  // namespace dstool
