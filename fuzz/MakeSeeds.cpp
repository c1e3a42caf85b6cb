// Writes the seed corpora of the fuzz targets:
//   <dir>/understand/  pages in the fuzz_understand input form, options 0-3;
//   <dir>/xod/, <dir>/sld/, <dir>/uda/  the documents of those pages after
//   each stage, in their stream form.
// The pages are small synthetic pages with fixed seeds (one column, several
// columns with a table and pictures, vertical text, Hangul words, a skewed
// page), small enough for the fuzzers' input limit.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "api/O2U.h"
#include "stream/DocStream.h"
#include "support/SyntheticPage.h"

namespace {

// Binary mode keeps newline bytes in the node data untranslated, and an existing file of the same
// name is replaced, so a rerun refreshes the corpus.
void Put(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The 14-byte header must match the offsets FuzzUnderstand reads: options at 0, resolution at 2,
// width at 6, height at 10. The nodes follow as raw 32-byte records, so a page of 10 nodes gives
// 14 + 320 = 334 bytes.
std::string UnderstandInput(const dstest::SyntheticPage& p, uint16_t options) {
  std::string s(14, '\0');
  std::memcpy(&s[0], &options, 2);
  std::memcpy(&s[2], &p.resolution, 4);
  std::memcpy(&s[6], &p.width, 4);
  std::memcpy(&s[10], &p.height, 4);
  s.append(reinterpret_cast<const char*>(p.nodes.data()), p.nodes.size() * sizeof(QP_NODE_T));
  return s;
}

// Turns each document into stream bytes inside its stage callback. A stage that never reports
// leaves its string empty, which main takes as nothing to write.
class Saver : public StageObserver {
 public:
  void AfterStage1(const XOD& xod) override { xod_ = Bytes(xod); }
  void AfterStage2(const SLD& sld) override { sld_ = Bytes(sld); }
  void AfterStage3(const UDA& uda) override { uda_ = Bytes(uda); }
  template <typename D>
  static std::string Bytes(const D& d) {
    std::ostringstream os;
    os << d;
    return os.str();
  }
  std::string xod_, sld_, uda_;
};

std::vector<dstest::PageShape> SeedShapes() {
  std::vector<dstest::PageShape> v;
  dstest::PageShape s;
  s.name = "one-column";
  s.columns = 1;
  s.linesPerColumn = 4;
  s.charsPerLine = 12;
  v.push_back(s);
  s.name = "columns-table-pictures";
  s.seed = 2;
  s.columns = 2;
  s.linesPerColumn = 3;
  s.charsPerLine = 8;
  s.tableRows = 2;
  s.tableCols = 2;
  s.pictures = 1;
  v.push_back(s);
  // Starting from a fresh shape drops the table, picture and column settings of the previous one,
  // which would otherwise carry over.
  s = dstest::PageShape{};
  s.name = "vertical";
  s.seed = 3;
  s.columns = 1;
  s.linesPerColumn = 2;
  s.charsPerLine = 6;
  s.verticalLines = 3;
  s.title = false;
  v.push_back(s);
  s = dstest::PageShape{};
  s.name = "hangul-skewed";
  s.seed = 4;
  s.columns = 1;
  s.linesPerColumn = 4;
  s.charsPerLine = 10;
  s.hangul = true;
  s.skewPerMille = 20;
  v.push_back(s);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-dir>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  // The empty entry comes first because mkdir creates no parents: the root must exist before its
  // subdirectories.
  for (const char* sub : {"", "/understand", "/xod", "/sld", "/uda"})
    mkdir((root + sub).c_str(), 0755);
  int written = 0;
  for (const dstest::PageShape& shape : SeedShapes()) {
    const dstest::SyntheticPage page = dstest::MakePage(shape);
    // Values 0 to 3 cover every combination of OPTION_KEEP_REGIONS and OPTION_KOREAN_WORDS.
    for (uint16_t options = 0; options < 4; ++options) {
      const std::string tag = std::string(shape.name) + "-" + std::to_string(options);
      Put(root + "/understand/" + tag, UnderstandInput(page, options));
      ++written;
      // A new driver and saver for each option value keep one run's stage bytes from being written
      // under another run's tag.
      O2U driver;
      Saver saver;
      driver.observer = &saver;
      tagIOD iod;
      iod.nodes = const_cast<QP_NODE_T*>(page.nodes.data());
      iod.nodeCount = static_cast<int32_t>(page.nodes.size());
      iod.resolution = page.resolution;
      iod.pageWidth = page.width;
      iod.pageHeight = page.height;
      driver.GenerateStructDoc(&iod, options);
      // The comma operator puts the count under the same condition as the write. With every stage
      // reporting, the total is 16 understand, 4 xod, 16 sld and 16 uda files, 52 in all.
      if (options == 0 && !saver.xod_.empty()) Put(root + "/xod/" + tag, saver.xod_), ++written;
      if (!saver.sld_.empty()) Put(root + "/sld/" + tag, saver.sld_), ++written;
      if (!saver.uda_.empty()) Put(root + "/uda/" + tag, saver.uda_), ++written;
    }
  }
  std::printf("%d seed files in %s\n", written, root.c_str());
  return 0;
}
