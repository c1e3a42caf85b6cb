// ColumnUnionIndex: the text lines of one writing direction of an SLD in
// bucket grids, so that the union check of column growth and column merge
// (ColumnUnionChecker.h) is answered from the lines near the union instead
// of a walk over the whole tree.
//
// What it stores. Build(sld, lineKind) takes every live node of `lineKind`
// whose rectangle is not empty, with its id and rectangle. A line with an
// empty rectangle (a line of blanks has the all-zero box) is left out: its
// overlap with any rectangle is empty, so it can never block. The lines
// are kept in a stack of grids over their bounding box: the finest has
// cells of about a line's median width and height (coarser when the box
// is sparse, so that it has at most about four cells per line), and each
// further level doubles both cell sides, up to one cell for the box. A
// line is listed in every cell it overlaps on the finest level where it
// spans at most kMaxCellsAcross cells each way, so a few page-wide lines
// among many short ones, or tiny type beside ordinary type, cost a handful
// of entries each.
//
// What a query returns. Query(sld, column, candidate) asks the question of
// the literal checker: is there a line of the direction that the walk from
// the root reaches (every node above it is the root, a column of the
// direction other than `column`, a text block of the direction other than
// `candidate`, or a line) and that overlaps the union of the two
// rectangles but neither rectangle? kBlocked when there is, kFree when
// there is none, kUnknown when the index cannot tell (see Validity); the
// caller then runs the literal walk. The answer is an existence answer,
// so the order in which lines are met does not matter. Which lines a walk
// would reach is read from the tree at query time, so blocks moved into
// columns, grown columns and titles turned into text blocks need no
// update of the index.
//
// Validity. The index describes the lines present at Build. It stays exact
// while no node is freed and no line is added or changed (kind or
// rectangle); every other node may be added, moved or changed. Query
// checks what it cheaply can: slots the tree has taken since the last
// query, from the free list noted at Build or past its end, are looked at
// once; a line among them, or a free list that did not only give up slots
// (a node was freed), makes this and every later query kUnknown. A line
// that blocks by its rectangle is re-read from the tree; a kind or
// rectangle other than the stored one gives kUnknown too. (A slot freed
// and taken again between two queries goes unseen; column growth and
// merge free nothing.)
//
// Cost. Build: one pass over the slots, a median of the line sizes and two
// passes over the lines; memory for the lines, the cells and at most
// kMaxCellsAcross^2 entries per line, all from the memory service (and,
// while it builds, a 16-bit id per slot and a cell range per line).
// Query: none when the union is one of the two rectangles (nothing lies in
// it outside both). Otherwise the union's part outside both rectangles, cut
// into pieces: up to four strips of the union outside the column (beyond
// the column, behind it, beside it), each less the candidate, cut three by
// three round the candidate's part in it (the pieces beside the
// candidate's edges and the corners). A piece whose whole edge borders
// the column or the candidate can only hold a blocking line that has that
// edge of its own inside the piece (a line crossing the edge overlaps the
// rectangle behind it): the lines of a block that reach out of its
// rectangle are passed over on that edge alone. Such a piece is answered
// either from the lines sorted by that edge (the lines whose edge falls
// within the piece's span) or from the cells of every level holding lines
// that overlap the piece, whichever has fewer to look at (a piece over a
// handful of cells always from the cells); other pieces from the cells.
// Either way a line is given the whole test only when it overlaps the
// piece and has every bordered edge inside it, at most once a query (a
// line listed in several cells, or met by several pieces, is passed over
// once found not to block), and not at all when the query already found
// its holder out of the walk's reach. The lines sorted by an
// edge are made at the first query that asks for them, by a radix sort
// of the edge, from the memory service (when it refuses, the cells
// answer; when its second array is refused, a comparison sort gives the
// same order). When the caller
// asks for the blocking line, the pieces beyond the column come first,
// their cells from the candidate towards the column. Then the parent
// chain of each line that blocks by its rectangle, and once per slot the
// tree takes, its kind. Nearest: the cells of the column's lane from its
// far edge outwards until the nearest line is known. Not thread-safe; one
// index per tree and thread.
#ifndef DOCSTRUCT_LAYOUT_COLUMNUNIONINDEX_H_
#define DOCSTRUCT_LAYOUT_COLUMNUNIONINDEX_H_

#include <cstdint>

#include "layout/SLD.h"

class ColumnUnionIndex {
 public:
  enum class Answer { kFree, kBlocked, kUnknown };

  // A line is listed on the finest level where it spans at most this many
  // cells along either axis.
  static constexpr int64_t kMaxCellsAcross = 4;
  // Levels of the stack: the coarsest has a single cell even when the
  // lines span the whole 32-bit range.
  static constexpr int32_t kMaxLevels = 40;

  ColumnUnionIndex() = default;
  ColumnUnionIndex(const ColumnUnionIndex&) = delete;
  ColumnUnionIndex& operator=(const ColumnUnionIndex&) = delete;
  ~ColumnUnionIndex() { Release(); }

  // Indexes the lines of `lineKind` (LN_HLINE or LN_VLINE); the matching
  // column and text-block kinds are those of the same direction. Returns
  // false when storage cannot be had: the index is then empty and every
  // query answers kUnknown. A second Build replaces the first.
  // With `reachableOnly` the caller promises that while the index is used
  // the tree changes only as column growth changes it: no node changes its
  // kind, and a node moves only as a text block of the direction going
  // into a column at the root, from the root or from a place that the
  // start finders reach (TBfinderSkipsBelow). A line that the walk from
  // the root cannot reach at Build, and that no such move can take out
  // from under the node where the walk stops (a title's, a header's, a
  // picture's or a table's line, one below a column or block of the other
  // direction, one of a block in a header's column), then never becomes
  // reachable, and is left out. The grids are those of all the lines and
  // the lines kept are met in the same order, so every answer is that of
  // the full index, and Nearest names the same line (a blocking line that
  // Query names may be another one: the way a piece is looked at, cells
  // or an edge order, follows the number of lines). Column growth keeps
  // that promise; column merge, which turns titles into text blocks, does
  // not.
  bool Build(const LTree* sld, uint16_t lineKind, bool reachableOnly = false);

  // The union check of `column` and `candidate` (see above). Reads the tree
  // only. On kBlocked, *blocker (when given) becomes the blocking line found;
  // asking for it selects the cell order described under Cost.
  // REQUIRES: `sld` is the tree given to Build.
  Answer Query(const LTree* sld, uint16_t column, uint16_t candidate,
               uint16_t* blocker = nullptr);

  // The line nearest beyond the far edge of `column` in its lane: among
  // the lines the walk reaches with `column` skipped (and no candidate),
  // those that lie wholly at or below the column's bottom and overlap its
  // x-range (horizontal writing), or wholly at or left of its left edge
  // and overlap its y-range (vertical writing), the one with the least
  // bottom (the greatest left). kBlocked with *line, *rect and *owner (the
  // root child above the line) when there is one, kFree when there is
  // none, kUnknown when the index cannot tell. Every text block beyond
  // that line (top at or below its bottom, right at or left of its left)
  // that is not its owner and has a non-empty rectangle covers the line
  // with its union with the column, so it cannot join while the line
  // stays outside the column's subtree and rectangle. Reads only.
  // REQUIRES: `sld` is the tree given to Build; the column's rectangle is
  // not empty.
  Answer Nearest(const LTree* sld, uint16_t column, uint16_t* line, QP_RECT_T* rect,
                 uint16_t* owner);

  // Lines kept, and the number of levels holding at least one of them.
  int32_t LineCount() const { return lineCount; }
  int32_t LevelsInUse() const { return levelsInUse; }

  // How a query looks at a piece with a bordering edge: the cheaper way
  // (the default), always the cells, or always the lines sorted by an
  // edge (while they can be had). For tests: every way gives the same
  // answers.
  enum class PieceSearch { kCheaper, kCells, kEdges };
  void SetPieceSearch(PieceSearch search) { pieceSearch = search; }
  // For tests: the number of queries so far, to reach the point where it
  // wraps round (the lines' notes of earlier queries are cleared there).
  void SetQueryCount(uint32_t count) { queries = count; }

 private:
  // `tested`: the last query that gave the line the whole test and found
  // that it does not block (0: none yet).
  struct Line {
    QP_RECT_T rect;
    uint16_t id;
    uint8_t level;
    uint32_t tested;
  };

  // One grid: cell (cx, cy) covers [x0 + cx*cellW, x0 + (cx+1)*cellW) by
  // the same in y; its entries are cellStart[base + cy*cellsX + cx] up to
  // the next offset. A level without lines has no cells. Build alone
  // sets the levels (an index never built reads none), so that making and
  // dropping an index costs next to nothing.
  struct Level {
    int64_t cellW;
    int64_t cellH;
    int64_t cellsX;
    int64_t cellsY;
    int64_t base;
    bool used;
  };

  // A part of the union to look at, half-open, with the edges whose
  // outside along their whole length lies in the column or the candidate
  // (kLeftEdge ... kBottomEdge).
  struct Piece {
    int64_t left, top, right, bottom;
    uint8_t bordered;
  };
  enum : uint8_t { kLeftEdge = 1, kRightEdge = 2, kTopEdge = 4, kBottomEdge = 8 };
  // What a line must be to block through a piece: overlapping it, and
  // with each bordered edge of its own inside it (left at or right of the
  // piece's left, and so on). Every line that blocks is such a line for
  // one of the pieces of the query.
  struct Window {
    int64_t left, top, right, bottom;     // the piece
    int64_t leftLo, topLo;                // the least left and top
    int64_t rightHi, bottomHi;            // the greatest right and bottom
  };
  static Window WindowOf(const Piece& piece);
  static bool Through(const QP_RECT_T& r, const Window& w);
  // What a query compares its lines with.
  // `unreached` is a node that the walk of this query was found not to
  // reach (at first kNoNode, the holder of none: a line without one is
  // out of reach too); the lines it holds are not reached either.
  struct Question {
    QP_RECT_T unionRect;
    QP_RECT_T columnRect;
    QP_RECT_T candidateRect;
    uint16_t column;
    uint16_t candidate;
    uint16_t unreached;
  };

  void Release();
  bool Valid(const LTree* sld);
  // Looks at the lines that may overlap the piece; true when one blocks
  // (*answer kBlocked, *blocker) or the tree no longer matches (kUnknown).
  bool SearchPiece(const LTree* sld, const Piece& piece, Question& q, bool upward,
                   uint16_t* blocker, Answer* answer);
  // The cells of one level that a piece overlaps, both axes (empty when
  // a low end passes its high end).
  struct CellBox {
    int64_t xlo, xhi, ylo, yhi;
  };
  // boxes[u] becomes the piece's cells on the u-th level in use.
  void CellsOf(const Piece& piece, CellBox* boxes) const;
  bool SearchCells(const LTree* sld, const Piece& piece, const CellBox* boxes, Question& q,
                   bool upward, uint16_t* blocker, Answer* answer);
  // Whether `line` blocks, with the window of its piece and what this
  // query already found (Line::tested); notes a line that does not.
  bool Tests(const LTree* sld, Line& line, const Window& w, Question& q, Answer* answer);
  // The lines sorted by edge `e` (0 left, 1 right, 2 top, 3 bottom), made
  // at the first call; null when storage cannot be had.
  const uint64_t* ByEdge(int e);
  // Sorts `keys` (lineCount of them, in index order, edges from `least`
  // to `most`) and returns them sorted: `keys` itself, or a second array
  // that takes its place (then `keys` is freed).
  uint64_t* SortByEdge(uint64_t* keys, uint32_t least, uint32_t most) const;
  // The first place in ByEdge(e) whose edge is at least `value`.
  int32_t FirstAtLeast(const uint64_t* sorted, int64_t value) const;
  // Whether the walk goes on into the children of a node of `kind` (that
  // is not the query's column or candidate).
  bool Continues(uint16_t kind) const {
    return kind == LN_ROOT || kind == columnKind || kind == blockKind || kind == lineKind;
  }
  // Whether no move of column growth can bring `line` into the walk's
  // reach, nor is it reached now (Build's reachableOnly).
  bool OutOfReachForGood(const LTree* sld, uint16_t line) const;
  // Whether the walk from the root reaches `line` with `column` and
  // `candidate` skipped; *rootChild becomes the root's child above it.
  bool Reached(const LTree* sld, uint16_t line, uint16_t column, uint16_t candidate,
               uint16_t* rootChild) const;
  bool Candidate(const LTree* sld, const Line& l, uint16_t column, uint16_t* line,
                 QP_RECT_T* rect, uint16_t* owner, Answer* answer) const;
  bool Blocking(const LTree* sld, const Line& line, Question& q, Answer* answer) const;

  uint16_t lineKind = 0;
  uint16_t columnKind = 0;
  uint32_t queries = 0;  // queries since the build, the stamp of Line::tested
  uint16_t blockKind = 0;
  bool usable = false;
  int32_t seenSlots = 0;  // slots below this were looked at

  // The tree's free list at Build, head first, and the id its last slot
  // links to; the first freeTaken of them have since been taken.
  uint16_t* freeList = nullptr;
  int32_t freeCount = 0;
  int32_t freeTaken = 0;
  uint16_t freeEnd = 0;

  int64_t x0 = 0;  // the grids' common origin: the lines' top left
  int64_t y0 = 0;
  Level levels[kMaxLevels];
  uint8_t inUse[kMaxLevels];  // the levelsInUse levels holding lines, finest first
  int32_t levelsInUse = 0;

  Line* lines = nullptr;           // lineCount kept lines
  int32_t lineCount = 0;
  uint32_t* cellStart = nullptr;   // offsets into cellLines, all levels' cells + 1
  uint32_t* cellLines = nullptr;   // indices into lines, cell by cell
  // By edge: (edge value - INT32_MIN) << 32 | index into lines, ascending;
  // made on first use.
  uint64_t* byEdge[4] = {nullptr, nullptr, nullptr, nullptr};
  bool edgeRefused[4] = {false, false, false, false};
  PieceSearch pieceSearch = PieceSearch::kCheaper;
};

#endif  // DOCSTRUCT_LAYOUT_COLUMNUNIONINDEX_H_
