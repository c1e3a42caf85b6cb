// The indexed union check against the walk of the union checkers: on
// random trees that change between checks the way column growth and merge
// change them, on hand-made trees of the awkward cases, when the index
// storage cannot be had, and on whole pages of many columns.
#include "layout/ColumnUnionIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "layout/ColumnUnionChecker.h"
#include "platform/QPMemory.h"
#include "platform/RectUtil.h"
#include "support/ColumnFixtures.h"
#include "support/Fixtures.h"
#include "support/FormCompare.h"
#include "support/SyntheticPage.h"
#include "tree/PassForm.h"

namespace {

using Answer = ColumnUnionIndex::Answer;
using dstest::ColumnPage;
using dstest::R;

bool Walk(LTree* tree, uint16_t column, uint16_t candidate, bool horizontal) {
  if (horizontal) {
    HColumnUnionChecker h;
    return h.Execute(tree, column, candidate);
  }
  VColumnUnionChecker v;
  return v.Execute(tree, column, candidate);
}

Answer Expected(LTree* tree, uint16_t column, uint16_t candidate, bool horizontal) {
  return Walk(tree, column, candidate, horizontal) ? Answer::kFree : Answer::kBlocked;
}

// ---- Random trees --------------------------------------------------------

// Coordinates of one tree: page-sized, a few pixels around 0, or anywhere
// in the 32-bit range with the extremes often.
enum class Coords { kPage, kNearZero, kExtreme };

class RandomTree {
 public:
  RandomTree(uint32_t seed) : rng_(seed) {
    coords_ = static_cast<Coords>(Pick(3));
    Fill();
  }

  LTree* tree() { return &page_.tree(); }
  std::mt19937& rng() { return rng_; }
  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

  // A live id of one of `kinds`, or a random live id when there is none
  // (or now and then anyway).
  uint16_t AnyOf(std::initializer_list<uint16_t> kinds) {
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < tree()->count; ++i) {
      const uint16_t id = static_cast<uint16_t>(i);
      if (!tree()->IsLive(id)) continue;
      for (uint16_t k : kinds)
        if (tree()->GetAt(id).kind() == k) ids.push_back(id);
    }
    if (ids.empty() || Pick(12) == 0) return AnyLive();
    return ids[Pick(static_cast<uint32_t>(ids.size()))];
  }

  uint16_t AnyLive() {
    for (;;) {
      const uint16_t id = static_cast<uint16_t>(Pick(static_cast<uint32_t>(tree()->count)));
      if (tree()->IsLive(id)) return id;
    }
  }

  QP_RECT_T Rect() {
    switch (coords_) {
      case Coords::kPage: {
        const int32_t l = static_cast<int32_t>(Pick(2400));
        const int32_t t = static_cast<int32_t>(Pick(3200));
        return R(l, t, l + 1 + static_cast<int32_t>(Pick(700)),
                 t + 1 + static_cast<int32_t>(Pick(300)));
      }
      case Coords::kNearZero: {
        const int32_t l = static_cast<int32_t>(Pick(121)) - 60;
        const int32_t t = static_cast<int32_t>(Pick(121)) - 60;
        return R(l, t, l + static_cast<int32_t>(Pick(50)), t + static_cast<int32_t>(Pick(50)));
      }
      case Coords::kExtreme:
        break;
    }
    int32_t v[4];
    for (int32_t& c : v) {
      static constexpr int32_t kEdges[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1,
                                           INT32_MAX};
      c = Pick(2) == 0 ? kEdges[Pick(7)] : static_cast<int32_t>(rng_());
    }
    if (Pick(6) != 0) {  // mostly well-formed
      if (v[0] > v[2]) std::swap(v[0], v[2]);
      if (v[1] > v[3]) std::swap(v[1], v[3]);
    }
    return R(v[0], v[1], v[2], v[3]);
  }

  // A line rectangle: usually inside its holder, sometimes anywhere, now
  // and then the all-zero box of a line of blanks.
  QP_RECT_T LineRect(const QP_RECT_T& holder) {
    const uint32_t p = Pick(8);
    if (p == 0) return R(0, 0, 0, 0);
    if (p == 1 || coords_ == Coords::kExtreme) return Rect();
    const int32_t h = std::max(1, (holder.bottom - holder.top) / 4);
    const int32_t t = holder.top + static_cast<int32_t>(Pick(4)) * h;
    return R(holder.left, t, holder.right, t + h);
  }

  uint16_t Lines(uint16_t holder, uint16_t kind, int32_t n) {
    const QP_RECT_T r = tree()->GetAt(holder).rect();
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t other = kind == LN_HLINE ? LN_VLINE : LN_HLINE;
      const uint16_t lineKind = Pick(10) == 0 ? other : kind;
      const uint16_t line = page_.Node(lineKind, LineRect(r), holder);
      if (Pick(3) == 0) page_.Node(LN_CHAR, LineRect(r), line);
    }
    return holder;
  }

 private:
  void Fill() {
    static constexpr uint16_t kHolders[] = {LN_HTEXTBLOCK, LN_VTEXTBLOCK, LN_HTITLE,
                                            LN_VTITLE,     LN_PICTURE,    LN_TABLE,
                                            LN_HEADER,     LN_FOOTER,     LN_HTEXTBLOCK};
    const int32_t columns = static_cast<int32_t>(Pick(4));
    for (int32_t i = 0; i < columns; ++i) {
      const uint16_t kind = Pick(2) == 0 ? LN_HCOLUMN : LN_VCOLUMN;
      const uint16_t col = page_.Node(kind, Rect());
      const int32_t blocks = static_cast<int32_t>(Pick(3));
      for (int32_t b = 0; b < blocks; ++b) {
        const uint16_t blockKind = kind == LN_HCOLUMN ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
        const uint16_t holder = Pick(5) == 0 ? uint16_t{LN_HTITLE} : blockKind;
        Lines(page_.Node(holder, Rect(), col),
              kind == LN_HCOLUMN ? LN_HLINE : LN_VLINE, 1 + static_cast<int32_t>(Pick(4)));
      }
    }
    if (Pick(3) == 0) {  // a column set or an article holding a block
      const uint16_t outer = page_.Node(Pick(2) == 0 ? LN_HCOLUMNSET : LN_ARTICLE, Rect());
      Lines(page_.Node(LN_HTEXTBLOCK, Rect(), outer), LN_HLINE, 2);
    }
    const int32_t holders = 2 + static_cast<int32_t>(Pick(10));
    for (int32_t i = 0; i < holders; ++i) {
      const uint16_t kind = kHolders[Pick(9)];
      const bool vertical = kind == LN_VTEXTBLOCK || kind == LN_VTITLE || Pick(4) == 0;
      Lines(page_.Node(kind, Rect()), vertical ? LN_VLINE : LN_HLINE,
            static_cast<int32_t>(Pick(5)));
    }
    if (Pick(8) == 0) page_.Node(LN_HLINE, Rect());  // a line straight at the root
    if (Pick(3) == 0) {
      // Removed nodes leave free slots, which later columns take.
      for (int32_t i = static_cast<int32_t>(Pick(4)); i >= 0; --i) {
        const uint16_t id = AnyLive();
        if (id != 0) tree()->_RemoveAt(id);
      }
    }
    if (Pick(3) == 0) {
      // Many short lines in blocks of their own give a fine grid, on which
      // the tree's long lines go to coarser levels.
      const int32_t n = 40 + static_cast<int32_t>(Pick(160));
      for (int32_t i = 0; i < n; ++i) {
        const QP_RECT_T r = Rect();
        const int32_t w = 1 + static_cast<int32_t>(Pick(40));
        const int32_t h = 1 + static_cast<int32_t>(Pick(20));
        const int32_t l = r.left > INT32_MAX - w ? INT32_MAX - w : r.left;
        const int32_t t = r.top > INT32_MAX - h ? INT32_MAX - h : r.top;
        const uint16_t kind = Pick(4) == 0 ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
        const uint16_t block = page_.Node(kind, R(l, t, l + w, t + h));
        page_.Node(kind == LN_VTEXTBLOCK ? LN_VLINE : LN_HLINE, R(l, t, l + w, t + h), block);
      }
    }
  }

  std::mt19937 rng_;
  Coords coords_ = Coords::kPage;
  ColumnPage page_;
};

// A column (when `col` is one) takes in a random rectangle's left and
// bottom edges, as it does when it grows.
void GrowColumnRect(RandomTree& t, uint16_t col) {
  LNODE n = t.tree()->GetAt(col);
  if (n.kind() != LN_HCOLUMN && n.kind() != LN_VCOLUMN) return;
  QP_RECT_T r = n.rect();
  const QP_RECT_T add = t.Rect();
  r.left = std::min(r.left, add.left);
  r.bottom = std::max(r.bottom, add.bottom);
  n.setRect(r);
  t.tree()->SetAt(col, n);
}

void AddRootColumn(RandomTree& t) {
  LNODE n;
  n.setKind(t.Pick(2) == 0 ? LN_HCOLUMN : LN_VCOLUMN);
  n.setRect(t.Rect());
  t.tree()->AddLastBelow(n, 0);
}

// One change of the kind column growth and merge make between checks.
void Change(RandomTree& t) {
  LTree* tree = t.tree();
  switch (t.Pick(4)) {
    case 0: {  // a block, title, picture or table joins a column
      const uint16_t node = t.AnyOf({LN_HTEXTBLOCK, LN_VTEXTBLOCK, LN_HTITLE, LN_VTITLE,
                                     LN_PICTURE, LN_TABLE});
      tree->MoveLastBelow(node, t.AnyOf({LN_HCOLUMN, LN_VCOLUMN}));
      break;
    }
    case 1: {  // a title becomes a text block of its direction
      const uint16_t title = t.AnyOf({LN_HTITLE, LN_VTITLE});
      LNODE n = tree->GetAt(title);
      if (n.kind() == LN_HTITLE) n.setKind(LN_HTEXTBLOCK);
      if (n.kind() == LN_VTITLE) n.setKind(LN_VTEXTBLOCK);
      tree->SetAt(title, n);
      break;
    }
    case 2:  // a column grows
      GrowColumnRect(t, t.AnyOf({LN_HCOLUMN, LN_VCOLUMN}));
      break;
    default:  // a new column at the root
      AddRootColumn(t);
      break;
  }
}

// What column growth concludes from the nearest line beyond a column:
// every text block at the root with a rectangle, other than the line's
// owner, lying wholly beyond the line, is refused by the walk. The line
// lies in the column's lane and is a line of the direction. Returns the
// number of blocks so checked.
int CheckNearest(LTree* tree, ColumnUnionIndex& index, uint16_t column, bool horizontal) {
  const QP_RECT_T cr = tree->GetAt(column).rect();
  if (rgW32_IsRectEmpty(&cr)) return 0;
  uint16_t line = ds::kNoNode;
  uint16_t owner = ds::kNoNode;
  QP_RECT_T lr{};
  if (index.Nearest(tree, column, &line, &lr, &owner) != Answer::kBlocked) return 0;
  const uint16_t blockKind = horizontal ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
  EXPECT_EQ(tree->GetAt(line).kind(), horizontal ? LN_HLINE : LN_VLINE);
  if (horizontal) {
    EXPECT_TRUE(lr.top >= cr.bottom && std::max(lr.left, cr.left) < std::min(lr.right, cr.right));
  } else {
    EXPECT_TRUE(lr.right <= cr.left && std::max(lr.top, cr.top) < std::min(lr.bottom, cr.bottom));
  }
  int checked = 0;
  for (uint16_t c = tree->GetFirstChildId(0); tree->IsLive(c); c = tree->GetNextId(c)) {
    const QP_RECT_T r = tree->GetAt(c).rect();
    if (tree->GetAt(c).kind() != blockKind || c == owner || rgW32_IsRectEmpty(&r)) continue;
    if (horizontal ? r.top < lr.bottom : r.right > lr.left) continue;
    EXPECT_EQ(Expected(tree, column, c, horizontal), Answer::kBlocked)
        << "column " << column << " block " << c << " line " << line;
    ++checked;
  }
  return checked;
}

TEST(ColumnUnionIndex, AgreesWithTheWalkOnRandomTreesThatChangeBetweenChecks) {
  int lanes = 0;
  int free = 0;
  int blocked = 0;
  int coarseLevels = 0;
  for (uint32_t seed = 1; seed <= 2500; ++seed) {
    RandomTree t(seed);
    ColumnUnionIndex h;
    ColumnUnionIndex v;
    ASSERT_TRUE(h.Build(t.tree(), LN_HLINE));
    ASSERT_TRUE(v.Build(t.tree(), LN_VLINE));
    // Each way of looking at the pieces on its share of the trees.
    static constexpr ColumnUnionIndex::PieceSearch kWays[] = {
        ColumnUnionIndex::PieceSearch::kCheaper, ColumnUnionIndex::PieceSearch::kCells,
        ColumnUnionIndex::PieceSearch::kEdges};
    h.SetPieceSearch(kWays[seed % 3]);
    v.SetPieceSearch(kWays[seed % 3]);
    // Some trees see the query count wrap round.
    if (seed % 5 == 0) {
      h.SetQueryCount(UINT32_MAX - 8);
      v.SetQueryCount(UINT32_MAX - 8);
    }
    coarseLevels += (h.LevelsInUse() > 1) + (v.LevelsInUse() > 1);
    for (int q = 0; q < 24; ++q) {
      const bool horizontal = t.Pick(2) == 0;
      const uint16_t column = horizontal ? t.AnyOf({LN_HCOLUMN}) : t.AnyOf({LN_VCOLUMN});
      const uint16_t candidate =
          t.AnyOf({LN_HTEXTBLOCK, LN_VTEXTBLOCK, LN_HTITLE, LN_VTITLE, LN_PICTURE, LN_TABLE});
      const Answer expected = Expected(t.tree(), column, candidate, horizontal);
      // Asked for the blocking line, the index looks at the cells in
      // another order: the same answer, and the line it names blocks.
      const bool wantLine = t.Pick(2) == 0;
      uint16_t line = ds::kNoNode;
      const Answer got =
          (horizontal ? h : v).Query(t.tree(), column, candidate, wantLine ? &line : nullptr);
      ASSERT_EQ(got, expected) << "seed " << seed << " check " << q << " column " << column
                               << " candidate " << candidate << (horizontal ? " H" : " V");
      if (wantLine && got == Answer::kBlocked) {
        QP_RECT_T u;
        const QP_RECT_T cr = t.tree()->GetAt(column).rect();
        const QP_RECT_T kr = t.tree()->GetAt(candidate).rect();
        const QP_RECT_T lr = t.tree()->GetAt(line).rect();
        rgW32_UnionRect(&u, &cr, &kr);
        QP_RECT_T o;
        ASSERT_NE(rgW32_IntersectRect(&o, &lr, &u), 0) << "seed " << seed;
        ASSERT_EQ(rgW32_IntersectRect(&o, &lr, &cr), 0) << "seed " << seed;
        ASSERT_EQ(rgW32_IntersectRect(&o, &lr, &kr), 0) << "seed " << seed;
      }
      (expected == Answer::kFree ? free : blocked) += 1;
      if (t.Pick(2) == 0) lanes += CheckNearest(t.tree(), horizontal ? h : v, column, horizontal);
      if (t.Pick(3) == 0) Change(t);
    }
  }
  // Both answers are common and lines are listed on coarser levels, so the
  // comparison is not idle.
  EXPECT_GT(free, 10000);
  EXPECT_GT(blocked, 5000);
  EXPECT_GT(coarseLevels, 100);
  EXPECT_GT(lanes, 2000);
}

// One change of the kind column growth makes: a text block of either
// direction at the root, or in an article or a column set (where starts
// are looked for), joins a column at the root, a column grows, or a new
// column stands at the root. No node changes its kind.
void GrowthChange(RandomTree& t) {
  LTree* tree = t.tree();
  std::vector<uint16_t> movable;
  std::vector<uint16_t> columns;
  for (uint16_t c = tree->GetFirstChildId(0); tree->IsLive(c); c = tree->GetNextId(c)) {
    const uint16_t kind = tree->GetAt(c).kind();
    if (kind == LN_HCOLUMN || kind == LN_VCOLUMN) columns.push_back(c);
  }
  for (int32_t i = 1; i < tree->count; ++i) {
    const uint16_t id = static_cast<uint16_t>(i);
    const uint16_t kind = tree->GetAt(id).kind();
    if (!tree->IsLive(id) || (kind != LN_HTEXTBLOCK && kind != LN_VTEXTBLOCK)) continue;
    uint16_t p = tree->GetParentId(id);
    while (p != 0 && tree->IsLive(p) &&
           (tree->GetAt(p).kind() == LN_ARTICLE || tree->GetAt(p).kind() == LN_HCOLUMNSET))
      p = tree->GetParentId(p);
    if (p == 0) movable.push_back(id);
  }
  const auto any = [&t](const std::vector<uint16_t>& ids) {
    return ids[t.Pick(static_cast<uint32_t>(ids.size()))];
  };
  switch (t.Pick(3)) {
    case 0:
      if (!movable.empty() && !columns.empty()) tree->MoveLastBelow(any(movable), any(columns));
      break;
    case 1:
      if (!columns.empty()) GrowColumnRect(t, any(columns));
      break;
    default:
      AddRootColumn(t);
      break;
  }
}

// Left without the lines out of the walk's reach, an index gives the
// walk's answers while the tree changes as column growth changes it, and
// names the same nearest line as the index of every line.
TEST(ColumnUnionIndex, LinesOutOfReachLeftOutAnswerAsTheFullIndex) {
  int leftOut = 0;
  int nearest = 0;
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    RandomTree t(seed);
    ColumnUnionIndex full[2];
    ColumnUnionIndex reached[2];
    for (int d = 0; d < 2; ++d) {
      const uint16_t kind = d == 0 ? LN_HLINE : LN_VLINE;
      ASSERT_TRUE(full[d].Build(t.tree(), kind));
      ASSERT_TRUE(reached[d].Build(t.tree(), kind, true));
      leftOut += reached[d].LineCount() < full[d].LineCount();
      reached[d].SetPieceSearch(static_cast<ColumnUnionIndex::PieceSearch>(seed % 3));
    }
    for (int q = 0; q < 24; ++q) {
      const bool horizontal = t.Pick(2) == 0;
      const int d = horizontal ? 0 : 1;
      const uint16_t column = horizontal ? t.AnyOf({LN_HCOLUMN}) : t.AnyOf({LN_VCOLUMN});
      const uint16_t candidate =
          t.AnyOf({LN_HTEXTBLOCK, LN_VTEXTBLOCK, LN_HTITLE, LN_VTITLE, LN_PICTURE, LN_TABLE});
      ASSERT_EQ(reached[d].Query(t.tree(), column, candidate),
                Expected(t.tree(), column, candidate, horizontal))
          << "seed " << seed << " check " << q;
      const QP_RECT_T cr = t.tree()->GetAt(column).rect();
      if (!rgW32_IsRectEmpty(&cr)) {
        uint16_t lines[2] = {ds::kNoNode, ds::kNoNode};
        uint16_t owners[2] = {ds::kNoNode, ds::kNoNode};
        QP_RECT_T rects[2]{};
        const Answer a = full[d].Nearest(t.tree(), column, &lines[0], &rects[0], &owners[0]);
        const Answer b = reached[d].Nearest(t.tree(), column, &lines[1], &rects[1], &owners[1]);
        ASSERT_EQ(a, b) << "seed " << seed << " check " << q;
        ASSERT_EQ(lines[0], lines[1]) << "seed " << seed << " check " << q;
        ASSERT_EQ(owners[0], owners[1]) << "seed " << seed << " check " << q;
        nearest += a == Answer::kBlocked;
      }
      if (t.Pick(3) == 0) GrowthChange(t);
    }
  }
  EXPECT_GT(leftOut, 500);
  EXPECT_GT(nearest, 2000);
}

// ---- Hand-made cases -----------------------------------------------------

// A column over a candidate with something between them.
struct Layout {
  ColumnPage page;
  uint16_t column = 0;
  uint16_t candidate = 0;
  Layout() {
    column = page.Node(LN_HCOLUMN, R(100, 100, 400, 200));
    page.Block(LN_HTEXTBLOCK, R(100, 100, 400, 200), 2, column);
    candidate = page.Block(LN_HTEXTBLOCK, R(100, 300, 500, 400), 2);
  }
  uint16_t LineIn(uint16_t holderKind, QP_RECT_T holder, QP_RECT_T line) {
    const uint16_t h = page.Node(holderKind, holder);
    page.Node(LN_HLINE, line, h);
    return h;
  }
};

TEST(ColumnUnionIndex, AwkwardLinesAnswerAsTheWalk) {
  struct Case {
    const char* name;
    uint16_t holderKind;
    QP_RECT_T holder;
    QP_RECT_T line;
    Answer expected;
  };
  const std::vector<Case> cases = {
      {"a line of blanks has the all-zero box", LN_HTEXTBLOCK, R(0, 0, 0, 0), R(0, 0, 0, 0),
       Answer::kFree},
      {"a line far outside its block's box", LN_HTEXTBLOCK, R(2000, 2000, 2100, 2100),
       R(420, 150, 480, 180), Answer::kBlocked},
      {"a line in the right-hand sliver beside the column", LN_HTEXTBLOCK,
       R(420, 150, 480, 180), R(420, 150, 480, 180), Answer::kBlocked},
      {"a line touching the union along its edge", LN_HTEXTBLOCK, R(500, 200, 600, 250),
       R(500, 200, 600, 250), Answer::kFree},
      {"a one-pixel line inside the gap", LN_HTEXTBLOCK, R(0, 0, 1, 1), R(300, 250, 301, 251),
       Answer::kBlocked},
      {"an inverted line box", LN_HTEXTBLOCK, R(300, 280, 200, 220), R(300, 280, 200, 220),
       Answer::kFree},
      {"a page-wide line over the gap (a coarse level)", LN_HTEXTBLOCK,
       R(INT32_MIN, 240, INT32_MAX, 260), R(INT32_MIN, 240, INT32_MAX, 260), Answer::kBlocked},
      {"a page-wide line that also crosses the column", LN_HTEXTBLOCK,
       R(INT32_MIN, 150, INT32_MAX, 260), R(INT32_MIN, 150, INT32_MAX, 260), Answer::kFree},
      {"a line in a picture", LN_PICTURE, R(150, 220, 350, 280), R(150, 220, 350, 280),
       Answer::kFree},
      {"a line in a header", LN_HEADER, R(150, 220, 350, 280), R(150, 220, 350, 280),
       Answer::kFree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l;
    l.LineIn(c.holderKind, c.holder, c.line);
    // Filler lines elsewhere give the grid more than one cell.
    for (int32_t i = 0; i < 20; ++i)
      l.page.Block(LN_HTEXTBLOCK, R(1000 + 60 * i, 1000, 1050 + 60 * i, 1040), 1);
    ASSERT_EQ(Expected(&l.page.tree(), l.column, l.candidate, true), c.expected);
    ColumnUnionIndex index;
    ASSERT_TRUE(index.Build(&l.page.tree(), LN_HLINE));
    EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), c.expected);
  }
}

// Vertical writing: a wide column on the right and, left of it, a
// candidate whose many lines all reach 6 pixels above its rectangle into
// the band that the union adds over it. Those lines touch the candidate,
// so only a foreign line can block there: one in the band over the
// candidate, one in the band's corner between candidate and column.
TEST(ColumnUnionIndex, CandidateLinesOutsideItsBoxAnswerAsTheWalk) {
  struct Case {
    const char* name;
    QP_RECT_T line;  // R(0, 0, 0, 0): none
    Answer expected;
  };
  const std::vector<Case> cases = {
      {"only the candidate's own lines in the band", R(0, 0, 0, 0), Answer::kFree},
      {"a foreign line in the band over the candidate", R(600, 100, 603, 105), Answer::kBlocked},
      {"a foreign line in the band's corner", R(985, 101, 990, 104), Answer::kBlocked},
      {"a foreign line reaching into the candidate", R(600, 100, 603, 110), Answer::kFree},
      {"a foreign line beside the candidate below the band", R(985, 108, 990, 120),
       Answer::kBlocked},
  };
  static constexpr ColumnUnionIndex::PieceSearch kWays[] = {
      ColumnUnionIndex::PieceSearch::kCheaper, ColumnUnionIndex::PieceSearch::kCells,
      ColumnUnionIndex::PieceSearch::kEdges};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColumnPage page;
    const uint16_t column = page.Node(LN_VCOLUMN, R(1000, 100, 2000, 122));
    page.Block(LN_VTEXTBLOCK, R(1000, 100, 2000, 122), 4, column);
    const uint16_t candidate = page.Node(LN_VTEXTBLOCK, R(200, 106, 980, 122));
    for (int32_t i = 0; i < 40; ++i)
      page.Node(LN_VLINE, R(200 + 19 * i, 100, 203 + 19 * i, 107 + i % 15), candidate);
    if (c.line.right > c.line.left) page.Node(LN_VLINE, c.line, page.Node(LN_VTEXTBLOCK, c.line));
    ASSERT_EQ(Expected(&page.tree(), column, candidate, false), c.expected);
    for (const ColumnUnionIndex::PieceSearch way : kWays) {
      ColumnUnionIndex index;
      index.SetPieceSearch(way);
      ASSERT_TRUE(index.Build(&page.tree(), LN_VLINE));
      EXPECT_EQ(index.Query(&page.tree(), column, candidate), c.expected);
    }
  }
}

TEST(ColumnUnionIndex, NegativeAndExtremeCoordinates) {
  struct Case {
    const char* name;
    QP_RECT_T column;
    QP_RECT_T candidate;
    QP_RECT_T line;
  };
  const std::vector<Case> cases = {
      {"all below zero", R(-400, -400, -100, -300), R(-400, -200, -100, -100),
       R(-300, -260, -200, -240)},
      {"across zero", R(-50, -50, 50, -10), R(-50, 10, 50, 50), R(-5, -5, 5, 5)},
      {"the whole 32-bit range", R(INT32_MIN, INT32_MIN, INT32_MAX, -10),
       R(INT32_MIN, 10, INT32_MAX, INT32_MAX), R(-1, -1, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blocks of one line with the block's box (the fixture's even
    // line split would overflow on these boxes).
    ColumnPage page;
    auto block = [&page](QP_RECT_T r, uint16_t parent) {
      const uint16_t b = page.Node(LN_HTEXTBLOCK, r, parent);
      page.Node(LN_HLINE, r, b);
      return b;
    };
    const uint16_t column = page.Node(LN_HCOLUMN, c.column);
    block(c.column, column);
    const uint16_t candidate = block(c.candidate, 0);
    ColumnUnionIndex index;
    ASSERT_TRUE(index.Build(&page.tree(), LN_HLINE));
    EXPECT_EQ(index.Query(&page.tree(), column, candidate), Answer::kFree);
    const uint16_t between = block(c.line, 0);
    ASSERT_TRUE(index.Build(&page.tree(), LN_HLINE));
    EXPECT_EQ(index.Query(&page.tree(), column, candidate), Answer::kBlocked);
    // Once the block stands in the column, its line no longer blocks.
    page->MoveLastBelow(between, column);
    EXPECT_EQ(index.Query(&page.tree(), column, candidate), Answer::kFree);
  }
}

// The owner of a line is read at query time: a title turned into a text
// block after the build blocks, a block moved into the column does not.
TEST(ColumnUnionIndex, FollowsMovesAndKindChangesAfterTheBuild) {
  Layout l;
  const uint16_t title = l.page.Block(LN_HTITLE, R(150, 220, 350, 280), 1);
  ColumnUnionIndex index;
  ASSERT_TRUE(index.Build(&l.page.tree(), LN_HLINE));
  EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kFree);
  l.page.Edit(title, [](LNODE& n) { n.setKind(LN_HTEXTBLOCK); });
  EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kBlocked);
  // A column added at the root leaves the index usable.
  const uint16_t other = l.page.Node(LN_HCOLUMN, R(0, 0, 10, 10));
  EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kBlocked);
  l.page->MoveLastBelow(title, other);  // a foreign column's line still blocks
  EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kBlocked);
  l.page->MoveLastBelow(title, l.column);
  EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kFree);
}

TEST(ColumnUnionIndex, SlotsTakenFromTheFreeListAreLookedAt) {
  Layout l;
  const uint16_t gone = l.page.Block(LN_HTEXTBLOCK, R(1000, 1000, 1100, 1100), 3);
  l.page->_RemoveAt(gone);  // four free slots
  ColumnUnionIndex index;
  ASSERT_TRUE(index.Build(&l.page.tree(), LN_HLINE));
  // A column and a title take freed slots: the index still answers.
  l.page.Node(LN_HCOLUMN, R(0, 0, 10, 10));
  const uint16_t title = l.page.Node(LN_HTITLE, R(150, 220, 350, 280));
  EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kFree);
  // A line in a freed slot is one the index does not know.
  l.page.Node(LN_HLINE, R(150, 220, 350, 280), title);
  EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kUnknown);
}

TEST(ColumnUnionIndex, ChangesItCannotFollowAnswerUnknown) {
  {
    SCOPED_TRACE("a line added after the build");
    Layout l;
    ColumnUnionIndex index;
    ASSERT_TRUE(index.Build(&l.page.tree(), LN_HLINE));
    l.page.Block(LN_HTEXTBLOCK, R(150, 220, 350, 280), 1);
    EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kUnknown);
  }
  {
    SCOPED_TRACE("a node freed after the build");
    Layout l;
    const uint16_t gone = l.page.Block(LN_HTEXTBLOCK, R(1000, 1000, 1100, 1100), 1);
    ColumnUnionIndex index;
    ASSERT_TRUE(index.Build(&l.page.tree(), LN_HLINE));
    l.page->_RemoveAt(gone);
    EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kUnknown);
  }
  {
    SCOPED_TRACE("a listed line that blocks is no longer a line");
    Layout l;
    const uint16_t block = l.page.Block(LN_HTEXTBLOCK, R(150, 220, 350, 280), 1);
    ColumnUnionIndex index;
    ASSERT_TRUE(index.Build(&l.page.tree(), LN_HLINE));
    l.page.Edit(l.page->GetFirstChildId(block), [](LNODE& n) { n.setKind(LN_CHAR); });
    EXPECT_EQ(index.Query(&l.page.tree(), l.column, l.candidate), Answer::kUnknown);
  }
}

// ---- Storage failure -------------------------------------------------------

// The lines sorted by an edge are made at the first query that wants
// them; when that storage is refused, the cells answer the same, and when
// only the radix sort's second array is, the comparison sort gives the
// same order.
TEST(ColumnUnionIndex, RefusedEdgeOrdersLeaveTheCellsToAnswer) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    for (bool persistent : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (persistent ? " persistent" : ""));
      RandomTree t(seed);
      const int64_t before = QP_LiveBlocks();
      {
        ColumnUnionIndex h;
        ColumnUnionIndex v;
        ASSERT_TRUE(h.Build(t.tree(), LN_HLINE));
        ASSERT_TRUE(v.Build(t.tree(), LN_VLINE));
        h.SetPieceSearch(ColumnUnionIndex::PieceSearch::kEdges);
        v.SetPieceSearch(ColumnUnionIndex::PieceSearch::kEdges);
        QP_FailAfter(1 + static_cast<int32_t>(seed % 3), persistent);
        for (int q = 0; q < 24; ++q) {
          const bool horizontal = q % 2 == 0;
          const uint16_t column = t.AnyOf({horizontal ? LN_HCOLUMN : LN_VCOLUMN});
          const uint16_t candidate = t.AnyOf({LN_HTEXTBLOCK, LN_VTEXTBLOCK, LN_HTITLE});
          ASSERT_EQ((horizontal ? h : v).Query(t.tree(), column, candidate),
                    Expected(t.tree(), column, candidate, horizontal));
        }
        QP_ClearFailure();
      }
      EXPECT_EQ(QP_LiveBlocks(), before);
    }
  }
}

TEST(ColumnUnionChecks, FailedIndexStorageFallsBackToTheWalk) {
  for (int32_t fail = 1; fail <= 16; ++fail) {
    for (bool persistent : {false, true}) {
      SCOPED_TRACE("allocation " + std::to_string(fail) + (persistent ? " on" : ""));
      RandomTree t(77);
      const int64_t before = QP_LiveBlocks();
      {
        ColumnUnionChecks checks(ds::kLiteralNone);
        QP_FailAfter(fail, persistent);
        for (int q = 0; q < 40; ++q) {
          const bool horizontal = q % 2 == 0;
          const uint16_t column = t.AnyOf({horizontal ? LN_HCOLUMN : LN_VCOLUMN});
          const uint16_t candidate = t.AnyOf({LN_HTEXTBLOCK, LN_VTEXTBLOCK, LN_HTITLE});
          ASSERT_EQ(checks.UnionIsFree(t.tree(), column, candidate, horizontal),
                    Walk(t.tree(), column, candidate, horizontal));
        }
        QP_ClearFailure();
      }
      EXPECT_EQ(QP_LiveBlocks(), before);
    }
  }
}

// ---- Whole pages -----------------------------------------------------------

// Pages of many columns, paragraphs and regions, with vertical text,
// tables, pictures and running heads: the same output with either form.
TEST(ColumnUnionChecks, PagesComeOutTheSameWithEitherForm) {
  std::vector<dstest::PageShape> shapes;
  for (uint32_t i = 0; i < 8; ++i) {
    dstest::PageShape s;
    s.name = "columns";
    s.seed = 500 + i;
    s.columns = 2 + static_cast<int32_t>(i % 4);
    s.linesPerColumn = 12 + 5 * static_cast<int32_t>(i);
    s.charsPerLine = i % 3 == 0 ? 6 : 30;
    s.paragraphLines = 1 + static_cast<int32_t>(i % 3);
    s.verticalLines = i % 2 == 0 ? 6 : 0;
    s.tableRows = i % 3 == 1 ? 2 : 0;
    s.tableCols = i % 3 == 1 ? 3 : 0;
    s.pictures = static_cast<int32_t>(i % 2);
    s.hangul = i == 5;
    s.headerFooter = i % 2 == 1;
    shapes.push_back(s);
  }
  for (const dstest::PageShape& s : shapes) {
    const dstest::SyntheticPage page = dstest::MakePage(s);
    for (uint16_t options : {uint16_t{0}, uint16_t{1}, uint16_t{3}}) {
      SCOPED_TRACE("seed " + std::to_string(s.seed) + " options " + std::to_string(options));
      const dstest::FormRun literal = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralColumnUnion);
      const dstest::FormRun indexed =
          dstest::RunWithForms(page.nodes, page.width, page.height, page.resolution, options, 0);
      EXPECT_EQ(literal.code, 0);
      EXPECT_EQ(dstest::CompareRuns(literal, indexed), "");
    }
  }
}

}  // namespace
