// The JSON form of an analysed page: the nested tree ("page", each node
// with its fields by name and its "children") and the flat record array
// ("nodes", the records as the C entry point returns them, fields by name).
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "StructureWriters.h"

namespace dstool {

namespace {

using OJson = nlohmann::ordered_json;

OJson RectJson(const QP_RECT_T& r) { return OJson::array({r.left, r.top, r.right, r.bottom}); }
OJson BoxJson(const Box& b) { return OJson::array({b.left, b.top, b.right, b.bottom}); }

// Gives two digits a byte in memory order, so fields of several bytes show the machine's byte
// order. `buf` holds two digits and the terminating zero.
std::string Hex(const QP_NODE_T& q) {
  unsigned char bytes[sizeof q];
  std::memcpy(bytes, &q, sizeof q);
  std::string s;
  char buf[3];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    s += buf;
  }
  return s;
}

// The record's own fields by name.
OJson RecordFields(const AnalyzedPage& a, size_t r) {
  // The JSON type keeps insertion order, so the order of the assignments below is the order of the
  // fields in the output.
  const QP_NODE_T& q = a.result.nodes[r];
  OJson j;
  j["index"] = r;
  j["kind"] = NodeKindName(q.kind);
  // The kind tells which member of the union `u` is in use; only that member may be read.
  switch (q.kind) {
    case NODE_PAGE:
      j["pageWidth"] = q.u.page.pageWidth;
      j["pageHeight"] = q.u.page.pageHeight;
      j["pageInfo"] = q.u.page.pageInfo;
      j["pageInfo2"] = q.u.page.pageInfo2;
      j["resolution"] = q.u.page.resolution;
      break;
    case NODE_ZONE:
      j["zoneKind"] = ZoneKindName(q.u.zone.zoneKind);
      // A columns zone holds its column numbers where other zones hold a rectangle. The three
      // values after them are copied from fixed offsets, bytes 14-15, 16-19 and 20-23 of the
      // record, so this code depends on the record layout and must change with it. memcpy avoids
      // unaligned reads.
      if (q.u.zone.zoneKind == ZONE_COLUMNS) {
        uint16_t topHigh = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        std::memcpy(&topHigh, reinterpret_cast<const unsigned char*>(&q) + 14, 2);
        std::memcpy(&right, reinterpret_cast<const unsigned char*>(&q) + 16, 4);
        std::memcpy(&bottom, reinterpret_cast<const unsigned char*>(&q) + 20, 4);
        j["columnCount"] = q.u.zone.u.columns.columnCount;
        j["columnWidth"] = q.u.zone.u.columns.columnWidth;
        j["columnGap"] = q.u.zone.u.columns.columnGap;
        j["topHigh"] = topHigh;
        j["right"] = right;
        j["bottom"] = bottom;
      } else {
        j["rect"] = RectJson(q.u.zone.u.rect);
      }
      break;
    case NODE_REGION:
      j["regionKind"] = RegionKindName(q.u.region.regionKind);
      j["rect"] = RectJson(q.u.region.rect);
      break;
    case NODE_CELL:
      j["rect"] = RectJson(q.u.cell.rect);
      break;
    case NODE_PARA:
      j["paraType"] = ParaTypeName(q.u.para.paraType);
      j["paraAlign"] = ParaAlignName(q.u.para.paraAlign);
      j["headIndent"] = q.u.para.headIndent;
      j["tailIndent"] = q.u.para.tailIndent;
      j["firstIndent"] = q.u.para.firstIndent;
      break;
    case NODE_LINE:
      j["lineInfoA"] = q.u.line.lineInfoA;
      j["lineInfoB"] = q.u.line.lineInfoB;
      j["lineInfoC"] = q.u.line.lineInfoC;
      j["columnEnd"] = q.u.line.columnEnd;
      break;
    case NODE_CHAR:
      j["charCode"] = q.u.chr.charCode;
      j["rect"] = RectJson(q.u.chr.rect);
      j["charInfoB"] = q.u.chr.charInfoB;
      break;
    case NODE_WORD:
      j["charCount"] = q.u.word.charCount;
      j["rect"] = RectJson(q.u.word.rect);
      break;
    default:
      // Replaces the name set above with the raw number. The key already exists, so it keeps its
      // place after "index".
      j["kind"] = q.kind;
      j["bytes"] = Hex(q);
      break;
  }
  return j;
}

// Writes on one line and leaves non-ASCII text as it is. Invalid UTF-8 is replaced by U+FFFD; the
// library's default handler would throw in the middle of the output.
std::string Dump(const OJson& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One node a line: its fields, then its children indented below it.
void WriteTree(std::ostream& os, const AnalyzedPage& a, int32_t index, size_t depth) {
  // The same index addresses the structure node and its record, so both arrays must keep the same
  // order, and the index must not be negative.
  const auto r = static_cast<size_t>(index);
  const StructNode& sn = a.structure.nodes[r];
  const QP_NODE_T& q = a.result.nodes[r];
  OJson j = RecordFields(a, r);
  switch (q.kind) {
    case NODE_REGION:
      j["order"] = sn.order;
      break;
    case NODE_ZONE:
      // Other zones already have their rectangle from RecordFields.
      if (q.u.zone.zoneKind == ZONE_COLUMNS) j["outline"] = BoxJson(sn.outline);
      break;
    case NODE_PARA:
      j["outline"] = BoxJson(sn.outline);
      break;
    case NODE_LINE:
      j["outline"] = BoxJson(sn.outline);
      j["text"] = sn.text;
      break;
    case NODE_WORD:
      j["text"] = sn.text;
      break;
    case NODE_CHAR: {
      j["text"] = sn.text;
      // Negative when the record comes from no input node; the three input fields are then left
      // out.
      const int32_t in = a.result.inputOf[r];
      if (in >= 0) {
        const InputNode& n = a.page.nodes[static_cast<size_t>(in)];
        j["input"] = in;
        j["charInfoA"] = n.charInfoA;
        if (n.confidence) j["confidence"] = *n.confidence;
      }
      break;
    }
    default:
      break;
  }
  std::string text = Dump(j);
  if (sn.children.empty()) {
    os << text;
    return;
  }
  // Reopens the finished object so that the children can be streamed into it instead of being
  // built in memory. The comma that follows is valid because "index" and "kind" are always
  // present.
  text.pop_back();  // the closing brace
  os << text << ",\"children\": [\n";
  // The caller has already placed this node's first line, so only children and the closing bracket
  // are indented here. At depth 1 the children get 4 spaces and the bracket gets 2.
  const std::string pad((depth + 1) * 2, ' ');
  for (size_t c = 0; c < sn.children.size(); ++c) {
    os << pad;
    WriteTree(os, a, sn.children[c], depth + 1);
    os << (c + 1 < sn.children.size() ? ",\n" : "\n");
  }
  os << std::string(depth * 2, ' ') << "]}";
}

}  // namespace

// The outer object is written by hand, so commas and braces must be kept balanced here. Strings go
// through Dump for quoting; options and status are streamed directly and must print as valid JSON.
void WriteStructureJson(std::ostream& os, const AnalyzedPage& a) {
  os << "{\n  \"format\": \"docstruct-structure\",\n  \"version\": 1,\n";
  os << "  \"source\": " << Dump(OJson(a.source)) << ",\n";
  os << "  \"options\": " << a.options << ",\n";
  os << "  \"status\": " << a.result.status << ",\n";
  os << "  \"statusText\": " << Dump(OJson(LibraryErrorText(a.result.status)));
  // With any other status the object ends after "statusText" and is still complete JSON, without
  // "page" and "nodes".
  if (a.result.status == DS_OK) {
    os << ",\n  \"page\": ";
    // A single root is written as an object, any other number as an array, even when there are
    // none. Readers of "page" must accept both forms.
    if (a.structure.roots.size() == 1) {
      WriteTree(os, a, a.structure.roots.front(), 1);
    } else {
      os << "[";
      for (size_t i = 0; i < a.structure.roots.size(); ++i) {
        os << (i == 0 ? "\n    " : ",\n    ");
        WriteTree(os, a, a.structure.roots[i], 2);
      }
      os << "\n  ]";
    }
    os << ",\n  \"nodes\": [";
    // The flat list follows record order and has only the record's own fields; text, outlines and
    // input data appear in the tree alone.
    for (size_t r = 0; r < a.result.nodes.size(); ++r) {
      os << (r == 0 ? "\n    " : ",\n    ") << Dump(RecordFields(a, r));
    }
    os << (a.result.nodes.empty() ? "]" : "\n  ]");
  }
  os << "\n}\n";
}

}  // namespace dstool
