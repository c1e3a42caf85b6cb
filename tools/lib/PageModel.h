// The page description as the tool holds it: the library's input nodes in
// document order (page, regions, cells, lines, characters), each with its
// fields by name, plus what the library does not carry: a character's full
// text (any Unicode scalars) and its recognition confidence.
//
// The node sequence is kept exactly as read, also when it breaks the
// library's order rules, so that the library itself judges it (and
// reports "input out of structural order" or "input node of unknown
// kind"). Readers of every input format produce this model; the analysis
// turns it into the library's request.
#ifndef DOCSTRUCT_TOOLS_PAGEMODEL_H_
#define DOCSTRUCT_TOOLS_PAGEMODEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docstruct/docstruct.h"

namespace dstool {

struct Box {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool operator==(const Box&) const = default;
  // Empty when right <= left or bottom <= top, as the library counts it.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  int64_t Width() const { return static_cast<int64_t>(right) - left; }
  int64_t Height() const { return static_cast<int64_t>(bottom) - top; }
  // Union that ignores empty boxes.
  void Include(const Box& other);
};

// One input node. Only the fields of its kind are meaningful; the others
// stay at their defaults so that two nodes compare equal by content.
struct InputNode {
  uint16_t kind = NODE_PAGE;  // NODE_* (any value: the library rejects 7 and above)
  // NODE_PAGE
  uint32_t pageInfo = 0;
  int32_t pageInfo2 = 0;
  // NODE_REGION, NODE_CELL, NODE_CHAR
  Box rect;
  uint8_t regionKind = REGION_HTEXT;  // NODE_REGION: REGION_*
  // NODE_LINE
  uint16_t lineInfoA = 0;
  uint16_t lineInfoB = 0;
  uint32_t lineInfoC = 0;
  // NODE_CHAR
  uint16_t charCode = 0;   // the UTF-16 unit the library sees
  int32_t charInfoA = 0;   // kept by the library, not output
  uint16_t charInfoB = 0;  // passed through by the library
  std::string text;        // UTF-8, one or more scalars; empty when only the code is known
  std::optional<double> confidence;  // recognition confidence, 0 to 1

  bool operator==(const InputNode&) const = default;
};

struct PageDescription {
  int32_t resolution = 0;  // dots per inch
  int32_t width = 0;       // page width in pixels
  int32_t height = 0;      // page height in pixels
  std::optional<uint16_t> options;  // option word stored with the page, if any
  std::vector<InputNode> nodes;
  // Notes of the reader (e.g. character boxes it had to estimate); not
  // part of the description's content.
  std::vector<std::string> warnings;
};

// Content equality: page numbers, options and nodes. Confidences compare
// within 1e-6 (they travel through decimal text).
bool SameDescription(const PageDescription& a, const PageDescription& b, std::string* why = nullptr);

// The library's record of a node (kind-specific bytes, the rest 0) and
// back. The text of a character read from a record is the text of its
// code unit (empty for a lone surrogate).
QP_NODE_T ToQpNode(const InputNode& node);
InputNode FromQpNode(const QP_NODE_T& node);

// Convenience makers for readers and the sample page.
InputNode MakePageNode(uint32_t pageInfo = 0, int32_t pageInfo2 = 0);
InputNode MakeRegionNode(uint8_t regionKind, const Box& rect);
InputNode MakeCellNode(const Box& rect);
InputNode MakeLineNode();
// A character from its UTF-8 text; the code is the text's first UTF-16 unit.
InputNode MakeCharNode(const std::string& text, const Box& rect);

// Display names of the codes ("htext", "columns", "whole", "justify", ...),
// with a numeric fallback for values without a name.
std::string NodeKindName(uint16_t kind);
std::string RegionKindName(uint8_t regionKind);
std::string ZoneKindName(uint16_t zoneKind);
std::string ParaTypeName(uint16_t paraType);
std::string ParaAlignName(uint16_t paraAlign);
// Inverse of NodeKindName / RegionKindName for the named values.
std::optional<uint16_t> NodeKindFromName(const std::string& name);
std::optional<uint8_t> RegionKindFromName(const std::string& name);

std::string BoxToString(const Box& b);  // "[l, t, r, b]"
Box FromRect(const QP_RECT_T& r);
QP_RECT_T ToRect(const Box& b);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_PAGEMODEL_H_
