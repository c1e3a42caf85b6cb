// Column-set growth and article growth from their candidate lists, held
// against the walking forms on random SLD trees, slot for slot; the choice
// of each title's set on roots made to refuse first choices; and the grids
// under the lists against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "layout/CornerGrid.h"
#include "layout/GrowArticle.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/PassForm.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

// The rectangle with edges computed wide and held to the 32-bit range.
QP_RECT_T Held(int64_t l, int64_t t, int64_t r, int64_t b) {
  auto hold = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return R(hold(l), hold(t), hold(r), hold(b));
}

using Draw = dstest::RandomDraw;

// A page after column growth: columns of both directions at the root, at
// about one size and pitch so that many join a set (several passes,
// equal edges, gaps too wide now and then), some with blocks; titles over
// and beside them; blocks, pictures and tables at the root; now and then
// a column inside a root block, an article or a set of the other
// direction, a column wider than 16 bits or inverted across, an odd
// rectangle, a stale titleColumnSet, and the whole page shifted far out.
struct SetPage {
  LTree t;

  explicit SetPage(uint32_t seed) {
    Draw d(seed);
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    t.AddRoot(root);
    const int32_t size = d.OneIn(15) ? d.Int(60000, 70000) : d.Int(20, 300);
    const int32_t pitch = size + (d.OneIn(4) ? d.Int(0, size) : d.Int(0, size / 4));
    int32_t shift = 0;
    switch (d.Int(0, 5)) {
      case 0:
        shift = -d.Int(1000, 5000);
        break;
      case 1:
        shift = INT32_MAX - 12 * pitch - d.Int(0, 2000);
        break;
      case 2:
        shift = INT32_MIN + d.Int(0, 2000);
        break;
      default:
        break;
    }
    auto column = [&](bool vertical) {
      const int64_t along = int64_t{shift} + d.Int(0, 10) * int64_t{pitch} + (d.OneIn(3) ? 0 : d.Int(-3, 3));
      const int32_t extent = size + (d.OneIn(3) ? 0 : d.Int(-size / 8, size / 8));
      const int32_t across = d.Int(0, 5) * d.Int(30, 200);
      const int32_t depth = d.Int(0, 400);
      QP_RECT_T r = vertical ? Held(across, along, across + depth, along + extent)
                             : Held(along, across, along + extent, across + depth);
      // Near edge at the top of the range, far edge at the bottom: the
      // size and step wrap to small values, and such columns can join.
      const int32_t head = INT32_MAX - d.Int(0, 120), tail = INT32_MIN + d.Int(0, 120);
      if (d.OneIn(16)) r = vertical ? R(r.left, head, r.right, tail) : R(head, r.top, tail, r.bottom);
      // Inverted across: such a column still meets a set that spans it.
      if (d.OneIn(14)) r = vertical ? R(r.right, r.top, r.left, r.bottom) : R(r.left, r.bottom, r.right, r.top);
      if (d.OneIn(12)) r = d.OddRect(true);
      return r;
    };
    auto addColumn = [&](uint16_t parent, bool vertical) {
      LNODE c = dstest::LNode(vertical ? LN_VCOLUMN : LN_HCOLUMN, column(vertical));
      const uint16_t id = t.AddLastBelow(c, parent);
      for (int b = d.Int(0, 2); b > 0; --b) {
        LNODE blk = dstest::LNode(vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, c.rect());
        t.AddLastBelow(blk, id);
      }
      return id;
    };
    std::vector<uint16_t> sets;  // ids that may be named by a stale title
    for (int n = d.Int(1, 60); n > 0; --n) {
      const int what = d.Int(0, 39);
      if (what < 24) {
        addColumn(0, what < 8);
      } else if (what < 30) {
        // A title over a column's place (horizontal) or on an edge of one
        // (vertical), or anywhere now and then.
        const bool vertical = what >= 28;
        const QP_RECT_T c = column(vertical);
        const int64_t l = c.left, top = c.top, right = c.right, bottom = c.bottom;
        QP_RECT_T r = vertical ? Held(l - 20 + d.Int(0, 40), top + d.Int(0, 50), l + 20 + d.Int(0, 40),
                                      bottom - d.Int(0, 50))
                               : Held(l + d.Int(-30, 30), top - d.Int(20, 200), right + d.Int(-30, 30),
                                      top - d.Int(0, 19));
        if (d.OneIn(10)) r = d.OddRect(true);
        LNODE title = dstest::LNode(vertical ? LN_VTITLE : LN_HTITLE, r);
        if (d.OneIn(6) && !sets.empty()) title.setTitleColumnSet(sets[d.Int(0, int(sets.size()) - 1)]);
        t.AddLastBelow(title, 0);
      } else if (what < 33) {
        LNODE blk = dstest::LNode(d.OneIn(3) ? LN_VTEXTBLOCK : LN_HTEXTBLOCK, column(false));
        const uint16_t b = t.AddLastBelow(blk, 0);
        if (d.OneIn(4)) addColumn(b, d.OneIn(2));
      } else if (what < 35) {
        LNODE tb = dstest::LNode(d.OneIn(2) ? LN_TABLE : LN_PICTURE, column(false));
        const uint16_t table = t.AddLastBelow(tb, 0);
        LNODE cell = dstest::LNode(LN_CELL, tb.rect());
        const uint16_t c = t.AddLastBelow(cell, table);
        LNODE blk = dstest::LNode(LN_HTEXTBLOCK, tb.rect());
        t.AddLastBelow(blk, c);
      } else if (what < 37) {
        // A set made earlier, holding a column of the other direction.
        const bool vertical = d.OneIn(2);
        LNODE s = dstest::LNode(vertical ? LN_VCOLUMNSET : LN_HCOLUMNSET, column(vertical));
        const uint16_t set = t.AddLastBelow(s, 0);
        sets.push_back(set);
        addColumn(set, !vertical);
      } else {
        LNODE a = dstest::LNode(LN_ARTICLE, R(0, 0, 0, 0));
        addColumn(t.AddLastBelow(a, 0), d.OneIn(2));
      }
    }
  }
};

struct Outcome {
  bool ok = false;
  int32_t code = 0;
};

Outcome GrowSetsAndArticles(LTree& t, uint32_t literalForms) {
  Xod2Sld stage;
  stage.literalForms = literalForms;
  Outcome r;
  r.ok = stage.GrowColumnSet(&t) && stage.GrowArticle(&t);
  r.code = stage.errorCode;
  return r;
}

TEST(ColumnSetArticleForms, ListsGiveTheSetsAndArticlesOfTheWalks) {
  int64_t joined = 0, placed = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE(seed);
    SetPage walked(seed), listed(seed);
    const Outcome a = GrowSetsAndArticles(walked.t, ds::kLiteralArticle);
    const Outcome b = GrowSetsAndArticles(listed.t, ds::kLiteralNone);
    ASSERT_EQ(a.ok, b.ok);
    ASSERT_EQ(a.code, b.code);
    ASSERT_EQ(CompareSlots(walked.t, listed.t), "");
    for (int32_t i = 0; i < walked.t.count; ++i) {
      if (!walked.t.IsLive(static_cast<uint16_t>(i))) continue;
      const uint16_t kind = walked.t.GetAt(static_cast<uint16_t>(i)).kind();
      const uint16_t parent = walked.t.GetParentId(static_cast<uint16_t>(i));
      if ((kind == LN_HCOLUMN || kind == LN_VCOLUMN) && walked.t.IsLive(parent) &&
          walked.t.GetFirstChildId(parent) != i)
        ++joined;
      if ((kind == LN_HTITLE || kind == LN_VTITLE) && parent != 0) ++placed;
    }
  }
  // The pages must put columns into sets beside others and titles into
  // articles, or the comparison shows little.
  EXPECT_GT(joined, 5000);
  EXPECT_GT(placed, 2000);
}

// The plain passes alone (append by walking the root's chain) against the
// lists with the same append: the forms differ only in the searches.
TEST(ColumnSetArticleForms, ListsAgreeWithWalkingAppends) {
  for (uint32_t seed = 5001; seed <= 5500; ++seed) {
    SCOPED_TRACE(seed);
    SetPage walked(seed), listed(seed);
    GrowSetsAndArticles(walked.t, ds::kLiteralArticle | ds::kLiteralCharAppend);
    GrowSetsAndArticles(listed.t, ds::kLiteralCharAppend);
    ASSERT_EQ(CompareSlots(walked.t, listed.t), "");
  }
}

// Refused storage for the lists or the grids: each pass falls back to the
// walks with the same tree, and nothing is left allocated. The pages stay
// below the tree's first 1024 slots, so the refused requests are the
// passes' own.
TEST(ColumnSetArticleForms, RefusedListsFallBackToTheWalks) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SetPage walked(seed);
    GrowSetsAndArticles(walked.t, ds::kLiteralArticle);
    ASSERT_LE(walked.t.count, 1024);
    for (int32_t n = 1; n <= 12; ++n) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", request " << n);
      SetPage refused(seed);
      const int64_t blocks = QP_LiveBlocks();
      QP_FailAfter(n, n % 2 == 0);
      const Outcome r = GrowSetsAndArticles(refused.t, ds::kLiteralNone);
      QP_ClearFailure();
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(QP_LiveBlocks(), blocks);
      ASSERT_EQ(CompareSlots(walked.t, refused.t), "");
    }
  }
}

// Which set a title heads: the search over the sets' runs against the
// walking form on random roots of tall overlapping sets that share their
// sides in runs (equal and tied sets among them), titles of both
// directions over and beside them, and foreign text blocks that refuse the
// best sets, so that titles take their second, third and later choices.
// Sets a few pixels wide (the vertical score's middle peak above 100),
// inverted sets and pages across the edge of the coordinates scored by
// parts are drawn too.
template <typename T>
const T& Pick(Draw& d, const std::vector<T>& v) {
  return v[static_cast<size_t>(d.Int(0, static_cast<int32_t>(v.size()) - 1))];
}

// A tree of a root alone, and nodes appended to it.
struct RootPage {
  LTree t;

  RootPage() {
    LNODE root = dstest::LNode(LN_ROOT, R(0, 0, 0, 0));
    t.AddRoot(root);
  }
  // Appends a node of `kind` below `parent`.
  uint16_t Add(uint16_t kind, const QP_RECT_T& rect, uint16_t parent) {
    LNODE n = dstest::LNode(kind, rect);
    return t.AddLastBelow(n, parent);
  }
};

struct ChoicePage : RootPage {
  std::vector<uint16_t> sets;  // in sibling order
  std::vector<uint16_t> titles;

  explicit ChoicePage(uint32_t seed) {
    Draw d(seed);
    // Coordinates by parts reach 2^22 from 0: some pages sit across that
    // edge, some far beyond it.
    int64_t origin = 0;
    switch (d.Int(0, 7)) {
      case 0:
        origin = -d.Int(1000, 9000);
        break;
      case 1:
        origin = (int64_t{1} << 22) - d.Int(0, 3000);
        break;
      case 2:
        origin = -(int64_t{1} << 22) - d.Int(0, 3000);
        break;
      case 3:
        origin = INT32_MAX - int64_t{60000};
        break;
      case 4:  // where the halves of top plus bottom wrap
        origin = int64_t{INT32_MIN} + d.Int(0, 3000);
        break;
      default:
        break;
    }
    // A few pairs of sides, shared by many sets; the columns a few pixels
    // wide now and then.
    std::vector<std::pair<int32_t, int32_t>> sides;
    for (int k = d.Int(1, 6); k > 0; --k) {
      const int32_t left = d.Int(0, 2000);
      sides.emplace_back(left, left + (d.OneIn(4) ? d.Int(0, 12) : d.Int(20, 900)));
    }
    auto setRect = [&]() {
      const auto [l, r] = Pick(d, sides);
      const int32_t jitter = d.OneIn(3) ? d.Int(-3, 3) : 0;
      const int32_t top = d.Int(0, 3000);
      const int32_t bottom = top + (d.OneIn(3) ? d.Int(0, 200) : d.Int(200, 20000));
      QP_RECT_T rect = Held(origin + l + jitter, origin + top, origin + r, origin + bottom);
      if (d.OneIn(25)) rect = Held(origin + r, origin + top, origin + l - 1, origin + bottom);
      if (d.OneIn(40)) rect = d.OddRect(true);
      return rect;
    };
    std::vector<QP_RECT_T> drawn;
    for (int n = d.Int(1, 70); n > 0; --n) {
      const int what = d.Int(0, 23);
      if (what < 10) {
        QP_RECT_T rect = setRect();
        if (!drawn.empty() && d.OneIn(6)) rect = Pick(d, drawn);
        drawn.push_back(rect);
        const bool vertical = d.OneIn(3);
        const uint16_t s = Add(vertical ? LN_VCOLUMNSET : LN_HCOLUMNSET, rect, 0);
        // A block of its own (not looked into for the set's own titles).
        if (d.OneIn(2)) Add(LN_HTEXTBLOCK, rect, s);
        sets.push_back(s);
      } else if (what < 16) {
        // A title over a set's place or near one of its edges.
        const QP_RECT_T s = drawn.empty() ? setRect() : Pick(d, drawn);
        const int64_t w = d.Int(2, 60), h = d.Int(2, 30);
        const int side = d.Int(0, 3);
        // Within a few pixels of a narrow set's middle (its peak there).
        const int32_t off = int64_t{s.right} - s.left > 40 ? 40 : 4;
        const int64_t x = side == 0   ? int64_t{s.left} + d.Int(-20, 20)
                          : side == 1 ? int64_t{s.right} + d.Int(-20, 20)
                                      : (int64_t{s.left} + s.right) / 2 + d.Int(-off, off);
        const int64_t y = int64_t{s.top} + (d.OneIn(3) ? d.Int(-60, 400) : -d.Int(0, 40));
        QP_RECT_T rect = Held(x - w / 2, y - h, x + w / 2, y);
        if (d.OneIn(30)) rect = d.OddRect(true);
        titles.push_back(Add(d.OneIn(3) ? LN_VTITLE : LN_HTITLE, rect, 0));
      } else {
        // A foreign block just below a title, refusing the sets whose top
        // lies below it (their union with the title holds it), or anywhere
        // near a set now and then.
        const QP_RECT_T s = drawn.empty() ? setRect() : Pick(d, drawn);
        int64_t x = int64_t{s.left} + d.Int(-60, 300), y = int64_t{s.top} + d.Int(-90, 5);
        if (!titles.empty() && !d.OneIn(4)) {
          const QP_RECT_T tr = t.GetAt(Pick(d, titles)).rect();
          x = int64_t{tr.left} + d.Int(0, 30);
          y = int64_t{tr.bottom} + d.Int(1, 12);
        }
        Add(d.OneIn(4) ? LN_VTEXTBLOCK : LN_HTEXTBLOCK,
            Held(x, y, x + d.Int(1, 8), y + d.Int(1, 8)), 0);
      }
    }
  }
};

// The place of the set `chosen` among the sets in the order they are
// offered to the title (score, then sibling order); -1 when not among
// those above 0.
int32_t ChoiceRank(const LTree& t, const std::vector<uint16_t>& sets, uint16_t title,
                   uint16_t chosen) {
  const LNODE tn = t.GetAt(title);
  std::vector<std::pair<int32_t, int32_t>> offered;  // (-score, sibling place)
  for (size_t i = 0; i < sets.size(); ++i) {
    const QP_RECT_T s = t.GetAt(sets[i]).rect();
    const int32_t score = tn.kind() == LN_HTITLE ? HTitleArticleScore(tn.rect(), s)
                                                 : VTitleArticleScore(tn.rect(), s);
    if (score > 0) offered.emplace_back(-score, static_cast<int32_t>(i));
  }
  std::sort(offered.begin(), offered.end());
  for (size_t k = 0; k < offered.size(); ++k)
    if (sets[static_cast<size_t>(offered[k].second)] == chosen) return static_cast<int32_t>(k);
  return -1;
}

TEST(ArticleChoice, SearchGivesTheChoicesOfTheWalks) {
  int64_t first = 0, second = 0, later = 0;
  for (uint32_t seed = 1; seed <= 4000; ++seed) {
    SCOPED_TRACE(seed);
    ChoicePage walked(seed), searched(seed);
    Xod2Sld literal, indexed;
    literal.literalForms = ds::kLiteralArticle;
    const bool a = literal.GrowArticle(&walked.t);
    const bool b = indexed.GrowArticle(&searched.t);
    ASSERT_EQ(a, b);
    ASSERT_EQ(literal.errorCode, indexed.errorCode);
    ASSERT_EQ(CompareSlots(walked.t, searched.t), "");
    ChoicePage before(seed);
    for (const uint16_t title : walked.titles) {
      const uint16_t chosen = walked.t.GetAt(title).titleColumnSet();
      if (chosen == 0) continue;
      const int32_t rank = ChoiceRank(before.t, before.sets, title, chosen);
      first += rank == 0 ? 1 : 0;
      second += rank == 1 ? 1 : 0;
      later += rank >= 3 ? 1 : 0;
    }
  }
  // Refused first choices, and titles that go past the few searches to
  // the full list, must come up in numbers.
  EXPECT_GT(first, 10000);
  EXPECT_GT(second, 300);
  EXPECT_GT(later, 250);
}

// A plane for the grids' boxes: a few thousand pixels, or the 32-bit
// range widened twice; coordinates in it.
int64_t Spread(Draw& d) { return d.OneIn(3) ? int64_t{1} << 33 : d.Int(100, 5000); }
int64_t Coordinate(Draw& d, int64_t spread) {
  return static_cast<int64_t>(d.Int(0, 1 << 20)) * spread / (1 << 20) - spread / 2;
}

// The grid reports every stored box that meets a span exactly once, for
// boxes of mixed sizes (a few huge, some empty) anywhere in the 32-bit
// plane widened.
TEST(CornerGrid, ReportsEveryMeetingBoxOnce) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    Draw d(seed);
    const int64_t spread = Spread(d);
    auto coordinate = [&]() { return Coordinate(d, spread); };
    auto box = [&]() {
      const int64_t l = coordinate(), t = coordinate();
      const int64_t w = d.OneIn(20) ? spread : d.Int(-2, 60), h = d.OneIn(20) ? spread : d.Int(-2, 60);
      return CornerGrid::Box{l, t, l + w, t + h};
    };
    std::vector<CornerGrid::Box> boxes(static_cast<size_t>(d.Int(0, 300)));
    for (auto& b : boxes) b = box();
    CornerGrid grid;
    ASSERT_TRUE(grid.Build(boxes.data(), static_cast<int32_t>(boxes.size())));
    for (int q = 0; q < 40; ++q) {
      CornerGrid::Box span = box();
      if (d.OneIn(5)) span = CornerGrid::Box{span.left, span.top, span.left + 1, span.top + 1};
      std::vector<int32_t> seen, expected;
      grid.AnyMeeting(span, [&](int32_t i) {
        seen.push_back(i);
        return false;
      });
      for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i) {
        const CornerGrid::Box& b = boxes[static_cast<size_t>(i)];
        if (std::max(b.left, span.left) < std::min(b.right, span.right) &&
            std::max(b.top, span.top) < std::min(b.bottom, span.bottom))
          expected.push_back(i);
      }
      std::sort(seen.begin(), seen.end());
      ASSERT_EQ(seen, expected) << "query " << q;
    }
  }
}

// The cover grid reports every stored box that holds a point exactly
// once, and each listing's run ends at the first listing of its cell of
// another group: boxes tall, wide, tiny and empty, in groups of equal
// boxes, anywhere in the widened 32-bit plane.
TEST(CoverGrid, ReportsEveryHoldingBoxOnceInRunsOfItsGroup) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    Draw d(seed);
    const int64_t spread = Spread(d);
    auto coordinate = [&]() { return Coordinate(d, spread); };
    std::vector<CornerGrid::Box> boxes;
    std::vector<int32_t> groups;
    for (int32_t g = d.Int(0, 120); g > 0; --g) {
      const int64_t l = coordinate(), t = coordinate();
      const int64_t w = d.OneIn(4) ? spread / d.Int(1, 8) : d.Int(-2, 60);
      const int64_t h = d.OneIn(3) ? spread / d.Int(1, 8) : d.Int(-2, 60);
      const int32_t group = static_cast<int32_t>(boxes.size());
      for (int n = d.OneIn(2) ? 1 : d.Int(2, 6); n > 0; --n) {
        boxes.push_back(CornerGrid::Box{l, t, l + w, t + h});
        groups.push_back(group);
      }
    }
    CoverGrid grid;
    ASSERT_TRUE(grid.Build(boxes.data(), static_cast<int32_t>(boxes.size()), groups.data()));
    for (int q = 0; q < 60; ++q) {
      const CornerGrid::Box& near =
          boxes.empty()
              ? CornerGrid::Box{0, 0, 1, 1}
              : boxes[static_cast<size_t>(d.Int(0, static_cast<int32_t>(boxes.size()) - 1))];
      const int64_t x = d.OneIn(4) ? coordinate() : near.left + d.Int(-3, 3);
      const int64_t y = d.OneIn(4) ? coordinate() : near.bottom - d.Int(-3, 3);
      std::vector<int32_t> seen, expected;
      grid.EachHolding(x, y, [&](int32_t i) { seen.push_back(i); });
      for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i)
        if (CoverGrid::Holds(boxes[static_cast<size_t>(i)], x, y)) expected.push_back(i);
      ASSERT_EQ(seen, expected) << "query " << q;
      int32_t first = 0, end = 0;
      grid.CellOf(x, y, &first, &end);
      for (int32_t k = first; k < end; ++k) {
        const int32_t group = groups[static_cast<size_t>(grid.Listed(k))];
        const int32_t runEnd = grid.RunEnd(k);
        ASSERT_GT(runEnd, k);
        ASSERT_LE(runEnd, end);
        for (int32_t j = k; j < runEnd; ++j)
          ASSERT_EQ(groups[static_cast<size_t>(grid.Listed(j))], group);
        if (runEnd < end) {
          ASSERT_NE(groups[static_cast<size_t>(grid.Listed(runEnd))], group);
        }
      }
    }
  }
}

// Titles of both directions (vertical ones mostly) over a band of many
// overlapping sets of as many widths (wide ones, and a few a few pixels
// wide whose middle peak tops 100; now and then only those), each title within a few pixels of one
// set's left edge, middle or right edge, or anywhere across the band;
// sets sharing sides now and then, inverted ones, foreign blocks refusing
// the best sets, and the band near the edge of the coordinates scored by
// parts. The search that reads a cell's peaks nearest first must choose
// as the walks do, also when its storage is refused part way.
struct WideSetsPage : RootPage {
  explicit WideSetsPage(uint32_t seed) {
    Draw d(seed);
    const int64_t origin = d.OneIn(6) ? (int64_t{1} << 22) - d.Int(0, 6000) : d.Int(-3000, 3000);
    // Now and then a band of narrow sets alone.
    const bool narrow = d.OneIn(5);
    std::vector<QP_RECT_T> drawn;
    for (int n = d.OneIn(4) ? d.Int(2, 60) : d.Int(64, 220); n > 0; --n) {
      const int64_t left = origin + d.Int(0, narrow ? 200 : 3000);
      const int64_t width = narrow || d.OneIn(8) ? d.Int(0, 12) : d.Int(200, 6000);
      const int64_t top = origin + d.Int(0, 400);
      QP_RECT_T rect = Held(left, top, left + width, top + d.Int(300, 20000));
      if (!drawn.empty() && d.OneIn(8)) {
        rect = Pick(d, drawn);
        rect.top = static_cast<int32_t>(origin + d.Int(0, 400));
      }
      if (d.OneIn(40)) std::swap(rect.left, rect.right);
      drawn.push_back(rect);
      Add(d.OneIn(2) ? LN_VCOLUMNSET : LN_HCOLUMNSET, rect, 0);
    }
    std::vector<QP_RECT_T> titles;
    for (int n = d.Int(2, 40); n > 0; --n) {
      const QP_RECT_T& s = Pick(d, drawn);
      const int64_t edges[] = {s.left, (int64_t{s.left} + s.right) / 2, s.right};
      const int64_t x = d.OneIn(5) ? origin + d.Int(-500, 9000) : edges[d.Int(0, 2)] + d.Int(-6, 6);
      const int64_t y = int64_t{s.top} + d.Int(-40, 600);
      const int64_t w = d.Int(2, 40), h = d.Int(20, 300);
      const QP_RECT_T rect = Held(x - w / 2, y, x + w / 2 + d.Int(0, 1), y + h);
      titles.push_back(rect);
      Add(d.OneIn(3) ? LN_HTITLE : LN_VTITLE, rect, 0);
    }
    for (int n = d.Int(0, 12); n > 0; --n) {
      const QP_RECT_T& tr = Pick(d, titles);
      const int64_t x = int64_t{tr.right} + d.Int(1, 2000), y = int64_t{tr.top} + d.Int(-20, 20);
      Add(LN_VTEXTBLOCK, Held(x, y, x + d.Int(1, 8), y + d.Int(1, 8)), 0);
    }
  }
};

TEST(ArticleChoice, PeaksNearestFirstGiveTheChoicesOfTheWalks) {
  int64_t placed = 0;
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    SCOPED_TRACE(seed);
    WideSetsPage walked(seed), searched(seed);
    Xod2Sld literal, indexed;
    literal.literalForms = ds::kLiteralArticle;
    ASSERT_EQ(literal.GrowArticle(&walked.t), indexed.GrowArticle(&searched.t));
    ASSERT_EQ(literal.errorCode, indexed.errorCode);
    ASSERT_EQ(CompareSlots(walked.t, searched.t), "");
    for (int32_t i = 0; i < walked.t.count; ++i) {
      const uint16_t id = static_cast<uint16_t>(i);
      if (walked.t.IsLive(id) && walked.t.GetAt(id).kind() == LN_VTITLE &&
          walked.t.GetParentId(id) != 0)
        ++placed;
    }
    if (seed % 10 != 0) continue;
    for (int32_t n = 1; n <= 24; ++n) {
      SCOPED_TRACE(n);
      WideSetsPage refused(seed);
      const int64_t blocks = QP_LiveBlocks();
      QP_FailAfter(n, n % 2 == 0);
      Xod2Sld stage;
      const bool ok = stage.GrowArticle(&refused.t);
      QP_ClearFailure();
      EXPECT_TRUE(ok);
      EXPECT_EQ(QP_LiveBlocks(), blocks);
      ASSERT_EQ(CompareSlots(walked.t, refused.t), "");
    }
  }
  EXPECT_GT(placed, 10000);
}

}  // namespace
