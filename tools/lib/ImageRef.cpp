/*
 * Turns the location of a page image into a URI reference that a written document can carry. An
 * image and a mode are stored first, and each document then asks for its own reference by output
 * path. The embedded form is built once, when the image is set, by reading the file, finding its
 * MIME type and encoding it. The two path forms are computed at each request, by making the path
 * absolute and normal, taking it relative to the document's folder if wanted, and percent-encoding
 * last.
 */
#include "ImageRef.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dstool {

namespace fs = std::filesystem;

namespace {

// Images above this size are not embedded (bytes): the data URI would be a
// third larger again, and no browser opens a page that size.
constexpr std::uintmax_t thMaxEmbeddedBytes = std::uintmax_t{1} << 30;

// `cwd` must itself be absolute. With "/work" as `cwd`, "../scans/p.png" gives "/scans/p.png".
fs::path Absolute(const std::string& path, const fs::path& cwd) {
  const fs::path p(path);
  return (p.is_absolute() ? p : cwd / p).lexically_normal();
}

// The length is passed separately because some signatures contain zero bytes, where strlen would
// stop early.
bool StartsWith(const std::string& bytes, const char* prefix, size_t n) {
  return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

// Folds ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// Works on names alone, so neither path has to exist. Paths with no common root, such as different
// drives, give an empty string.
std::string RelativePath(const fs::path& target, const fs::path& base) {
  return target.lexically_normal().lexically_relative(base.lexically_normal()).generic_string();
}

// Takes a raw path, not an encoded one: "%" is itself encoded, so a second pass would turn "a%20b"
// into "a%2520b".
std::string PercentEncodePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char ch : path) {
    // The unsigned type keeps bytes from 0x80 up from going negative, which would index outside
    // kHex. 0xC3 gives "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string RelativeImageRef(const std::string& image, const std::string& output,
                             const fs::path& cwd) {
  // An output path names a file, so its parent is the base; standard output has no file, and the
  // current folder itself is the base.
  const fs::path folder =
      output.empty() || output == "-" ? cwd.lexically_normal() : Absolute(output, cwd).parent_path();
  return PercentEncodePath(RelativePath(Absolute(image, cwd), folder));
}

std::string FileUri(const std::string& image, const fs::path& cwd) {
  return "file://" + PercentEncodePath(Absolute(image, cwd).generic_string());
}

std::string ImageMimeType(const std::string& bytes, const std::string& path) {
  // Content goes before the name: PNG data in a file called "scan.jpg" is reported as image/png.
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return "image/png";
  if (StartsWith(bytes, "\xff\xd8\xff", 3)) return "image/jpeg";
  if (StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4)) return "image/tiff";
  if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) return "image/gif";
  // Bytes 4 to 7 of a RIFF file hold a length, so they are skipped. The size test comes first
  // because compare throws when its start lies past the end.
  if (StartsWith(bytes, "RIFF", 4) && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0) {
    return "image/webp";
  }
  const std::string ext = Lower(fs::path(path).extension().string());
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".tif" || ext == ".tiff") return "image/tiff";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".svg") return "image/svg+xml";
  return "";
}

std::string Base64(const std::string& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Three bytes make 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22, 5,
  // 46, or "TWFu".
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const size_t rest = bytes.size() - i;
  // One or two bytes left over are padded with zero bits, and "=" fills the group to four: "M"
  // gives "TQ==", "Ma" gives "TWE=".
  if (rest > 0) {
    uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

bool PageImageRef::Set(const std::string& image, ImageRefMode mode, std::string& error) {
  std::string dataUri;
  if (mode == ImageRefMode::kEmbedded) {
    // A failed size query is not an error here; the open below decides whether the file can be
    // used.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(image, ec);
    if (!ec && size > thMaxEmbeddedBytes) {
      error = "image too large to embed (" + std::to_string(size) + " bytes)";
      return false;
    }
    std::ifstream is(image, std::ios::binary);
    if (!is) {
      error = std::string("cannot open: ") + std::strerror(errno);
      return false;
    }
    std::ostringstream ss;
    ss << is.rdbuf();
    if (is.bad()) {
      error = std::string("cannot read: ") + std::strerror(errno);
      return false;
    }
    const std::string bytes = ss.str();
    const std::string mime = ImageMimeType(bytes, image);
    if (mime.empty()) {
      error = "not a known image type (PNG, JPEG, TIFF, GIF, WebP, BMP or SVG)";
      return false;
    }
    dataUri = "data:" + mime + ";base64," + Base64(bytes);
  }
  // Members are assigned only after every step that can fail. In the other modes the file is not
  // opened, so a missing image goes unnoticed, and any earlier data URI is cleared.
  image_ = image;
  mode_ = mode;
  dataUri_ = std::move(dataUri);
  return true;
}

std::string PageImageRef::HrefFor(const std::string& output) const {
  if (image_.empty()) return "";
  switch (mode_) {
    case ImageRefMode::kEmbedded:
      return dataUri_;
    case ImageRefMode::kAbsolute:
      // The current folder is read at each call, so changing it between calls changes where a
      // relative image path points.
      return FileUri(image_, fs::current_path());
    case ImageRefMode::kRelative:
      break;
  }
  return RelativeImageRef(image_, output, fs::current_path());
}

}  // namespace dstool
