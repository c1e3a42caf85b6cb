// How a written picture of a page (SVG, HTML view) refers to its page
// image: a URI reference relative to the folder the document is written
// to, an absolute file URI, or the image itself as a data URI.
//
// References are URI references, not file names: every byte of the path
// outside the unreserved characters and "/" is percent-encoded, so spaces,
// "#", "?", "%", quotes, markup characters and non-ASCII names come out as
// plain ASCII that no attribute or URI parser reads differently. Relative
// and absolute paths are computed lexically (".." and "." folded, symbolic
// links not followed), from the current folder when the path is relative.
#ifndef DOCSTRUCT_TOOLS_IMAGEREF_H_
#define DOCSTRUCT_TOOLS_IMAGEREF_H_

#include <filesystem>
#include <string>

namespace dstool {

enum class ImageRefMode {
  kRelative,  // relative to the document's folder (the current folder for standard output)
  kAbsolute,  // a file:// URI
  kEmbedded,  // a data: URI holding the image
};

// The path of `target` seen from the folder `base`, both absolute; "."
// components and ".." are folded first. "a.png", "sub/a.png", "../x/a.png".
std::string RelativePath(const std::filesystem::path& target, const std::filesystem::path& base);

// `path` with every byte other than A-Z a-z 0-9 - . _ ~ and / as %XX.
std::string PercentEncodePath(const std::string& path);

// The relative reference by which a document written to `output` (empty
// or "-" for standard output) finds `image`; relative paths are taken from
// `cwd`. Percent-encoded.
std::string RelativeImageRef(const std::string& image, const std::string& output,
                             const std::filesystem::path& cwd);

// "file:///..." for `image` (relative paths taken from `cwd`), percent-encoded.
std::string FileUri(const std::string& image, const std::filesystem::path& cwd);

// The MIME type of an image from its first bytes (PNG, JPEG, TIFF, GIF,
// WebP), else from the extension of `path` (also BMP and SVG); empty when
// neither tells.
std::string ImageMimeType(const std::string& bytes, const std::string& path);

std::string Base64(const std::string& bytes);

// The page image of a run and the reference each written document gets.
// Thread-safe once set up: HrefFor only reads.
class PageImageRef {
 public:
  // No image: every reference is empty.
  PageImageRef() = default;

  // Sets the image and the way it is referred to. For kEmbedded the file is
  // read now and its data URI kept; false with `error` ("cannot open ...",
  // "not a known image type") when that fails, the object then unchanged.
  bool Set(const std::string& image, ImageRefMode mode, std::string& error);

  // The reference for a document written to `output` (empty or "-" for
  // standard output); empty when there is no image.
  std::string HrefFor(const std::string& output) const;

 private:
  std::string image_;
  ImageRefMode mode_ = ImageRefMode::kRelative;
  std::string dataUri_;
};

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_IMAGEREF_H_
