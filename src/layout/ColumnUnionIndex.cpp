// Building the grids:
//  1. One pass over the slots picks the live lines of the kind with a
//     non-empty rectangle and notes their bounding box.
//  2. The finest level's cell width and height are the median line width
//     and height (a median, so that a few page-wide lines do not coarsen
//     it); while that level would have more than kCellsPerLine cells per
//     line, its side with more cells is doubled. Each further level
//     doubles both sides, a side no further than the box's extent; the
//     levels share the lines' top left as origin.
//  3. Each line goes to the finest level where it spans at most
//     kMaxCellsAcross cells each way. A counting pass gives each cell its
//     number of entries, prefix sums give the offsets and a second pass
//     fills them.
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
// Why looking only at the cells of the union's part outside the column,
// and skipping the cells wholly inside the candidate, is exact: a line
// that blocks overlaps the union in an open rectangle of positive area and
// overlaps neither the column nor the candidate, so that open rectangle
// holds points outside both (closed) rectangles; take one off the cell
// borders of the line's level. It lies in one of the strips of the union
// outside the column, and its cell lists the line; were that cell wholly
// inside the candidate, the point would lie inside the candidate.
//
// The nearest line beyond a column (Nearest) is found the same way: the
// cells of the column's lane, row after row (column after column) going
// away from the column, until no later row can hold a nearer line.

#include "layout/ColumnUnionIndex.h"

#include <algorithm>

#include "platform/QPMemory.h"
#include "platform/RectUtil.h"
#include "tree/CSimpleArray.h"

namespace {

// Upper bound of the finest level's cells per kept line (plus a few):
// keeps the grid of a sparse page, or of far-apart coordinates, from
// outgrowing the lines.
constexpr int64_t kCellsPerLine = 4;
constexpr int64_t kExtraCells = 16;

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// A range of cell numbers on one axis; empty when lo > hi.
struct CellRange {
  int64_t lo;
  int64_t hi;
  bool Has(int64_t c) const { return lo <= c && c <= hi; }
};

// The cells on one axis that the half-open span [from, to) overlaps,
// within [0, cells).
CellRange Overlapped(int64_t from, int64_t to, int64_t origin, int64_t size, int64_t cells) {
  return CellRange{std::max<int64_t>(0, FloorDiv(from - origin, size)),
                   std::min<int64_t>(cells - 1, FloorDiv(to - 1 - origin, size))};
}

// The cells on one axis lying wholly within [from, to]; empty when the
// span is empty or narrower than a cell.
CellRange Inside(int64_t from, int64_t to, int64_t origin, int64_t size) {
  return CellRange{CeilDiv(from - origin, size), FloorDiv(to - origin, size) - 1};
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
  for (Level& level : levels) level = Level{};
  usable = false;
}

int32_t ColumnUnionIndex::LevelsInUse() const {
  int32_t n = 0;
  for (const Level& level : levels) n += level.used ? 1 : 0;
  return n;
}

bool ColumnUnionIndex::Build(const LTree* sld, uint16_t kind) {
  Release();
  lineKind = kind;
  columnKind = kind == LN_VLINE ? LN_VCOLUMN : LN_HCOLUMN;
  blockKind = kind == LN_VLINE ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;

  // 1. The lines and their bounding box.
  int32_t n = 0;
  for (int32_t id = 0; id < sld->count; ++id) {
    const uint16_t i = static_cast<uint16_t>(id);
    if (!sld->IsLive(i)) continue;
    const LNODE node = sld->GetAt(i);
    const QP_RECT_T r = node.rect();
    if (node.kind() == lineKind && !rgW32_IsRectEmpty(&r)) ++n;
  }
  lines = QP_AllocRecords<Line>(n);
  if (lines == nullptr) return false;
  int64_t right = 0;
  int64_t bottom = 0;
  for (int32_t id = 0; id < sld->count; ++id) {
    const uint16_t i = static_cast<uint16_t>(id);
    if (!sld->IsLive(i)) continue;
    const LNODE node = sld->GetAt(i);
    const QP_RECT_T r = node.rect();
    if (node.kind() != lineKind || rgW32_IsRectEmpty(&r)) continue;
    if (lineCount == 0) {
      x0 = r.left;
      y0 = r.top;
      right = r.right;
      bottom = r.bottom;
    }
    x0 = std::min<int64_t>(x0, r.left);
    y0 = std::min<int64_t>(y0, r.top);
    right = std::max<int64_t>(right, r.right);
    bottom = std::max<int64_t>(bottom, r.bottom);
    lines[lineCount++] = Line{r, i, 0};
  }

  // 2. The finest cells from the median line size, then the levels.
  int64_t cells = 0;
  if (n > 0) {
    int64_t* sizes = QP_AllocRecords<int64_t>(n);
    if (sizes == nullptr) {
      Release();
      return false;
    }
    for (int32_t i = 0; i < n; ++i)
      sizes[i] = static_cast<int64_t>(lines[i].rect.right) - lines[i].rect.left;
    std::nth_element(sizes, sizes + n / 2, sizes + n);
    int64_t cellW = std::max<int64_t>(1, sizes[n / 2]);
    for (int32_t i = 0; i < n; ++i)
      sizes[i] = static_cast<int64_t>(lines[i].rect.bottom) - lines[i].rect.top;
    std::nth_element(sizes, sizes + n / 2, sizes + n);
    int64_t cellH = std::max<int64_t>(1, sizes[n / 2]);
    QP_Free(sizes);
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
    // 3. The level of each line; the cells of the levels in use.
    for (int32_t i = 0; i < n; ++i) {
      const QP_RECT_T& r = lines[i].rect;
      int32_t k = 0;
      for (; k + 1 < kMaxLevels; ++k) {
        const Level& level = levels[k];
        const CellRange xs = Overlapped(r.left, r.right, x0, level.cellW, level.cellsX);
        const CellRange ys = Overlapped(r.top, r.bottom, y0, level.cellH, level.cellsY);
        if (xs.hi - xs.lo < kMaxCellsAcross && ys.hi - ys.lo < kMaxCellsAcross) break;
      }
      lines[i].level = static_cast<uint8_t>(k);
      levels[k].used = true;
    }
    for (Level& level : levels) {
      if (!level.used) continue;
      level.base = cells;
      cells += level.cellsX * level.cellsY;
    }
  }

  cellStart = QP_AllocRecords<uint32_t>(cells + 1);
  if (cellStart == nullptr) {
    Release();
    return false;
  }
  std::fill(cellStart, cellStart + cells + 1, 0u);
  int64_t entries = 0;
  for (int32_t i = 0; i < n; ++i) {
    const QP_RECT_T& r = lines[i].rect;
    const Level& level = levels[lines[i].level];
    const CellRange xs = Overlapped(r.left, r.right, x0, level.cellW, level.cellsX);
    const CellRange ys = Overlapped(r.top, r.bottom, y0, level.cellH, level.cellsY);
    entries += (xs.hi - xs.lo + 1) * (ys.hi - ys.lo + 1);
    for (int64_t cy = ys.lo; cy <= ys.hi; ++cy)
      for (int64_t cx = xs.lo; cx <= xs.hi; ++cx) ++cellStart[level.base + cy * level.cellsX + cx];
  }
  cellLines = QP_AllocRecords<uint32_t>(entries);
  if (cellLines == nullptr) {
    Release();
    return false;
  }
  // Inclusive prefix sums: cellStart[c] is the end of cell c; filling
  // counts each cell's end down to its start.
  for (int64_t c = 1; c < cells; ++c) cellStart[c] += cellStart[c - 1];
  cellStart[cells] = static_cast<uint32_t>(entries);
  for (int32_t i = 0; i < n; ++i) {
    const QP_RECT_T& r = lines[i].rect;
    const Level& level = levels[lines[i].level];
    const CellRange xs = Overlapped(r.left, r.right, x0, level.cellW, level.cellsX);
    const CellRange ys = Overlapped(r.top, r.bottom, y0, level.cellH, level.cellsY);
    for (int64_t cy = ys.lo; cy <= ys.hi; ++cy)
      for (int64_t cx = xs.lo; cx <= xs.hi; ++cx)
        cellLines[--cellStart[level.base + cy * level.cellsX + cx]] = static_cast<uint32_t>(i);
  }

  // The free list, as the tree will give up its slots: from the head
  // along `next` while the id is a slot in use (the tree's own rule).
  int32_t frees = 0;
  uint16_t f = sld->freeHead;
  for (; f != ds::kNoNode && f < sld->count && frees < sld->count; ++frees)
    f = sld->entries[f].next;
  freeList = QP_AllocRecords<uint16_t>(frees);
  if (freeList == nullptr) {
    Release();
    return false;
  }
  f = sld->freeHead;
  for (; freeCount < frees; ++freeCount) {
    freeList[freeCount] = f;
    f = sld->entries[f].next;
  }
  freeEnd = f;

  seenSlots = sld->count;
  usable = true;
  return true;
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
// no longer matches the stored line.
bool ColumnUnionIndex::Blocking(const LTree* sld, const Line& line, const QP_RECT_T& unionRect,
                                const QP_RECT_T& columnRect, const QP_RECT_T& candidateRect,
                                uint16_t column, uint16_t candidate, Answer* answer) const {
  if (!Overlap(line.rect, unionRect) || Overlap(line.rect, columnRect) ||
      Overlap(line.rect, candidateRect))
    return false;
  const LNODE node = sld->GetAt(line.id);
  if (!sld->IsLive(line.id) || node.kind() != lineKind || !SameRect(node.rect(), line.rect)) {
    *answer = Answer::kUnknown;
    return true;
  }
  uint16_t rootChild = ds::kNoNode;
  if (!Reached(sld, line.id, column, candidate, &rootChild)) return false;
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
  for (const Level& level : levels) {
    if (!level.used) continue;
    if (horizontal) {
      // Cell rows from the one holding the column's bottom downwards; a
      // line listed in a row reaches below the row's top, so no row at or
      // below the best bottom can give a better one.
      const CellRange xs = Overlapped(col.left, col.right, x0, level.cellW, level.cellsX);
      for (int64_t cy = std::max<int64_t>(0, FloorDiv(col.bottom - y0, level.cellH));
           cy < level.cellsY && xs.lo <= xs.hi; ++cy) {
        if (found && y0 + cy * level.cellH >= best) break;
        for (int64_t cx = xs.lo; cx <= xs.hi; ++cx) {
          const int64_t c = level.base + cy * level.cellsX + cx;
          for (uint32_t e = cellStart[c]; e < cellStart[c + 1]; ++e) {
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

ColumnUnionIndex::Answer ColumnUnionIndex::Query(const LTree* sld, uint16_t column,
                                                 uint16_t candidate, uint16_t* blocker) {
  if (!Valid(sld)) return Answer::kUnknown;
  const QP_RECT_T columnRect = sld->GetAt(column).rect();
  const QP_RECT_T candidateRect = sld->GetAt(candidate).rect();
  QP_RECT_T unionRect;
  rgW32_UnionRect(&unionRect, &columnRect, &candidateRect);
  // Nothing overlaps an empty rectangle. The literal walk needs a live
  // root to start; without one nothing blocks either.
  if (rgW32_IsRectEmpty(&unionRect) || !sld->IsLive(0)) return Answer::kFree;

  // A blocking line overlaps the union but not the column, so part of its
  // overlap with the union lies outside the column (see the notes at the
  // top): only the cells of the union's part outside the column are
  // looked at. That part is cut into at most four strips: the one beyond
  // the column (below it, left of it for vertical writing) across the
  // whole union, the one behind it likewise, and the two beside the
  // column along its extent. Along a long column a candidate no wider
  // than the column thus costs the cells between the two, not the cells
  // along the column's edges. When the caller keeps the blocking line,
  // the strip beyond comes first, its cells from the candidate towards
  // the column: a blocking line usually lies between the two, and the one
  // nearest the candidate is the one the growing column reaches last.
  // The answer is an existence answer, so the order cannot change it.
  const bool horizontal = lineKind == LN_HLINE;
  const int64_t uL = unionRect.left, uT = unionRect.top;
  const int64_t uR = unionRect.right, uB = unionRect.bottom;
  const int64_t cL = std::max<int64_t>(uL, columnRect.left);
  const int64_t cT = std::max<int64_t>(uT, columnRect.top);
  const int64_t cR = std::min<int64_t>(uR, columnRect.right);
  const int64_t cB = std::min<int64_t>(uB, columnRect.bottom);
  struct Strip {
    int64_t left, top, right, bottom;
  };
  Strip strips[4];
  if (rgW32_IsRectEmpty(&columnRect)) {
    strips[0] = Strip{uL, uT, uR, uB};
    strips[1] = strips[2] = strips[3] = Strip{0, 0, 0, 0};
  } else if (horizontal) {
    strips[0] = Strip{uL, cB, uR, uB};  // below
    strips[1] = Strip{uL, cT, cL, cB};  // left
    strips[2] = Strip{cR, cT, uR, cB};  // right
    strips[3] = Strip{uL, uT, uR, cT};  // above
  } else {
    strips[0] = Strip{uL, uT, cL, uB};  // left
    strips[1] = Strip{cL, uT, cR, cT};  // above
    strips[2] = Strip{cL, cB, cR, uB};  // below
    strips[3] = Strip{cR, uT, uR, uB};  // right
  }
  const bool upward = blocker != nullptr && horizontal;
  Answer answer = Answer::kFree;
  for (int k = 0; k < 4; ++k) {
    const Strip& strip = strips[k];
    if (strip.right <= strip.left || strip.bottom <= strip.top) continue;
    for (const Level& level : levels) {
      if (!level.used) continue;
      const CellRange xs = Overlapped(strip.left, strip.right, x0, level.cellW, level.cellsX);
      const CellRange ys = Overlapped(strip.top, strip.bottom, y0, level.cellH, level.cellsY);
      const CellRange candX = Inside(candidateRect.left, candidateRect.right, x0, level.cellW);
      const CellRange candY = Inside(candidateRect.top, candidateRect.bottom, y0, level.cellH);
      // Horizontal growth takes candidates below the column, so the strip
      // below goes up from the candidate. (Vertical growth goes left,
      // which the order within a row already favours.)
      const bool up = upward && k == 0;
      for (int64_t step = 0; step <= ys.hi - ys.lo; ++step) {
        const int64_t cy = up ? ys.hi - step : ys.lo + step;
        const bool inCandRow = candY.Has(cy) && candX.lo <= candX.hi;
        for (int64_t cx = xs.lo; cx <= xs.hi; ++cx) {
          // A line listed in a cell wholly inside the candidate overlaps
          // it and cannot block.
          if (inCandRow && candX.Has(cx)) {
            cx = candX.hi;
            continue;
          }
          const int64_t c = level.base + cy * level.cellsX + cx;
          for (uint32_t e = cellStart[c]; e < cellStart[c + 1]; ++e) {
            const Line& line = lines[cellLines[e]];
            if (Blocking(sld, line, unionRect, columnRect, candidateRect, column, candidate,
                         &answer)) {
              if (answer == Answer::kBlocked && blocker != nullptr) *blocker = line.id;
              return answer;
            }
          }
        }
      }
    }
  }
  return Answer::kFree;
}
