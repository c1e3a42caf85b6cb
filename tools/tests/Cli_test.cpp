// The docstruct command end to end: its input and output formats, the
// batch, the stage dump, and every error message with its exit status.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "ToolTestSupport.h"

namespace dstooltest {
namespace {

// Writes the sample page's description as JSON and as raw nodes.
struct SampleFiles {
  // Must stay the first member: the two paths below are initialised from it, and members are
  // initialised in order of declaration.
  TempDir dir;
  std::string json = dir.File("sample.json");
  std::string nodes = dir.File("sample.nodes");
  SampleFiles() {
    // EXPECT and not ASSERT, because a fatal assertion returns from the function in a way a
    // constructor does not allow. A failed conversion therefore shows here and again in the test
    // that uses the file.
    EXPECT_EQ(RunTool({"convert", "--sample", "-o", json}).exit, 0);
    EXPECT_EQ(RunTool({"convert", "--sample", "--to", "nodes", "-o", nodes}).exit, 0);
  }
};

TEST(Cli, EveryInputFormatGivesTheSampleAnalysis) {
  SampleFiles f;
  const RunResult sample = RunTool({"analyze", "--sample"});
  ASSERT_EQ(sample.exit, 0) << sample.err;
  // rfind with position 0 can match only at the start, so this tests for a prefix without
  // searching the rest.
  EXPECT_EQ(sample.out.rfind("page 2480 x 3508, 300 dpi\n", 0), 0u);
  for (const char* kind : {"zone ", "region ", "cell ", "para ", "line \"", "word \""}) {
    EXPECT_NE(sample.out.find(kind), std::string::npos) << kind;
  }
  const RunResult json = RunTool({"analyze", f.json});
  EXPECT_EQ(json.exit, 0) << json.err;
  EXPECT_EQ(json.out, sample.out);
  // For raw nodes the page size and the resolution are given as options, with the values of the
  // heading checked above; other values would describe another page, and the outputs could differ.
  const RunResult nodes =
      RunTool({"analyze", f.nodes, "--width", "2480", "--height", "3508", "--resolution", "300"});
  EXPECT_EQ(nodes.exit, 0) << nodes.err;
  EXPECT_EQ(nodes.out, sample.out);
  // Forced formats: a JSON file read as nodes is refused for its size.
  const RunResult forced = RunTool({"analyze", f.json, "--input-format", "nodes", "--width", "9",
                                    "--height", "9"});
  EXPECT_EQ(forced.exit, 2);
  EXPECT_NE(forced.err.find("is not a multiple of 32"), std::string::npos) << forced.err;
}

TEST(Cli, OutputFormatsAgreeWithEachOther) {
  TempDir d;
  ASSERT_EQ(RunTool({"analyze", "--sample", "--format", "nodes", "-o", d.File("s.nodes")}).exit, 0);
  ASSERT_EQ(RunTool({"analyze", "--sample", "--format", "json", "-o", d.File("s.json")}).exit, 0);
  ASSERT_EQ(RunTool({"analyze", "--sample", "--format", "svg", "-o", d.File("s.svg")}).exit, 0);
  // The raw output is the reference here: the JSON and the picture are both checked against the
  // kinds read from it.
  const std::string raw = ReadBytes(d.File("s.nodes"));
  ASSERT_EQ(raw.size() % 32, 0u);
  const size_t records = raw.size() / 32;
  std::vector<uint16_t> kinds(records);
  // A record is 32 bytes with its kind in the first two. Copying the bytes out avoids reading a
  // 16-bit number through a char pointer.
  for (size_t i = 0; i < records; ++i) std::memcpy(&kinds[i], raw.data() + i * 32, 2);

  const nlohmann::json doc = nlohmann::json::parse(ReadBytes(d.File("s.json")));
  EXPECT_EQ(doc["status"], 0);
  ASSERT_EQ(doc["nodes"].size(), records);
  // Indexed by the number of the kind, so the order matters: the counts further down use 1 for
  // zone, 2 for region, 5 for line and 7 for word.
  const char* names[] = {"page", "zone", "region", "cell", "para", "line", "char", "word"};
  for (size_t i = 0; i < records; ++i) {
    // Fatal, because a larger number would read past the eight names in the next statement.
    ASSERT_LT(kinds[i], 8);
    EXPECT_EQ(doc["nodes"][i]["kind"], names[kinds[i]]) << "record " << i;
  }
  // Every record is in the nested tree exactly once.
  size_t inTree = 0;
  // Walks the tree from the page record down; each node popped is one record, whether or not it
  // has children.
  std::vector<const nlohmann::json*> stack{&doc["page"]};
  while (!stack.empty()) {
    const nlohmann::json& j = *stack.back();
    stack.pop_back();
    ++inTree;
    if (j.contains("children")) {
      for (const auto& c : j["children"]) stack.push_back(&c);
    }
  }
  EXPECT_EQ(inTree, records);

  // The picture: well-formed, one outline per region and per line.
  pugi::xml_document svg;
  ASSERT_TRUE(svg.load_file(d.File("s.svg").c_str())) << "SVG not well-formed";
  size_t regions = 0, lines = 0, words = 0, zones = 0;
  for (uint16_t k : kinds) {
    regions += k == 2;
    lines += k == 5;
    words += k == 7;
    zones += k == 1;
  }
  auto count = [&](const char* cls) {
    // local-name() finds the elements whatever namespace the SVG declares. The class is matched by
    // its beginning, so "zone " counts zones of each kind and "zone header" only the headers.
    const std::string q = std::string("//*[local-name()='rect'][starts-with(@class, '") + cls + "')]";
    return svg.select_nodes(q.c_str()).size();
  };
  // Keeps the comparisons below from passing on a picture that shows next to nothing.
  EXPECT_GT(regions, 3u);
  EXPECT_EQ(count("region "), regions);
  EXPECT_EQ(count("line"), lines);
  EXPECT_EQ(count("word"), words);
  EXPECT_EQ(count("zone "), zones);
  // One reading-order number is expected for each region, inside tables as well.
  EXPECT_EQ(svg.select_nodes("//*[local-name()='text'][@class='order']").size(), regions);
  // Labels go to header and footer zones alone, so their number is the sum of those two classes.
  EXPECT_EQ(svg.select_nodes("//*[local-name()='text'][@class='hf-label']").size(),
            count("zone header") + count("zone footer"));
  // With a page image behind it.
  const RunResult image =
      RunTool({"analyze", "--sample", "--format", "svg", "--image", "scan & page.png"});
  ASSERT_EQ(image.exit, 0);
  pugi::xml_document withImage;
  ASSERT_TRUE(withImage.load_string(image.out.c_str()));
  // The blank becomes %20 and the ampersand %26. If there were no image element, pugixml would
  // return an empty string and the comparison would fail without a crash.
  EXPECT_STREQ(withImage.select_node("//*[local-name()='image']").node().attribute("href").value(),
               "scan%20%26%20page.png");
}

TEST(Cli, BatchReportsTheBadPageAndGoesOn) {
  SampleFiles f;
  // Results go to a directory of their own, apart from the three inputs.
  TempDir out;
  const std::string bad = f.dir.File("broken.json");
  WriteBytes(bad, "{\"resolution\": 300,\n \"width\": [1]}");
  const std::string second = f.dir.File("again.json");
  WriteBytes(second, ReadBytes(f.json));
  const RunResult r = RunTool({"analyze", f.json, bad, second, "--outdir", out.path(), "-j", "2",
                               "--format", "json"});
  // One bad page sets the exit status of the whole batch, though the two others succeed.
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.err.find(bad + ":1:1: error: \"width\" must be an integer from 1 to 65535, not an array"),
            std::string::npos)
      << r.err;
  // The number is the page's place on the command line, second of three, also when two jobs run at
  // once.
  EXPECT_NE(r.err.find("docstruct: [2/3] " + bad + ": failed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("docstruct: 3 pages, 2 analysed, 1 failed, "), std::string::npos) << r.err;
  // The output name is the input name with its extension replaced by .structure.json.
  EXPECT_FALSE(ReadBytes(out.File("sample.structure.json")).empty());
  EXPECT_FALSE(ReadBytes(out.File("again.structure.json")).empty());
  EXPECT_TRUE(ReadBytes(out.File("broken.structure.json")).empty());
  // The two good pages are the same page from two files.
  std::string first = ReadBytes(out.File("sample.structure.json"));
  std::string third = ReadBytes(out.File("again.structure.json"));
  // The source differs between the two files, so the text from "source" up to "options" is cut
  // out. This relies on "source" being written before "options"; if "source" were missing, erase
  // would throw.
  const auto dropSource = [](std::string& s) { s.erase(s.find("\"source\""), s.find("\"options\"") - s.find("\"source\"")); };
  dropSource(first);
  dropSource(third);
  // Compared inside EXPECT_TRUE so that a failure does not print both documents in full.
  EXPECT_TRUE(first == third);
}

// The exit status tells the stage that failed: 1 for the command line, 2 for input that cannot be
// read, 3 for a page the library refuses, 4 for output that cannot be written.
TEST(Cli, ErrorsHaveTheirMessageAndExitStatus) {
  TempDir d;
  const std::string page = "{\"resolution\": 300, \"width\": 100, \"height\": 100, \"nodes\": [\n";
  // Serves three cases: the syntax error, which is reported at column 26 where the unexpected
  // "width" ends; a file that dump cannot recognise; and a plain file standing where the
  // unwritable output needs a directory.
  WriteBytes(d.File("syntax.json"), "{\"resolution\": 300 \"width\": 1}");
  WriteBytes(d.File("field.json"), page + "  {\"kind\": \"page\"},\n  {\"kind\": \"char\", \"text\": 5}]}");
  WriteBytes(d.File("word.json"), page + "  {\"kind\": \"word\"}]}");
  WriteBytes(d.File("order.json"), page + "  {\"kind\": \"cell\", \"rect\": [0, 0, 5, 5]}]}");
  // One whole node of 32 bytes and one byte more, so the incomplete node starts at byte 32. The
  // bad length is also expected to be reported when the page size is missing.
  WriteBytes(d.File("short.nodes"), std::string(33, '\0'));
  WriteBytes(d.File("bad.hocr"), "<html><body><div class='ocr_page' title='bbox 0 0 9 9'>\n"
                                 "<div class='ocr_carea' title='bbox 1 2 3'/></div></body></html>");
  WriteBytes(d.File("other.xml"), "<svg><rect/></svg>");
  {
    // More nodes than the library's trees can hold.
    std::ofstream os(d.File("huge.json"));
    os << page << "{\"kind\": \"region\", \"type\": \"htext\", \"rect\": [0, 0, 100, 100]},\n"
       << "{\"kind\": \"line\"}";
    // Each character brings its own leading comma, as the line node before the loop ends without
    // one. With the region and the line this makes 70002 nodes.
    for (int i = 0; i < 70000; ++i) os << ",\n{\"kind\": \"char\", \"text\": \"x\", \"rect\": [1, 1, 9, 9]}";
    os << "]}";
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit;
    // Looked for anywhere in the error output, so an entry may give only the telling part, such as
    // "not both" or the name of the bad option.
    std::string message;
  } cases[] = {
      {"syntax", {"analyze", d.File("syntax.json")}, 2,
       d.File("syntax.json") + ":1:26: error: not valid JSON: syntax error"},
      {"field", {"analyze", d.File("field.json")}, 2,
       d.File("field.json") + ":3:3: error: nodes[1]: \"text\" must be a non-empty string"},
      {"missing file", {"analyze", d.File("nothing.json")}, 2,
       d.File("nothing.json") + ": error: cannot open: No such file or directory"},
      {"partial node", {"analyze", d.File("short.nodes"), "--width", "9", "--height", "9"}, 2,
       d.File("short.nodes") + ": byte 32: error: the file ends inside a node"},
      {"nodes without size", {"analyze", d.File("short.nodes")}, 2, "is not a multiple of 32"},
      {"unknown kind", {"analyze", d.File("word.json")}, 3,
       d.File("word.json") + ": error: analysis failed: input node of unknown kind (library code 3)"},
      {"bad order", {"analyze", d.File("order.json")}, 3,
       "analysis failed: input out of structural order (library code 5)"},
      {"out of memory", {"analyze", d.File("huge.json")}, 3,
       "analysis failed: out of memory (library code 2)"},
      {"unknown option", {"analyze", "--sample", "--frobnicate"}, 1, "frobnicate"},
      {"bad format", {"analyze", "--sample", "--format", "pdf"}, 1, "pdf"},
      {"sample and files", {"analyze", "--sample", d.File("word.json")}, 1, "not both"},
      {"-o with several", {"analyze", d.File("word.json"), d.File("order.json"), "-o", d.File("x")}, 1,
       "use --outdir"},
      {"unwritable output", {"analyze", "--sample", "-o", d.File("syntax.json/out.txt")}, 4,
       "error: cannot make directory " + d.File("syntax.json")},
      {"malformed hOCR", {"analyze", d.File("bad.hocr"), "--format", "alto"}, 2,
       d.File("bad.hocr") + ":2:1: error: <div class=\"ocr_carea\">: bad bbox \"1 2 3\""},
      {"XML of no known kind", {"analyze", d.File("other.xml")}, 2,
       d.File("other.xml") + ":1:1: error: no element of class ocr_page"},
      {"dump of a non-document", {"dump", d.File("syntax.json")}, 2,
       d.File("syntax.json") + ": byte 0: error: not a stream-form XOD, SLD or UDA"},
      {"no subcommand", {}, 1, "subcommand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunTool(c.args);
    // Neither check is fatal, so a case with the wrong status still shows whether its message was
    // right.
    EXPECT_EQ(r.exit, c.exit) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(Cli, OcrInputAndOutput) {
  TempDir d;
  const RunResult r = RunTool({"analyze", DataFile("p14_ko_vert_news.xml"), "--format", "page", "-o",
                               d.File("p14.page.xml")});
  // Both warnings below leave the exit status at 0: the assumed resolution and the estimated boxes
  // do not stop the analysis.
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.err.find("warning: the file gives no resolution; assuming 300 dpi"), std::string::npos);
  // The figure is the number of characters in this data file and must change if the file does.
  EXPECT_NE(r.err.find("warning: 733 of 733 character boxes were estimated"), std::string::npos);
  // What was written reads again, and an explicit resolution wins.
  const RunResult back = RunTool({"convert", d.File("p14.page.xml"), "--resolution", "200"});
  EXPECT_EQ(back.exit, 0) << back.err;
  EXPECT_NE(back.out.find("\"resolution\": 200,"), std::string::npos);
  EXPECT_EQ(RunTool({"analyze", DataFile("p04_en_letter.hocr"), "--format", "hocr"}).exit, 0);
}

TEST(Cli, HelpAndVersion) {
  // The first element has to name its type: the element type of the list is deduced from it, as
  // the bare braces after it have none of their own.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"analyze", "--help"}, {"convert", "--help"},
        {"dump", "--help"}}) {
    const RunResult r = RunTool(args);
    EXPECT_EQ(r.exit, 0) << args.front();
    // Help goes to standard output with status 0, unlike the run without a subcommand above, which
    // is an error.
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
  }
  const RunResult v = RunTool({"--version"});
  EXPECT_EQ(v.exit, 0);
  EXPECT_EQ(v.out.rfind("docstruct ", 0), 0u) << v.out;
  // The line break in the search text ties "library" to the start of a line of its own.
  EXPECT_NE(v.out.find("\nlibrary "), std::string::npos) << v.out;
  EXPECT_NE(v.out.find("shared library libdocstruct.so."), std::string::npos) << v.out;
  // The examples with the OCR engine in front.
  const RunResult help = RunTool({"analyze", "--help"});
  // Each command is searched for as one unbroken string, so the help text must not wrap it.
  EXPECT_NE(help.out.find("tesseract page.png - hocr | docstruct analyze - --format alto -o -"),
            std::string::npos);
  EXPECT_NE(help.out.find("tesseract page.png out tsv && docstruct analyze out.tsv"), std::string::npos);
}

TEST(Cli, StageDumpReadsBackWithDump) {
  TempDir d;
  // Leaves sample.xod, sample.sld and sample.uda in the directory, next to the final nodes that
  // they are compared with.
  const RunResult r = RunTool({"analyze", "--sample", "--stage-dump", d.path(), "--format", "nodes",
                               "-o", d.File("out.nodes")});
  ASSERT_EQ(r.exit, 0) << r.err;
  // The final UDA in stream form is the output array, reversed, behind its count.
  const std::string uda = ReadBytes(d.File("sample.uda"));
  const std::string out = ReadBytes(d.File("out.nodes"));
  // Only the lengths are compared: the same 32-byte records plus a count of four bytes, so 10
  // records would give 324 against 320.
  ASSERT_EQ(uda.size(), out.size() + 4);
  const RunResult sld = RunTool({"dump", d.File("sample.sld")});
  EXPECT_EQ(sld.exit, 0) << sld.err;
  EXPECT_NE(sld.out.find("SLD resolution 300, page 2480 x 3508"), std::string::npos);
  EXPECT_NE(sld.out.find("structure:\n{R"), std::string::npos) << sld.out.substr(0, 300);
  EXPECT_NE(sld.out.find("R}"), std::string::npos);
  EXPECT_NE(sld.out.find("  0: 65535 65535 65535 "), std::string::npos);
  const RunResult udaDump = RunTool({"dump", d.File("sample.uda")});
  EXPECT_EQ(udaDump.exit, 0) << udaDump.err;
  EXPECT_NE(udaDump.out.find("structure: {Page{Zone{Region"), std::string::npos);
  // Works because record rows alone begin with two blanks; any other indented line in the dump
  // would upset the count.
  EXPECT_EQ(CountOf(udaDump.out, "\n  "), out.size() / 32);  // one row per record
  const RunResult xod = RunTool({"dump", d.File("sample.xod")});
  EXPECT_EQ(xod.exit, 0) << xod.err;
  EXPECT_NE(xod.out.find("0: 65535 65535 65535 1  page"), std::string::npos) << xod.out.substr(0, 300);
  // Kind from the content when the name does not tell; a wrong forced kind fails.
  WriteBytes(d.File("stage"), ReadBytes(d.File("sample.xod")));
  // The whole output must match, so a dump may not mention the name of its file.
  EXPECT_EQ(RunTool({"dump", d.File("stage")}).out, xod.out);
  // A forced kind is taken at its word: no fallback to what the content suggests, but an error.
  const RunResult wrong = RunTool({"dump", d.File("stage"), "--kind", "uda"});
  EXPECT_EQ(wrong.exit, 2);
  EXPECT_NE(wrong.err.find("not a valid stream-form UDA"), std::string::npos) << wrong.err;
  // A corrupted link is refused, not followed.
  std::string broken = ReadBytes(d.File("sample.sld"));
  // Byte 210: a header of 16 bytes, three slots of 64, then 2 bytes into slot 3. The test needs
  // the sample to have some other value than 7 there, or nothing would be broken.
  broken[16 + 64 * 3 + 2] = '\x07';  // prev of slot 3
  WriteBytes(d.File("broken.sld"), broken);
  const RunResult bad = RunTool({"dump", d.File("broken.sld")});
  EXPECT_EQ(bad.exit, 2);
  EXPECT_NE(bad.err.find("not a valid stream-form SLD"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace dstooltest
