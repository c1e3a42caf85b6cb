// The header and footer decision with its events put in order by the radix
// sort and its clusters scanned by a count of open items, held against the
// qsort and open-list form on random pages, slot for slot: many regions on
// a few edge coordinates (ties of coordinate and edge), heights about the
// cluster limits, separator pictures, rectangles whose low 16 bits wrap,
// inverted and all-zero boxes, pages far out in negative or 32-bit-extreme
// coordinates, both modes; and the sort's scratch storage refused.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "layout/HFApartor.h"
#include "layout/Xod2Sld.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/LayoutFixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "tree/PassForm.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

int32_t Clamp(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// A page of `seed`: the same regions every time it is built.
std::unique_ptr<dstest::TwoTrees> MakePage(uint32_t seed) {
  auto t = std::make_unique<dstest::TwoTrees>();
  dstest::RandomDraw d(seed);
  const int64_t shift = d.OneIn(5) ? (d.OneIn(2) ? -d.Int(1000, 2000000000) : INT32_MAX - 3000)
                                   : 0;
  // Edges come from a few rows, so that many events share a coordinate.
  const int32_t rows = d.OneIn(2) ? d.Int(1, 4) : d.Int(5, 200);
  const int32_t step = d.Int(1, 40);
  const int32_t count = d.OneIn(25) ? d.Int(1030, 1300) : d.Int(0, 60);
  auto rect = [&](int32_t left, int32_t top, int32_t w, int32_t h) {
    return R(Clamp(left + shift), Clamp(top + shift), Clamp(int64_t{left} + w + shift),
             Clamp(int64_t{top} + h + shift));
  };
  if (!d.OneIn(4)) t->TextRegion(rect(0, 0, 1000, 1000), 0);  // the body
  for (int32_t i = 1; i <= count; ++i) {
    QP_RECT_T r{};
    const int32_t kind = d.Int(0, 9);
    const int32_t row = d.Int(0, rows - 1) * step;
    const int32_t top = d.OneIn(2) ? row : 1000 - row - d.Int(0, 60);
    const int32_t heights[] = {0, 1, 48, 49, 50, 58, 59, 60, d.Int(0, 300)};
    const int32_t h = heights[d.Int(0, 8)];
    const int32_t w = d.OneIn(3) ? d.Int(790, 1000) : d.Int(0, 300);
    switch (d.Int(0, 11)) {
      case 0:
        r = d.OddRect(true);
        break;
      case 1:  // low 16 bits of the top near the end, of the bottom past it
        r = rect(d.Int(0, 500), 65535 - d.Int(0, 3) - static_cast<int32_t>(shift),
                 w, d.Int(1, 6));
        break;
      default:
        r = rect(d.Int(-10, 500), top, w, h);
    }
    const int32_t index = d.OneIn(10) ? d.Int(0, count) : i;
    if (kind <= 3) {
      t->X(dstest::XRegion(XN_PICTURE, r, index));
    } else if (kind == 4) {
      t->X(dstest::XRegion(XN_TABLE, r, index));
    } else {
      t->TextRegion(r, index, 1, kind == 9);
    }
  }
  return t;
}

std::string HeaderFooterFields(const HFApartor& a) {
  // Appended piece by piece: chains of string sums draw a false overlap
  // warning from the optimiser of some compilers.
  std::string s;
  auto add = [&s](const char* text, int32_t v) {
    s += text;
    s += std::to_string(v);
  };
  auto rect = [&add](const char* name, const QP_RECT_T& r) {
    add(name, r.left);
    add(",", r.top);
    add(",", r.right);
    add(",", r.bottom);
  };
  add("found ", a.hfFound);
  rect(" header ", a.GetHBound());
  rect(" footer ", a.GetFBound());
  s += " states";
  for (int32_t i = 0; i < a.items.count; ++i) add(" ", a.items[i].state);
  return s;
}

TEST(HeaderFooterForms, RadixSortAndOpenCountGiveTheMarksOfTheLiteralForm) {
  int found = 0;
  for (uint32_t seed = 1; seed <= 2500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const uint16_t mode = static_cast<uint16_t>(seed & 1u);
    {
      auto lit = MakePage(seed);
      auto idx = MakePage(seed);
      HFApartor a, b;
      a.literalForms = ds::kLiteralHeaderFooter;
      const bool ra = a.Execute(&lit->xod, mode);
      const bool rb = b.Execute(&idx->xod, mode);
      ASSERT_EQ(ra, rb);
      ASSERT_EQ(HeaderFooterFields(a), HeaderFooterFields(b));
      ASSERT_EQ(CompareSlots(lit->xod, idx->xod), "");
      if (a.hfFound != 0) ++found;
    }
    auto lit = MakePage(seed);
    auto idx = MakePage(seed);
    Xod2Sld sa, sb;
    sa.options = sb.options = mode;
    sa.literalForms = ds::kLiteralHeaderFooter;
    ASSERT_EQ(sa.ApartHeaderFooter(&lit->xod, &lit->sld), sb.ApartHeaderFooter(&idx->xod, &idx->sld));
    ASSERT_EQ(sa.errorCode, sb.errorCode);
    ASSERT_EQ(CompareSlots(lit->xod, idx->xod), "");
    ASSERT_EQ(CompareSlots(lit->sld, idx->sld), "");
  }
  EXPECT_GT(found, 800) << "most pages should have a header or a footer";
}

// Every request of the indexed form refused in turn, the sort's scratch
// among them: a run either fails with code 2 or gives the trees of an
// undisturbed literal run.
TEST(HeaderFooterForms, RefusedStorageGivesTheLiteralResultOrCodeTwo) {
  int swept = 0;
  for (uint32_t seed = 1; swept < 6 && seed < 500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto want = MakePage(seed);
    Xod2Sld literal;
    literal.options = seed & 1u;
    literal.literalForms = ds::kLiteralHeaderFooter;
    ASSERT_TRUE(literal.ApartHeaderFooter(&want->xod, &want->sld));
    if (want->sld.count < 3) continue;  // neither header nor footer
    ++swept;
    const int runs = dstest::SweepAfterSetup(
        [seed]() { return MakePage(seed); },
        [&](dstest::TwoTrees& t) {
          Xod2Sld stage;
          stage.options = seed & 1u;
          if (!stage.ApartHeaderFooter(&t.xod, &t.sld)) return stage.errorCode;
          EXPECT_EQ(CompareSlots(want->xod, t.xod), "");
          EXPECT_EQ(CompareSlots(want->sld, t.sld), "");
          return 0;
        });
    EXPECT_GE(runs, 3);
  }
  EXPECT_EQ(swept, 6);
}

}  // namespace
