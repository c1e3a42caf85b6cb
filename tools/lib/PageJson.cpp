// Reading and writing the JSON page description.
//
// The text is parsed into a JSON value first (syntax errors carry their
// byte position). Before that a linear pre-scan bounds the nesting depth,
// so no input can exhaust the stack, and finds where each element of the
// top-level "nodes" array starts, so that a field error can name the line
// and column of its node. Then every node is converted field by field:
// each field's type and range are checked, unknown fields are refused.
#include "PageJson.h"

#include <cmath>
#include <exception>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "Utf8.h"

namespace dstool {

namespace {

using nlohmann::json;

// Deeper nesting than this is refused before parsing; the format itself
// needs three levels (document, node list, node, rectangle).
constexpr int thMaxJsonDepth = 64;

// Thrown by the field checks below and caught in ParsePageJson, which puts the position in front
// of `what`. It does not derive from std::exception, so the try blocks that convert fields need a
// catch clause for it beside the one for library exceptions.
struct FieldError {
  std::string what;
};

// Returns the length of a leading UTF-8 byte order mark, 3 or 0. The parser is still given the
// whole text, so its byte positions and the offsets of the pre-scan count from the same start.
size_t SkipBom(std::string_view text) {
  return text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// Checks the nesting depth and records the start offsets of the elements
// of the top-level "nodes" array (the text need not be valid JSON: the
// offsets are only used after a successful parse).
bool PreScan(std::string_view text, std::vector<size_t>& nodeStarts, size_t& tooDeepAt) {
  // `depth` counts the brackets open before the current character: 1 means directly inside the
  // document object, 2 directly inside one of its values. For
  // {"nodes":[{"kind":"page"},{"kind":"line"}]} the scan records the offsets 10 and 26, where the
  // two inner objects open.
  int depth = 0;
  bool inString = false;
  bool escape = false;
  std::string lastKey;    // last string read at depth 1 (a key of the document)
  std::string current;    // string being read
  bool inNodes = false;   // inside the document's "nodes" array
  bool expectElement = false;
  for (size_t i = SkipBom(text); i < text.size(); ++i) {
    const char c = text[i];
    // String contents are skipped whole, so brackets and commas in a text value do not disturb the
    // depth. The escape flag swallows the character after a backslash, which keeps \" from ending
    // the string early.
    if (inString) {
      if (escape) {
        escape = false;
      } else if (c == '\\') {
        escape = true;
      } else if (c == '"') {
        inString = false;
        // Values read at depth 1 land here too. That does no harm, because in valid JSON another
        // key replaces them before the next value opens.
        if (depth == 1) lastKey = current;
      } else if (depth == 1) {
        current.push_back(c);
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // This must run before the switch, while depth is still 2 for an element that opens with a
    // bracket of its own. The test for ']' keeps an empty array from recording an element.
    if (inNodes && depth == 2 && expectElement && c != ']') {
      nodeStarts.push_back(i);
      expectElement = false;
    }
    switch (c) {
      case '"':
        inString = true;
        current.clear();
        break;
      case '{':
      case '[':
        // The bracket that would make the depth 65 is the first one refused, and its offset
        // becomes the error position.
        if (++depth > thMaxJsonDepth) {
          tooDeepAt = i;
          return false;
        }
        if (depth == 2 && c == '[' && lastKey == "nodes") {
          inNodes = true;
          expectElement = true;
        }
        break;
      case '}':
      case ']':
        // Tested before the decrement, since the array's own closing bracket arrives while depth
        // is still 2. Brackets that close inside an element are at depth 3 or more and leave
        // inNodes set.
        if (depth == 2 && inNodes) inNodes = false;
        --depth;
        break;
      case ',':
        // A comma at depth 2 separates elements of the array; commas inside an element lie deeper
        // and are passed over.
        if (inNodes && depth == 2) expectElement = true;
        break;
      default:
        break;
    }
  }
  return true;
}

// Supplies the last words of a type error, article included. The parser stores any number written
// with a point or an exponent as a float, so 100.0 is reported as "a fraction" where an integer is
// wanted.
const char* TypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_float:
      return "a fraction";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    default:
      return "a value of unknown type";
  }
}

int64_t IntInRange(const json& v, const std::string& field, int64_t lo, int64_t hi) {
  const std::string range = " must be an integer from " + std::to_string(lo) + " to " +
                            std::to_string(hi);
  // The parser stores non-negative integers as unsigned and negative ones as signed, hence two
  // branches. Comparing as uint64_t before the cast keeps a value above the int64_t maximum from
  // turning negative and slipping under `hi`. This relies on `hi` not being negative, which holds
  // for the callers here. With hi = 65535, the input 70000 ends in "not 70000".
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) {
      throw FieldError{"\"" + field + "\"" + range + ", not " + std::to_string(u)};
    }
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) {
    const auto s = v.get<int64_t>();
    if (s < lo || s > hi) {
      throw FieldError{"\"" + field + "\"" + range + ", not " + std::to_string(s)};
    }
    return s;
  }
  // Reached by anything that is not stored as an integer, floats included, so nothing is rounded
  // or converted silently.
  throw FieldError{"\"" + field + "\"" + range + ", not " + TypeName(v)};
}

// Each element is checked under its own name, so a bad third number is reported as "rect[2]". The
// edges are not compared with each other: [10, 0, 5, 8] is accepted and counts as an empty box by
// Box::IsEmpty.
Box ParseBox(const json& v, const std::string& field) {
  if (!v.is_array() || v.size() != 4) {
    throw FieldError{"\"" + field + "\" must be an array of 4 integers [left, top, right, bottom]"};
  }
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  Box b;
  b.left = static_cast<int32_t>(IntInRange(v[0], field + "[0]", lo, hi));
  b.top = static_cast<int32_t>(IntInRange(v[1], field + "[1]", lo, hi));
  b.right = static_cast<int32_t>(IntInRange(v[2], field + "[2]", lo, hi));
  b.bottom = static_cast<int32_t>(IntInRange(v[3], field + "[3]", lo, hi));
  return b;
}

// Tab, carriage return and space: the characters that ParseNode lets through without a rectangle.
bool IsBlankCode(uint16_t code) { return code == 9 || code == 13 || code == 32; }

InputNode ParseNode(const json& v) {
  if (!v.is_object()) throw FieldError{std::string("a node must be an object, not ") + TypeName(v)};
  if (!v.contains("kind")) throw FieldError{"the node has no \"kind\""};
  InputNode n;
  // The kind is settled before the loop because it decides which other fields are allowed, and the
  // JSON object iterates in key order, where "charInfoA" or "code" would come before "kind".
  const json& kind = v["kind"];
  if (kind.is_string()) {
    auto k = NodeKindFromName(kind.get<std::string>());
    if (!k) {
      throw FieldError{"unknown node kind \"" + kind.get<std::string>() +
                       "\" (page, zone, region, cell, para, line, char, word or a number)"};
    }
    n.kind = *k;
  } else {
    // A numeric kind may be any 16-bit value, also one without a name, so that the library can
    // judge it later. Such a node can carry no field but "kind", as the switch below knows none
    // for it.
    n.kind = static_cast<uint16_t>(IntInRange(kind, "kind", 0, 65535));
  }
  // These flags record that a field was present. The value alone cannot tell, since a missing type
  // would look like the default region kind and a missing rectangle like a box of zeros.
  bool haveRect = false;
  bool haveText = false;
  bool haveCode = false;
  bool haveType = false;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    const json& f = it.value();
    if (key == "kind") continue;
    bool known = true;
    switch (n.kind) {
      case NODE_PAGE:
        if (key == "pageInfo") {
          // The bound needs a 64-bit literal: the field takes the full unsigned 32-bit range,
          // which does not fit in int32_t.
          n.pageInfo = static_cast<uint32_t>(IntInRange(f, key, 0, 0xFFFFFFFFll));
        } else if (key == "pageInfo2") {
          n.pageInfo2 = static_cast<int32_t>(IntInRange(f, key, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
        } else {
          known = false;
        }
        break;
      case NODE_REGION:
        if (key == "rect") {
          n.rect = ParseBox(f, key);
          haveRect = true;
        } else if (key == "type") {
          if (f.is_string()) {
            auto t = RegionKindFromName(f.get<std::string>());
            if (!t) {
              throw FieldError{"unknown region type \"" + f.get<std::string>() +
                               "\" (htext, vtext, table, picture or a number)"};
            }
            n.regionKind = *t;
          } else {
            n.regionKind = static_cast<uint8_t>(IntInRange(f, key, 0, 255));
          }
          haveType = true;
        } else {
          known = false;
        }
        break;
      case NODE_CELL:
        if (key == "rect") {
          n.rect = ParseBox(f, key);
          haveRect = true;
        } else {
          known = false;
        }
        break;
      case NODE_LINE:
        if (key == "lineInfoA") {
          n.lineInfoA = static_cast<uint16_t>(IntInRange(f, key, 0, 65535));
        } else if (key == "lineInfoB") {
          n.lineInfoB = static_cast<uint16_t>(IntInRange(f, key, 0, 65535));
        } else if (key == "lineInfoC") {
          n.lineInfoC = static_cast<uint32_t>(IntInRange(f, key, 0, 0xFFFFFFFFll));
        } else {
          known = false;
        }
        break;
      case NODE_CHAR:
        if (key == "rect") {
          n.rect = ParseBox(f, key);
          haveRect = true;
        } else if (key == "text") {
          if (!f.is_string() || f.get_ref<const std::string&>().empty()) {
            throw FieldError{"\"text\" must be a non-empty string"};
          }
          n.text = f.get<std::string>();
          haveText = true;
        } else if (key == "code") {
          n.charCode = static_cast<uint16_t>(IntInRange(f, key, 0, 65535));
          haveCode = true;
        } else if (key == "charInfoA") {
          n.charInfoA = static_cast<int32_t>(IntInRange(f, key, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
        } else if (key == "charInfoB") {
          n.charInfoB = static_cast<uint16_t>(IntInRange(f, key, 0, 65535));
        } else if (key == "confidence") {
          // The type test stands first so that get<double>() runs on numbers only. Integers pass
          // as well, so 0 and 1 may be written without a fraction.
          if (!f.is_number() || !std::isfinite(f.get<double>()) || f.get<double>() < 0.0 ||
              f.get<double>() > 1.0) {
            throw FieldError{"\"confidence\" must be a number from 0 to 1"};
          }
          n.confidence = f.get<double>();
        } else {
          known = false;
        }
        break;
      default:
        known = false;
        break;
    }
    if (!known) {
      // NodeKindName has a fallback for unnamed kinds, so a stray field on kind 9 is reported for
      // a "kind-9" node.
      throw FieldError{"unknown field \"" + key + "\" for a " + NodeKindName(n.kind) + " node"};
    }
  }
  switch (n.kind) {
    case NODE_REGION:
      if (!haveType) throw FieldError{"the region has no \"type\""};
      if (!haveRect) throw FieldError{"the region has no \"rect\""};
      break;
    case NODE_CELL:
      if (!haveRect) throw FieldError{"the cell has no \"rect\""};
      break;
    case NODE_CHAR:
      if (!haveText && !haveCode) throw FieldError{"the character has neither \"text\" nor \"code\""};
      // Whichever of text and code is missing is derived from the other. When both are given they
      // are kept as they are, even if they disagree; NodeJson writes both back in that case.
      if (!haveCode) n.charCode = FirstUtf16Unit(n.text);
      if (!haveText) n.text = TextOfCodeUnit(n.charCode);
      // Must follow the derivation above, because it tests charCode. A node with the text " " and
      // no code gets code 32 here and may then omit its rectangle.
      if (!haveRect && !IsBlankCode(n.charCode)) {
        throw FieldError{"the character has no \"rect\" (only tab, space and carriage return may omit it)"};
      }
      break;
    default:
      break;
  }
  return n;
}

}  // namespace

// Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are passed over. A byte
// order mark counts as one column, so offset 3 after it gives "1:2". An offset beyond the end is
// cut back to the end.
std::string LineColumn(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  size_t line = 1;
  size_t col = 1;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

bool ParsePageJson(std::string_view text, PageDescription& out, std::string& error) {
  // Starts from an empty description, so nothing from an earlier use of `out` remains, and
  // optional fields that the text lacks keep their defaults.
  out = PageDescription{};
  std::vector<size_t> nodeStarts;
  size_t tooDeepAt = 0;
  if (!PreScan(text, nodeStarts, tooDeepAt)) {
    error = LineColumn(text, tooDeepAt) + ": nesting deeper than " + std::to_string(thMaxJsonDepth) +
            " levels";
    return false;
  }
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The library counts bytes from 1, while LineColumn wants an offset from 0.
    const size_t at = e.byte > 0 ? e.byte - 1 : 0;
    std::string what = e.what();
    // The library's message reads "[json.exception.parse_error.101] parse
    // error at line 1, column 2: syntax error while parsing ..."; keep the
    // part after the position.
    const size_t colon = what.find(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    error = LineColumn(text, at) + ": not valid JSON: " + what;
    return false;
  } catch (const std::exception& e) {
    error = "1:1: not valid JSON: " + std::string(e.what());
    return false;
  }
  const std::string docPos = LineColumn(text, SkipBom(text));
  try {
    if (!doc.is_object()) {
      error = docPos + ": the page description must be a JSON object";
      return false;
    }
    bool haveRes = false, haveW = false, haveH = false, haveNodes = false;
    // Keys arrive in sorted order, not in the order of the text, so with several bad fields the
    // one reported need not come first in the file. "format" and "version" may be absent, but are
    // checked when present.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string& key = it.key();
      const json& f = it.value();
      if (key == "format") {
        if (!f.is_string() || f.get<std::string>() != "docstruct-page") {
          throw FieldError{"\"format\" must be \"docstruct-page\""};
        }
      } else if (key == "version") {
        if (IntInRange(f, key, 1, 1) != 1) throw FieldError{"unsupported version"};
      } else if (key == "resolution") {
        out.resolution = static_cast<int32_t>(IntInRange(f, key, 1, 65535));
        haveRes = true;
      } else if (key == "width") {
        out.width = static_cast<int32_t>(IntInRange(f, key, 1, 65535));
        haveW = true;
      } else if (key == "height") {
        out.height = static_cast<int32_t>(IntInRange(f, key, 1, 65535));
        haveH = true;
      } else if (key == "options") {
        out.options = static_cast<uint16_t>(IntInRange(f, key, 0, 65535));
      } else if (key == "nodes") {
        // Only the type is checked here. The elements are converted after this block, where an
        // error can be given the position of its node instead of that of the document.
        if (!f.is_array()) throw FieldError{"\"nodes\" must be an array of nodes"};
        haveNodes = true;
      } else {
        throw FieldError{"unknown field \"" + key + "\" of the page description"};
      }
    }
    if (!haveRes) throw FieldError{"the page description has no \"resolution\""};
    if (!haveW) throw FieldError{"the page description has no \"width\""};
    if (!haveH) throw FieldError{"the page description has no \"height\""};
    if (!haveNodes) throw FieldError{"the page description has no \"nodes\""};
  } catch (const FieldError& e) {
    error = docPos + ": " + e.what;
    return false;
  } catch (const std::exception& e) {
    error = docPos + ": " + e.what();
    return false;
  }
  // haveNodes has been checked, so operator[] finds the key and does not insert a null value.
  const json& nodes = doc["nodes"];
  out.nodes.reserve(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    try {
      out.nodes.push_back(ParseNode(nodes[i]));
    } catch (const FieldError& e) {
      // Element i of the parsed array belongs to entry i of the pre-scan. If the scan did not
      // recognise the key, because it was written with an escape, the error falls back to the
      // start of the document and still names the index.
      const size_t at = i < nodeStarts.size() ? nodeStarts[i] : SkipBom(text);
      error = LineColumn(text, at) + ": nodes[" + std::to_string(i) + "]: " + e.what;
      return false;
    } catch (const std::exception& e) {
      const size_t at = i < nodeStarts.size() ? nodeStarts[i] : SkipBom(text);
      error = LineColumn(text, at) + ": nodes[" + std::to_string(i) + "]: " + e.what();
      return false;
    }
  }
  return true;
}

namespace {

// Builds the object that ParseNode reads back. The ordered type keeps the fields in the order they
// are set here, with "kind" first. Kinds without fields of their own, such as para or word, are
// written as the kind alone.
nlohmann::ordered_json NodeJson(const InputNode& n) {
  nlohmann::ordered_json j;
  // The bound is the number of entries in kNodeKindNames. From there on the number itself is
  // written, since NodeKindFromName does not accept the "kind-9" form.
  if (n.kind < 8) {
    j["kind"] = NodeKindName(n.kind);
  } else {
    j["kind"] = n.kind;
  }
  auto rect = [](const Box& b) { return nlohmann::ordered_json::array({b.left, b.top, b.right, b.bottom}); };
  switch (n.kind) {
    case NODE_PAGE:
      j["pageInfo"] = n.pageInfo;
      j["pageInfo2"] = n.pageInfo2;
      break;
    case NODE_REGION:
      if (n.regionKind < 4) {
        j["type"] = RegionKindName(n.regionKind);
      } else {
        j["type"] = n.regionKind;
      }
      j["rect"] = rect(n.rect);
      break;
    case NODE_CELL:
      j["rect"] = rect(n.rect);
      break;
    case NODE_LINE:
      // Zero is the default on reading, so leaving it out loses nothing and keeps the lines short.
      if (n.lineInfoA != 0) j["lineInfoA"] = n.lineInfoA;
      if (n.lineInfoB != 0) j["lineInfoB"] = n.lineInfoB;
      if (n.lineInfoC != 0) j["lineInfoC"] = n.lineInfoC;
      break;
    case NODE_CHAR:
      if (!n.text.empty()) j["text"] = n.text;
      // The code is written when reading could not derive it from the text: there is no text, or
      // its first UTF-16 unit is a different one. For "A" with code 65 it is omitted.
      if (n.text.empty() || FirstUtf16Unit(n.text) != n.charCode) j["code"] = n.charCode;
      j["rect"] = rect(n.rect);
      if (n.charInfoA != 0) j["charInfoA"] = n.charInfoA;
      if (n.charInfoB != 0) j["charInfoB"] = n.charInfoB;
      if (n.confidence) j["confidence"] = *n.confidence;
      break;
    default:
      break;
  }
  return j;
}

}  // namespace

void WritePageJson(std::ostream& os, const PageDescription& page) {
  os << "{\n  \"format\": \"docstruct-page\",\n  \"version\": 1,\n";
  os << "  \"resolution\": " << page.resolution << ",\n";
  os << "  \"width\": " << page.width << ",\n";
  os << "  \"height\": " << page.height << ",\n";
  if (page.options) os << "  \"options\": " << *page.options << ",\n";
  os << "  \"nodes\": [";
  for (size_t i = 0; i < page.nodes.size(); ++i) {
    // An indent of -1 puts the whole node on one line. With the replace handler, invalid UTF-8 in
    // a text is written as the replacement character; the default handler would throw in the
    // middle of the output.
    os << (i == 0 ? "\n    " : ",\n    ")
       << NodeJson(page.nodes[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  // An empty list closes on the same line, as "nodes": [], while a filled one puts the bracket on
  // a line of its own.
  os << (page.nodes.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace dstool
