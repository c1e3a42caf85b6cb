// Column-set growth and article growth from their candidate lists, held
// against the walking forms on random SLD trees, slot for slot; and the
// grid under the lists against a plain scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "layout/CornerGrid.h"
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
// direction, a column wider than 16 bits, an odd rectangle, a stale
// titleColumnSet, and the whole page shifted far out.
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

// The grid reports every stored box that meets a span exactly once, for
// boxes of mixed sizes (a few huge, some empty) anywhere in the 32-bit
// plane widened.
TEST(CornerGrid, ReportsEveryMeetingBoxOnce) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    Draw d(seed);
    const int64_t spread = d.OneIn(3) ? int64_t{1} << 33 : d.Int(100, 5000);
    auto coordinate = [&]() {
      return static_cast<int64_t>(d.Int(0, 1 << 20)) * spread / (1 << 20) - spread / 2;
    };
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

}  // namespace
