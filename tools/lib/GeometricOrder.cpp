// The geometric reading order.
//
// The block order, in the horizontal frame (vertical pages are first
// turned a quarter: x' = y, y' = -x, so that right-to-left columns become
// top-to-bottom rows and the same rule applies):
//  1. A before B when their x ranges overlap and A's centre lies above
//     B's (equal centres: the higher top first; both equal: unrelated).
//  2. A before B when A's right edge is at or left of B's left edge and no
//     block C of the page with its centre strictly between A's and B's
//     reaches over both, i.e. starts left of A's right edge and ends right
//     of B's left edge. Such a C is a title or rule spanning both columns:
//     the left-hand column below it belongs after the right-hand one
//     above. When A lies wholly below B, A must also be part of a column
//     that goes on up beside B: some block over A's x range, clear of B's,
//     shares some of B's height. So the foot of a left column goes before
//     the head of the right one, while a left-aligned block under a
//     right-aligned one (a letter's recipient under the sender's address)
//     stays after it.
//  3. A block that shares none of its height with any other block, and
//     below which the page goes on in columns (the first block below it
//     shares some height with a block beside it), cuts the page into
//     tiers: every block above it goes before it, every block below it
//     after it, and it counts as spanning every column in rule 2 (and is
//     not put before a block above it by rule 2). A title standing over
//     one column, the other column of the article before ending above it,
//     is such a cut; the foot of a column whose neighbour ended higher,
//     with nothing or a single block below it, is not.
//  4. A topological sort of these relations: among the blocks whose
//     predecessors are all placed, the one of lowest index (the library's
//     order) goes next. When none is free (a cycle), the lowest remaining
//     index goes next.
// The spanning test of rule 2 runs as one sweep per block A over the
// others in centre order, keeping the greatest right edge of the blocks
// passed that start left of A's right edge (unbounded once a cut is
// passed); the column test looks at the blocks over A's x range; the cuts
// take one pass over the others per block. O(n^2) time for the usual page, O(n^3) at
// worst, and an n x n relation table: lists longer than
// thMaxSortedBlocks keep their order.
//
// GeometricPermutation walks the nesting of the output depth first and
// emits every record, reordering two kinds of sibling lists:
//  - the page's zones: records before the first zone stay in front,
//    header zones come next and footer zones last, each in the library's
//    order; the other zones are sorted as groups of their regions: the
//    block order sorts all regions of those zones into one sequence (a
//    region lying mostly within a header or footer zone's box goes first
//    or last in it), and zone P goes before zone Q when the pairs (p of P, q of Q) with p
//    first in it outweigh those with q first, each pair weighing the
//    product of the two regions' line counts (at least 1 each); this
//    relation is sorted like the blocks. A zone's box alone says little:
//    a column set may reach around the titles placed between its parts;
//  - each zone's regions, in their order in that sequence (a zone written
//    the other way than the page: sorted on its own, the other regions
//    counting as spanning blocks of rule 2).
// A list is sorted in the vertical frame when it holds more vertical than
// horizontal text regions (for the zones: counted over all their regions).
// A zone is left as it is when a move would put a text region right after
// a table whose last cell is empty, where a reader of the array would take
// it for that cell's content.
#include "GeometricOrder.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>

namespace dstool {

namespace {

// Longest list that is sorted (blocks, obstacles included); a longer one
// keeps the library's order, bounding the work of the column test. A page
// has a few dozen regions.
constexpr size_t thMaxSortedBlocks = 1024;

using Table = std::vector<std::vector<bool>>;  // t[a][b]: a goes before b

// A box in the horizontal frame, widened so that turning it cannot
// overflow.
struct FrameBox {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
  bool empty = true;
  int64_t Centre2() const { return top + bottom; }  // twice the vertical centre
};

FrameBox ToFrame(const Box& b, bool vertical) {
  FrameBox f;
  f.empty = b.IsEmpty();
  if (vertical) {
    f.left = b.top;
    f.top = -static_cast<int64_t>(b.right);
    f.right = b.bottom;
    f.bottom = -static_cast<int64_t>(b.left);
  } else {
    f.left = b.left;
    f.top = b.top;
    f.right = b.right;
    f.bottom = b.bottom;
  }
  return f;
}

bool ShareHeight(const FrameBox& a, const FrameBox& b) { return a.top < b.bottom && b.top < a.bottom; }

// The blocks that cut the page into tiers (rule 3): alone in their band
// of height, with the page going on in columns below. A title spanning
// the columns is one, and so is a title over one column whose neighbour
// ended above it. A block alone in its band with a single block below it
// (a line of a letter's closing, the foot of a column whose neighbour
// ended higher up) cuts nothing: columns of unequal length are still read
// column by column.
std::vector<bool> TierCuts(const std::vector<FrameBox>& f) {
  std::vector<bool> cuts(f.size(), false);
  for (size_t c = 0; c < f.size(); ++c) {
    const FrameBox& C = f[c];
    if (C.empty) continue;
    bool alone = true;
    size_t first = f.size();  // the first block below C, by its top
    for (size_t d = 0; d < f.size() && alone; ++d) {
      if (d == c || f[d].empty) continue;
      if (ShareHeight(C, f[d])) alone = false;
      if (f[d].top >= C.bottom && (first == f.size() || f[d].top < f[first].top)) first = d;
    }
    if (!alone || first == f.size()) continue;
    const FrameBox& E = f[first];
    for (size_t d = 0; d < f.size(); ++d) {
      if (d == first || f[d].empty || f[d].top < C.bottom) continue;
      if (ShareHeight(E, f[d]) && (f[d].left >= E.right || f[d].right <= E.left)) {
        cuts[c] = true;
        break;
      }
    }
  }
  return cuts;
}

// The block order among `items`; `obstacles` only count as spanning
// blocks of rule 2.
Table Relations(const std::vector<Box>& items, const std::vector<Box>& obstacles, bool vertical) {
  const size_t n = items.size();
  const size_t all = n + obstacles.size();
  std::vector<FrameBox> f(all);
  for (size_t i = 0; i < n; ++i) f[i] = ToFrame(items[i], vertical);
  for (size_t i = 0; i < obstacles.size(); ++i) f[n + i] = ToFrame(obstacles[i], vertical);
  Table before(n, std::vector<bool>(n, false));
  std::vector<size_t> byCentre(all);
  std::iota(byCentre.begin(), byCentre.end(), size_t{0});
  std::stable_sort(byCentre.begin(), byCentre.end(),
                   [&](size_t x, size_t y) { return f[x].Centre2() < f[y].Centre2(); });
  std::vector<size_t> rank(all);
  for (size_t k = 0; k < all; ++k) rank[byCentre[k]] = k;

  // Rule 3: the blocks that cut the page into tiers.
  const std::vector<bool> cuts = TierCuts(f);
  for (size_t c = 0; c < n; ++c) {
    if (!cuts[c]) continue;
    for (size_t b = 0; b < n; ++b) {
      if (b == c || f[b].empty) continue;
      if (f[b].bottom <= f[c].top) before[b][c] = true;
      if (f[b].top >= f[c].bottom) before[c][b] = true;
    }
  }

  std::vector<size_t> group;
  std::vector<size_t> overA;  // blocks over A's x range
  // A block over A's x range, clear of B's, shares some of B's height:
  // A's column goes on up beside B.
  auto ColumnBeside = [&](size_t b) {
    const FrameBox& B = f[b];
    for (size_t d : overA) {
      if (f[d].right <= B.left && f[d].top < B.bottom && f[d].bottom > B.top) return true;
    }
    return false;
  };
  for (size_t a = 0; a < n; ++a) {
    const FrameBox& A = f[a];
    if (A.empty) continue;
    overA.clear();
    for (size_t d = 0; d < all; ++d) {
      if (d != a && !f[d].empty && f[d].left < A.right && f[d].right > A.left) overA.push_back(d);
    }
    // Rule 1.
    for (size_t b = 0; b < n; ++b) {
      const FrameBox& B = f[b];
      if (b == a || B.empty) continue;
      if (A.left < B.right && B.left < A.right &&
          (A.Centre2() < B.Centre2() || (A.Centre2() == B.Centre2() && A.top < B.top))) {
        before[a][b] = true;
      }
    }
    // Rule 2: sweep away from A in both directions, a group of equal
    // centres at a time, so that only blocks strictly between count.
    for (const bool up : {true, false}) {
      int64_t reach = INT64_MIN;  // greatest right edge of a spanning candidate passed
      size_t k = rank[a];
      for (;;) {
        group.clear();
        while (up ? k + 1 < all : k > 0) {
          const size_t next = up ? k + 1 : k - 1;
          if (!group.empty() && f[byCentre[next]].Centre2() != f[group.front()].Centre2()) break;
          k = next;
          group.push_back(byCentre[k]);
        }
        if (group.empty()) break;
        for (size_t b : group) {
          if (b >= n) continue;
          const FrameBox& B = f[b];
          if (B.empty || A.right > B.left || reach > B.left) continue;
          if (cuts[a] && B.bottom <= A.top) continue;  // a cut comes after what lies above it
          if (A.top < B.bottom || ColumnBeside(b)) before[a][b] = true;
        }
        if (f[group.front()].Centre2() == A.Centre2()) continue;  // not between A and anything
        for (size_t c : group) {
          if (cuts[c]) {
            reach = INT64_MAX;  // a cut spans every column
          } else if (!f[c].empty && f[c].left < A.right) {
            reach = std::max(reach, f[c].right);
          }
        }
      }
    }
  }
  return before;
}

// At least half of `inner`'s area lies within `outer`; never for an
// empty `inner`.
bool MostlyWithin(const Box& inner, const Box& outer) {
  if (inner.IsEmpty() || outer.IsEmpty()) return false;
  const int64_t w = std::min<int64_t>(inner.right, outer.right) - std::max<int64_t>(inner.left, outer.left);
  const int64_t h = std::min<int64_t>(inner.bottom, outer.bottom) - std::max<int64_t>(inner.top, outer.top);
  return w > 0 && h > 0 && 2 * w * h >= inner.Width() * inner.Height();
}

// Kahn's sort of the relation, the lowest free index first.
std::vector<size_t> TopologicalOrder(const Table& before) {
  const size_t n = before.size();
  std::vector<size_t> pending(n, 0);  // predecessors not yet placed
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b) {
      if (before[a][b]) ++pending[b];
    }
  }
  std::set<size_t> ready;
  std::set<size_t> remaining;
  for (size_t i = 0; i < n; ++i) {
    remaining.insert(i);
    if (pending[i] == 0) ready.insert(i);
  }
  std::vector<size_t> order;
  order.reserve(n);
  while (!remaining.empty()) {
    // The lowest free index; in a cycle the lowest remaining one.
    const size_t next = ready.empty() ? *remaining.begin() : *ready.begin();
    ready.erase(next);
    remaining.erase(next);
    order.push_back(next);
    for (size_t b = 0; b < n; ++b) {
      if (!before[next][b] || remaining.count(b) == 0) continue;
      if (--pending[b] == 0) ready.insert(b);
    }
  }
  return order;
}

std::vector<size_t> Identity(size_t n) {
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  return order;
}

}  // namespace

std::vector<size_t> GeometricSort(const std::vector<Box>& boxes, bool vertical, const std::vector<Box>& obstacles) {
  if (boxes.size() < 2 || boxes.size() + obstacles.size() > thMaxSortedBlocks) return Identity(boxes.size());
  return TopologicalOrder(Relations(boxes, obstacles, vertical));
}

namespace {

struct Emitter {
  const AnalysisResult& result;
  const Structure& s;
  std::vector<int32_t> out;
  std::map<int32_t, std::vector<int32_t>> zoneOrder;  // sorted region lists by zone record

  const QP_NODE_T& Rec(int32_t i) const { return result.nodes[static_cast<size_t>(i)]; }
  const StructNode& Node(int32_t i) const { return s.nodes[static_cast<size_t>(i)]; }

  bool IsText(int32_t i) const {
    const QP_NODE_T& q = Rec(i);
    return q.kind == NODE_REGION &&
           (q.u.region.regionKind == REGION_HTEXT || q.u.region.regionKind == REGION_VTEXT);
  }
  bool IsZone(int32_t i, uint16_t zoneKind) const {
    return Rec(i).kind == NODE_ZONE && Rec(i).u.zone.zoneKind == zoneKind;
  }

  // The zone's children when they are all regions, else none.
  std::vector<int32_t> Regions(int32_t zone) const {
    const std::vector<int32_t>& children = Node(zone).children;
    for (int32_t c : children) {
      if (Rec(c).kind != NODE_REGION) return {};
    }
    return children;
  }

  // More vertical than horizontal text regions.
  bool Vertical(const std::vector<int32_t>& regions) const {
    size_t vtext = 0;
    size_t htext = 0;
    for (int32_t r : regions) {
      if (!IsText(r)) continue;
      if (Rec(r).u.region.regionKind == REGION_VTEXT) {
        ++vtext;
      } else {
        ++htext;
      }
    }
    return vtext > htext;
  }

  uint64_t LineCount(int32_t node) const {
    uint64_t n = Rec(node).kind == NODE_LINE ? 1 : 0;
    if (n == 0) {
      for (int32_t c : Node(node).children) n += LineCount(c);
    }
    return n;
  }

  std::vector<Box> Boxes(const std::vector<int32_t>& items) const {
    std::vector<Box> boxes;
    boxes.reserve(items.size());
    for (int32_t i : items) boxes.push_back(Node(i).outline);
    return boxes;
  }

  // The last record of the subtree of `node`.
  int32_t LastOf(int32_t node) const {
    while (!Node(node).children.empty()) node = Node(node).children.back();
    return node;
  }

  // False when the order would put a text region right after a table
  // ending in an empty cell.
  bool Readable(const std::vector<int32_t>& order) const {
    for (size_t k = 1; k < order.size(); ++k) {
      if (IsText(order[k]) && Rec(LastOf(order[k - 1])).kind == NODE_CELL) return false;
    }
    return true;
  }

  void SetZoneOrder(int32_t zone, const std::vector<int32_t>& regions, const std::vector<size_t>& order) {
    std::vector<int32_t> sorted;
    sorted.reserve(regions.size());
    for (size_t k : order) sorted.push_back(regions[k]);
    if (Readable(sorted)) zoneOrder[zone] = std::move(sorted);
  }

  // A region lying mostly within a header or footer zone's box (an end of
  // the running head or foot that layout understanding left in a column
  // set) is read with that band: before, or after, every other region.
  void ReadWithTheBands(const std::vector<Box>& boxes, const std::vector<int32_t>& headers,
                        const std::vector<int32_t>& footers, Table& before) const {
    for (size_t r = 0; r < boxes.size(); ++r) {
      bool first = false;
      bool last = false;
      for (int32_t z : headers) first = first || MostlyWithin(boxes[r], Node(z).outline);
      for (int32_t z : footers) last = last || (!first && MostlyWithin(boxes[r], Node(z).outline));
      if (!first && !last) continue;
      for (size_t b = 0; b < boxes.size(); ++b) {
        if (b == r) continue;
        before[r][b] = first;
        before[b][r] = last;
      }
    }
  }

  std::vector<int32_t> PageChildren(int32_t page) {
    std::vector<int32_t> front;
    std::vector<int32_t> headers;
    std::vector<int32_t> middle;
    std::vector<int32_t> footers;
    for (int32_t c : Node(page).children) {
      if (Rec(c).kind != NODE_ZONE) {
        front.push_back(c);  // only records before the first zone are direct children
      } else if (IsZone(c, ZONE_HEADER)) {
        headers.push_back(c);
      } else if (IsZone(c, ZONE_FOOTER)) {
        footers.push_back(c);
      } else {
        middle.push_back(c);
      }
    }
    for (const std::vector<int32_t>* ends : {&headers, &footers}) {
      for (int32_t z : *ends) {
        const std::vector<int32_t> regions = Regions(z);
        SetZoneOrder(z, regions, GeometricSort(Boxes(regions), Vertical(regions)));
      }
    }
    // Every region of the sorted zones, with its zone.
    std::vector<int32_t> regions;
    std::vector<size_t> zoneOf;
    std::vector<uint64_t> weight;
    for (size_t z = 0; z < middle.size(); ++z) {
      for (int32_t r : Regions(middle[z])) {
        regions.push_back(r);
        zoneOf.push_back(z);
        weight.push_back(std::max<uint64_t>(1, LineCount(r)));
      }
    }
    std::vector<int32_t> order = front;
    order.insert(order.end(), headers.begin(), headers.end());
    if (regions.size() <= thMaxSortedBlocks) {
      const bool vertical = Vertical(regions);
      const std::vector<Box> boxes = Boxes(regions);
      // One order of all the regions; each zone takes its regions in it.
      Table before = Relations(boxes, {}, vertical);
      ReadWithTheBands(boxes, headers, footers, before);
      const std::vector<size_t> global = TopologicalOrder(before);
      std::vector<size_t> rank(regions.size());
      for (size_t k = 0; k < global.size(); ++k) rank[global[k]] = k;
      std::vector<std::vector<uint64_t>> w(middle.size(), std::vector<uint64_t>(middle.size(), 0));
      for (size_t a = 0; a < regions.size(); ++a) {
        for (size_t b = 0; b < regions.size(); ++b) {
          if (rank[a] < rank[b] && zoneOf[a] != zoneOf[b]) w[zoneOf[a]][zoneOf[b]] += weight[a] * weight[b];
        }
      }
      Table zones(middle.size(), std::vector<bool>(middle.size(), false));
      for (size_t p = 0; p < middle.size(); ++p) {
        for (size_t q = 0; q < middle.size(); ++q) zones[p][q] = w[p][q] > w[q][p];
      }
      for (size_t k : TopologicalOrder(zones)) order.push_back(middle[k]);
      // A zone written the other way than the page is sorted on its own,
      // the other regions as obstacles.
      for (size_t z = 0; z < middle.size(); ++z) {
        std::vector<int32_t> own;
        std::vector<size_t> ranks;
        std::vector<Box> others;
        for (size_t k = 0; k < regions.size(); ++k) {
          if (zoneOf[k] == z) {
            own.push_back(regions[k]);
            ranks.push_back(rank[k]);
          } else {
            others.push_back(boxes[k]);
          }
        }
        if (Vertical(own) == vertical) {
          std::vector<size_t> byRank = Identity(own.size());
          std::sort(byRank.begin(), byRank.end(), [&](size_t x, size_t y) { return ranks[x] < ranks[y]; });
          SetZoneOrder(middle[z], own, byRank);
        } else {
          SetZoneOrder(middle[z], own, GeometricSort(Boxes(own), !vertical, others));
        }
      }
    } else {
      order.insert(order.end(), middle.begin(), middle.end());
    }
    order.insert(order.end(), footers.begin(), footers.end());
    return order;
  }

  void Emit(int32_t node) {
    out.push_back(node);
    std::vector<int32_t> children;
    if (Rec(node).kind == NODE_PAGE) {
      children = PageChildren(node);
    } else if (const auto it = zoneOrder.find(node); Rec(node).kind == NODE_ZONE && it != zoneOrder.end()) {
      children = it->second;
    } else {
      children = Node(node).children;
    }
    for (int32_t c : children) Emit(c);
  }
};

}  // namespace

std::vector<int32_t> GeometricPermutation(const AnalysisResult& result, const Structure& structure) {
  Emitter e{result, structure, {}, {}};
  e.out.reserve(result.nodes.size());
  if (structure.nodes.size() == result.nodes.size()) {
    for (int32_t root : structure.roots) e.Emit(root);
  }
  if (e.out.size() != result.nodes.size()) {
    // Not the nesting of this result: nothing is moved.
    e.out.resize(result.nodes.size());
    std::iota(e.out.begin(), e.out.end(), 0);
  }
  return e.out;
}

void ApplyPermutation(AnalysisResult& result, const std::vector<int32_t>& permutation) {
  std::vector<QP_NODE_T> nodes;
  std::vector<int32_t> inputOf;
  nodes.reserve(permutation.size());
  inputOf.reserve(permutation.size());
  for (int32_t i : permutation) {
    const auto k = static_cast<size_t>(i);
    nodes.push_back(result.nodes[k]);
    inputOf.push_back(k < result.inputOf.size() ? result.inputOf[k] : -1);
  }
  result.nodes = std::move(nodes);
  result.inputOf = std::move(inputOf);
}

void ApplyGeometricOrder(AnalyzedPage& a) {
  if (a.result.status != DS_OK) return;
  ApplyPermutation(a.result, GeometricPermutation(a.result, a.structure));
  a.structure = BuildStructure(a.page, a.result);
}

}  // namespace dstool
