// The complex-block passes from their index of the root's blocks, held
// against the walking searches: the whole growth pass slot for slot on
// random second trees (both directions, both complex passes), the same
// with the index's storage refused, the index kept from the strict pass
// for the plain one against one built afresh, and whole pages of the
// shapes where complex blocks are most numerous.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/ComplexBlockIndex.h"
#include "layout/ComplexTextBlock.h"
#include "layout/NextSTBtoCTBfinder.h"
#include "layout/SLD.h"
#include "layout/TextLineTransfer.h"
#include "layout/Xod2Sld.h"
#include "pagenorm/XOD.h"
#include "platform/QPMemory.h"
#include "support/Fixtures.h"
#include "support/FormCompare.h"
#include "support/GrowFixtures.h"
#include "support/RandomDraw.h"
#include "support/SlotCompare.h"
#include "support/SyntheticPage.h"
#include "tree/IsSimilar.h"
#include "tree/PassForm.h"

namespace {

using dstest::CompareSlots;
using dstest::R;

// A first tree with its root only (nothing left to grow) and a second
// tree whose root holds the blocks line growth left: columns of blocks of
// one to three lines (bands of vertical ones), with gaps that continue
// the pitch or do not, lines of other sizes and short lines, blank lines
// with an all-zero box, lines touching or overlapping, headings of twice
// the size, character sizes near the tolerance's edge, blocks without
// lines, blocks already marked,
// repeated blocks, rects that are not their lines' union (zero, inverted,
// at the ends of the 32-bit range), columns that overlap, the whole page
// moved below zero, far out or near -2e9, and the kinds the passes pass over
// (pictures, tables, titles, headers with a block, now and then an
// article, which leaves the passes to the walks).
// With `longColumns`, one to three columns of 20 to 120 blocks each, whose
// lines carry any number of size samples (0 included, and sums past 16
// bits): complex blocks that absorb many blocks one after another.
struct ComplexPage {
  XOD xod;
  SLD sld;
  int blocks = 0;

  explicit ComplexPage(uint32_t seed, bool longColumns = false) {
    dstest::RandomDraw d(seed);
    dstest::XodBuilder xb(xod.tree);
    dstest::SldBuilder sb(sld.tree);
    LTree& t = sld.tree;
    const int32_t shift = d.OneIn(3)   ? 0
                          : d.OneIn(3) ? -d.Int(0, 6000)
                          : d.OneIn(2) ? (1 << 30) + d.Int(0, 9)
                                       : -2000000000 + d.Int(0, 9);
    const int direction = d.Int(0, 2);  // horizontal, vertical, both
    for (int part = 0; part < 2; ++part) {
      const bool vertical = part == 1;
      if ((direction == 0 && vertical) || (direction == 1 && !vertical)) continue;
      const int32_t columns = longColumns ? d.Int(1, 3) : d.Int(1, 16);
      const int32_t width = d.Int(12, 160);
      const int32_t gap = d.Int(-4, 24);
      const int32_t size = d.Int(3, 24);      // line height (width of a vertical line)
      // Lines touching each other, overlapping (a step under one size) or
      // apart.
      const int32_t pitch = d.OneIn(4)   ? size
                            : d.OneIn(5) ? size / 2 + d.Int(0, size)
                                         : size + d.Int(0, size);
      // Vertical lines run leftwards from `base`; now and then at or left of
      // 0, where the start search finds nothing.
      const int32_t base = shift + (d.OneIn(6) ? 0 : 100000);
      for (int32_t col = 0; col < columns; ++col) {
        const int32_t from = shift + col * (width + gap);  // extent across the lines
        // Along the reading direction: y downwards, or x leftwards (base - at).
        int32_t at = shift + d.Int(0, 3) * pitch;
        for (int n = longColumns ? d.Int(20, 120) : d.Int(1, 9); n > 0; --n) {
          const uint16_t kind = vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
          const uint16_t b = sb.Block(kind, R(0, 0, 0, 0), d.OneIn(10) ? 1 : 0);
          ++blocks;
          const int lines = d.OneIn(12) ? 0 : d.OneIn(8) ? d.Int(4, 6) : d.Int(1, 3);
          // Lines of the column's size, a quarter larger, or headings of
          // twice the size.
          // (Long columns: mostly the column's size, so that blocks merge.)
          const int32_t s = longColumns && !d.OneIn(10) ? size
                            : d.OneIn(8)               ? size + size / 4 + 1
                            : d.OneIn(12)              ? 2 * size
                                                       : size;
          // Character sizes near the edge of the size tolerance now and then.
          const int32_t sizeOff = d.OneIn(6) ? (d.OneIn(2) ? 3 : -3) : 0;
          for (int i = 0; i < lines; ++i) {
            const int32_t lo = from + (d.OneIn(4) ? d.Int(0, width / 2) : 0);
            const int32_t hi = from + width - (d.OneIn(4) ? d.Int(0, width / 2) : 0);
            const int32_t pos = vertical ? base - at : at;
            const uint32_t centre = static_cast<uint32_t>(pos) * 8u + static_cast<uint32_t>(s) * 4u +
                                    static_cast<uint32_t>(d.Int(0, 2));
            QP_RECT_T r = vertical ? R(pos, lo, pos + s, hi) : R(lo, pos, hi, pos + s);
            uint16_t c = static_cast<uint16_t>(centre);
            if (d.OneIn(12)) {  // a line of blanks
              r = R(0, 0, 0, 0);
              c = d.OneIn(2) ? 0 : c;
            }
            const uint16_t l =
                sb.Line(b, r, c, static_cast<uint16_t>(8 * s * (20 + sizeOff) / 20 + d.Int(-2, 2)));
            if (longColumns) {
              t.RecordPtr(l)->setLineSizeSamples(static_cast<uint8_t>(d.OneIn(4) ? 0 : d.Int(1, 255)));
              CalcTBfsct(&t, b);
            }
            at += pitch;
          }
          if (d.OneIn(15)) {
            LNODE odd = t.GetAt(b);
            const int32_t e = d.Int(0, 2);
            switch (d.Int(0, 4)) {
              case 0:
                odd.setRect(R(0, 0, 0, 0));
                break;
              case 1:  // inverted
                odd.setRect(R(from + width, at + size, from, at));
                break;
              case 2:  // across the whole range
                odd.setRect(R(INT32_MIN + e, at, INT32_MAX - e, d.OneIn(2) ? INT32_MAX : at + size));
                break;
              case 3:  // at the far end of the reading direction
                odd.setRect(vertical ? R(INT32_MIN, from, INT32_MIN + e, from + width)
                                     : R(from, INT32_MAX - e, from + width, INT32_MAX));
                break;
              default:  // the right edge at or left of 0
                odd.setRect(R(-size - e, from, -e, from + width));
            }
            t.SetAt(b, odd);
          }
          if (d.OneIn(10)) {  // the same block again
            const uint16_t twin = sb.Block(kind, t.GetAt(b).rect(), 0);
            for (uint16_t l = t.GetFirstChildId(b); t.IsLive(l); l = t.GetNextId(l)) {
              const LNODE line = t.GetAt(l);
              sb.Line(twin, line.rect(), line.centerLine(), line.fontSize());
            }
            ++blocks;
          }
          // The gap to the next block: the pitch (it continues), a little
          // off, or far.
          const int g = longColumns && !d.OneIn(12) ? 0 : d.Int(0, 5);
          at += g < 3 ? 0 : g == 3 ? d.Int(1, pitch / 3 + 1) : pitch * d.Int(1, 3);
        }
      }
    }
    const QP_RECT_T any = R(shift, shift, shift + d.Int(0, 900), shift + d.Int(0, 900));
    for (int n = d.Int(0, 3); n > 0; --n) {
      switch (d.Int(0, 4)) {
        case 0:
          sb.Region(d.OneIn(2) ? LN_PICTURE : LN_TABLE, any, static_cast<uint16_t>(n));
          break;
        case 1:
          sb.Block(d.OneIn(2) ? LN_HTITLE : LN_VTITLE, any);
          break;
        case 2: {
          const uint16_t header = sb.Node(d.OneIn(2) ? LN_HEADER : LN_FOOTER, any);
          const uint16_t hb = sb.Block(LN_HTEXTBLOCK, R(0, 0, 0, 0), 0, 0, header);
          sb.Line(hb, any, 40, 80);
          break;
        }
        case 3:
          if (d.OneIn(4)) sb.Node(LN_ARTICLE, any);
          break;
        default:
          break;
      }
    }
    // Growth puts every new block first below the root; mix the order.
    for (int n = d.Int(0, blocks); n > 0; --n) {
      uint16_t c = t.GetFirstChildId(0);
      for (int k = d.Int(0, blocks); k > 0 && t.IsLive(t.GetNextId(c)); --k) c = t.GetNextId(c);
      t.MoveFirstBelow(c, 0);
    }
  }
};

bool Grow(ComplexPage& p, uint32_t forms) {
  Xod2Sld stage;
  stage.literalForms = forms;
  return stage.GrowTextBlock(&p.xod.tree, &p.sld.tree);
}

int RootBlocks(const LTree& t) {
  int n = 0;
  for (uint16_t c = t.GetFirstChildId(0); t.IsLive(c); c = t.GetNextId(c)) {
    const uint16_t k = t.GetAt(c).kind();
    n += k == LN_HTEXTBLOCK || k == LN_VTEXTBLOCK ? 1 : 0;
  }
  return n;
}

// Lines of the root's longest text block.
int LongestBlock(const LTree& t) {
  int longest = 0;
  for (uint16_t c = t.GetFirstChildId(0); t.IsLive(c); c = t.GetNextId(c)) {
    int n = 0;
    for (uint16_t l = t.GetFirstChildId(c); t.IsLive(l); l = t.GetNextId(l)) ++n;
    longest = std::max(longest, n);
  }
  return longest;
}

TEST(ComplexBlockIndex, WholePassMatchesTheWalksSlotForSlot) {
  struct Case {
    const char* name;
    bool longColumns;
    uint32_t pages;
    int leastAbsorbed;
    int leastLongest;  // lines of the longest complex block of all pages
  };
  for (const Case& k : {Case{"many short columns", false, 2500, 20000, 20},
                        Case{"long columns", true, 300, 8000, 60}}) {
    SCOPED_TRACE(k.name);
    int absorbed = 0, longest = 0;
    for (uint32_t seed = 1; seed <= k.pages; ++seed) {
      SCOPED_TRACE(seed);
      ComplexPage walked(seed, k.longColumns), indexed(seed, k.longColumns);
      ASSERT_TRUE(Grow(walked, ds::kLiteralComplexBlock));
      ASSERT_TRUE(Grow(indexed, ds::kLiteralNone));
      ASSERT_EQ(CompareSlots(walked.sld.tree, indexed.sld.tree), "");
      absorbed += walked.blocks - RootBlocks(walked.sld.tree);
      longest = std::max(longest, LongestBlock(walked.sld.tree));
    }
    EXPECT_GT(absorbed, k.leastAbsorbed) << "the pages must have blocks to merge";
    EXPECT_GE(longest, k.leastLongest) << "complex blocks must grow long";
  }
}

// The index's two searches against a scan of all its blocks: every open
// block at or beyond the bound that meets the span and whose first centre
// lies in the window (or whose reach holds the centre) is tried, in the
// preferred order, and no block outside the window or the reach. Queries
// put the centre and the window's ends on the blocks' own reach ends and
// first centres, and one step off, where a search that passes over a list
// or a run too early loses a block.
TEST(ComplexBlockIndex, SearchesTryEveryBlockOfTheirWindow) {
  int tried = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    ComplexPage page(seed, seed % 3 == 0);
    for (const bool vertical : {false, true}) {
      ComplexBlockIndex index;
      if (!index.Build(&page.sld.tree, vertical)) continue;
      // All blocks, by a search that reads them all and takes none.
      std::vector<ComplexBlockIndex::Block> all;
      index.FirstAcceptedNear(vertical ? INT32_MAX : INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN,
                              INT32_MAX, [&](ComplexBlockIndex::Block& b) {
                                all.push_back(b);
                                return false;
                              });
      if (all.empty()) continue;
      dstest::RandomDraw d(seed * 7u + (vertical ? 1u : 0u));
      for (int n = d.Int(0, static_cast<int>(all.size()) / 4); n > 0; --n) {
        const ComplexBlockIndex::Block& b = all[static_cast<size_t>(d.Int(0, static_cast<int>(all.size()) - 1))];
        index.Close(b.id);
      }
      std::vector<uint8_t> closed(65536, 0);
      index.FirstAcceptedNear(vertical ? INT32_MAX : INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN,
                              INT32_MAX, [&](ComplexBlockIndex::Block& b) {
                                closed[b.id] = 2;  // still open
                                return false;
                              });
      // A value a step or two off an edge, held within 32 bits.
      auto step = [](int32_t v, int32_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN, INT32_MAX));
      };
      auto pick = [&] { return all[static_cast<size_t>(d.Int(0, static_cast<int>(all.size()) - 1))]; };
      for (int q = 0; q < 60; ++q) {
        const ComplexBlockIndex::Block at = pick(), over = pick();
        const int32_t off = d.Int(-1, 1);
        const bool reaching = d.OneIn(2);
        const int32_t centre = step(d.OneIn(2) ? at.reachLo : at.reachHi, off);
        const int32_t centreLo = static_cast<int32_t>(at.firstCentre) + (d.OneIn(2) ? 0 : off);
        const int32_t centreHi =
            d.OneIn(3) ? centreLo + d.Int(0, 40) : static_cast<int32_t>(pick().firstCentre) + off;
        // Bound: before everything, or at some block's edge.
        const int32_t bound = d.OneIn(3) ? (vertical ? INT32_MAX : INT32_MIN)
                                         : static_cast<int32_t>(vertical ? -over.key : over.key);
        const int32_t spanLo = d.OneIn(4) ? INT32_MIN : step(over.lo, d.Int(-2, 2));
        const int32_t spanHi = d.OneIn(4) ? INT32_MAX : step(over.hi, d.Int(-2, 2));
        const int64_t key = vertical ? -static_cast<int64_t>(bound) : bound;
        auto holds = [&](const ComplexBlockIndex::Block& b) {
          return reaching ? b.reachLo <= centre && centre <= b.reachHi
                          : centreLo <= b.firstCentre && b.firstCentre <= centreHi;
        };
        std::vector<uint16_t> expected;
        for (const ComplexBlockIndex::Block& b : all) {
          const bool meets = std::min<int64_t>(b.lo, b.hi) <= std::max(spanLo, spanHi) &&
                             std::max<int64_t>(b.lo, b.hi) >= std::min(spanLo, spanHi);
          if (closed[b.id] == 2 && b.key >= key && meets && holds(b)) expected.push_back(b.id);
        }
        std::vector<ComplexBlockIndex::Block> seen;
        auto record = [&](ComplexBlockIndex::Block& b) {
          seen.push_back(b);
          return false;
        };
        const uint16_t found =
            reaching ? index.FirstAcceptedReaching(bound, spanLo, spanHi, centre, record)
                     : index.FirstAcceptedNear(bound, spanLo, spanHi, centreLo, centreHi, record);
        ASSERT_EQ(found, ds::kNoNode);
        for (size_t k = 0; k < seen.size(); ++k) {
          ASSERT_TRUE(holds(seen[k]) && closed[seen[k].id] == 2 && seen[k].key >= key) << "query " << q;
          if (k > 0) {
            ASSERT_TRUE(seen[k - 1].key != seen[k].key ? seen[k - 1].key < seen[k].key
                                                       : seen[k - 1].rank > seen[k].rank)
                << "query " << q << ": out of order";
          }
        }
        for (const uint16_t id : expected) {
          ASSERT_TRUE(std::any_of(seen.begin(), seen.end(),
                                  [id](const ComplexBlockIndex::Block& b) { return b.id == id; }))
              << "query " << q << (reaching ? ", reaching centre " : ", window from ")
              << (reaching ? centre : centreLo) << ": block " << id << " not tried";
        }
        tried += static_cast<int>(expected.size());
      }
    }
  }
  EXPECT_GT(tried, 20000) << "the queries must find blocks";
}

// With any one request of the index refused, the passes walk instead and
// give the same tree, and nothing is left allocated.
TEST(ComplexBlockIndex, WalksWhenItsStorageCannotBeHad) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    ComplexPage walked(seed);
    ASSERT_TRUE(Grow(walked, ds::kLiteralComplexBlock));
    ComplexPage counted(seed);
    QP_ResetCounters();
    ASSERT_TRUE(Grow(counted, ds::kLiteralNone));
    const int64_t requests = QP_AllocationCount();
    ASSERT_GT(requests, 0);
    for (int32_t n = 1; n <= requests; ++n) {
      ComplexPage refused(seed);
      const int64_t blocks = QP_LiveBlocks();
      QP_FailAfter(n, false);
      const bool ok = Grow(refused, ds::kLiteralNone);
      QP_ClearFailure();
      ASSERT_TRUE(ok);
      EXPECT_EQ(QP_LiveBlocks(), blocks);
      ASSERT_EQ(CompareSlots(walked.sld.tree, refused.sld.tree), "")
          << "seed " << seed << ", request " << n;
    }
  }
}

int LineCount(const LTree& t, uint16_t block) {
  int n = 0;
  for (uint16_t l = t.GetFirstChildId(block); t.IsLive(l); l = t.GetNextId(l)) ++n;
  return n;
}

// What an index gives a pass: its open blocks in the preferred order with
// every field the tests read (not the ranks, whose values may differ while
// ordering alike), then the blocks its start search returns, in turn
// (closing each, which uses the index up).
std::string Contents(ComplexBlockIndex& index, bool vertical) {
  std::string out;
  auto put = [&out](int64_t v) { out += std::to_string(v) + ","; };
  index.FirstAcceptedNear(vertical ? INT32_MAX : INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN,
                          INT32_MAX, [&](ComplexBlockIndex::Block& b) {
                            for (const int64_t v :
                                 {b.key, int64_t{b.id}, int64_t{b.lo}, int64_t{b.hi},
                                  int64_t{b.firstLo}, int64_t{b.firstHi}, int64_t{b.fontSize},
                                  int64_t{b.pitch}, int64_t{b.firstCentre}, int64_t{b.reachLo},
                                  int64_t{b.reachHi}, int64_t{b.lineCount}, int64_t{b.lastLine},
                                  int64_t{b.hasLine}})
                              put(v);
                            out += "\n";
                            return false;
                          });
  out += "starts:";
  for (uint16_t b = index.Start(nullptr); b != ds::kNoNode; b = index.Start(nullptr)) {
    put(b);
    index.Close(b);
  }
  return out;
}

// The index kept from the strict pass and reopened for the plain one holds
// what one built afresh for the plain pass holds: the absorbed blocks gone,
// the grown ones with their new extent, size, lines, pitch and reach, in
// the same order. Now and then the last line of a grown block is moved to
// another grown block behind the index's back: both must be taken from
// their lines again.
TEST(ComplexBlockIndex, ReopenedIndexHoldsWhatAFreshOneHolds) {
  int grown = 0, moved = 0;
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    SCOPED_TRACE(seed);
    ComplexPage page(seed, seed % 3 == 0);
    LTree& t = page.sld.tree;
    for (const bool vertical : {false, true}) {
      const uint16_t kind = vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
      std::vector<int> before(65536, -1);
      for (uint16_t c = t.GetFirstChildId(0); t.IsLive(c); c = t.GetNextId(c))
        before[c] = LineCount(t, c);
      ComplexBlockIndex kept;
      if (!kept.Build(&t, vertical)) continue;
      for (uint16_t b = kept.Start(&t); b != ds::kNoNode; b = kept.Start(&t)) {
        if (vertical)
          GrowComplexVTextBlock(&t, b, true, &kept);
        else
          GrowComplexHTextBlock(&t, b, true, &kept);
      }
      std::vector<uint16_t> grownIds;
      for (uint16_t c = t.GetFirstChildId(0); t.IsLive(c); c = t.GetNextId(c)) {
        LNODE n = t.GetAt(c);
        if (n.kind() != kind) continue;
        n.setMark(0);
        t.SetAt(c, n);
        if (LineCount(t, c) != before[c]) grownIds.push_back(c);
      }
      grown += static_cast<int>(grownIds.size());
      if (grownIds.size() >= 2 && seed % 4 == 0) {
        const uint16_t line = t.GetLastChildId(grownIds[0]);
        if (t.GetFirstChildId(grownIds[0]) != line && t.MoveLastBelow(line, grownIds[1]) != 0)
          ++moved;
      }
      ASSERT_TRUE(kept.Reopen(&t));
      ComplexBlockIndex fresh;
      ASSERT_TRUE(fresh.Build(&t, vertical));
      ASSERT_EQ(Contents(kept, vertical), Contents(fresh, vertical)) << (vertical ? "vertical" : "");
    }
  }
  EXPECT_GT(grown, 1000) << "blocks must absorb others";
  EXPECT_GT(moved, 20) << "lines must be moved behind the index's back";
}

// Whole pages in grow mode: the benchmark's shapes with the most complex
// blocks (many columns of one- to three-character lines with header and
// footer bands and a small table, bands of short vertical lines, a region
// per vertical line, thin type, blank lines, narrow columns, mixed pages)
// at about 1500 nodes, each also with a few other seeds and line pitches.
TEST(ComplexBlockIndex, SlowShapesGiveTheSameBytes) {
  int pages = 0;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const std::string name = family.name;
    if (name.compare(0, 5, "slow ") != 0 && name != "blank lines" && name != "narrow columns" &&
        name != "mixed" && name != "bands")
      continue;
    for (uint32_t variant = 0; variant < 4; ++variant) {
      dstest::PageShape shape = dstest::SizedShape(family, 1500);
      shape.seed += variant;
      shape.linePitch += static_cast<int32_t>(variant % 2) * shape.charHeight / 3;
      const dstest::SyntheticPage page = dstest::MakePage(shape);
      SCOPED_TRACE(name + ", variant " + std::to_string(variant));
      const uint16_t options = shape.hangul ? OPTION_KOREAN_WORDS : 0;
      const dstest::FormRun indexed = dstest::RunWithForms(
          page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralNone);
      const dstest::FormRun literal =
          dstest::RunWithForms(page.nodes, page.width, page.height, page.resolution, options,
                               ds::kLiteralComplexBlock);
      ASSERT_EQ(indexed.code, DS_OK);
      ASSERT_EQ(dstest::CompareRuns(literal, indexed), "");
      ++pages;
    }
  }
  EXPECT_GE(pages, 32);
}

// The shapes where the absorptions weigh most, at about 8000 nodes: long
// complex blocks (touching lines), bands of tiny vertical lines with
// headings of another size (reaches of many widths), columns over a row of
// pictures, coordinates near the lowest values (centres that wrap), pictures
// and blank lines between the lines, many short columns.
TEST(ComplexBlockIndex, LargerSlowPagesGiveTheSameBytes) {
  int pages = 0;
  for (const dstest::PageShape& family : dstest::BenchFamilies()) {
    const std::string name = family.name;
    if (name != "slow touching lines" && name != "slow vertical headings" &&
        name != "slow picture row" && name != "slow far coordinates" &&
        name != "slow picture breaks" && name != "slow short lines")
      continue;
    SCOPED_TRACE(name);
    const dstest::SyntheticPage page = dstest::MakePage(dstest::SizedShape(family, 8000));
    const uint16_t options = family.hangul ? OPTION_KOREAN_WORDS : 0;
    const dstest::FormRun indexed = dstest::RunWithForms(
        page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralNone);
    const dstest::FormRun literal = dstest::RunWithForms(
        page.nodes, page.width, page.height, page.resolution, options, ds::kLiteralComplexBlock);
    ASSERT_EQ(indexed.code, DS_OK);
    ASSERT_EQ(dstest::CompareRuns(literal, indexed), "");
    ++pages;
  }
  EXPECT_EQ(pages, 6);
}

// A one-line complex block takes a candidate only from a centre inside the
// candidate's reach: every step the tests pass, at the edges of the
// tolerances, for candidates with a pitch and of one line (then for every
// complex size near the candidate's), both directions.
TEST(OneLineReach, HoldsEveryCentreTheTestsCanPass) {
  const int32_t first = 30000;  // the candidate's first centre
  auto holds = [&](uint16_t pitch, uint16_t size, int32_t step) {
    for (const bool vertical : {false, true}) {
      int32_t lo = 0, hi = -1;
      if (!OneLineReach(static_cast<uint16_t>(first), pitch, size, vertical, lo, hi)) return false;
      const int32_t centre = vertical ? first + step : first - step;
      if (centre < lo || centre > hi) return false;
    }
    return true;
  };
  std::vector<int32_t> pitches;
  for (int32_t p = 1; p <= 2000; ++p) pitches.push_back(p);
  for (int32_t p : {4095, 9999, 32767, 40000, 65535}) pitches.push_back(p);
  for (const int32_t p : pitches) {
    for (int32_t step = p * 4 / 5 - 2; step <= p * 6 / 5 + 2; ++step) {
      if (!IsSimilar(step, p, 0.15f)) continue;
      ASSERT_TRUE(holds(static_cast<uint16_t>(p), 0, step)) << "pitch " << p << ", step " << step;
    }
  }
  std::vector<int32_t> sizes;
  for (int32_t f = 0; f <= 300; ++f) sizes.push_back(f);
  for (int32_t f : {1000, 4099, 30000, 65535}) sizes.push_back(f);
  for (const int32_t f : sizes) {
    for (int32_t complex = f * 4 / 5 - 2; complex <= f * 5 / 4 + 2; ++complex) {
      if (complex < 0 || complex > 65535 || !IsSimilar(f, complex, 0.15f)) continue;
      // The edges of the step's tolerance around this size.
      for (const int32_t edge : {complex / 2, complex + complex / 2}) {
        for (int32_t step = edge - 3; step <= edge + 3; ++step) {
          if (!IsSimilar(step, complex, 0.5f)) continue;
          ASSERT_TRUE(holds(0, static_cast<uint16_t>(f), step))
              << "size " << f << ", complex size " << complex << ", step " << step;
        }
      }
    }
  }
  int32_t lo = 0, hi = 0;
  EXPECT_FALSE(OneLineReach(100, 0, 0, false, lo, hi)) << "no size passes against size 0";
}

}  // namespace
