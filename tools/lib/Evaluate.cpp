// Scoring an analysed page against its ground truth.
//
// 1. The truth's lines in reading order (its regions in ReadingOrder order,
//    each region's lines in document order) are matched to the result's
//    lines (the output's line records in array order, each with the union
//    of its characters' boxes) by MatchLines; likewise, when asked, to the
//    input's lines (the page description's line nodes in file order).
// 2. The order score counts, over all pairs of matched truth lines, those
//    whose result lines stand in the same order.
// 3. Blocks: every truth TextRegion against every result text region;
//    paragraphs: the truth regions of type "paragraph" against the result's
//    paragraph records, a text region's lines outside any paragraph
//    counting as one paragraph of their own. Both by LinkBlocks and Count.
// 4. Header and footer: the truth regions of that type against the
//    output's zones of that kind; titles: the truth regions of type
//    "heading" against the result's title regions (a region of a title
//    zone). Links as for blocks.
//
// Truth lines are typeset line boxes (the font's height), result lines the
// union of the engine's character boxes (ink): a line of small letters is
// lower than its truth box. The overlap threshold of one half tolerates
// this on the shared pages (docs/evaluation.md gives the figures).
#include "Evaluate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>

#include <nlohmann/json.hpp>

#include "OcrCommon.h"

namespace dstool {

namespace {

// Least intersection over union of a truth line and a result line that
// match (ratio of areas).
constexpr double thLineIoU = 0.5;
// Least share of the smaller block's area that its intersection with the
// larger must cover for the two to be linked (ratio of areas).
constexpr double thCoverShare = 0.5;

// An empty box counts as zero whatever its edges are, and the callers use that zero to skip boxes
// that cannot match or link.
int64_t Area(const Box& b) { return b.IsEmpty() ? 0 : b.Width() * b.Height(); }

// Disjoint boxes give an inverted box here, which Area is left to turn into zero: spans 0 to 10
// and 20 to 30 give left 20 and right 10.
int64_t IntersectionArea(const Box& a, const Box& b) {
  const Box i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  return Area(i);
}

// For each truth line the index of its result line, -1 when unmatched.
std::vector<int32_t> MatchLines(const std::vector<Box>& truth, const std::vector<Box>& result) {
  // One possible pairing of truth line t with result line r, both indexes into the vectors passed
  // in.
  struct Candidate {
    double iou;
    size_t t;
    size_t r;
  };
  std::vector<Candidate> candidates;
  for (size_t t = 0; t < truth.size(); ++t) {
    const int64_t at = Area(truth[t]);
    // A truth line without area can overlap nothing, so it keeps -1 in the match.
    if (at == 0) continue;
    for (size_t r = 0; r < result.size(); ++r) {
      const int64_t inter = IntersectionArea(truth[t], result[r]);
      if (inter == 0) continue;
      // The union is the sum of both areas less the shared part. With areas 2000 and 1200 and the
      // smaller line wholly inside, this is 1200 / (2000 + 1200 - 1200) = 0.6, which passes; a
      // smaller line of area 900 gives 0.45 and does not.
      const double iou = static_cast<double>(inter) / static_cast<double>(at + Area(result[r]) - inter);
      if (iou >= thLineIoU) candidates.push_back({iou, t, r});
    }
  }
  // Best overlap first. Ties go to the lower truth index and then the lower result index, so no
  // two candidates compare equal and the outcome does not depend on how the sort treats equals.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (x.iou != y.iou) return x.iou > y.iou;
    if (x.t != y.t) return x.t < y.t;
    return x.r < y.r;
  });
  std::vector<int32_t> match(truth.size(), -1);
  std::vector<bool> used(result.size(), false);
  // Greedy and one to one: a pair is taken only while both its lines are free. If result 3
  // overlaps truth 0 by 0.6 and truth 1 by 0.8, truth 1 gets it and truth 0 falls back on its next
  // candidate, if it has one.
  for (const Candidate& c : candidates) {
    if (match[c.t] >= 0 || used[c.r]) continue;
    match[c.t] = static_cast<int32_t>(c.r);
    used[c.r] = true;
  }
  return match;
}

// Share of pairs of matched truth lines (in truth order) whose matches
// keep that order; none with fewer than two matches.
std::optional<double> OrderScore(const std::vector<int32_t>& match) {
  // Unmatched lines are dropped here, so they do not lower the order score; they show up in the
  // line counts instead.
  std::vector<int32_t> positions;
  for (int32_t m : match) {
    if (m >= 0) positions.push_back(m);
  }
  if (positions.size() < 2) return std::nullopt;
  uint64_t good = 0;
  uint64_t pairs = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    // MatchLines uses a result line at most once, so no two positions are equal. Positions 0, 2, 1
    // make three pairs, of which (0, 2) and (0, 1) keep the order and (2, 1) does not: 2/3.
    for (size_t j = i + 1; j < positions.size(); ++j) {
      ++pairs;
      if (positions[i] < positions[j]) ++good;
    }
  }
  return static_cast<double>(good) / static_cast<double>(pairs);
}

// The same relation seen from both sides: r is in ofTruth[t] exactly when t is in ofResult[r].
// Each vector has one entry per block, empty when nothing is linked to it.
struct Links {
  std::vector<std::vector<size_t>> ofTruth;   // result blocks linked to each truth block
  std::vector<std::vector<size_t>> ofResult;  // truth blocks linked to each result block
};

// Links are many to many, unlike the line matches. Measuring against the smaller block links a
// small block to a large one around it: areas 1000 and 100 sharing 60 are linked, since 60 is at
// least half of 100, though their intersection over union is far below one half.
Links LinkBlocks(const std::vector<Box>& truth, const std::vector<Box>& result) {
  Links l;
  l.ofTruth.resize(truth.size());
  l.ofResult.resize(result.size());
  for (size_t t = 0; t < truth.size(); ++t) {
    for (size_t r = 0; r < result.size(); ++r) {
      const int64_t smaller = std::min(Area(truth[t]), Area(result[r]));
      const int64_t inter = IntersectionArea(truth[t], result[r]);
      // Without this test a block of zero area would link to every other block, because 0 >= 0
      // holds below.
      if (smaller == 0 || inter == 0) continue;
      if (static_cast<double>(inter) >= thCoverShare * static_cast<double>(smaller)) {
        l.ofTruth[t].push_back(r);
        l.ofResult[r].push_back(t);
      }
    }
  }
  return l;
}

// The counts overlap by design and do not add up to the number of blocks. If truth blocks A and B
// are both linked to result X alone, then merges is 1 (X), merged is 2 (A and B), and matched,
// splits, missed and extra are 0.
BlockCounts Count(const std::vector<Box>& truth, const std::vector<Box>& result) {
  const Links l = LinkBlocks(truth, result);
  BlockCounts c;
  c.truth = static_cast<int32_t>(truth.size());
  c.result = static_cast<int32_t>(result.size());
  for (size_t t = 0; t < truth.size(); ++t) {
    const std::vector<size_t>& mine = l.ofTruth[t];
    if (mine.empty()) ++c.missed;
    // A match has to be exclusive on both sides, so a truth block whose only partner also covers
    // another truth block is not matched.
    if (mine.size() == 1 && l.ofResult[mine[0]].size() == 1) ++c.matched;
    if (mine.size() >= 2) ++c.splits;
    // This test is independent of the one for splits: a truth block can be split and also share
    // one of its parts with a neighbour, and then it counts in both.
    if (std::any_of(mine.begin(), mine.end(), [&](size_t r) { return l.ofResult[r].size() >= 2; })) ++c.merged;
  }
  for (size_t r = 0; r < result.size(); ++r) {
    if (l.ofResult[r].empty()) ++c.extra;
    if (l.ofResult[r].size() >= 2) ++c.merges;
  }
  return c;
}

// One link to one truth box is enough for kFound, and further result boxes do not change that.
// kExtra is reported only when the truth has no such box at all.
Presence Find(const std::vector<Box>& truth, const std::vector<Box>& result) {
  if (truth.empty()) return result.empty() ? Presence::kNone : Presence::kExtra;
  const Links l = LinkBlocks(truth, result);
  for (const auto& linked : l.ofTruth) {
    if (!linked.empty()) return Presence::kFound;
  }
  return Presence::kMissed;
}

// What the scores need of a result.
struct ResultBlocks {
  std::vector<Box> lines;
  std::vector<Box> regions;  // text regions
  std::vector<Box> titles;   // text regions of title zones
  std::vector<Box> paragraphs;
  std::vector<Box> headers;
  std::vector<Box> footers;
};

// Relies on the structure's nodes running parallel to the output records: index r names the same
// record in both, the kind coming from the record and the outline from the structure.
ResultBlocks Collect(const AnalyzedPage& a) {
  ResultBlocks rb;
  const std::vector<QP_NODE_T>& nodes = a.result.nodes;
  const Structure& s = a.structure;
  for (size_t r = 0; r < nodes.size() && r < s.nodes.size(); ++r) {
    const QP_NODE_T& q = nodes[r];
    const StructNode& sn = s.nodes[r];
    switch (q.kind) {
      case NODE_LINE:
        rb.lines.push_back(sn.outline);
        break;
      case NODE_PARA:
        rb.paragraphs.push_back(sn.outline);
        break;
      case NODE_ZONE:
        // A zone of another kind adds nothing here; title zones are looked at from their regions
        // below.
        if (q.u.zone.zoneKind == ZONE_HEADER) rb.headers.push_back(sn.outline);
        if (q.u.zone.zoneKind == ZONE_FOOTER) rb.footers.push_back(sn.outline);
        break;
      case NODE_REGION: {
        // A region that is not text gives neither a block nor a paragraph, but its line records
        // are still collected by the line case above.
        if (q.u.region.regionKind != REGION_HTEXT && q.u.region.regionKind != REGION_VTEXT) break;
        rb.regions.push_back(sn.outline);
        // A negative parent means there is no record to look up.
        if (sn.parent >= 0) {
          const QP_NODE_T& p = nodes[static_cast<size_t>(sn.parent)];
          if (p.kind == NODE_ZONE && p.u.zone.zoneKind == ZONE_TITLE) rb.titles.push_back(sn.outline);
        }
        // Only direct children are looked at, so lines under a paragraph record stay out. Direct
        // lines before and after a paragraph still end up in one box, which then spans that
        // paragraph too.
        Box loose;
        for (int32_t c : sn.children) {
          if (nodes[static_cast<size_t>(c)].kind == NODE_LINE) loose.Include(s.nodes[static_cast<size_t>(c)].outline);
        }
        if (!loose.IsEmpty()) rb.paragraphs.push_back(loose);
        break;
      }
      default:
        break;
    }
  }
  return rb;
}

// The page description's lines in file order, each the union of its
// characters' boxes.
std::vector<Box> InputLines(const PageDescription& page) {
  std::vector<Box> lines;
  // Characters belong to the line node last seen. Any node other than a line or a character closes
  // that line, and characters after it are ignored until the next line node.
  bool inLine = false;
  for (const InputNode& n : page.nodes) {
    if (n.kind == NODE_LINE) {
      // A line node without characters keeps its place in the list with a default box.
      lines.emplace_back();
      inLine = true;
    } else if (n.kind == NODE_CHAR && inLine) {
      lines.back().Include(n.rect);
    } else if (n.kind != NODE_CHAR) {
      inLine = false;
    }
  }
  return lines;
}

// A null type selects every region. The boxes keep the order of truth.regions, which is the
// reading order set up by ReadTruthPage.
std::vector<Box> TruthBoxes(const TruthPage& truth, const char* type) {
  std::vector<Box> boxes;
  for (const TruthRegion& r : truth.regions) {
    if (type == nullptr || r.type == type) boxes.push_back(r.box);
  }
  return boxes;
}

}  // namespace

// Works in two passes: the regions are first read in document order, then moved to the output in
// reading order. Nothing but the page size is stored in out before the second pass, so a failure
// leaves no half-read regions in it.
bool ReadTruthPage(std::string_view bytes, TruthPage& out, std::string& error) {
  out = TruthPage{};
  pugi::xml_document doc;
  pugi::xml_node root;
  if (!LoadPageDocument(bytes, doc, root, error)) return false;
  const pugi::xml_node page = PageChild(root, "Page");
  if (!page) {
    error = XmlPosition(bytes, root) + "<PcGts>: no Page element";
    return false;
  }
  int32_t v = 0;
  // A missing or unreadable size is not an error; the field keeps its default.
  if (ParseCoordinate(TrimSpace(page.attribute("imageWidth").value()), v)) out.width = v;
  if (ParseCoordinate(TrimSpace(page.attribute("imageHeight").value()), v)) out.height = v;

  // A region as read, before its place in the reading order is known. The box is optional because
  // a region may come without Coords.
  struct Read {
    std::string id;
    std::string type;
    std::optional<Box> box;
    std::vector<Box> lines;
  };
  std::vector<Read> regions;
  // Only TextRegion elements directly under the page are read; siblings of other kinds are passed
  // over.
  for (pugi::xml_node c = page.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || LocalName(c) != "TextRegion") continue;
    Read r;
    r.id = c.attribute("id").value();
    r.type = c.attribute("type").value();
    // False means the coordinates could not be read and ends the whole read. Success with an unset
    // box means there were none, which a region may survive but a line may not.
    if (!PageCoordsBox(bytes, c, r.box, error)) return false;
    for (pugi::xml_node l = c.first_child(); l; l = l.next_sibling()) {
      if (l.type() != pugi::node_element || LocalName(l) != "TextLine") continue;
      std::optional<Box> box;
      if (!PageCoordsBox(bytes, l, box, error)) return false;
      if (!box) {
        error = XmlPosition(bytes, l) + XmlTag(l) + ": no Coords";
        return false;
      }
      r.lines.push_back(*box);
    }
    // A region without Coords gets the union of its lines, or a default box if it has no lines
    // either. Either way the box is set from here on, and take below dereferences it without a
    // test.
    if (!r.box) {
      Box u;
      for (const Box& b : r.lines) u.Include(b);
      r.box = u;
    }
    regions.push_back(std::move(r));
  }
  // The first region with a given id wins, since emplace does not replace an entry. Regions
  // without an id are left out and can only be reached by the final loop.
  std::map<std::string, size_t> byId;
  for (size_t i = 0; i < regions.size(); ++i) {
    if (!regions[i].id.empty()) byId.emplace(regions[i].id, i);
  }
  std::vector<bool> taken(regions.size(), false);
  // Moves region i to the end of the output once; a repeated call does nothing. A region refers to
  // its lines by their index in out.lines, so a first region of two lines gets 0 and 1, and a
  // second of three gets 2, 3 and 4.
  auto take = [&](size_t i) {
    if (taken[i]) return;
    taken[i] = true;
    TruthRegion t{regions[i].id, regions[i].type, *regions[i].box, {}};
    for (const Box& b : regions[i].lines) {
      t.lines.push_back(out.lines.size());
      out.lines.push_back(b);
    }
    out.regions.push_back(std::move(t));
  };
  if (const pugi::xml_node ro = PageChild(page, "ReadingOrder")) {
    // An id that names none of the regions read is skipped.
    for (const std::string& id : PageReadingOrder(ro)) {
      const auto it = byId.find(id);
      if (it != byId.end()) take(it->second);
    }
  }
  // Regions that the reading order does not mention follow in document order, so no region is
  // lost.
  for (size_t i = 0; i < regions.size(); ++i) take(i);
  return true;
}

// The first character is tested before the costly full parse. With exceptions turned off,
// malformed text parses to a discarded value, which is not an object and so yields false.
bool IsStructureJson(std::string_view bytes) {
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || bytes[first] != '{') return false;
  const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  return j.is_object() && j.contains("format") && j["format"] == "docstruct-structure";
}

namespace {

// Inverts ZoneKindName by trying each kind in the range, so there is no second table of names to
// keep in step.
std::optional<uint16_t> ZoneKindFromName(const std::string& name) {
  for (uint16_t k = ZONE_COLUMNS; k <= ZONE_RULING; ++k) {
    if (ZoneKindName(k) == name) return k;
  }
  return std::nullopt;
}

// The four numbers fill the rectangle in the order of its members. The rectangle is written only
// after all four have passed, so a failure leaves it unchanged.
bool RectFrom(const nlohmann::json& j, QP_RECT_T& rect) {
  if (!j.is_array() || j.size() != 4) return false;
  int32_t v[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!j[i].is_number_integer()) return false;
    const int64_t x = j[i].get<int64_t>();
    // Tested before narrowing: 2147483648 is refused instead of turning negative.
    if (x < INT32_MIN || x > INT32_MAX) return false;
    v[i] = static_cast<int32_t>(x);
  }
  rect = QP_RECT_T{v[0], v[1], v[2], v[3]};
  return true;
}

// The value has to fit the field's own type: for a 16-bit T, 65535 is accepted and 65536 refused.
// Negative and fractional numbers are refused too, as the parser does not hold them as unsigned.
template <typename T>
bool UintFrom(const nlohmann::json& j, const char* key, T& out) {
  if (!j.contains(key) || !j[key].is_number_unsigned()) return false;
  const uint64_t v = j[key].get<uint64_t>();
  if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
  out = static_cast<T>(v);
  return true;
}

// One record of the "nodes" array, with the fields the structure needs.
bool RecordFrom(const nlohmann::json& j, QP_NODE_T& q) {
  // Fields that are not read below stay zero.
  std::memset(&q, 0, sizeof q);
  if (!j.is_object() || !j.contains("kind")) return false;
  if (j["kind"].is_number_unsigned()) {
    // A record of a kind without a name: its bytes as hex.
    if (!j.contains("bytes") || !j["bytes"].is_string()) return false;
    const std::string hex = j["bytes"].get<std::string>();
    // Two hex digits for each byte of the record. The bytes are its image in memory, so they only
    // make sense with the same record layout and byte order as when they were written.
    if (hex.size() != 2 * sizeof q) return false;
    unsigned char raw[sizeof q];
    for (size_t i = 0; i < sizeof q; ++i) {
      unsigned int byte = 0;
      // Reads the two digits at offset 2 * i: for text starting "0a1b", byte 0 becomes 0x0a and
      // byte 1 becomes 0x1b.
      if (std::sscanf(hex.c_str() + 2 * i, "%2x", &byte) != 1) return false;
      raw[i] = static_cast<unsigned char>(byte);
    }
    std::memcpy(&q, raw, sizeof q);
    return true;
  }
  if (!j["kind"].is_string()) return false;
  const std::optional<uint16_t> kind = NodeKindFromName(j["kind"].get<std::string>());
  if (!kind) return false;
  q.kind = *kind;
  switch (q.kind) {
    case NODE_PAGE:
      return UintFrom(j, "pageWidth", q.u.page.pageWidth) && UintFrom(j, "pageHeight", q.u.page.pageHeight);
    case NODE_ZONE: {
      if (!j.contains("zoneKind") || !j["zoneKind"].is_string()) return false;
      const std::optional<uint16_t> zk = ZoneKindFromName(j["zoneKind"].get<std::string>());
      if (!zk) return false;
      q.u.zone.zoneKind = *zk;
      // A columns zone is described by its counts and widths and needs no rectangle; every other
      // zone kind must have one.
      if (*zk == ZONE_COLUMNS) {
        return UintFrom(j, "columnCount", q.u.zone.u.columns.columnCount) &&
               UintFrom(j, "columnWidth", q.u.zone.u.columns.columnWidth) &&
               UintFrom(j, "columnGap", q.u.zone.u.columns.columnGap);
      }
      return j.contains("rect") && RectFrom(j["rect"], q.u.zone.u.rect);
    }
    case NODE_REGION: {
      if (!j.contains("regionKind") || !j["regionKind"].is_string()) return false;
      const std::optional<uint8_t> rk = RegionKindFromName(j["regionKind"].get<std::string>());
      if (!rk) return false;
      q.u.region.regionKind = *rk;
      return j.contains("rect") && RectFrom(j["rect"], q.u.region.rect);
    }
    case NODE_CELL:
      return j.contains("rect") && RectFrom(j["rect"], q.u.cell.rect);
    case NODE_WORD:
      return UintFrom(j, "charCount", q.u.word.charCount) && j.contains("rect") &&
             RectFrom(j["rect"], q.u.word.rect);
    case NODE_CHAR:
      return UintFrom(j, "charCode", q.u.chr.charCode) && j.contains("rect") && RectFrom(j["rect"], q.u.chr.rect);
    default:
      return true;  // paragraphs and lines: their fields do not shape the structure
  }
}

}  // namespace

// Rebuilds an analysed page from its saved records, so that EvaluatePage can score it like one
// fresh from the library. Only the records are read back; the structure is derived from them again
// at the end.
bool ReadStructureJson(std::string_view bytes, AnalyzedPage& out, std::string& error) {
  out = AnalyzedPage{};
  const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!j.is_object() || !j.contains("format") || j["format"] != "docstruct-structure") {
    error = "not the JSON output of docstruct analyze";
    return false;
  }
  if (!j.contains("status") || j["status"] != DS_OK) {
    error = "the file holds a failed analysis";
    return false;
  }
  if (!j.contains("nodes") || !j["nodes"].is_array()) {
    error = "no \"nodes\" array";
    return false;
  }
  if (j.contains("source") && j["source"].is_string()) out.source = j["source"].get<std::string>();
  if (j.contains("options") && j["options"].is_number_unsigned()) {
    // Only the low 16 bits are kept: 0x10003 becomes 3.
    out.options = static_cast<uint16_t>(j["options"].get<uint64_t>() & 0xFFFFu);
  }
  const nlohmann::json& nodes = j["nodes"];
  out.result.nodes.resize(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    // One bad record fails the whole read. Skipping it would shift the index of every record after
    // it.
    if (!RecordFrom(nodes[i], out.result.nodes[i])) {
      error = "nodes[" + std::to_string(i) + "]: not a record this tool writes";
      return false;
    }
  }
  // The file's input nodes are not restored, so no output record has a source. For the same reason
  // InputLines finds nothing on such a page, and its input order score stays unset.
  out.result.inputOf.assign(nodes.size(), -1);
  if (!out.result.nodes.empty() && out.result.nodes[0].kind == NODE_PAGE) {
    out.page.width = out.result.nodes[0].u.page.pageWidth;
    out.page.height = out.result.nodes[0].u.page.pageHeight;
  }
  // Must come last, since it is given the page and the records filled in above.
  out.structure = BuildStructure(out.page, out.result);
  return true;
}

// The dash stands for kNone: neither the truth nor the result has one.
const char* PresenceName(Presence p) {
  switch (p) {
    case Presence::kFound:
      return "found";
    case Presence::kMissed:
      return "missed";
    case Presence::kExtra:
      return "extra";
    default:
      return "-";
  }
}

// Collects the result's boxes once and scores every aspect from them. The truth field of the
// scores is not set here and is left to the caller.
PageScores EvaluatePage(const AnalyzedPage& a, const TruthPage& truth, bool inputOrder) {
  PageScores p;
  p.result = a.source;
  const ResultBlocks rb = Collect(a);
  const std::vector<int32_t> match = MatchLines(truth.lines, rb.lines);
  p.order = OrderScore(match);
  p.truthLines = static_cast<int32_t>(truth.lines.size());
  p.resultLines = static_cast<int32_t>(rb.lines.size());
  p.matchedLines = static_cast<int32_t>(std::count_if(match.begin(), match.end(), [](int32_t m) { return m >= 0; }));
  if (inputOrder) {
    const std::vector<Box> input = InputLines(a.page);
    if (!input.empty()) p.inputOrder = OrderScore(MatchLines(truth.lines, input));
  }
  // All truth regions count as blocks, whatever their type, so headers, footers and headings are
  // included.
  p.blocks = Count(TruthBoxes(truth, nullptr), rb.regions);
  p.paragraphs = Count(TruthBoxes(truth, "paragraph"), rb.paragraphs);
  p.header = Find(TruthBoxes(truth, "header"), rb.headers);
  p.footer = Find(TruthBoxes(truth, "footer"), rb.footers);
  const std::vector<Box> headings = TruthBoxes(truth, "heading");
  // A heading is found when any title region is linked to it, so one title region covering two
  // headings counts both. Title regions linked to no heading are counted as other titles.
  const Links titles = LinkBlocks(headings, rb.titles);
  p.truthTitles = static_cast<int32_t>(headings.size());
  for (const auto& l : titles.ofTruth) {
    if (!l.empty()) ++p.titlesFound;
  }
  for (const auto& l : titles.ofResult) {
    if (l.empty()) ++p.otherTitles;
  }
  return p;
}

namespace {

using OJson = nlohmann::ordered_json;

// A missing score becomes null, which keeps it apart from a real score of 0.
OJson OptionalJson(const std::optional<double>& v) { return v ? OJson(*v) : OJson(nullptr); }

// The mean over the pages of a value, none when no page has one.
template <typename F>
std::optional<double> Mean(const std::vector<PageScores>& pages, F value) {
  double sum = 0;
  size_t n = 0;
  for (const PageScores& p : pages) {
    const std::optional<double> v = value(p);
    // A page without a value enters neither the sum nor the divisor: 0.8, none and 0.6 give 0.7.
    if (!v) continue;
    sum += *v;
    ++n;
  }
  if (n == 0) return std::nullopt;
  return sum / static_cast<double>(n);
}

// Pages where the truth has a header (footer), and of those the ones found.
std::pair<size_t, size_t> FoundOf(const std::vector<PageScores>& pages, Presence PageScores::*which) {
  // Pages without one in the truth are left out, even if the result shows one: a page with kFound,
  // one with kMissed and one with kExtra give 1 of 2.
  size_t found = 0;
  size_t truth = 0;
  for (const PageScores& p : pages) {
    if (p.*which == Presence::kFound || p.*which == Presence::kMissed) ++truth;
    if (p.*which == Presence::kFound) ++found;
  }
  return {found, truth};
}

// The keys are the same as in kBlockFields and have to be changed together, or a page's entry and
// the mean would differ in their fields.
OJson BlockJson(const BlockCounts& c) {
  return OJson{{"truth", c.truth},   {"result", c.result}, {"matched", c.matched}, {"merges", c.merges},
               {"merged", c.merged}, {"splits", c.splits}, {"missed", c.missed},   {"extra", c.extra}};
}

// The block fields by name, for the means.
const std::pair<const char*, int32_t BlockCounts::*> kBlockFields[] = {
    {"truth", &BlockCounts::truth},   {"result", &BlockCounts::result}, {"matched", &BlockCounts::matched},
    {"merges", &BlockCounts::merges}, {"merged", &BlockCounts::merged}, {"splits", &BlockCounts::splits},
    {"missed", &BlockCounts::missed}, {"extra", &BlockCounts::extra}};

// Averages each count over the pages by itself, through pointers to members. Every page yields a
// value, so the fields are null only when there are no pages.
OJson MeanBlockJson(const std::vector<PageScores>& pages, BlockCounts PageScores::*which) {
  OJson j;
  for (const auto& named : kBlockFields) {
    const int32_t BlockCounts::*field = named.second;
    j[named.first] = OptionalJson(Mean(pages, [&](const PageScores& p) { return std::optional<double>((p.*which).*field); }));
  }
  return j;
}

std::string Score(const std::optional<double>& v) {
  if (!v) return "-";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3f", *v);
  return buf;
}

// Counts arrive as doubles so that pages and means share one path. A page's count prints as "38",
// a mean as "37.5".
std::string Number(double v, bool mean) {
  char buf[32];
  if (mean) {
    std::snprintf(buf, sizeof buf, "%.1f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  }
  return buf;
}

}  // namespace

void WriteEvaluationJson(std::ostream& os, const std::vector<PageScores>& pages, bool inputOrder) {
  OJson doc;
  doc["format"] = "docstruct-evaluation";
  doc["version"] = 1;
  OJson list = OJson::array();
  for (const PageScores& p : pages) {
    OJson j;
    j["result"] = p.result;
    j["truth"] = p.truth;
    j["order"] = OptionalJson(p.order);
    // Without inputOrder the key is absent; with it, a page that has no such score gets null.
    if (inputOrder) j["inputOrder"] = OptionalJson(p.inputOrder);
    // Line matches are one to one, so plain subtraction gives the unmatched lines: 40 truth lines,
    // 42 result lines and 38 matches leave 2 missed and 4 extra.
    j["lines"] = OJson{{"truth", p.truthLines},
                       {"result", p.resultLines},
                       {"matched", p.matchedLines},
                       {"missed", p.truthLines - p.matchedLines},
                       {"extra", p.resultLines - p.matchedLines}};
    j["blocks"] = BlockJson(p.blocks);
    j["paragraphs"] = BlockJson(p.paragraphs);
    j["header"] = PresenceName(p.header);
    j["footer"] = PresenceName(p.footer);
    j["titles"] = OJson{{"truth", p.truthTitles}, {"found", p.titlesFound}, {"other", p.otherTitles}};
    list.push_back(std::move(j));
  }
  doc["pages"] = std::move(list);
  OJson mean;
  mean["order"] = OptionalJson(Mean(pages, [](const PageScores& p) { return p.order; }));
  if (inputOrder) mean["inputOrder"] = OptionalJson(Mean(pages, [](const PageScores& p) { return p.inputOrder; }));
  // Takes a function that picks a count from a page and averages it. Wrapping the count in an
  // optional makes every page take part, including those with a count of 0.
  auto count = [&](auto f) { return OptionalJson(Mean(pages, [&](const PageScores& p) { return std::optional<double>(f(p)); })); };
  mean["lines"] = OJson{{"truth", count([](const PageScores& p) { return p.truthLines; })},
                        {"result", count([](const PageScores& p) { return p.resultLines; })},
                        {"matched", count([](const PageScores& p) { return p.matchedLines; })},
                        {"missed", count([](const PageScores& p) { return p.truthLines - p.matchedLines; })},
                        {"extra", count([](const PageScores& p) { return p.resultLines - p.matchedLines; })}};
  mean["blocks"] = MeanBlockJson(pages, &PageScores::blocks);
  mean["paragraphs"] = MeanBlockJson(pages, &PageScores::paragraphs);
  for (const auto& [name, which] : {std::pair{"header", &PageScores::header}, std::pair{"footer", &PageScores::footer}}) {
    const auto [found, truth] = FoundOf(pages, which);
    // The share of pages with a header (footer) in the truth where it was found, null when no page
    // has one. A header found only in the result does not lower it.
    mean[name] = truth == 0 ? OJson(nullptr) : OJson(static_cast<double>(found) / static_cast<double>(truth));
  }
  mean["titles"] = OJson{{"truth", count([](const PageScores& p) { return p.truthTitles; })},
                         {"found", count([](const PageScores& p) { return p.titlesFound; })},
                         {"other", count([](const PageScores& p) { return p.otherTitles; })}};
  doc["mean"] = std::move(mean);
  os << doc.dump(2) << "\n";
}

void WriteEvaluationTable(std::ostream& os, const std::vector<PageScores>& pages, bool inputOrder) {
  // Columns: name, order (and input order), lines matched/truth with
  // missed and extra, blocks and paragraphs matched/truth with merges and
  // splits, header, footer, titles found/truth.
  std::vector<std::vector<std::string>> rows;
  // These headings and the cells pushed by row must agree in number and order, because the column
  // widths are sized from the headings and indexed by cell.
  std::vector<std::string> head{"page", "order"};
  if (inputOrder) head.push_back("input");
  for (const char* h : {"lines", "missed", "extra", "blocks", "merges", "splits", "paras", "merges", "splits",
                        "header", "footer", "titles"}) {
    head.push_back(h);
  }
  rows.push_back(head);
  // Builds a page's row and the mean row with the same code. The caller's value takes a function
  // that picks a count and returns either that count for one page or its average over all pages.
  auto row = [&](const std::string& name, const std::optional<double>& order, const std::optional<double>& input,
                 auto value, bool mean, const std::string& header, const std::string& footer) {
    std::vector<std::string> r{name, Score(order)};
    if (inputOrder) r.push_back(Score(input));
    auto frac = [&](double a, double b) { return Number(a, mean) + "/" + Number(b, mean); };
    r.push_back(frac(value([](const PageScores& p) { return p.matchedLines; }),
                     value([](const PageScores& p) { return p.truthLines; })));
    r.push_back(Number(value([](const PageScores& p) { return p.truthLines - p.matchedLines; }), mean));
    r.push_back(Number(value([](const PageScores& p) { return p.resultLines - p.matchedLines; }), mean));
    for (BlockCounts PageScores::*which : {&PageScores::blocks, &PageScores::paragraphs}) {
      r.push_back(frac(value([&](const PageScores& p) { return (p.*which).matched; }),
                       value([&](const PageScores& p) { return (p.*which).truth; })));
      r.push_back(Number(value([&](const PageScores& p) { return (p.*which).merges; }), mean));
      r.push_back(Number(value([&](const PageScores& p) { return (p.*which).splits; }), mean));
    }
    r.push_back(header);
    r.push_back(footer);
    r.push_back(frac(value([](const PageScores& p) { return p.titlesFound; }),
                     value([](const PageScores& p) { return p.truthTitles; })));
    rows.push_back(std::move(r));
  };
  for (const PageScores& p : pages) {
    row(p.result, p.order, p.inputOrder, [&](auto f) { return static_cast<double>(f(p)); }, false,
        PresenceName(p.header), PresenceName(p.footer));
  }
  if (!pages.empty()) {
    auto mean = [&](auto f) {
      // Dereferenced without a test: there is at least one page here and each gives a value, so
      // the mean exists.
      return *Mean(pages, [&](const PageScores& p) { return std::optional<double>(f(p)); });
    };
    // Shows the two counts, such as "3/4", where the JSON output holds the ratio 0.75.
    auto found = [&](Presence PageScores::*which) {
      const auto [f, t] = FoundOf(pages, which);
      return std::to_string(f) + "/" + std::to_string(t);
    };
    row("mean", Mean(pages, [](const PageScores& p) { return p.order; }),
        Mean(pages, [](const PageScores& p) { return p.inputOrder; }), mean, true, found(&PageScores::header),
        found(&PageScores::footer));
  }
  // All rows are built before any is printed, because a column is as wide as its longest cell,
  // heading included.
  std::vector<size_t> width(head.size(), 0);
  for (const auto& r : rows) {
    for (size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
  }
  for (const auto& r : rows) {
    std::string line;
    for (size_t c = 0; c < r.size(); ++c) {
      // The page name is padded on the right, every other cell on the left after a gap of two
      // spaces, so that the numbers line up at their right edge.
      if (c == 0) {
        line += r[c] + std::string(width[c] - r[c].size(), ' ');
      } else {
        line += "  " + std::string(width[c] - r[c].size(), ' ') + r[c];
      }
    }
    os << line << "\n";
  }
}

}  // namespace dstool
