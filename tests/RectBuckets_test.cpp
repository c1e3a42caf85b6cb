// Rectangle buckets against a plain scan of every stored rectangle, with
// the line grids linking each rectangle at its corner and into every cell
// it covers: which items a query meets (each once), on random sets mixing
// typical lines, lines up to several times the typical size (skewed or
// large characters), pictures, empty rectangles and coordinates at the
// ends of the 32-bit range; items reported gone are never visited again;
// a rectangle whose links cannot be had is not stored at all.
#include "layout/RectBuckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/QPMemory.h"

namespace {

const RectBuckets::Linking kLinkings[] = {RectBuckets::kAtCorner, RectBuckets::kInEveryCell};
const char* LinkingName(RectBuckets::Linking l) {
  return l == RectBuckets::kAtCorner ? "at corner" : "in every cell";
}

QP_RECT_T RandomRect(std::mt19937& rng, bool farOut) {
  std::uniform_int_distribution<int> kind(0, 9);
  const int k = kind(rng);
  const int64_t base = farOut ? INT32_MAX - 3000 : 0;
  std::uniform_int_distribution<int64_t> pos(farOut ? -3000 : 0, 2000);
  int64_t w = 40, h = 10;
  if (k < 5) {
    w = 30 + static_cast<int64_t>(rng() % 20);  // typical flat lines
    h = 8 + static_cast<int64_t>(rng() % 4);
  } else if (k < 7) {
    w = 30 + static_cast<int64_t>(rng() % 200);  // up to several times typical
    h = 8 + static_cast<int64_t>(rng() % 60);
  } else if (k == 7) {
    w = 8 + static_cast<int64_t>(rng() % 30);  // narrow
    h = 30 + static_cast<int64_t>(rng() % 150);
  } else if (k == 8) {
    w = 300 + static_cast<int64_t>(rng() % 900);  // pictures
    h = 300 + static_cast<int64_t>(rng() % 900);
  } else {
    w = static_cast<int64_t>(rng() % 3);  // empty or nearly so
    h = static_cast<int64_t>(rng() % 3);
  }
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const int64_t x = (farOut && rng() % 2 ? -base : base) + pos(rng);
  const int64_t y = base + pos(rng);
  return QP_RECT_T{clamp(x), clamp(y), clamp(x + w), clamp(y + h)};
}

TEST(RectBuckets, QueriesMeetExactlyWhatAPlainScanMeets) {
  for (RectBuckets::Linking linking : kLinkings) {
  SCOPED_TRACE(LinkingName(linking));
  std::mt19937 rng(20261225);
  for (int set = 0; set < 300; ++set) {
    const bool farOut = set % 3 == 2;
    const int n = 1 + static_cast<int>(rng() % 120);
    std::vector<QP_RECT_T> rects;
    for (int i = 0; i < n; ++i) rects.push_back(RandomRect(rng, farOut));
    RectBuckets buckets;
    ASSERT_TRUE(buckets.Init(rects.data(), n, n, linking));
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(buckets.Add(rects[i], static_cast<uint16_t>(i), 65535));
    std::vector<bool> gone(n, false);
    for (int q = 0; q < 40; ++q) {
      const QP_RECT_T span = RandomRect(rng, farOut);
      const QP_RECT_T near = RandomRect(rng, farOut);
      const int target = static_cast<int>(rng() % n);
      std::vector<int> visits(n, 0);
      const bool hit = buckets.AnyMeeting(span, near, [&](const RectBuckets::Item& it) {
        ++visits[it.id];
        if (gone[it.id]) {
          ADD_FAILURE() << "set " << set << ": item " << it.id << " visited after it left";
          return RectBuckets::kGone;
        }
        if (rng() % 8 == 0) {
          gone[it.id] = true;  // leaves for good during the query
          return RectBuckets::kGone;
        }
        return it.id == target ? RectBuckets::kHit : RectBuckets::kPass;
      });
      bool expectHit = false;
      for (int i = 0; i < n; ++i) {
        const bool meets = RectsMeet(rects[i], span);
        ASSERT_LE(visits[i], 1) << "set " << set << " item " << i;
        if (!meets) {
          ASSERT_EQ(visits[i], 0) << "set " << set << " item " << i;
        }
        // A query that ends early may leave items unvisited; one that does
        // not must have offered every item meeting the span and still here.
        if (meets && !gone[i] && i == target) expectHit = true;
      }
      if (!hit) {
        for (int i = 0; i < n; ++i) {
          if (RectsMeet(rects[i], span) && visits[i] == 0) {
            ASSERT_TRUE(gone[i]) << "set " << set << " item " << i << " missed";
          }
        }
      }
      ASSERT_EQ(hit, expectHit) << "set " << set << " query " << q;
    }
  }
  }
}

// The ids of the items a query meets, in ascending order, and the ids of
// the stored rectangles a plain scan finds meeting the span.
std::vector<int> MetIds(RectBuckets& buckets, const QP_RECT_T& span, const QP_RECT_T& near) {
  std::vector<int> met;
  buckets.AnyMeeting(span, near, [&](const RectBuckets::Item& it) {
    met.push_back(it.id);
    return RectBuckets::kPass;
  });
  std::sort(met.begin(), met.end());
  return met;
}
std::vector<int> PlainScan(const std::vector<QP_RECT_T>& stored, const QP_RECT_T& span) {
  std::vector<int> expected;
  for (size_t i = 0; i < stored.size(); ++i)
    if (RectsMeet(stored[i], span)) expected.push_back(static_cast<int>(i));
  return expected;
}

// A query reaches back only as far as the largest rectangle its grid holds
// so far: rectangles added after queries (wider or higher than any before,
// as lines placed while blocks grow) and after Clear must still be met.
TEST(RectBuckets, RectanglesAddedLaterAndAfterClearAreMet) {
  for (RectBuckets::Linking linking : kLinkings) {
  SCOPED_TRACE(LinkingName(linking));
  std::mt19937 rng(1225);
  for (int set = 0; set < 200; ++set) {
    const bool farOut = set % 4 == 3;
    std::vector<QP_RECT_T> sample;
    for (int i = 0; i < 40; ++i) sample.push_back(RandomRect(rng, farOut));
    RectBuckets buckets;
    ASSERT_TRUE(buckets.Init(sample.data(), static_cast<int32_t>(sample.size()), 200, linking));
    std::vector<QP_RECT_T> stored;
    for (int step = 0; step < 60; ++step) {
      if (step == 30) {
        buckets.Clear();
        stored.clear();
      }
      const QP_RECT_T r = RandomRect(rng, farOut);
      ASSERT_TRUE(buckets.Add(r, static_cast<uint16_t>(stored.size()), 65535));
      stored.push_back(r);
      for (int q = 0; q < 3; ++q) {
        const QP_RECT_T span = RandomRect(rng, farOut);
        ASSERT_EQ(MetIds(buckets, span, r), PlainScan(stored, span))
            << "set " << set << " step " << step;
      }
    }
  }
  }
}

// Rectangles larger than the line grids hold (pictures, tables, lines
// across the page, rectangles reaching past the sampled corners or across
// the whole 32-bit plane) go into a plain list while few and into a
// coarse grid once many (here about 60), and stay in the list when the
// sample plans no grid at all: every one meeting a span is still met,
// once, and none after Clear.
TEST(RectBuckets, LargeRectanglesAreMetWhereverTheyLie) {
  const QP_RECT_T kWhole{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  struct Layout {
    const char* name;
    int32_t sampleLines;  // typical lines in the sample (0: no grid)
    bool farOut;
  };
  const Layout layouts[] = {{"lines and pictures", 30, false},
                            {"near the 32-bit ends", 30, true},
                            {"no sample", 0, false}};
  for (RectBuckets::Linking linking : kLinkings) {
  SCOPED_TRACE(LinkingName(linking));
  std::mt19937 rng(5120);
  for (const Layout& layout : layouts) {
    for (int set = 0; set < 100; ++set) {
      std::vector<QP_RECT_T> sample;
      for (int i = 0; i < layout.sampleLines; ++i) {
        const int32_t x = static_cast<int32_t>(rng() % 4000);
        const int32_t y = static_cast<int32_t>(rng() % 4000);
        sample.push_back(QP_RECT_T{x, y, x + 40, y + 10});
      }
      std::vector<QP_RECT_T> stored;
      for (int i = 0; i < 80; ++i) {
        const int k = static_cast<int>(rng() % 10);
        QP_RECT_T r = RandomRect(rng, layout.farOut);
        if (k < 6) {
          const int32_t x = static_cast<int32_t>(rng() % 4000) - 1000;
          const int32_t y = static_cast<int32_t>(rng() % 4000) - 1000;
          r = QP_RECT_T{x, y, x + 100 + static_cast<int32_t>(rng() % 2000),
                        y + 60 + static_cast<int32_t>(rng() % 2000)};
        } else if (k == 6) {
          r = kWhole;
        }
        stored.push_back(r);
      }
      RectBuckets buckets;
      ASSERT_TRUE(buckets.Init(sample.data(), static_cast<int32_t>(sample.size()), 80, linking));
      for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_TRUE(buckets.Add(stored[i], static_cast<uint16_t>(i), 65535));
      for (int q = 0; q < 30; ++q) {
        QP_RECT_T span = RandomRect(rng, layout.farOut);
        if (q % 5 == 0) span.bottom = INT32_MAX;  // a strip to the page's end
        ASSERT_EQ(MetIds(buckets, span, span), PlainScan(stored, span))
            << layout.name << " set " << set << " query " << q;
      }
      buckets.Clear();
      const bool any = buckets.AnyMeeting(kWhole, kWhole, [](const RectBuckets::Item&) {
        return RectBuckets::kHit;
      });
      ASSERT_FALSE(any) << layout.name << " set " << set << ": met after Clear";
    }
  }
  }
}

// Lines about as high as wide fall on both sides of the flat/narrow split;
// when one side's rectangles fit the other grid's limits (here single
// characters, 3 by 12, beside lines of three, about 15 by 13, twice as
// many of the former), one grid holds both. Every query must still meet
// exactly what a plain scan meets, with items leaving during the queries,
// in both linkings, also with the two shapes in separate places (the grid
// is laid again over both ranges of corners) and far out in the plane.
TEST(RectBuckets, LinesOfBothShapesInOneGridAreMetExactly) {
  struct Layout {
    const char* name;
    int64_t narrowShiftX;  // where the single characters lie against the lines
    int64_t base;          // origin of the whole set
  };
  const Layout layouts[] = {{"mixed", 0, 0},
                            {"side by side", 5000, 0},
                            {"near the 32-bit end", 0, INT32_MAX - 9000}};
  for (RectBuckets::Linking linking : kLinkings) {
    SCOPED_TRACE(LinkingName(linking));
    for (const Layout& layout : layouts) {
      SCOPED_TRACE(layout.name);
      std::mt19937 rng(3012);
      for (int set = 0; set < 40; ++set) {
        std::vector<QP_RECT_T> rects;
        for (int i = 0; i < 150; ++i) {
          const bool single = i % 3 != 0;
          const int64_t x = layout.base + (single ? layout.narrowShiftX : 0) + rng() % 3000;
          const int64_t y = layout.base + rng() % 3000;
          const int64_t w = single ? 2 + rng() % 3 : 13 + rng() % 5;
          const int64_t h = single ? 11 + rng() % 3 : 12 + rng() % 3;
          rects.push_back(QP_RECT_T{static_cast<int32_t>(x), static_cast<int32_t>(y),
                                    static_cast<int32_t>(x + w), static_cast<int32_t>(y + h)});
        }
        const int n = static_cast<int>(rects.size());
        RectBuckets buckets;
        ASSERT_TRUE(buckets.Init(rects.data(), n, n, linking));
        for (int i = 0; i < n; ++i)
          ASSERT_TRUE(buckets.Add(rects[i], static_cast<uint16_t>(i), 65535));
        std::vector<bool> gone(n, false);
        for (int q = 0; q < 60; ++q) {
          const int64_t x = layout.base + rng() % (3000 + layout.narrowShiftX);
          const int64_t y = layout.base + rng() % 3000;
          const QP_RECT_T span{static_cast<int32_t>(x), static_cast<int32_t>(y),
                               static_cast<int32_t>(x + 1 + rng() % 80),
                               static_cast<int32_t>(y + 1 + rng() % 80)};
          std::vector<int> met;
          buckets.AnyMeeting(span, span, [&](const RectBuckets::Item& it) {
            EXPECT_FALSE(gone[it.id]) << "item " << it.id << " visited after it left";
            met.push_back(it.id);
            if (rng() % 6 == 0) {
              gone[it.id] = true;
              return RectBuckets::kGone;
            }
            return RectBuckets::kPass;
          });
          std::sort(met.begin(), met.end());
          std::vector<int> expected;
          for (int i = 0; i < n; ++i)
            if (RectsMeet(rects[i], span) && (!gone[i] || std::count(met.begin(), met.end(), i)))
              expected.push_back(i);
          ASSERT_EQ(met, expected) << "set " << set << " query " << q;
        }
      }
    }
  }
}

// A grid linking every covered cell takes more links as rectangles come:
// when they cannot be had, Add refuses the rectangle whole (no query meets
// it, none of its cells holds part of it) and later ones are stored as
// usual; nothing leaks.
TEST(RectBuckets, ARectangleWithoutRoomForItsLinksIsNotStored) {
  std::mt19937 rng(77);
  const int64_t before = QP_LiveBlocks();
  int refused = 0;
  {
    std::vector<QP_RECT_T> sample;
    for (int i = 0; i < 20; ++i) {
      const int32_t x = static_cast<int32_t>(rng() % 3000);
      const int32_t y = static_cast<int32_t>(rng() % 3000);
      sample.push_back(QP_RECT_T{x, y, x + 40, y + 10});
    }
    RectBuckets buckets;
    ASSERT_TRUE(buckets.Init(sample.data(), 20, 900, RectBuckets::kInEveryCell));
    std::vector<QP_RECT_T> stored;
    for (int i = 0; i < 900; ++i) {
      // Up to the largest size the grid holds, so that most lie in four
      // cells and the first links reserved run out soon.
      const int32_t x = static_cast<int32_t>(rng() % 3000);
      const int32_t y = static_cast<int32_t>(rng() % 3000);
      const QP_RECT_T r{x, y, x + 100 + static_cast<int32_t>(rng() % 60),
                        y + 25 + static_cast<int32_t>(rng() % 15)};
      const bool starved = i >= 400 && i < 800;
      if (starved) QP_FailAfter(1, true);
      const bool added = buckets.Add(r, static_cast<uint16_t>(i), 65535);
      QP_ClearFailure();
      ASSERT_TRUE(added || starved) << i;
      if (added) {
        stored.push_back(r);
      } else {
        stored.push_back(QP_RECT_T{0, 0, 0, 0});  // keeps ids and positions aligned
        ++refused;
      }
      for (int q = 0; q < 3; ++q) {
        const int32_t qx = static_cast<int32_t>(rng() % 3200) - 100;
        const int32_t qy = static_cast<int32_t>(rng() % 3200) - 100;
        const QP_RECT_T span{qx, qy, qx + static_cast<int32_t>(rng() % 400) + 1,
                             qy + static_cast<int32_t>(rng() % 400) + 1};
        ASSERT_EQ(MetIds(buckets, span, r), PlainScan(stored, span)) << "rectangle " << i;
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_EQ(QP_LiveBlocks(), before);
}

}  // namespace
