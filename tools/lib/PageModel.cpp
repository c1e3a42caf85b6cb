/*
 * Compares page descriptions, converts their nodes to and from the library's records, and maps
 * numeric codes to names. Readers build nodes with the Make functions, ToQpNode copies the fields
 * of the node's kind into a zeroed record, and FromQpNode goes the other way, deriving a
 * character's text from its code. A round trip through the record therefore drops confidence and
 * any text beyond the first code unit. The name functions index constant tables by code, and the
 * FromName functions search the same tables, so both directions stay in step.
 */
#include "PageModel.h"

#include <cmath>
#include <cstring>

#include "Utf8.h"

namespace dstool {

// Extends this box in place. For example, [0, 0, 10, 10] including [5, 5, 20, 8] becomes [0, 0,
// 20, 10].
void Box::Include(const Box& other) {
  if (other.IsEmpty()) return;
  // An empty box is replaced, not extended. Otherwise a default box of zeros would pull the origin
  // into every union built up from it.
  if (IsEmpty()) {
    *this = other;
    return;
  }
  if (other.left < left) left = other.left;
  if (other.top < top) top = other.top;
  if (other.right > right) right = other.right;
  if (other.bottom > bottom) bottom = other.bottom;
}

Box FromRect(const QP_RECT_T& r) { return Box{r.left, r.top, r.right, r.bottom}; }
QP_RECT_T ToRect(const Box& b) { return QP_RECT_T{b.left, b.top, b.right, b.bottom}; }

std::string BoxToString(const Box& b) {
  return "[" + std::to_string(b.left) + ", " + std::to_string(b.top) + ", " +
         std::to_string(b.right) + ", " + std::to_string(b.bottom) + "]";
}

namespace {

// Compares the fields of all kinds without looking at the kind, which works because fields foreign
// to a kind stay at their defaults. A reader that fills such a field makes otherwise equal nodes
// differ.
bool SameNode(const InputNode& a, const InputNode& b) {
  if (a.kind != b.kind || a.pageInfo != b.pageInfo || a.pageInfo2 != b.pageInfo2 ||
      !(a.rect == b.rect) || a.regionKind != b.regionKind || a.lineInfoA != b.lineInfoA ||
      a.lineInfoB != b.lineInfoB || a.lineInfoC != b.lineInfoC || a.charCode != b.charCode ||
      a.charInfoA != b.charInfoA || a.charInfoB != b.charInfoB || a.text != b.text) {
    return false;
  }
  // A confidence present on one side alone is a difference. After this test both are set or both
  // are missing, so the next line can dereference both once it has seen the first.
  if (a.confidence.has_value() != b.confidence.has_value()) return false;
  return !a.confidence || std::fabs(*a.confidence - *b.confidence) <= 1e-6;
}

std::string Describe(const InputNode& n) {
  std::string s = NodeKindName(n.kind);
  if (n.kind == NODE_CHAR) s += " \"" + n.text + "\" " + BoxToString(n.rect);
  if (n.kind == NODE_REGION || n.kind == NODE_CELL) s += " " + BoxToString(n.rect);
  return s;
}

}  // namespace

bool SameDescription(const PageDescription& a, const PageDescription& b, std::string* why) {
  // Stores the message if the caller wants one and returns false, so each failing check is a
  // single return.
  auto fail = [why](std::string msg) {
    if (why != nullptr) *why = std::move(msg);
    return false;
  };
  if (a.resolution != b.resolution || a.width != b.width || a.height != b.height) {
    return fail("page numbers differ");
  }
  if (a.options != b.options) return fail("options differ");
  // The common part is compared before the counts, so that an inserted or lost node is reported
  // where the sequences first diverge. The counts decide only when one list is the beginning of
  // the other.
  const size_t n = a.nodes.size() < b.nodes.size() ? a.nodes.size() : b.nodes.size();
  for (size_t i = 0; i < n; ++i) {
    if (!SameNode(a.nodes[i], b.nodes[i])) {
      return fail("node " + std::to_string(i) + " differs: " + Describe(a.nodes[i]) + " vs " +
                  Describe(b.nodes[i]));
    }
  }
  if (a.nodes.size() != b.nodes.size()) {
    return fail("node counts differ: " + std::to_string(a.nodes.size()) + " vs " +
                std::to_string(b.nodes.size()));
  }
  return true;
}

QP_NODE_T ToQpNode(const InputNode& n) {
  QP_NODE_T q;
  // Clears the whole union, so the bytes that the kind does not use are 0 and not leftovers from
  // the stack. A kind without a case below yields a record that carries just its kind.
  std::memset(&q, 0, sizeof q);
  q.kind = n.kind;
  switch (n.kind) {
    case NODE_PAGE:
      q.u.page.pageInfo = n.pageInfo;
      q.u.page.pageInfo2 = n.pageInfo2;
      break;
    case NODE_REGION:
      q.u.region.rect = ToRect(n.rect);
      q.u.region.regionKind = n.regionKind;
      break;
    case NODE_CELL:
      q.u.cell.rect = ToRect(n.rect);
      break;
    case NODE_LINE:
      q.u.line.lineInfoB = n.lineInfoB;
      q.u.line.lineInfoA = n.lineInfoA;
      q.u.line.lineInfoC = n.lineInfoC;
      break;
    case NODE_CHAR:
      q.u.chr.charCode = n.charCode;
      q.u.chr.rect = ToRect(n.rect);
      q.u.chr.charInfoB = n.charInfoB;
      q.u.chr.charInfoA = n.charInfoA;
      break;
    default:
      break;
  }
  return q;
}

InputNode FromQpNode(const QP_NODE_T& q) {
  InputNode n;
  n.kind = q.kind;
  switch (q.kind) {
    case NODE_PAGE:
      n.pageInfo = q.u.page.pageInfo;
      n.pageInfo2 = q.u.page.pageInfo2;
      break;
    case NODE_REGION:
      n.rect = FromRect(q.u.region.rect);
      n.regionKind = q.u.region.regionKind;
      break;
    case NODE_CELL:
      n.rect = FromRect(q.u.cell.rect);
      break;
    case NODE_LINE:
      n.lineInfoB = q.u.line.lineInfoB;
      n.lineInfoA = q.u.line.lineInfoA;
      n.lineInfoC = q.u.line.lineInfoC;
      break;
    case NODE_CHAR:
      n.charCode = q.u.chr.charCode;
      n.rect = FromRect(q.u.chr.rect);
      n.charInfoB = q.u.chr.charInfoB;
      n.charInfoA = q.u.chr.charInfoA;
      // The record holds one code unit, so a node made from the text "ffi" comes back with the
      // text "f".
      n.text = TextOfCodeUnit(n.charCode);
      break;
    default:
      break;
  }
  return n;
}

InputNode MakePageNode(uint32_t pageInfo, int32_t pageInfo2) {
  InputNode n;
  n.kind = NODE_PAGE;
  n.pageInfo = pageInfo;
  n.pageInfo2 = pageInfo2;
  return n;
}

InputNode MakeRegionNode(uint8_t regionKind, const Box& rect) {
  InputNode n;
  n.kind = NODE_REGION;
  n.regionKind = regionKind;
  n.rect = rect;
  return n;
}

InputNode MakeCellNode(const Box& rect) {
  InputNode n;
  n.kind = NODE_CELL;
  n.rect = rect;
  return n;
}

InputNode MakeLineNode() {
  InputNode n;
  n.kind = NODE_LINE;
  return n;
}

InputNode MakeCharNode(const std::string& text, const Box& rect) {
  InputNode n;
  n.kind = NODE_CHAR;
  n.text = text;
  // The code covers the first unit alone; the full text stays in the node for the writers.
  n.charCode = FirstUtf16Unit(text);
  n.rect = rect;
  return n;
}

namespace {

// The position of an entry is its code, so entries must not be reordered. The table sizes are
// repeated as plain numbers in the functions below and, for node and region kinds, in NodeJson; a
// new name means changing those bounds too.
constexpr const char* kNodeKindNames[] = {"page", "zone", "region", "cell",
                                          "para", "line", "char",   "word"};
constexpr const char* kRegionKindNames[] = {"htext", "vtext", "table", "picture"};
constexpr const char* kZoneKindNames[] = {"columns", "header", "footer", "title", "ruling"};
constexpr const char* kParaAlignNames[] = {"left", "right", "center", "justify"};

}  // namespace

std::string NodeKindName(uint16_t kind) {
  // Kind 3 gives "cell", kind 9 gives "kind-9".
  if (kind < 8) return kNodeKindNames[kind];
  return "kind-" + std::to_string(kind);
}

std::string RegionKindName(uint8_t regionKind) {
  if (regionKind < 4) return kRegionKindNames[regionKind];
  return "region-" + std::to_string(regionKind);
}

std::string ZoneKindName(uint16_t zoneKind) {
  if (zoneKind < 5) return kZoneKindNames[zoneKind];
  return "zone-" + std::to_string(zoneKind);
}

std::string ParaTypeName(uint16_t paraType) {
  switch (paraType) {
    case PARA_WHOLE:
      return "whole";
    case PARA_FIRST_PART:
      return "first-part";
    case PARA_LAST_PART:
      return "last-part";
    case PARA_MIDDLE_PART:
      return "middle-part";
    default:
      return "type-" + std::to_string(paraType);
  }
}

std::string ParaAlignName(uint16_t paraAlign) {
  if (paraAlign < 4) return kParaAlignNames[paraAlign];
  return "align-" + std::to_string(paraAlign);
}

// Matches the exact spelling, case included. The numeric fallback names are not recognised and
// give nullopt.
std::optional<uint16_t> NodeKindFromName(const std::string& name) {
  for (uint16_t k = 0; k < 8; ++k) {
    if (name == kNodeKindNames[k]) return k;
  }
  return std::nullopt;
}

std::optional<uint8_t> RegionKindFromName(const std::string& name) {
  for (uint8_t k = 0; k < 4; ++k) {
    if (name == kRegionKindNames[k]) return k;
  }
  return std::nullopt;
}

}  // namespace dstool
