// Writes the seed corpora of the tool's input readers: small synthetic
// pages as JSON page descriptions (<dir>/json/) and their analysed
// structure as hOCR, ALTO and PAGE XML (<dir>/hocr/, alto/, page/), and
// the pages as TSV word lists (<dir>/tsv/); <dir>/auto/ gets all of them.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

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

// The page as the OCR engine's TSV word list: a block per region (one
// paragraph each), a line per line, a word per run of characters between
// spaces, each with the union of its characters' boxes.
std::string PageTsv(const dstool::PageDescription& page) {
  std::ostringstream os;
  os << "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n";
  auto row = [&](int level, int block, int par, int line, int word, const dstool::Box& b,
                 const char* conf, const std::string& text) {
    os << level << "\t1\t" << block << '\t' << par << '\t' << line << '\t' << word << '\t' << b.left
       << '\t' << b.top << '\t' << b.Width() << '\t' << b.Height() << '\t' << conf << '\t' << text << '\n';
  };
  row(1, 0, 0, 0, 0, dstool::Box{0, 0, page.width, page.height}, "-1", "");
  struct Word {
    std::string text;
    dstool::Box box;
  };
  std::vector<Word> words;
  int block = 0;
  int line = 0;
  auto flushLine = [&]() {
    if (line == 0) return;
    dstool::Box u;
    for (const Word& w : words) u.Include(w.box);
    row(4, block, 1, line, 0, u, "-1", "");
    for (size_t i = 0; i < words.size(); ++i) row(5, block, 1, line, static_cast<int>(i + 1), words[i].box, "91.5", words[i].text);
    words.clear();
  };
  bool inWord = false;
  for (const dstool::InputNode& n : page.nodes) {
    if (n.kind == NODE_REGION) {
      flushLine();
      line = 0;
      row(2, ++block, 0, 0, 0, n.rect, "-1", "");
      row(3, block, 1, 0, 0, n.rect, "-1", "");
    } else if (n.kind == NODE_LINE) {
      flushLine();
      ++line;
      inWord = false;
    } else if (n.kind == NODE_CHAR && line > 0) {
      if (n.text == " " || n.text.empty()) {
        inWord = false;
        continue;
      }
      if (!inWord) words.emplace_back();
      inWord = true;
      words.back().text += n.text;
      words.back().box.Include(n.rect);
    }
  }
  flushLine();
  return os.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-dir>\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  for (const char* sub : {"", "/json", "/hocr", "/alto", "/page", "/tsv", "/auto"})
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
    Put(root, "tsv", name, PageTsv(page));
    written += 5;
  }
  std::printf("%d seed files in %s\n", written, root.c_str());
  return 0;
}
