// The orders the growth index is built on (the stable key sort, the
// candidate orders under both tie rules) against comparison sorts, and the
// extension's look-ahead bound against the walk on pages where the line
// that follows a candidate decides whether the candidate is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "layout/GrowthIndex.h"
#include "layout/NextXLtoTBfinder.h"
#include "layout/RankedOrder.h"
#include "layout/StableKeySort.h"
#include "support/Fixtures.h"
#include "support/GrowFixtures.h"

namespace {

using dstest::R;

// Keys of a few kinds: a narrow band with many ties, page coordinates,
// the ends of the 64-bit range, and keys over the whole range.
int64_t DrawKey(int kind, std::mt19937_64& rng) {
  switch (kind) {
    case 0:
      return std::uniform_int_distribution<int64_t>(-3, 3)(rng);
    case 1:
      return std::uniform_int_distribution<int64_t>(-70000, 70000)(rng);
    case 2: {
      const int64_t ends[] = {INT64_MIN, INT64_MIN + 1, -1, 0, INT64_MAX - 1, INT64_MAX};
      return ends[std::uniform_int_distribution<int>(0, 5)(rng)];
    }
    default:
      return static_cast<int64_t>(rng());
  }
}

TEST(StableKeySort, GivesTheOrderOfAStableComparisonSort) {
  std::mt19937_64 rng(5);
  for (int kind = 0; kind < 4; ++kind) {
    for (const int32_t n : {0, 1, 2, 31, 32, 33, 700, 5000}) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", n " + std::to_string(n));
      std::vector<std::pair<int64_t, int32_t>> records;  // key, place
      for (int32_t i = 0; i < n; ++i) records.emplace_back(DrawKey(kind, rng), i);
      std::vector<std::pair<int64_t, int32_t>> want = records;
      std::stable_sort(want.begin(), want.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<std::pair<int64_t, int32_t>> scratch(records.size());
      StableKeySort(records.data(), scratch.data(), n, [](const auto& r) { return r.first; });
      ASSERT_EQ(records, want);
    }
  }
}

// Both tie rules, with the candidates added in walk order (the growth
// index's way, sorted by key alone after the tie rule's order is set) and
// in no order (the comparison sort).
TEST(RankedOrder, SealGivesKeyThenTieRuleOrder) {
  std::mt19937_64 rng(11);
  for (const bool lastMetWins : {false, true}) {
    for (const bool walkOrder : {true, false}) {
      for (int kind = 0; kind < 4; ++kind) {
        for (const int32_t n : {1, 5, 40, 3000}) {
          SCOPED_TRACE(std::string(lastMetWins ? "last" : "first") + " met wins, " +
                       (walkOrder ? "walk order" : "shuffled") + ", kind " +
                       std::to_string(kind) + ", n " + std::to_string(n));
          struct Candidate {
            int64_t key;
            int32_t rank;
          };
          std::vector<Candidate> added;
          for (int32_t i = 0; i < n; ++i) added.push_back({DrawKey(kind, rng), i});
          if (!walkOrder) std::shuffle(added.begin(), added.end(), rng);
          RankedOrder order;
          ASSERT_TRUE(order.Reserve(n));
          for (const Candidate& c : added) order.Add(c.key, c.rank, static_cast<uint16_t>(c.rank));
          ASSERT_TRUE(order.Seal(lastMetWins));
          std::sort(added.begin(), added.end(), [&](const Candidate& a, const Candidate& b) {
            if (a.key != b.key) return a.key < b.key;
            return lastMetWins ? a.rank > b.rank : a.rank < b.rank;
          });
          ASSERT_EQ(order.Size(), n);
          for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(order.At(i).key, added[i].key) << i;
            ASSERT_EQ(order.At(i).rank, added[i].rank) << i;
            ASSERT_EQ(order.At(i).id, static_cast<uint16_t>(added[i].rank)) << i;
          }
        }
      }
    }
  }
}

// A block of three lines 20 px apart and a candidate one pitch below it.
// The candidate is refused when the line that follows it lies nearer than
// 0.7 of its distance from the block (centre less than 14 px below its
// own), taken otherwise. The extension bounds that line's centre by the
// lines before the fence of the candidate (the next line of its region);
// the line that follows may be another, nearer one among those, in the
// next column, so the bound must count every one of them and not the
// fence's line alone.
TEST(GrowthIndex, LookAheadBoundKeepsTheWalksAnswer) {
  struct Case {
    const char* name;
    int32_t belowTop;  // the next line of the candidate's region (12 px high)
    bool nextColumn;   // a 2 px line in the next column at top 72, centre 73 px
    bool taken;
  };
  const Case cases[] = {
      {"line below 1 px short of the threshold", 73, false, false},
      {"line below at the threshold", 74, false, true},
      {"line below far off", 100, false, true},
      {"nearer line in the next column, line below far off", 80, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XOD xod;
    SLD sld;
    dstest::XodBuilder xb(xod.tree);
    dstest::SldBuilder sb(sld.tree);
    const uint16_t block = sb.HBlock({48, 208, 368}, 12);  // lines at tops 0, 20, 40
    const int32_t belowBottom = c.belowTop + 12;
    const uint16_t region = xb.Region(XN_HREGION, R(0, 60, 200, belowBottom));
    const uint16_t candidate = xb.HLine(region, R(0, 60, 200, 72), 528, 96);
    xb.HLine(region, R(0, c.belowTop, 200, belowBottom),
             static_cast<uint16_t>(4 * (c.belowTop + belowBottom)), 96);
    if (c.nextColumn)
      xb.HLine(xb.Region(XN_HREGION, R(210, 72, 300, 74)), R(210, 72, 300, 74), 584, 96);
    GrowthIndex index;
    ASSERT_TRUE(index.Build(&xod.tree, &sld.tree));
    const uint16_t walked = NextHXLtoHTBfinder().Execute(&xod.tree, &sld.tree, block, nullptr);
    EXPECT_EQ(walked, c.taken ? candidate : uint16_t{65535});
    EXPECT_EQ(NextHXLtoHTBfinder().Execute(&xod.tree, &sld.tree, block, &index), walked);
  }
}

}  // namespace
