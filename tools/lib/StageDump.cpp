// Stage files and their dump.
//
// Kind detection: an XOD file is 16 + 56 n bytes, an SLD file 16 + 64 n
// and a UDA file 4 + 32 n; the UDA size never matches the other two, an
// XOD and an SLD share a size only when n is a multiple of 8 (resp. 7).
// The file's extension decides first; then each kind whose size matches
// is read, and a kind whose reader accepts the bytes and whose node kinds
// are all known wins.
//
// The dump prints the page numbers, the checker tokens (SLD and UDA), and
// the nodes: trees in walk order from the root, indented by depth, each
// with its id, links and fields, then the free slots; UDA records in index
// order.
#include "StageDump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "restore/SldTreeChecker.h"
#include "restore/UdaChecker.h"
#include "stream/DocStream.h"

namespace dstool {

// Saves the XOD, SLD and UDA documents handed over after each stage as files sharing one stem, and
// turns the bytes of such a file back into readable text. On the writing side the three stage
// callbacks share one template, and failures are kept in a member rather than thrown. On the
// reading side DumpDocument settles the kind, parses the bytes, runs the matching checker where
// there is one, and passes each record to the Describe function for its kind. The kind-name tables
// serve both the printed text and the detection, so a kind missing there changes both.
StageDumpWriter::StageDumpWriter(std::string dir, std::string stem)
    : dir_(std::move(dir)), stem_(std::move(stem)) {}

// A failed write does not stop later stages: the path simply stays out of written_, and error_
// keeps the first failure, since a later one does not overwrite it. An empty directory becomes
// ".", so stem "page" with ".sld" gives "./page.sld".
template <typename Doc>
void StageDumpWriter::Write(const Doc& doc, const char* extension) {
  const std::string path = (dir_.empty() ? std::string(".") : dir_) + "/" + stem_ + extension;
  std::ofstream os(path, std::ios::binary | std::ios::trunc);
  if (os) os << doc;
  // Flushing before the test pushes buffered bytes out, so that a write error that only shows at
  // that point is still seen. A failed open also ends in the branch below, because the stream is
  // then already in a failed state.
  os.flush();
  if (!os) {
    if (error_.empty()) error_ = "cannot write " + path;
    return;
  }
  written_.push_back(path);
}

void StageDumpWriter::AfterStage1(const XOD& xod) { Write(xod, ".xod"); }
void StageDumpWriter::AfterStage2(const SLD& sld) { Write(sld, ".sld"); }
void StageDumpWriter::AfterStage3(const UDA& uda) { Write(uda, ".uda"); }

// Only all-lower or all-upper spellings match; "Sld" or an empty string gives nullopt, which makes
// DumpDocument fall back to detection by content.
std::optional<DocKind> DocKindFromName(std::string_view name) {
  if (name == "xod" || name == "XOD") return DocKind::kXod;
  if (name == "sld" || name == "SLD") return DocKind::kSld;
  if (name == "uda" || name == "UDA") return DocKind::kUda;
  return std::nullopt;
}

const char* DocKindName(DocKind kind) {
  switch (kind) {
    case DocKind::kXod:
      return "XOD";
    case DocKind::kSld:
      return "SLD";
    case DocKind::kUda:
      return "UDA";
  }
  // Reached only by a value outside the three enumerators.
  return "?";
}

namespace {

std::string R(const QP_RECT_T& r) {
  return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + "]";
}

// The array reference lets N be deduced, so the whole raw record is printed without passing a
// length. Each byte takes two digits, 10 giving "0a", and the third place in buf is for the
// terminator.
template <size_t N>
std::string HexBytes(const uint8_t (&bytes)[N]) {
  std::string s;
  char buf[3];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    s += buf;
  }
  return s;
}

// The kind is used directly as an index, so the order of the names must follow the numeric values
// of the XN_ constants. A null result means unknown: DescribeXNode then prints the number, and
// KindsKnown rejects the tree during detection.
const char* XKindName(uint16_t k) {
  static const char* const names[] = {"page", "hregion", "vregion", "picture", "table",
                                      "hline", "vline",   "char",    "cell"};
  return k < 9 ? names[k] : nullptr;
}

// Null marks an unknown kind, as in XKindName. A kind added here also needs a case in
// DescribeLNode, or its fields come out as raw hex.
const char* LKindName(uint16_t k) {
  switch (k) {
    case LN_ROOT: return "root";
    case LN_ARTICLE: return "article";
    case LN_HTITLE: return "htitle";
    case LN_VTITLE: return "vtitle";
    case LN_HCOLUMNSET: return "hcolumnset";
    case LN_VCOLUMNSET: return "vcolumnset";
    case LN_HCOLUMN: return "hcolumn";
    case LN_VCOLUMN: return "vcolumn";
    case LN_HTEXTBLOCK: return "htextblock";
    case LN_VTEXTBLOCK: return "vtextblock";
    case LN_HLINE: return "hline";
    case LN_VLINE: return "vline";
    case LN_CHAR: return "char";
    case LN_PICTURE: return "picture";
    case LN_TABLE: return "table";
    case LN_CELL: return "cell";
    case LN_PARAGRAPH: return "paragraph";
    case LN_HEADER: return "header";
    case LN_FOOTER: return "footer";
    default: return nullptr;
  }
}

// Printable ASCII is shown in quotes, anything else as at least four hex digits: 0x41 gives 'A'
// and 0x7F gives U+007F. The apostrophe is left out of the quoted form, where it would read as
// three quotes in a row, and gives U+0027.
std::string CodeText(uint16_t code) {
  if (code >= 0x20 && code < 0x7F && code != '\'') return std::string("'") + static_cast<char>(code) + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", code);
  return buf;
}

}  // namespace

std::string DescribeXNode(const XNODE& x) {
  std::ostringstream s;
  const char* name = XKindName(x.kind());
  // The temporary string behind c_str() lives until the end of the full statement, so the pointer
  // is still valid when it is streamed. Storing it in a variable first would leave it dangling.
  s << (name != nullptr ? name : ("kind-" + std::to_string(x.kind())).c_str());
  switch (x.kind()) {
    case XN_PAGE:
      s << " pageInfo " << x.pageInfo() << " pageInfo2 " << x.pageInfo2();
      break;
    case XN_HREGION:
    case XN_VREGION:
    case XN_PICTURE:
    case XN_TABLE:
      // The cast to int makes the mark print as a number; a one-byte field streamed directly would
      // come out as a character. The same holds for the other casts in these functions.
      s << " rect " << R(x.rect()) << " origRect " << R(x.origRect()) << " regionIndex "
        << x.regionIndex() << " regionMark " << static_cast<int>(x.regionMark());
      break;
    case XN_HLINE:
    case XN_VLINE:
      s << " rect " << R(x.rect()) << " centerLine " << x.centerLine() << " fontSize "
        << x.fontSize() << " centerSamples " << static_cast<int>(x.centerSamples())
        << " sizeSamples " << static_cast<int>(x.sizeSamples()) << " lineInfoA " << x.lineInfoA()
        << " lineInfoB " << x.lineInfoB() << " lineInfoC " << x.lineInfoC();
      break;
    case XN_CHAR:
      s << " " << CodeText(x.charCode()) << " charCode " << x.charCode() << " rect " << R(x.rect())
        << " origRect " << R(x.origRect()) << " charInfoA " << x.charInfoA() << " charInfoB "
        << x.charInfoB();
      break;
    case XN_CELL:
      s << " rect " << R(x.rect()) << " origRect " << R(x.origRect());
      break;
    default:
      // An unknown kind has no known field layout, so its raw bytes are printed. This shows up
      // when the caller or the extension fixed the kind, since detection refuses trees with
      // unknown kinds.
      s << " bytes " << HexBytes(x.bytes_);
      break;
  }
  return s.str();
}

std::string DescribeLNode(const LNODE& l) {
  std::ostringstream s;
  const char* name = LKindName(l.kind());
  s << (name != nullptr ? name : ("kind-" + std::to_string(l.kind())).c_str());
  // The rectangle is printed before the switch for every kind, which is why articles, headers and
  // footers add nothing below.
  s << " rect " << R(l.rect());
  switch (l.kind()) {
    case LN_ROOT:
      s << " pageInfo " << l.pageInfo() << " pageInfo2 " << l.pageInfo2();
      break;
    case LN_ARTICLE:
    case LN_HEADER:
    case LN_FOOTER:
      break;
    case LN_HTITLE:
    case LN_VTITLE:
    case LN_HCOLUMNSET:
    case LN_VCOLUMNSET:
    case LN_HCOLUMN:
    case LN_VCOLUMN:
    case LN_HTEXTBLOCK:
    case LN_VTEXTBLOCK:
      s << " fontSize " << l.fontSize() << " sizeSamples " << l.sizeSamples() << " mark "
        << l.mark() << " regionRect " << R(l.regionRect()) << " orderKey " << l.orderKey()
        << " prevNeighbor " << l.prevNeighbor() << " nextNeighbor " << l.nextNeighbor()
        << " firstCenterLine " << l.firstCenterLine() << " lastCenterLine "
        << l.lastCenterLine() << " neighborCount " << l.neighborCount();
      break;
    case LN_HLINE:
    case LN_VLINE:
      // Lines have their own accessors for font size and sample count, lineFontSize and
      // lineSizeSamples, distinct from those used for the block kinds above, although the printed
      // labels are the same.
      s << " centerLine " << l.centerLine() << " fontSize " << l.lineFontSize()
        << " centerSamples " << static_cast<int>(l.centerSamples()) << " sizeSamples "
        << static_cast<int>(l.lineSizeSamples()) << " columnEnd " << l.columnEnd()
        << " lineInfoA " << l.lineInfoA() << " lineInfoB " << l.lineInfoB() << " lineInfoC "
        << l.lineInfoC();
      break;
    case LN_CHAR:
      s << " " << CodeText(l.charCode()) << " charCode " << l.charCode() << " charInfoA "
        << l.charInfoA() << " charInfoB " << l.charInfoB() << " origRect "
        << R(l.charOrigRect());
      break;
    case LN_PICTURE:
      s << " inHeaderFooter " << static_cast<int>(l.inHeaderFooter()) << " origRect "
        << R(l.origRect()) << " regionIndex " << l.regionIndex() << " regionState "
        << l.regionState();
      break;
    case LN_TABLE:
      s << " origRect " << R(l.origRect()) << " regionIndex " << l.regionIndex()
        << " regionState " << l.regionState();
      break;
    case LN_CELL:
      s << " origRect " << R(l.origRect());
      break;
    case LN_PARAGRAPH:
      s << " paraType " << l.paraType() << " paraAlign " << l.paraAlign() << " paraVertical "
        << l.paraVertical() << " firstIndent " << l.firstIndent() << " lastIndent "
        << l.lastIndent() << " headIndent " << l.headIndent() << " tailIndent " << l.tailIndent();
      break;
    default:
      s << " bytes " << HexBytes(l.bytes_);
      break;
  }
  return s.str();
}

// Unlike the tree nodes, a UDA record has no name table: each case writes its own name, and the
// default prints the kind number with the raw bytes.
std::string DescribeJNode(const JNODE& j) {
  std::ostringstream s;
  switch (j.kind()) {
    case NODE_PAGE:
      s << "page pageWidth " << j.pageWidth() << " pageHeight " << j.pageHeight() << " pageInfo "
        << j.pageInfo() << " pageInfo2 " << j.pageInfo2() << " resolution " << j.resolution();
      break;
    case NODE_ZONE:
      s << "zone zoneKind " << j.zoneKind();
      // The zone kind decides how the rest of the record is read. For a columns zone, three values
      // are loaded straight from the bytes at offsets 14, 16 and 20, and no rectangle is printed.
      if (j.zoneKind() == ZONE_COLUMNS) {
        s << " columnCount " << j.columnCount() << " columnWidth " << j.columnWidth()
          << " columnGap " << j.columnGap() << " topHigh " << ds::LoadAt<uint16_t>(j.bytes_, 14)
          << " right " << ds::LoadAt<int32_t>(j.bytes_, 16) << " bottom "
          << ds::LoadAt<int32_t>(j.bytes_, 20);
      } else {
        s << " rect " << R(j.zoneRect());
      }
      break;
    case NODE_REGION:
      s << "region rect " << R(j.regionRect()) << " regionKind "
        << static_cast<int>(j.regionKind());
      break;
    case NODE_CELL:
      s << "cell rect " << R(j.cellRect());
      break;
    case NODE_PARA:
      s << "para paraType " << j.paraType() << " paraAlign " << j.paraAlign() << " headIndent "
        << j.headIndent() << " tailIndent " << j.tailIndent() << " firstIndent "
        << j.firstIndent();
      break;
    case NODE_LINE:
      s << "line lineInfoB " << j.lineInfoB() << " lineInfoA " << j.lineInfoA() << " lineInfoC "
        << j.lineInfoC() << " columnEnd " << j.columnEnd();
      break;
    case NODE_CHAR:
      s << "char " << CodeText(j.charCode()) << " charCode " << j.charCode() << " rect "
        << R(j.charRect()) << " charInfoB " << j.charInfoB();
      break;
    case NODE_WORD:
      s << "word charCount " << j.charCount() << " rect " << R(j.wordRect());
      break;
    default:
      s << "kind-" << j.kind() << " bytes " << HexBytes(j.bytes_);
      break;
  }
  return s.str();
}

namespace {

// Callback for the checkers. The context must point to a std::string that outlives the Execute
// call; tokens are appended as they come, with no separator added.
void CollectToken(void* context, const char* token) {
  static_cast<std::string*>(context)->append(token);
}

// Works for both tree types, as they share the entry layout of links plus record; describe turns
// the record into text. A tree with no slots, or whose slot 0 is not live, prints the two heading
// lines and no nodes.
template <typename Tree, typename Describe>
void DumpTree(std::ostream& out, const Tree& tree, Describe describe) {
  out << "slots " << tree.count << ", free list head " << tree.freeHead << "\n";
  out << "nodes (walk order; id: parent prev next firstChild):\n";
  if (tree.count > 0 && tree.IsLive(0)) {
    // Iterative walk over the validated links: first child, then next.
    std::vector<std::pair<uint16_t, int>> stack{{0, 0}};
    while (!stack.empty()) {
      // The pair is copied out, not referenced, because pop_back destroys the element.
      const auto [id, depth] = stack.back();
      stack.pop_back();
      const auto& e = tree.entries[id];
      out << std::string(static_cast<size_t>(depth) * 2 + 2, ' ') << id << ": " << e.parent << " "
          << e.prev << " " << e.next << " " << e.firstChild << "  " << describe(e.record) << "\n";
      // The sibling is pushed before the child, so the child is popped first and its whole subtree
      // is printed before the sibling. If node 0 has child 1, and 1 has child 3 and next 2, the
      // order is 0, 1, 3, 2. The depth test keeps the walk from leaving the root sideways.
      if (e.next != ds::kNoNode && depth > 0) stack.push_back({e.next, depth});
      if (e.firstChild != ds::kNoNode) stack.push_back({e.firstChild, depth + 1});
    }
  }
  bool anyFree = false;
  for (int32_t id = 0; id < tree.count; ++id) {
    const auto& e = tree.entries[id];
    // A firstChild of 0 marks a free slot: slot 0 is the root and cannot be a child, and a live
    // leaf holds kNoNode instead. In a free slot, next is the free list link. Slots are listed by
    // id, not in free list order.
    if (e.firstChild != 0) continue;
    if (!anyFree) out << "free slots (id: next):\n";
    anyFree = true;
    out << "  " << id << ": " << e.next << "\n";
  }
}

// Free slots are skipped, since their record holds no node and its kind value means nothing.
bool KindsKnown(const XTree& t) {
  for (int32_t id = 0; id < t.count; ++id) {
    if (t.entries[id].firstChild != 0 && XKindName(t.entries[id].record.kind()) == nullptr) return false;
  }
  return true;
}

bool KindsKnown(const LTree& t) {
  for (int32_t id = 0; id < t.count; ++id) {
    if (t.entries[id].firstChild != 0 && LKindName(t.entries[id].record.kind()) == nullptr) return false;
  }
  return true;
}

// Succeeds only if the reader accepts the bytes and uses them up; one trailing byte makes peek
// return something other than eof and the result false.
template <typename Doc>
bool ReadAll(std::string_view bytes, Doc& doc) {
  std::istringstream is(std::string(bytes), std::ios::binary);
  is >> doc;
  if (!is) return false;
  return is.peek() == std::char_traits<char>::eof();
}

// A cheap test made before parsing. An XOD slot is a 48-byte record and an SLD slot a 56-byte one,
// each with 8 bytes of links. So 128 bytes fit an XOD with two slots, but not an SLD, as 112 is no
// multiple of 64. The lower bound comes first because the unsigned subtraction would wrap on
// shorter input.
bool SizeFits(DocKind k, size_t size) {
  switch (k) {
    case DocKind::kXod:
      return size >= 16 && (size - 16) % (48 + 8) == 0;
    case DocKind::kSld:
      return size >= 16 && (size - 16) % (56 + 8) == 0;
    case DocKind::kUda:
      return size >= 4 && (size - 4) % 32 == 0;
  }
  return false;
}

// A dot before the last slash belongs to a directory, so "run.1/page" has no extension, while
// "run.1/page.sld" gives "sld".
std::string Extension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot + 1);
}

}  // namespace

// A kind given by the caller wins over the extension, and either one is final: if the bytes then
// fail to read, no other kind is tried. Each read comes before the first output for its kind, so a
// document that cannot be read leaves out untouched and its reason in error.
bool DumpDocument(std::string_view bytes, std::optional<DocKind> kind, const std::string& fileName,
                  std::ostream& out, std::string& error) {
  if (!kind) kind = DocKindFromName(Extension(fileName));
  XOD xod;
  SLD sld;
  UDA uda;
  if (!kind) {
    std::vector<DocKind> readable;
    if (SizeFits(DocKind::kXod, bytes.size()) && ReadAll(bytes, xod) && KindsKnown(xod.tree)) {
      readable.push_back(DocKind::kXod);
    }
    if (SizeFits(DocKind::kSld, bytes.size()) && ReadAll(bytes, sld) && KindsKnown(sld.tree)) {
      readable.push_back(DocKind::kSld);
    }
    if (SizeFits(DocKind::kUda, bytes.size()) && ReadAll(bytes, uda)) readable.push_back(DocKind::kUda);
    if (readable.empty()) {
      error = "byte 0: not a stream-form XOD, SLD or UDA (" + std::to_string(bytes.size()) +
              " bytes fit none of them)";
      return false;
    }
    // Only the XOD and SLD pair can get here, as UDA sizes never coincide with theirs. For
    // example, 464 bytes fit both eight XOD slots and seven SLD slots. Guessing could print a
    // plausible but wrong dump, so the caller is asked to choose.
    if (readable.size() > 1) {
      error = "byte 0: readable both as an XOD and as an SLD; give the kind with --kind";
      return false;
    }
    kind = readable.front();
  }
  std::string tokens;
  // Bytes are read here even if detection has read them already, so that a given and a detected
  // kind follow the same path.
  switch (*kind) {
    case DocKind::kXod:
      if (!ReadAll(bytes, xod)) {
        error = "byte 0: not a valid stream-form XOD (short, corrupted or with trailing bytes)";
        return false;
      }
      out << "XOD resolution " << xod.resolution << ", page " << xod.pageWidth << " x "
          << xod.pageHeight << "\n";
      DumpTree(out, xod.tree, DescribeXNode);
      return true;
    case DocKind::kSld: {
      if (!ReadAll(bytes, sld)) {
        error = "byte 0: not a valid stream-form SLD (short, corrupted or with trailing bytes)";
        return false;
      }
      out << "SLD resolution " << sld.resolution << ", page " << sld.pageWidth << " x "
          << sld.pageHeight << "\n";
      SldTreeChecker checker(CollectToken, &tokens);
      checker.Execute(&sld);
      // The checker's text may begin or end with its own newline; a space or a final newline is
      // added only where it does not, so the node dump always starts on a fresh line.
      out << "structure:" << (tokens.empty() || tokens.front() != '\n' ? " " : "") << tokens
          << (tokens.empty() || tokens.back() != '\n' ? "\n" : "");
      DumpTree(out, sld.tree, DescribeLNode);
      return true;
    }
    case DocKind::kUda: {
      if (!ReadAll(bytes, uda)) {
        error = "byte 0: not a valid stream-form UDA (short, corrupted or with trailing bytes)";
        return false;
      }
      out << "UDA records " << uda.GetCount() << "\n";
      UdaChecker checker(CollectToken, &tokens);
      checker.Execute(&uda);
      out << "structure: " << tokens << "\n";
      out << "records:\n";
      // The records are printed flat, in index order and without indentation, the index standing
      // in front of each.
      for (int32_t i = 0; i < uda.GetCount(); ++i) {
        out << "  " << i << ": " << DescribeJNode(uda[i]) << "\n";
      }
      return true;
    }
  }
  return false;
}

}  // namespace dstool
