// How pictures of a page refer to the page image: relative to the folder
// the picture is written to, as a file URI, or embedded as a data URI; and
// that no file name can break out of the reference or the attribute.
#include "ImageRef.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <pugixml.hpp>

#include "ToolTestSupport.h"

namespace dstooltest {
namespace {

using dstool::Base64;
using dstool::FileUri;
using dstool::ImageMimeType;
using dstool::RelativeImageRef;

// Working folder handed to every call below, so the expected strings don't depend on where the
// test runs. Its own parts show up in them: an output in /tmp reaches the image through
// "../home/u/work/", so changing this path means changing those cases.
const std::filesystem::path kCwd = "/home/u/work";

// Image and output are each resolved against kCwd and folded before the way between them is built.
// "../data/./scans/../page.png" becomes /home/u/data/page.png and "out/x/../page.svg" lies in
// /home/u/work/out; two steps up reach /home/u, which gives "../../data/page.png".
TEST(ImageRef, RelativeToTheOutputsFolder) {
  struct Case {
    const char* name;
    std::string image;
    // "-" and the empty string name no folder, so the reference then starts from kCwd.
    std::string output;
    std::string expected;
  } cases[] = {
      {"same folder", "page.png", "page.svg", "page.png"},
      {"output in a sub-folder", "page.png", "out/page.svg", "../page.png"},
      {"image in a sub-folder", "scans/page.png", "page.svg", "scans/page.png"},
      {"sibling folders", "scans/page.png", "out/deep/page.svg", "../../scans/page.png"},
      {"dot and dot-dot folded", "../data/./scans/../page.png", "out/x/../page.svg",
       "../../data/page.png"},
      {"both absolute", "/srv/scans/page.png", "/srv/out/page.svg", "../scans/page.png"},
      {"absolute output", "page.png", "/tmp/page.svg", "../home/u/work/page.png"},
      {"standard output: the current folder", "scans/page.png", "-", "scans/page.png"},
      {"no output path: the current folder", "/home/u/page.png", "", "../page.png"},
      {"spaces and URI characters", "my scans/p #1 & \"q\" <x> 100%?.png", "out/p.svg",
       "../my%20scans/p%20%231%20%26%20%22q%22%20%3Cx%3E%20100%25%3F.png"},
      {"non-ASCII name", "\xec\x8a\xa4\xec\xba\x94.png", "p.svg", "%EC%8A%A4%EC%BA%94.png"},
      {"colon not read as a scheme", "c:page.png", "p.svg", "c%3Apage.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RelativeImageRef(c.image, c.output, kCwd), c.expected);
  }
  EXPECT_EQ(FileUri("scans/page 1.png", kCwd), "file:///home/u/work/scans/page%201.png");
  // An absolute path ignores kCwd, but its dot parts are still folded. The apostrophe is escaped
  // as well, so the URI also fits into a single-quoted attribute.
  EXPECT_EQ(FileUri("/a/./b/../c'.png", kCwd), "file:///a/c%27.png");
}

TEST(ImageRef, MimeTypeFromTheSignatureBeforeTheExtension) {
  struct Case {
    const char* name;
    // Signatures with a zero byte are built with an explicit length, since a plain literal would
    // end at the first zero. Keep the count in step with the bytes: "RIFF", four size bytes and
    // "WEBPVP8 " make 16.
    std::string bytes;
    // Decides only when the bytes match no signature: RIFF data holding "WAVE" falls back to
    // ".tif", while PNG bytes win over ".jpg".
    std::string path;
    // Empty when neither bytes nor extension name an image type.
    std::string expected;
  } cases[] = {
      {"PNG named .jpg", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "x.jpg", "image/png"},
      {"JPEG", "\xff\xd8\xff\xe0", "x.png", "image/jpeg"},
      {"TIFF little-endian", std::string("II*\0", 4), "x", "image/tiff"},
      {"TIFF big-endian", std::string("MM\0*", 4), "x", "image/tiff"},
      {"GIF", "GIF89a", "x", "image/gif"},
      {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "x", "image/webp"},
      {"RIFF that is not WebP", std::string("RIFF\x10\0\0\0WAVE", 12), "x.tif", "image/tiff"},
      {"extension in capitals", "??", "scan.JPEG", "image/jpeg"},
      {"too short for a signature", "\x89P", "x.gif", "image/gif"},
      {"neither", "plain text", "notes.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ImageMimeType(c.bytes, c.path), c.expected);
  }
}

// Lengths 0 to 6 cover each padding case twice: one byte left over ends in "==", two in "=", none
// without padding. The bytes ff fe 00 check values above 127, an embedded zero and the "/" of the
// alphabet.
TEST(ImageRef, Base64) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},     {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\0", 3), "//4A"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64(in), out) << in;
}

// The reference as the tool writes it into the SVG picture and the HTML view.
std::string SvgHref(const std::string& svg) {
  pugi::xml_document doc;
  if (!doc.load_string(svg.c_str())) return "(not well-formed)";
  // Matching on the local name finds the element with or without a namespace prefix. The parser
  // has already decoded entities in the value, and a missing element or attribute yields an empty
  // string, which equals no expected reference.
  return doc.select_node("//*[local-name()='image']").node().attribute("href").value();
}

// Plain text search that relies on id and href standing in this order. Entities stay undecoded,
// which works because the expected references hold no raw quote or ampersand.
std::string HtmlHref(const std::string& html) {
  const std::string open = "<image id=\"page-image\" href=\"";
  const size_t at = html.find(open);
  if (at == std::string::npos) return "(no image)";
  const size_t from = at + open.size();
  return html.substr(from, html.find('"', from) - from);
}

TEST(ImageRef, TheToolWritesTheReferenceTheOutputNeeds) {
  TempDir d;
  // The eight signature bytes are enough for the type to be recognised; the rest cannot be decoded
  // as a picture.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "not really a picture";
  std::filesystem::create_directories(d.File("my scans"));
  const std::string odd = d.File("my scans/p #1 & \"q\" <x>.png");
  WriteBytes(odd, png);
  const std::string oddRef = "../my%20scans/p%20%231%20%26%20%22q%22%20%3Cx%3E.png";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string expected;
  } cases[] = {
      {"relative", {}, oddRef},
      {"absolute", {"--image-ref", "absolute"}, "file://" + dstool::PercentEncodePath(odd)},
      {"embedded", {"--embed-image"}, "data:image/png;base64," + Base64(png)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The format is also the extension of the written file, sample.svg or sample.html, and picks
    // the function that reads the reference back.
    for (const std::string format : {"svg", "html"}) {
      SCOPED_TRACE(format);
      std::vector<std::string> args = {"analyze", "--sample", "--format", format,
                                       "--outdir", d.File("out"), "--image", odd};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const RunResult r = RunTool(args);
      ASSERT_EQ(r.exit, 0) << r.err;
      const std::string written = ReadBytes(d.File("out/sample." + format));
      EXPECT_EQ(format == "svg" ? SvgHref(written) : HtmlHref(written), c.expected);
    }
  }
  // The file exists and can be read, so its error case must come from the type check, not from
  // opening.
  WriteBytes(d.File("notes.txt"), "plain text");
  struct Error {
    const char* name;
    std::vector<std::string> args;
    // 1 for options that are wrong or don't go together, 2 for an image file that can't be used.
    int exit;
    std::string message;
  } errors[] = {
      {"embedding without an image", {"--embed-image"}, 1, "--embed-image needs --image"},
      {"embedding and a reference kind", {"--image", odd, "--embed-image", "--image-ref", "absolute"},
       1, "excludes"},
      {"unknown reference kind", {"--image", odd, "--image-ref", "web"}, 1, "web"},
      {"missing image", {"--image", d.File("none.png"), "--embed-image"}, 2,
       d.File("none.png") + ": error: cannot open: No such file or directory"},
      {"not an image", {"--image", d.File("notes.txt"), "--embed-image"}, 2,
       d.File("notes.txt") + ": error: not a known image type"},
  };
  for (const Error& e : errors) {
    SCOPED_TRACE(e.name);
    std::vector<std::string> args = {"analyze", "--sample", "--format", "svg"};
    args.insert(args.end(), e.args.begin(), e.args.end());
    const RunResult r = RunTool(args);
    EXPECT_EQ(r.exit, e.exit);
    EXPECT_NE(r.err.find(e.message), std::string::npos) << r.err;
    // Without an output option the picture would go to standard output, so a failing run must stop
    // before writing any of it.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace dstooltest
