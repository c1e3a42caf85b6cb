// The HTML view in a real browser. Headless Chromium opens the written
// file from disk, runs its script and hands back the document the script
// built and a screenshot. The document must hold one outline per record of
// the page's JSON output, kind by kind; the toggles and the fields panel
// must do what a person sees them do; the screenshot must show the page
// image and the coloured outlines. Nothing from the page's text or file
// names may get out of its element. Skipped when Chromium is missing.
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>

#include <nlohmann/json.hpp>

#include "HtmlOutput.h"
#include "ImageRef.h"
#include "ToolTestSupport.h"

extern char** environ;

namespace dstooltest {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kChromium = "/usr/bin/chromium";
// Browser window of every run (pixels): a desktop window, tool bar on one line.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 960;
// Colour classes of screenshot pixels (0-255 channel values): an outline
// or reading-order mark is a saturated colour (channel spread at least
// thOutlineSpread); the printed page image is grey (spread at most
// thGreySpread) and clearly darker than paper (brightest channel below thGreyMax).
constexpr int thOutlineSpread = 90;
constexpr int thGreySpread = 24;
constexpr int thGreyMax = 200;

const char* const kDrawnKinds[] = {"zone", "region", "cell", "para", "line", "word", "char"};

struct Pixels {
  size_t total = 0;
  size_t outline = 0;
  size_t grey = 0;
};

struct View {
  std::string dom;  // the document after its script ran, without the embedded data
  Pixels pixels;    // of the screenshot
  std::string log;  // the browser's standard error
};

// Runs `argv` with HOME set to `home`, standard output and error into files.
int Spawn(const std::vector<std::string>& argv, const std::string& home, const std::string& out,
          const std::string& err) {
  std::vector<std::string> env = {"HOME=" + home};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
  }
  std::vector<char*> args;
  std::vector<char*> envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &files, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

Pixels CountPixels(const std::string& pngFile) {
  Pixels p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pngFile.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int hi = std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
    const int lo = std::min({rgb[i], rgb[i + 1], rgb[i + 2]});
    ++p.total;
    p.outline += hi - lo >= thOutlineSpread;
    p.grey += hi - lo <= thGreySpread && hi < thGreyMax;
  }
  return p;
}

// Opens the view `html` at `fragment` ("#hide=..."): its document and screenshot.
View Open(const std::string& html, const std::string& fragment = "") {
  TempDir run;
  View v;
  const std::vector<std::string> argv = {
      "/usr/bin/timeout", "120", kChromium, "--headless", "--no-sandbox", "--disable-gpu",
      "--no-first-run", "--hide-scrollbars", "--user-data-dir=" + run.File("profile"),
      "--window-size=" + std::to_string(kWindowWidth) + "," + std::to_string(kWindowHeight),
      "--screenshot=" + run.File("shot.png"), "--dump-dom",
      "file://" + dstool::PercentEncodePath(std::filesystem::absolute(html).string()) + fragment};
  const int rc = Spawn(argv, run.path(), run.File("dom"), run.File("log"));
  v.log = "exit " + std::to_string(rc) + ": " + ReadBytes(run.File("log"));
  v.dom = ReadBytes(run.File("dom"));
  const std::string open = "<script type=\"application/json\" id=\"docstruct-data\">";
  const size_t from = v.dom.find(open);
  if (from != std::string::npos) {
    v.dom.erase(from + open.size(), v.dom.find("</script>", from) - from - open.size());
  }
  v.pixels = CountPixels(run.File("shot.png"));
  return v;
}

bool HaveBrowser() { return access(kChromium, X_OK) == 0; }

#define SKIP_WITHOUT_BROWSER()                                                         \
  if (!HaveBrowser())                                                                  \
  GTEST_SKIP() << kChromium << " not found: the HTML view is not checked in a browser " \
                                "(scripts/setup.sh installs chromium)"

// The page's JSON output, from the same input and options.
Json Analysis(const std::vector<std::string>& input) {
  std::vector<std::string> args = {"analyze", "--format", "json"};
  args.insert(args.end(), input.begin(), input.end());
  const RunResult r = RunTool(args);
  EXPECT_EQ(r.exit, 0) << r.err;
  return Json::parse(r.out);
}

// The attribute `name` of the first start tag that begins "<`start`"
// (the browser writes "<" and ">" in attribute values as entities).
std::string Attribute(const std::string& dom, const std::string& start, const std::string& name) {
  size_t at = dom.find("<" + start);
  while (at != std::string::npos) {
    const char next = dom[at + 1 + start.size()];
    if (next == ' ' || next == '>' || next == '/') break;
    at = dom.find("<" + start, at + 1);
  }
  if (at == std::string::npos) return "(no element)";
  const std::string tag = dom.substr(at, dom.find('>', at) - at);
  const size_t value = tag.find(" " + name + "=\"");
  if (value == std::string::npos) return "(none)";
  const size_t from = value + name.size() + 3;
  return tag.substr(from, tag.find('"', from) - from);
}

// Every drawn record kind has as many outlines as the JSON output has records.
void ExpectOutlinePerRecord(const View& v, const Json& analysis) {
  std::map<std::string, size_t> records;
  for (const auto& n : analysis["nodes"]) ++records[n["kind"].get<std::string>()];
  for (const char* kind : kDrawnKinds) {
    EXPECT_EQ(CountOf(v.dom, std::string("data-kind=\"") + kind + "\""), records[kind]) << kind;
  }
  EXPECT_EQ(CountOf(v.dom, "<g class=\"order-badge\""), records["region"]);
  EXPECT_EQ(Attribute(v.dom, "body", "data-ready"), "1") << v.log;
  EXPECT_EQ(Attribute(v.dom, "body", "data-error"), "(none)");
}

const Json* FindNode(const Json& node, int index) {
  if (node["index"] == index) return &node;
  if (!node.contains("children")) return nullptr;
  for (const auto& c : node["children"]) {
    if (const Json* found = FindNode(c, index)) return found;
  }
  return nullptr;
}

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) {
      s.replace(at, std::strlen(from), to);
    }
  }
  return s;
}

// The fields panel's rows: name and shown value.
std::vector<std::pair<std::string, std::string>> Fields(const std::string& dom) {
  std::vector<std::pair<std::string, std::string>> rows;
  const size_t from = dom.find("<table id=\"fields-table\">");
  if (from == std::string::npos) return rows;
  const std::string table = dom.substr(from, dom.find("</table>", from) - from);
  const std::regex re("<tr data-field=\"[^\"]*\"><th>([^<]*)</th><td>([^<]*)</td></tr>");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), re); it != std::sregex_iterator();
       ++it) {
    rows.emplace_back(Unescape((*it)[1].str()), Unescape((*it)[2].str()));
  }
  return rows;
}

TEST(HtmlView, ScriptDataCannotEndItsElement) {
  const std::string json = Json{{"text", "</script><!--<script>&amp;"}}.dump();
  const std::string safe = dstool::JsonForScript(json);
  EXPECT_EQ(safe.find_first_of("<>&"), std::string::npos) << safe;
  EXPECT_EQ(Json::parse(safe), Json::parse(json));
}

TEST(HtmlView, TogglesAndFieldsActOnTheSamplePage) {
  SKIP_WITHOUT_BROWSER();
  TempDir d;
  const std::string html = d.File("sample.html");
  ASSERT_EQ(RunTool({"analyze", "--sample", "--format", "html", "-o", html}).exit, 0);
  const Json analysis = Analysis({"--sample"});

  const View plain = Open(html);
  ExpectOutlinePerRecord(plain, analysis);
  EXPECT_GT(plain.pixels.outline, plain.pixels.total / 200) << "no outlines to be seen";
  // Default layers: words and characters off, the rest on.
  const std::pair<const char*, bool> defaults[] = {
      {"zones", false}, {"regions", false}, {"paragraphs", false}, {"words", true}, {"chars", true}};
  for (const auto& [layer, hidden] : defaults) {
    EXPECT_EQ(Attribute(plain.dom, "g id=\"layer-" + std::string(layer) + "\"", "display"),
              hidden ? "none" : "(none)")
        << layer;
  }

  // Through the fragment: zones and regions off, words on, a line selected.
  int line = -1;
  for (const auto& n : analysis["nodes"]) {
    if (n["kind"] == "line" && line < 0) line = n["index"];
  }
  ASSERT_GE(line, 0);
  const View set = Open(html, "#hide=zones,regions&show=words&select=" + std::to_string(line));
  EXPECT_EQ(Attribute(set.dom, "g id=\"layer-zones\"", "display"), "none");
  EXPECT_EQ(Attribute(set.dom, "g id=\"layer-regions\"", "display"), "none");
  EXPECT_EQ(Attribute(set.dom, "g id=\"layer-words\"", "display"), "(none)");
  EXPECT_EQ(Attribute(set.dom, "body", "data-selected"), std::to_string(line));
  EXPECT_NE(set.dom.find("class=\"node line selected\" data-kind=\"line\" data-index=\"" +
                         std::to_string(line) + "\""),
            std::string::npos);
  // The panel shows the record's fields by the JSON output's names, in its order.
  const Json* node = FindNode(analysis["page"], line);
  ASSERT_NE(node, nullptr);
  std::vector<std::pair<std::string, std::string>> expected;
  for (const auto& [key, value] : node->items()) {
    std::string shown = value.dump();
    if (key == "children") shown = std::to_string(value.size());
    if (value.is_array() && key != "children") {
      shown = "[";
      for (size_t i = 0; i < value.size(); ++i) shown += (i ? ", " : "") + value[i].dump();
      shown += "]";
    }
    expected.emplace_back(key, shown);
  }
  EXPECT_EQ(Fields(set.dom), expected);

  // Every layer off: the outlines are gone from the screen too (what stays
  // is the colour key of the tool bar).
  const View none = Open(html, "#hide=zones,regions,cells,paragraphs,order");
  EXPECT_LT(none.pixels.outline, none.pixels.total / 400);
}

TEST(HtmlView, EngineOutputPagesShowTheirImageAndStructure) {
  SKIP_WITHOUT_BROWSER();
  const std::string samples = DOCSTRUCT_SHARED_SAMPLES;
  if (!std::filesystem::exists(samples + "/p02_en_news2x2.hocr")) {
    GTEST_SKIP() << "no shared sample pages at " << samples;
  }
  TempDir d;
  // One page's image under a name that needs escaping in the URI and the
  // attribute; each way of referring to the image once.
  const std::string odd = d.File("scans/p02 #1 & \"q\" 100%.png");
  std::filesystem::create_directories(d.File("scans"));
  std::filesystem::copy_file(samples + "/p02_en_news2x2.png", odd);
  struct Page {
    std::string name;
    std::string image;
    std::vector<std::string> how;
  } pages[] = {
      {"p02_en_news2x2", odd, {}},
      {"p04_en_letter", samples + "/p04_en_letter.png", {"--embed-image"}},
      {"p10_ko_news2x2", samples + "/p10_ko_news2x2.png", {"--image-ref", "absolute"}},
      {"p14_ko_vert_news", samples + "/p14_ko_vert_news.png", {}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.name);
    const std::string hocr = samples + "/" + p.name + ".hocr";
    const std::string html = d.File("views/" + p.name + ".html");
    std::vector<std::string> args = {"analyze", hocr, "--format", "html", "--outdir", d.File("views"),
                                     "--image", p.image};
    args.insert(args.end(), p.how.begin(), p.how.end());
    const RunResult r = RunTool(args);
    ASSERT_EQ(r.exit, 0) << r.err;

    const View shown = Open(html);
    ExpectOutlinePerRecord(shown, Analysis({hocr}));
    EXPECT_GT(shown.pixels.outline, shown.pixels.total / 200) << "no outlines to be seen";
    // The printed page: grey pixels that go when the image is switched off.
    const View bare = Open(html, "#hide=image");
    EXPECT_EQ(Attribute(bare.dom, "image id=\"page-image\"", "display"), "none");
    EXPECT_GT(shown.pixels.grey, bare.pixels.grey + shown.pixels.total / 100)
        << "the page image is not to be seen (" << shown.pixels.grey << " grey pixels with it, "
        << bare.pixels.grey << " without)";
  }
}

TEST(HtmlView, PageTextAndFileNamesStayInTheirElements) {
  SKIP_WITHOUT_BROWSER();
  TempDir d;
  // A file name with markup and a placeholder of the page template in it.
  const std::string hocr = d.File("evil \"<b>&'{{SCRIPT}}.hocr");
  WriteBytes(hocr,
             "<html><body><div class='ocr_page' title='bbox 0 0 1200 800; scan_res 300 300'>\n"
             "<div class='ocr_carea' title='bbox 100 100 1100 300'>"
             "<p class='ocr_par' title='bbox 100 100 1100 300'>\n"
             "<span class='ocr_line' title='bbox 100 100 1100 160'>"
             "<span class='ocrx_word' title='bbox 100 100 500 160'>&lt;/script&gt;&lt;!--</span> "
             "<span class='ocrx_word' title='bbox 550 100 1100 160'>"
             "&lt;script&gt;document.body.dataset.injected=1&lt;/script&gt;</span></span>\n"
             "<span class='ocr_line' title='bbox 100 200 1100 260'>"
             "<span class='ocrx_word' title='bbox 100 200 1100 260'>"
             "&lt;img/src=x/onerror=document.body.dataset.injected=2&gt;</span></span>\n"
             "</p></div></div></body></html>\n");
  const std::string html = d.File("evil.html");
  const RunResult r = RunTool({"analyze", hocr, "--format", "html", "-o", html});
  ASSERT_EQ(r.exit, 0) << r.err;
  const Json analysis = Analysis({hocr});
  int line = -1;
  for (const auto& n : analysis["nodes"]) {
    if (n["kind"] == "line" && line < 0) line = n["index"];
  }
  const View v = Open(html, "#select=" + std::to_string(line));
  ExpectOutlinePerRecord(v, analysis);
  EXPECT_EQ(Attribute(v.dom, "body", "data-injected"), "(none)");
  EXPECT_EQ(CountOf(v.dom, "<script"), 2u);
  EXPECT_EQ(CountOf(v.dom, "<img"), 0u);
  bool textShown = false;
  for (const auto& [name, value] : Fields(v.dom)) {
    if (name == "text") {
      textShown = true;
      EXPECT_EQ(value, "\"</script><!-- <script>document.body.dataset.injected=1</script>\"");
    }
  }
  EXPECT_TRUE(textShown);
  EXPECT_NE(v.dom.find("evil \"&lt;b&gt;&amp;'{{SCRIPT}}.hocr - docstruct</title>"),
            std::string::npos);
}

}  // namespace
}  // namespace dstooltest
