// Building the grids:
//  1. One pass over the slots picks the live lines of the kind with a
//     non-empty rectangle; the lines are then read by id for their
//     bounding box.
//  2. The finest level's cell width and height are the median line width
//     and height (a median, so that a few page-wide lines do not coarsen
//     it); while that level would have more than kCellsPerLine cells per
//     line, its side with more cells is doubled. Each further level
//     doubles both sides, a side no further than the box's extent; the
//     levels share the lines' top left as origin.
//  3. Each line goes to the finest level where it spans at most
//     kMaxCellsAcross cells each way; its cells there are kept. A counting
//     pass gives each cell its number of entries, prefix sums give the
//     offsets and a second pass fills them.
//  4. The tree's free list is noted, so that a query can tell which slots
//     the tree has taken from it since (ColumnUnionIndex::Valid).
// All coordinates are widened to 64 bits: a box may span the whole 32-bit
// range, and cell numbers are floors of differences that may be negative.
//
// A query tests each listed line with an inline overlap test that counts
// as rgW32_IntersectRect does (right <= left or bottom <= top is empty).
// A line listed in several cells may be tested more than once; for an
// existence answer that costs time only.
//
// Why looking only at the pieces of the union outside both rectangles is
// exact: a line that blocks overlaps the union in an open rectangle of
// positive area and overlaps neither the column nor the candidate, so that
// open rectangle holds points outside both (closed) rectangles; take one
// off every piece's and cell's border. It lies inside one piece, and
// inside a cell of the line's level that lists the line, so the cells
// overlapping that piece list it.
//
// Why a piece with a bordering edge may be answered from the lines sorted
// by that edge: take the left edge, with the column or the candidate
// along its whole length just outside it. A line that overlaps the piece
// and starts left of the piece's left edge crosses that edge within the
// piece's rows, so it overlaps the rectangle behind the edge in positive
// area and cannot block. A line that blocks through the piece therefore
// has its left edge in [left, right) of the piece; likewise its right edge
// in (left, right], its top in [top, bottom), its bottom in (top, bottom]
// for the other edges. Which lines are so named does not matter beyond
// that: each is given the whole test. The same holds in the cells: a line
// listed in a cell the piece overlaps is passed over unless it overlaps
// the piece (a line that blocks through the piece does, by the point
// taken above) and has each bordered edge inside the piece. A line that
// blocks is tested so in the piece that holds its point, and blocks there.
//
// Why the three-by-three cut: the candidate's part in a strip then
// borders each of the four side pieces along that piece's whole edge, so
// the lines of a block that reach out of its rectangle (a block's
// rectangle need not hold its lines) into the strip are passed over by
// the edge that crosses into the candidate, however far the strip runs
// beyond the candidate. The corners hold what lies beside the candidate
// diagonally; the nine pieces less the middle cover the strip outside the
// candidate.
//
// Why the radix sort gives the order of the comparison sort: the keys are
// the edge above the line's index, made in index order; a stable sort by
// the edge alone keeps equal edges in index order, which is the order of
// the whole keys.

// The nearest line beyond a column (Nearest) is found the same way: the
// cells of the column's lane, row after row (column after column) going
// away from the column, until no later row can hold a nearer line.

#include "layout/ColumnUnionIndex.h"

#include <algorithm>
#include <bit>

#include "layout/TBfinder.h"
#include "platform/QPMemory.h"
#include "platform/RectUtil.h"
#include "tree/CSimpleArray.h"

namespace {

// Upper bound of the finest level's cells per kept line (plus a few):
// keeps the grid of a sparse page, or of far-apart coordinates, from
// outgrowing the lines.
constexpr int64_t kCellsPerLine = 4;
constexpr int64_t kExtraCells = 16;
// A piece over at most this many cells is looked at cell by cell.
constexpr int64_t kFewCells = 16;
// The lines sorted by an edge go digit by digit of at most this many
// bits (as few passes as that allows, their digits as even as can be),
// unless there are fewer than kFewToSort of them.
constexpr int kMaxDigitBits = 12;
constexpr int32_t kFewToSort = 64;

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// A range of cell numbers on one axis; empty when lo > hi.
struct CellRange {
  int64_t lo;
  int64_t hi;
};

// The cells a line is listed in on its level, both axes.
struct CellSpan {
  int32_t xlo, xhi, ylo, yhi;
};

// The cells on one axis that the half-open span [from, to) overlaps,
// within [0, cells).
inline CellRange Overlapped(int64_t from, int64_t to, int64_t origin, int64_t size,
                            int64_t cells) {
  return CellRange{std::max<int64_t>(0, FloorDiv(from - origin, size)),
                   std::min<int64_t>(cells - 1, FloorDiv(to - 1 - origin, size))};
}

// Whether a and b overlap in a rectangle of positive area: the same as
// rgW32_IntersectRect(&overlap, &a, &b) != 0, without the copy.
bool Overlap(const QP_RECT_T& a, const QP_RECT_T& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool SameRect(const QP_RECT_T& a, const QP_RECT_T& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void ColumnUnionIndex::Release() {
  for (int e = 0; e < 4; ++e) {
    if (byEdge[e] != nullptr) QP_Free(byEdge[e]);
    byEdge[e] = nullptr;
    edgeRefused[e] = false;
  }
  if (lines != nullptr) QP_Free(lines);
  if (cellStart != nullptr) QP_Free(cellStart);
  if (cellLines != nullptr) QP_Free(cellLines);
  if (freeList != nullptr) QP_Free(freeList);
  lines = nullptr;
  cellStart = nullptr;
  cellLines = nullptr;
  freeList = nullptr;
  lineCount = 0;
  freeCount = 0;
  freeTaken = 0;
  levelsInUse = 0;
  usable = false;
}

bool ColumnUnionIndex::Build(const LTree* sld, uint16_t kind, bool reachableOnly) {
  Release();
  for (Level& level : levels) level = Level{1, 1, 0, 0, 0, false};
  lineKind = kind;
  columnKind = kind == LN_VLINE ? LN_VCOLUMN : LN_HCOLUMN;
  blockKind = kind == LN_VLINE ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;

  // 1. The lines and their bounding box. One pass over the slots notes the
  // ids of the lines to keep, which are then read by id.
  const int32_t slots = sld->count;
  uint16_t* kept = QP_AllocRecords<uint16_t>(slots);
  if (kept == nullptr) return false;
  int32_t n = 0;
  for (int32_t id = 0; id < slots; ++id) {
    const uint16_t i = static_cast<uint16_t>(id);
    if (!sld->IsLive(i)) continue;
    const LNODE& node = sld->RecordAt(i);
    if (node.kind() != lineKind) continue;
    const QP_RECT_T r = node.rect();
    if (!rgW32_IsRectEmpty(&r)) kept[n++] = i;
  }
  // The line sizes, widths then heights, for the medians below.
  int64_t* sizes = QP_AllocRecords<int64_t>(2 * static_cast<int64_t>(n));
  lines = QP_AllocRecords<Line>(n);
  if (sizes == nullptr || lines == nullptr) {
    if (sizes != nullptr) QP_Free(sizes);
    QP_Free(kept);
    Release();
    return false;
  }
  int64_t* widths = sizes;
  int64_t* heights = sizes + n;
  int64_t right = 0;
  int64_t bottom = 0;
  // With reachableOnly, a line out of the walk's reach for good is left
  // out of `lines` (the box and the sizes, which make the grids, are
  // those of every line). That is a matter of its holder's chain alone,
  // and a block's lines mostly stand one after the other: the holder's
  // answer is kept.
  const bool rootReached = sld->IsLive(0) && Continues(sld->RecordAt(0).kind());
  uint16_t holder = ds::kNoNode;
  bool holderKept = true;
  for (int32_t k = 0; k < n; ++k) {
    const uint16_t i = kept[k];
    const QP_RECT_T r = sld->RecordAt(i).rect();
    if (k == 0) {
      x0 = r.left;
      y0 = r.top;
      right = r.right;
      bottom = r.bottom;
    }
    x0 = std::min<int64_t>(x0, r.left);
    y0 = std::min<int64_t>(y0, r.top);
    right = std::max<int64_t>(right, r.right);
    bottom = std::max<int64_t>(bottom, r.bottom);
    widths[k] = static_cast<int64_t>(r.right) - r.left;
    heights[k] = static_cast<int64_t>(r.bottom) - r.top;
    if (reachableOnly) {
      const uint16_t h = sld->GetParentId(i);
      if (h != holder || k == 0) {
        holder = h;
        // Most lines stand in a text block of the direction at the root.
        holderKept = (rootReached && sld->IsLive(h) && sld->RecordAt(h).kind() == blockKind &&
                      sld->GetParentId(h) == 0) ||
                     !OutOfReachForGood(sld, i);
      }
      if (!holderKept) continue;
    }
    lines[lineCount++] = Line{r, i, 0, 0};
  }
  QP_Free(kept);

  // The free list, as the tree will give up its slots: from the head
  // along `next` while the id is a slot in use (the tree's own rule).
  int32_t frees = 0;
  uint16_t f = sld->freeHead;
  for (; f != ds::kNoNode && f < slots && frees < slots; ++frees) f = sld->entries[f].next;
  freeList = QP_AllocRecords<uint16_t>(frees);
  if (freeList == nullptr) {
    QP_Free(sizes);
    Release();
    return false;
  }
  f = sld->freeHead;
  for (; freeCount < frees; ++freeCount) {
    freeList[freeCount] = f;
    f = sld->entries[f].next;
  }
  freeEnd = f;

  // 2. The finest cells from the median line size, then the levels.
  int64_t cellW = 1;
  int64_t cellH = 1;
  if (n > 0) {
    std::nth_element(widths, widths + n / 2, widths + n);
    cellW = std::max<int64_t>(1, widths[n / 2]);
    std::nth_element(heights, heights + n / 2, heights + n);
    cellH = std::max<int64_t>(1, heights[n / 2]);
  }
  QP_Free(sizes);
  int64_t cells = 0;
  CellSpan* spans = nullptr;
  if (n > 0) {
    const int64_t cap = kCellsPerLine * n + kExtraCells;
    for (;;) {
      const int64_t cx = FloorDiv(right - 1 - x0, cellW) + 1;
      const int64_t cy = FloorDiv(bottom - 1 - y0, cellH) + 1;
      if (cx <= cap && cy <= cap && cx * cy <= cap) break;
      if (cx >= cy) {
        cellW *= 2;
      } else {
        cellH *= 2;
      }
    }
    // A side stops doubling once one cell spans the whole box, so sides
    // stay within twice the 32-bit range and the coarsest levels are one
    // cell.
    const int64_t spanW = right - x0;
    const int64_t spanH = bottom - y0;
    for (int32_t k = 0; k < kMaxLevels; ++k) {
      Level& level = levels[k];
      if (k > 0) {
        const Level& finer = levels[k - 1];
        level.cellW = std::max(finer.cellW, std::min(2 * finer.cellW, spanW));
        level.cellH = std::max(finer.cellH, std::min(2 * finer.cellH, spanH));
      } else {
        level.cellW = cellW;
        level.cellH = cellH;
      }
      level.cellsX = FloorDiv(right - 1 - x0, level.cellW) + 1;
      level.cellsY = FloorDiv(bottom - 1 - y0, level.cellH) + 1;
    }
    // From here on, the lines kept.
    n = lineCount;
    // 3. The level of each line and its cells there (kept for the two
    // passes below, which would otherwise divide again); the cells of the
    // levels in use. Cell numbers fit 32 bits: no level has more cells
    // along an axis than the finest, at most `cap`.
    spans = QP_AllocRecords<CellSpan>(n);
    if (spans == nullptr) {
      Release();
      return false;
    }
    for (int32_t i = 0; i < n; ++i) {
      const QP_RECT_T& r = lines[i].rect;
      int32_t k = 0;
      CellRange xs{};
      CellRange ys{};
      for (;; ++k) {
        const Level& level = levels[k];
        xs = Overlapped(r.left, r.right, x0, level.cellW, level.cellsX);
        ys = Overlapped(r.top, r.bottom, y0, level.cellH, level.cellsY);
        if (k + 1 == kMaxLevels ||
            (xs.hi - xs.lo < kMaxCellsAcross && ys.hi - ys.lo < kMaxCellsAcross))
          break;
      }
      lines[i].level = static_cast<uint8_t>(k);
      levels[k].used = true;
      spans[i] = CellSpan{static_cast<int32_t>(xs.lo), static_cast<int32_t>(xs.hi),
                          static_cast<int32_t>(ys.lo), static_cast<int32_t>(ys.hi)};
    }
    for (Level& level : levels) {
      if (!level.used) continue;
      inUse[levelsInUse++] = static_cast<uint8_t>(&level - levels);
      level.base = cells;
      cells += level.cellsX * level.cellsY;
    }
  }

  cellStart = QP_AllocRecords<uint32_t>(cells + 1);
  if (cellStart == nullptr) {
    if (spans != nullptr) QP_Free(spans);
    Release();
    return false;
  }
  std::fill(cellStart, cellStart + cells + 1, 0u);
  int64_t entries = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Level& level = levels[lines[i].level];
    const CellRange xs{spans[i].xlo, spans[i].xhi};
    const CellRange ys{spans[i].ylo, spans[i].yhi};
    entries += (xs.hi - xs.lo + 1) * (ys.hi - ys.lo + 1);
    for (int64_t cy = ys.lo; cy <= ys.hi; ++cy)
      for (int64_t cx = xs.lo; cx <= xs.hi; ++cx) ++cellStart[level.base + cy * level.cellsX + cx];
  }
  cellLines = QP_AllocRecords<uint32_t>(entries);
  if (cellLines == nullptr) {
    if (spans != nullptr) QP_Free(spans);
    Release();
    return false;
  }
  // Inclusive prefix sums: cellStart[c] is the end of cell c; filling
  // counts each cell's end down to its start.
  for (int64_t c = 1; c < cells; ++c) cellStart[c] += cellStart[c - 1];
  cellStart[cells] = static_cast<uint32_t>(entries);
  for (int32_t i = 0; i < n; ++i) {
    const Level& level = levels[lines[i].level];
    const CellRange xs{spans[i].xlo, spans[i].xhi};
    const CellRange ys{spans[i].ylo, spans[i].yhi};
    for (int64_t cy = ys.lo; cy <= ys.hi; ++cy)
      for (int64_t cx = xs.lo; cx <= xs.hi; ++cx)
        cellLines[--cellStart[level.base + cy * level.cellsX + cx]] = static_cast<uint32_t>(i);
  }
  if (spans != nullptr) QP_Free(spans);

  seenSlots = sld->count;
  queries = 0;
  usable = true;
  return true;
}

bool ColumnUnionIndex::OutOfReachForGood(const LTree* sld, uint16_t line) const {
  // Up the chain to the first node where the walk stops. The line stays
  // below it unless a text block of the direction between the two leaves
  // it, as a start of column growth does from an article or a column set;
  // no start is looked for below a node that the start finders pass over.
  bool blockBelow = false;
  uint16_t p = sld->GetParentId(line);
  for (int32_t steps = 0; steps < sld->count; ++steps) {
    if (!sld->IsLive(p)) return false;
    const uint16_t kind = sld->RecordAt(p).kind();
    if (!Continues(kind)) return !blockBelow || TBfinderSkipsBelow(kind);
    if (p == 0) return false;
    if (kind == blockKind) blockBelow = true;
    p = sld->GetParentId(p);
  }
  return false;
}

bool ColumnUnionIndex::Valid(const LTree* sld) {
  if (!usable) return false;
  if (sld->count < seenSlots) {
    usable = false;
    return false;
  }
  // Slots taken from the free list: its head has moved along the noted
  // list. A head met nowhere on it means that a node was freed.
  for (;;) {
    const uint16_t expected = freeTaken < freeCount ? freeList[freeTaken] : freeEnd;
    if (sld->freeHead == expected) break;
    if (freeTaken >= freeCount) {
      usable = false;
      return false;
    }
    const uint16_t taken = freeList[freeTaken++];
    if (!sld->IsLive(taken) || sld->GetAt(taken).kind() == lineKind) {
      usable = false;
      return false;
    }
  }
  // Slots added past the end.
  for (int32_t id = seenSlots; id < sld->count; ++id) {
    const uint16_t i = static_cast<uint16_t>(id);
    if (sld->IsLive(i) && sld->GetAt(i).kind() == lineKind) {
      usable = false;
      return false;
    }
  }
  seenSlots = sld->count;
  return true;
}

// Whether `line` blocks: by its rectangle, and then by whether the walk
// from the root reaches it. Sets *answer to kUnknown when the tree's node
// no longer matches the stored line. Whether the walk reaches a line is a
// matter of its holder's chain alone, so a line whose holder this query
// already found out of reach (a title's lines side by side in the cells)
// is passed over at once: nothing below a node the walk does not reach
// matters to it, whatever that node has become since the build.
bool ColumnUnionIndex::Blocking(const LTree* sld, const Line& line, Question& q,
                                Answer* answer) const {
  if (!Overlap(line.rect, q.unionRect) || Overlap(line.rect, q.columnRect) ||
      Overlap(line.rect, q.candidateRect))
    return false;
  const uint16_t holder = sld->GetParentId(line.id);
  if (holder == q.unreached) return false;
  const LNODE node = sld->GetAt(line.id);
  if (!sld->IsLive(line.id) || node.kind() != lineKind || !SameRect(node.rect(), line.rect)) {
    *answer = Answer::kUnknown;
    return true;
  }
  uint16_t rootChild = ds::kNoNode;
  if (!Reached(sld, line.id, q.column, q.candidate, &rootChild)) {
    q.unreached = holder;
    return false;
  }
  *answer = Answer::kBlocked;
  return true;
}

bool ColumnUnionIndex::Reached(const LTree* sld, uint16_t line, uint16_t column,
                               uint16_t candidate, uint16_t* rootChild) const {
  // The walk enters a node's children only when it continues at the node:
  // the root kind, a column other than `column`, a text block other than
  // `candidate`, a line; it starts at id 0.
  uint16_t below = line;
  uint16_t p = sld->GetParentId(line);
  for (int32_t steps = 0; steps < sld->count; ++steps) {
    if (!sld->IsLive(p)) return false;
    const uint16_t kind = sld->GetAt(p).kind();
    if (kind == LN_ROOT) {
      // continues
    } else if (kind == columnKind) {
      if (p == column) return false;
    } else if (kind == blockKind) {
      if (p == candidate) return false;
    } else if (kind != lineKind) {
      return false;
    }
    if (p == 0) {
      *rootChild = below;
      return true;
    }
    below = p;
    p = sld->GetParentId(p);
  }
  return false;
}

ColumnUnionIndex::Answer ColumnUnionIndex::Nearest(const LTree* sld, uint16_t column,
                                                   uint16_t* line, QP_RECT_T* rect,
                                                   uint16_t* owner) {
  if (!Valid(sld)) return Answer::kUnknown;
  if (!sld->IsLive(0)) return Answer::kFree;
  const QP_RECT_T col = sld->GetAt(column).rect();
  const bool horizontal = lineKind == LN_HLINE;
  // The best edge so far: the least bottom (H), the greatest left (V).
  bool found = false;
  int64_t best = 0;
  Answer answer = Answer::kFree;
  for (int32_t u = 0; u < levelsInUse; ++u) {
    const Level& level = levels[inUse[u]];
    if (horizontal) {
      // Cell rows from the one holding the column's bottom downwards; a
      // line listed in a row reaches below the row's top, so no row at or
      // below the best bottom can give a better one.
      const CellRange xs = Overlapped(col.left, col.right, x0, level.cellW, level.cellsX);
      for (int64_t cy = std::max<int64_t>(0, FloorDiv(col.bottom - y0, level.cellH));
           cy < level.cellsY && xs.lo <= xs.hi; ++cy) {
        if (found && y0 + cy * level.cellH >= best) break;
        // The row's cells from xs.lo to xs.hi are one run of entries.
        const int64_t row = level.base + cy * level.cellsX;
        const uint32_t end = cellStart[row + xs.hi + 1];
        for (uint32_t e = cellStart[row + xs.lo]; e < end; ++e) {
          const Line& l = lines[cellLines[e]];
          const QP_RECT_T& r = l.rect;
          if (r.top < col.bottom || std::max(r.left, col.left) >= std::min(r.right, col.right))
            continue;
          if (found && r.bottom >= best) continue;
          if (!Candidate(sld, l, column, line, rect, owner, &answer)) continue;
          if (answer == Answer::kUnknown) return answer;
          found = true;
          best = r.bottom;
        }
      }
    } else {
      // Cell columns from the one holding the column's left edge
      // leftwards; a line listed in a cell column starts left of its
      // right edge.
      const CellRange ys = Overlapped(col.top, col.bottom, y0, level.cellH, level.cellsY);
      const int64_t first = FloorDiv(static_cast<int64_t>(col.left) - 1 - x0, level.cellW);
      for (int64_t cx = std::min<int64_t>(level.cellsX - 1, first); cx >= 0 && ys.lo <= ys.hi;
           --cx) {
        if (found && x0 + (cx + 1) * level.cellW <= best) break;
        for (int64_t cy = ys.lo; cy <= ys.hi; ++cy) {
          const int64_t c = level.base + cy * level.cellsX + cx;
          for (uint32_t e = cellStart[c]; e < cellStart[c + 1]; ++e) {
            const Line& l = lines[cellLines[e]];
            const QP_RECT_T& r = l.rect;
            if (r.right > col.left || std::max(r.top, col.top) >= std::min(r.bottom, col.bottom))
              continue;
            if (found && r.left <= best) continue;
            if (!Candidate(sld, l, column, line, rect, owner, &answer)) continue;
            if (answer == Answer::kUnknown) return answer;
            found = true;
            best = r.left;
          }
        }
      }
    }
  }
  return found ? Answer::kBlocked : Answer::kFree;
}

// A line in the lane beyond the column: true when it is what the tree
// holds and the walk reaches it (then noted as the best so far), true with
// *answer kUnknown when the tree's node no longer matches the stored line.
bool ColumnUnionIndex::Candidate(const LTree* sld, const Line& l, uint16_t column,
                                 uint16_t* line, QP_RECT_T* rect, uint16_t* owner,
                                 Answer* answer) const {
  const LNODE node = sld->GetAt(l.id);
  if (!sld->IsLive(l.id) || node.kind() != lineKind || !SameRect(node.rect(), l.rect)) {
    *answer = Answer::kUnknown;
    return true;
  }
  uint16_t rootChild = ds::kNoNode;
  if (!Reached(sld, l.id, column, ds::kNoNode, &rootChild)) return false;
  *line = l.id;
  *rect = l.rect;
  *owner = rootChild;
  return true;
}

const uint64_t* ColumnUnionIndex::ByEdge(int e) {
  if (byEdge[e] != nullptr || edgeRefused[e]) return byEdge[e];
  uint64_t* sorted = QP_AllocRecords<uint64_t>(lineCount);
  if (sorted == nullptr) {
    edgeRefused[e] = true;
    return nullptr;
  }
  uint32_t least = UINT32_MAX;
  uint32_t most = 0;
  for (int32_t i = 0; i < lineCount; ++i) {
    const QP_RECT_T& r = lines[i].rect;
    const int32_t v = e == 0 ? r.left : e == 1 ? r.right : e == 2 ? r.top : r.bottom;
    const uint32_t key = static_cast<uint32_t>(static_cast<int64_t>(v) - INT32_MIN);
    least = std::min(least, key);
    most = std::max(most, key);
    sorted[i] = static_cast<uint64_t>(key) << 32 | static_cast<uint32_t>(i);
  }
  byEdge[e] = SortByEdge(sorted, least, most);
  return byEdge[e];
}

uint64_t* ColumnUnionIndex::SortByEdge(uint64_t* keys, uint32_t least, uint32_t most) const {
  // The keys stand in index order, so a stable sort by the edge alone
  // gives the order of the whole keys: digit by digit of the edge less
  // the least one, lowest digit first, with a second array to move them
  // into. Few lines, or no second array, take the comparison sort.
  const uint32_t range = most - least;
  const int bits = static_cast<int>(std::bit_width(range));
  const int passes = (bits + kMaxDigitBits - 1) / kMaxDigitBits;
  uint64_t* other = lineCount >= kFewToSort && passes > 0 ? QP_AllocRecords<uint64_t>(lineCount)
                                                          : nullptr;
  if (other == nullptr) {
    if (passes > 0) std::sort(keys, keys + lineCount);
    return keys;
  }
  const int digitBits = (bits + passes - 1) / passes;
  const uint32_t buckets = 1u << digitBits;
  uint32_t starts[1u << kMaxDigitBits];
  uint64_t* from = keys;
  uint64_t* to = other;
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = 32 + pass * digitBits;
    std::fill(starts, starts + buckets, 0u);
    for (int32_t i = 0; i < lineCount; ++i)
      ++starts[((from[i] - (static_cast<uint64_t>(least) << 32)) >> shift) & (buckets - 1)];
    uint32_t sum = 0;
    for (uint32_t b = 0; b < buckets; ++b) {
      const uint32_t count = starts[b];
      starts[b] = sum;
      sum += count;
    }
    for (int32_t i = 0; i < lineCount; ++i)
      to[starts[((from[i] - (static_cast<uint64_t>(least) << 32)) >> shift) & (buckets - 1)]++] =
          from[i];
    std::swap(from, to);
  }
  QP_Free(to);
  return from;
}

int32_t ColumnUnionIndex::FirstAtLeast(const uint64_t* sorted, int64_t value) const {
  if (value <= INT32_MIN) return 0;
  if (value > INT32_MAX) return lineCount;
  const uint64_t key = static_cast<uint64_t>(value - INT32_MIN) << 32;
  return static_cast<int32_t>(std::lower_bound(sorted, sorted + lineCount, key) - sorted);
}

inline ColumnUnionIndex::Window ColumnUnionIndex::WindowOf(const Piece& piece) {
  Window w{piece.left, piece.top, piece.right, piece.bottom, INT64_MIN, INT64_MIN, INT64_MAX,
           INT64_MAX};
  if ((piece.bordered & kLeftEdge) != 0) w.leftLo = piece.left;
  if ((piece.bordered & kTopEdge) != 0) w.topLo = piece.top;
  if ((piece.bordered & kRightEdge) != 0) w.rightHi = piece.right;
  if ((piece.bordered & kBottomEdge) != 0) w.bottomHi = piece.bottom;
  return w;
}

inline bool ColumnUnionIndex::Through(const QP_RECT_T& r, const Window& w) {
  return r.left >= w.leftLo && r.left < w.right && r.right > w.left && r.right <= w.rightHi &&
         r.top >= w.topLo && r.top < w.bottom && r.bottom > w.top && r.bottom <= w.bottomHi;
}

void ColumnUnionIndex::CellsOf(const Piece& piece, CellBox* boxes) const {
  for (int32_t u = 0; u < levelsInUse; ++u) {
    const Level& level = levels[inUse[u]];
    const CellRange xs = Overlapped(piece.left, piece.right, x0, level.cellW, level.cellsX);
    const CellRange ys = Overlapped(piece.top, piece.bottom, y0, level.cellH, level.cellsY);
    boxes[u] = CellBox{xs.lo, xs.hi, ys.lo, ys.hi};
  }
}

bool ColumnUnionIndex::Tests(const LTree* sld, Line& line, const Window& w, Question& q,
                             Answer* answer) {
  // A line met again in this query (listed in several cells, or in cells
  // that several pieces share) was found not to block: the tree does not
  // change during a query, and that finding does not depend on the piece.
  if (line.tested == queries || !Through(line.rect, w)) return false;
  if (Blocking(sld, line, q, answer)) return true;
  line.tested = queries;
  return false;
}

bool ColumnUnionIndex::SearchCells(const LTree* sld, const Piece& piece, const CellBox* boxes,
                                   Question& q, bool upward, uint16_t* blocker,
                                   Answer* answer) {
  const Window w = WindowOf(piece);
  for (int32_t u = 0; u < levelsInUse; ++u) {
    const Level& level = levels[inUse[u]];
    const CellBox& box = boxes[u];
    if (box.xlo > box.xhi) continue;
    for (int64_t step = 0; step <= box.yhi - box.ylo; ++step) {
      const int64_t cy = upward ? box.yhi - step : box.ylo + step;
      // The cells of a row are consecutive, so their entries are one run
      // of cellLines, cell after cell: the lines come in the order of a
      // cell-by-cell look without a step per cell.
      const int64_t row = level.base + cy * level.cellsX;
      const uint32_t end = cellStart[row + box.xhi + 1];
      for (uint32_t e = cellStart[row + box.xlo]; e < end; ++e) {
        Line& line = lines[cellLines[e]];
        if (Tests(sld, line, w, q, answer)) {
          if (*answer == Answer::kBlocked && blocker != nullptr) *blocker = line.id;
          return true;
        }
      }
    }
  }
  return false;
}

bool ColumnUnionIndex::SearchPiece(const LTree* sld, const Piece& piece, Question& q,
                                   bool upward, uint16_t* blocker, Answer* answer) {
  if (piece.right <= piece.left || piece.bottom <= piece.top) return false;
  // The cells of each level that the piece overlaps, and how many: a
  // handful are cheaper than any search of the sorted lines.
  CellBox boxes[kMaxLevels];
  CellsOf(piece, boxes);
  if (piece.bordered == 0 || pieceSearch == PieceSearch::kCells)
    return SearchCells(sld, piece, boxes, q, upward, blocker, answer);
  int64_t cells = 0;
  for (int32_t u = 0; u < levelsInUse; ++u) {
    const CellBox& box = boxes[u];
    if (box.xlo <= box.xhi && box.ylo <= box.yhi)
      cells += (box.xhi - box.xlo + 1) * (box.yhi - box.ylo + 1);
  }
  const bool cheaper = pieceSearch == PieceSearch::kCheaper;
  if (cheaper && cells <= kFewCells)
    return SearchCells(sld, piece, boxes, q, upward, blocker, answer);
  // The bordering edge whose sorted lines name the fewest in the piece's
  // span.
  const uint64_t* best = nullptr;
  int32_t from = 0;
  int32_t to = 0;
  for (int e = 0; e < 4; ++e) {
    if ((piece.bordered & (1 << e)) == 0) continue;
    const uint64_t* sorted = ByEdge(e);
    if (sorted == nullptr) continue;
    // Left and top edges in [near, far), right and bottom in (near, far].
    const bool across = e < 2;
    const int64_t lo = across ? piece.left : piece.top;
    const int64_t hi = across ? piece.right : piece.bottom;
    const int64_t shift = (e & 1) != 0 ? 1 : 0;
    const int32_t a = FirstAtLeast(sorted, lo + shift);
    const int32_t b = FirstAtLeast(sorted, hi + shift);
    if (best == nullptr || b - a < to - from) {
      best = sorted;
      from = a;
      to = b;
    }
  }
  if (best == nullptr || (cheaper && cells < to - from))
    return SearchCells(sld, piece, boxes, q, upward, blocker, answer);
  const Window w = WindowOf(piece);
  for (int32_t k = from; k < to; ++k) {
    Line& line = lines[static_cast<uint32_t>(best[k])];
    if (Tests(sld, line, w, q, answer)) {
      if (*answer == Answer::kBlocked && blocker != nullptr) *blocker = line.id;
      return true;
    }
  }
  return false;
}

ColumnUnionIndex::Answer ColumnUnionIndex::Query(const LTree* sld, uint16_t column,
                                                 uint16_t candidate, uint16_t* blocker) {
  if (!Valid(sld)) return Answer::kUnknown;
  Question q{};
  q.column = column;
  q.candidate = candidate;
  q.unreached = ds::kNoNode;
  // A new stamp for Line::tested; when the count wraps round, the stamps
  // start again from clean lines.
  if (++queries == 0) {
    for (int32_t i = 0; i < lineCount; ++i) lines[i].tested = 0;
    queries = 1;
  }
  q.columnRect = sld->GetAt(column).rect();
  q.candidateRect = sld->GetAt(candidate).rect();
  rgW32_UnionRect(&q.unionRect, &q.columnRect, &q.candidateRect);
  // Nothing overlaps an empty rectangle. The literal walk needs a live
  // root to start; without one nothing blocks either. A union that is one
  // of the two rectangles (the other empty or inside it) has no part
  // outside both.
  if (rgW32_IsRectEmpty(&q.unionRect) || !sld->IsLive(0) ||
      SameRect(q.unionRect, q.columnRect) || SameRect(q.unionRect, q.candidateRect))
    return Answer::kFree;

  // Both rectangles are now non-empty and inside the union. Its part
  // outside the column is cut into four strips: the one beyond the column
  // (below it, left of it for vertical writing) across the whole union,
  // the one behind it likewise, and the two beside the column along its
  // extent; each strip less the candidate gives up to four pieces (see
  // the notes at the top). When the caller keeps the blocking line, the
  // strip beyond comes first, from the candidate towards the column: a
  // blocking line usually lies between the two, and the one nearest the
  // candidate is the one the growing column reaches last. The answer is
  // an existence answer, so the order cannot change it.
  const bool horizontal = lineKind == LN_HLINE;
  const int64_t uL = q.unionRect.left, uT = q.unionRect.top;
  const int64_t uR = q.unionRect.right, uB = q.unionRect.bottom;
  const int64_t cL = q.columnRect.left, cT = q.columnRect.top;
  const int64_t cR = q.columnRect.right, cB = q.columnRect.bottom;
  const bool fullWidth = cL == uL && cR == uR;
  const bool fullHeight = cT == uT && cB == uB;
  const auto Edge = [](bool whole, uint8_t edge) { return whole ? edge : uint8_t{0}; };
  Piece strips[4];
  if (horizontal) {
    strips[0] = Piece{uL, cB, uR, uB, Edge(fullWidth, kTopEdge)};     // below
    strips[1] = Piece{uL, cT, cL, cB, kRightEdge};                             // left
    strips[2] = Piece{cR, cT, uR, cB, kLeftEdge};                              // right
    strips[3] = Piece{uL, uT, uR, cT, Edge(fullWidth, kBottomEdge)};  // above
  } else {
    strips[0] = Piece{uL, uT, cL, uB, Edge(fullHeight, kRightEdge)};  // left
    strips[1] = Piece{cL, uT, cR, cT, kBottomEdge};                            // above
    strips[2] = Piece{cL, cB, cR, uB, kTopEdge};                               // below
    strips[3] = Piece{cR, uT, uR, uB, Edge(fullHeight, kLeftEdge)};   // right
  }
  const int64_t kL = q.candidateRect.left, kT = q.candidateRect.top;
  const int64_t kR = q.candidateRect.right, kB = q.candidateRect.bottom;
  Answer answer = Answer::kFree;
  for (int k = 0; k < 4; ++k) {
    const Piece& s = strips[k];
    if (s.right <= s.left || s.bottom <= s.top) continue;
    // Horizontal growth takes candidates below the column, so the strip
    // below goes up from the candidate. (Vertical growth goes left, which
    // the order within a row already favours.)
    const bool up = blocker != nullptr && horizontal && k == 0;
    const int64_t dL = std::max(s.left, kL), dT = std::max(s.top, kT);
    const int64_t dR = std::min(s.right, kR), dB = std::min(s.bottom, kB);
    if (dL >= dR || dT >= dB) {
      if (SearchPiece(sld, s, q, up, blocker, &answer)) return answer;
      continue;
    }
    // The strip less the candidate's part in it, cut three by three round
    // that part: the pieces beside its four edges, each bordering the
    // candidate along that whole edge, and the four corners. A piece keeps
    // the strip's bordering edges that lie on its own edges.
    const int64_t xCut[4] = {s.left, dL, dR, s.right};
    const int64_t yCut[4] = {s.top, dT, dB, s.bottom};
    // The candidate's edge that the piece in row r, column c runs along.
    static constexpr uint8_t kByCandidate[3][3] = {
        {0, kBottomEdge, 0}, {kRightEdge, 0, kLeftEdge}, {0, kTopEdge, 0}};
    for (int step = 0; step < 3; ++step) {
      const int row = up ? 2 - step : step;
      if (yCut[row] >= yCut[row + 1]) continue;
      for (int col = 0; col < 3; ++col) {
        if ((row == 1 && col == 1) || xCut[col] >= xCut[col + 1]) continue;  // the candidate
        Piece piece{xCut[col], yCut[row], xCut[col + 1], yCut[row + 1], kByCandidate[row][col]};
        if (piece.left == s.left) piece.bordered |= s.bordered & kLeftEdge;
        if (piece.right == s.right) piece.bordered |= s.bordered & kRightEdge;
        if (piece.top == s.top) piece.bordered |= s.bordered & kTopEdge;
        if (piece.bottom == s.bottom) piece.bordered |= s.bordered & kBottomEdge;
        if (SearchPiece(sld, piece, q, up, blocker, &answer)) return answer;
      }
    }
  }
  return Answer::kFree;
}
