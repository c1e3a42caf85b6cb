// Writes the seed corpora of the tool's input readers: small synthetic
// pages as JSON page descriptions (<dir>/json/) and their analysed
// structure as hOCR, ALTO and PAGE XML (<dir>/hocr/, alto/, page/); <dir>/auto/
// gets all of them.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "OcrFormats.h"
#include "PageJson.h"
#include "PageModel.h"
#include "Structure.h"
#include "support/SyntheticPage.h"

namespace {

void Put(const std::string& root, const char* sub, const std::string& name,
         const std::string& bytes) {
  for (const std::string& dir : {root + "/" + sub, root + "/auto"}) {
    std::ofstream f(dir + "/" + sub + "-" + name, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-dir>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  for (const char* sub : {"", "/json", "/hocr", "/alto", "/page", "/auto"})
    mkdir((root + sub).c_str(), 0755);
  int written = 0;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    dstest::PageShape shape;
    shape.seed = seed;
    shape.columns = 1 + static_cast<int32_t>(seed % 2);
    shape.linesPerColumn = 3;
    shape.charsPerLine = 8;
    shape.tableRows = seed == 2 ? 2 : 0;
    shape.tableCols = 2;
    shape.pictures = seed == 3 ? 1 : 0;
    shape.verticalLines = seed == 4 ? 2 : 0;
    shape.hangul = seed == 4;
    const dstest::SyntheticPage sp = dstest::MakePage(shape);
    dstool::PageDescription page;
    page.resolution = sp.resolution;
    page.width = sp.width;
    page.height = sp.height;
    for (const QP_NODE_T& n : sp.nodes) page.nodes.push_back(dstool::FromQpNode(n));
    const std::string name = std::to_string(seed);
    std::ostringstream json;
    dstool::WritePageJson(json, page);
    Put(root, "json", name, json.str());
    const dstool::AnalyzedPage a = dstool::AnalyzePage(page, "seed", 0);
    std::ostringstream hocr, alto, pxml;
    dstool::WriteHocr(hocr, a);
    dstool::WriteAlto(alto, a);
    dstool::WritePageXml(pxml, a);
    Put(root, "hocr", name, hocr.str());
    Put(root, "alto", name, alto.str());
    Put(root, "page", name, pxml.str());
    written += 4;
  }
  std::printf("%d seed files in %s\n", written, root.c_str());
  return 0;
}
