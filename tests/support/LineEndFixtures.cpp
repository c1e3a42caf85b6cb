#include "support/LineEndFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/Fixtures.h"
#include "support/RestoreFixtures.h"

namespace dstest {

namespace {

int64_t Pick(std::mt19937& rng, int64_t lo, int64_t hi) {
  return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
}
bool Chance(std::mt19937& rng, int percent) { return Pick(rng, 0, 99) < percent; }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Font sizes in eighths: windows of 1 pixel (0 to 31), similar pairs
// (96, 100, 104), ordinary sizes and the largest one; 0 is similar to
// nothing.
constexpr uint16_t kSizes[] = {0, 8, 12, 16, 24, 32, 40, 96, 100, 104, 160, 400, 800, 65535};
// Leading and trailing characters: letters and digits (ASCII and full
// width), and marks that are neither.
constexpr uint16_t kCodes[] = {'a', 'Z', '5', 0xFF11, '-', '(', 0x2022, 0x3000, '.'};

// Where the column lies along the line direction.
enum class Reach { kPage, kOrigin, kWrap, kNegative, kWide, kHuge };

struct ColumnPlan {
  Reach reach;
  int64_t base;   // around here the heads gather
  int64_t width;  // typical line length
  std::vector<int64_t> headAnchors, tailAnchors;
};

ColumnPlan PlanColumn(std::mt19937& rng) {
  ColumnPlan p;
  const int64_t r = Pick(rng, 0, 99);
  p.reach = r < 40 ? Reach::kPage : r < 48 ? Reach::kOrigin : r < 65 ? Reach::kWrap
          : r < 80 ? Reach::kNegative : r < 90 ? Reach::kWide : Reach::kHuge;
  switch (p.reach) {
    case Reach::kPage: p.base = Pick(rng, 0, 3000); break;
    // Heads at 0 or 65536, where the 16-bit mean is 0.
    case Reach::kOrigin: p.base = Chance(rng, 70) ? 0 : 65536; break;
    case Reach::kWrap: p.base = Pick(rng, 65535 - 600, 65535 + 100); break;
    case Reach::kNegative: p.base = Pick(rng, -400, 50); break;
    case Reach::kWide: p.base = Pick(rng, -100, 1000); break;
    case Reach::kHuge: {
      const int64_t bases[] = {INT32_MIN + 10, -(int64_t{1} << 20), 100000, int64_t{1} << 24,
                               INT32_MAX - 3000};
      p.base = bases[Pick(rng, 0, 4)] + Pick(rng, 0, 500);
      break;
    }
  }
  p.width = p.reach == Reach::kWide ? Pick(rng, 60000, 70000) : Pick(rng, 20, 1500);
  const int64_t anchors = Pick(rng, 1, 3);
  for (int64_t i = 0; i < anchors; ++i) {
    const int64_t a = i == 0 && p.reach == Reach::kOrigin ? p.base
                                                          : p.base + Pick(rng, -2, 2) * Pick(rng, 0, 60);
    p.headAnchors.push_back(a);
    p.tailAnchors.push_back(a + p.width + Pick(rng, -2, 2) * Pick(rng, 0, 60));
  }
  return p;
}

QP_RECT_T Span(bool vertical, int64_t head, int64_t tail, int64_t across) {
  const int32_t h = Clamp32(head), t = Clamp32(tail);
  const int32_t a = Clamp32(across), b = Clamp32(across + 10);
  return vertical ? R(a, h, b, t) : R(h, a, t, b);
}

// Characters of a line from `head` to `tail`: possibly an empty one first
// and last (skipped by the search for the visible ones), a leading one
// ending a little after the head, a trailing one starting a little before
// the tail.
void AddChars(RestoreBuilder& b, std::mt19937& rng, uint16_t line, bool vertical, int64_t head,
              int64_t tail, int64_t across) {
  const auto code = [&] { return kCodes[Pick(rng, 0, std::size(kCodes) - 1)]; };
  const int64_t n = Pick(rng, 0, 3);
  if (n == 0) return;
  if (Chance(rng, 20)) b.Char(line, ' ', R(0, 0, 0, 0));
  b.Char(line, code(), Span(vertical, head, head + Pick(rng, 0, 30), across));
  if (n >= 2) b.Char(line, code(), Span(vertical, tail - Pick(rng, 0, 30), tail, across));
  if (n >= 3 || Chance(rng, 20)) b.Char(line, ' ', R(0, 0, 0, 0));
}

bool AddColumn(RestoreBuilder& b, std::mt19937& rng) {
  const bool vertical = Chance(rng, 40);
  const ColumnPlan plan = PlanColumn(rng);
  const bool costly = plan.reach == Reach::kWide || plan.reach == Reach::kHuge;
  // A long column: many blocks of many short lines whose ends fall on a
  // coarse grid (ties in and across windows), blank lines with an
  // all-zero box among them (drawn from a generator of their own, so
  // that the other columns stay as they were).
  const bool longColumn = plan.reach == Reach::kPage && plan.width % 10 == 0;
  std::mt19937 own(static_cast<uint32_t>(plan.base * 131 + plan.width));
  std::mt19937& g = longColumn ? own : rng;
  const uint16_t textKind = vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
  const uint16_t column = b.Node(0, vertical ? LN_VCOLUMN : LN_HCOLUMN, R(0, 0, 0, 0));
  const int64_t blocks = longColumn ? Pick(g, 6, 14) : Pick(g, 1, costly ? 3 : 5);
  int64_t across = 0;
  for (int64_t k = 0; k < blocks; ++k) {
    const int64_t r = Pick(g, 0, 99);
    // The first block always takes part, so every column sweeps.
    uint16_t kind = LN_PICTURE;
    if (k == 0 || r < 80) kind = textKind;
    else if (r < 88) kind = vertical ? LN_HTEXTBLOCK : LN_VTEXTBLOCK;
    else if (r < 95) kind = vertical ? LN_VTITLE : LN_HTITLE;
    const uint16_t size = kSizes[Pick(g, k == 0 ? 1 : 0, std::size(kSizes) - 1)];
    const uint16_t block = b.Block(column, kind, R(0, 0, 0, 0), size);
    if (!b.ok()) return false;
    int64_t least = INT64_MAX, greatest = INT64_MIN;
    std::vector<int64_t> ends;  // heads and tails of the block's lines
    const int64_t lines = kind == LN_PICTURE ? 0 : Pick(g, 1, longColumn ? 30 : costly ? 3 : 8);
    for (int64_t i = 0; i < lines; ++i) {
      const size_t a = static_cast<size_t>(Pick(g, 0, static_cast<int64_t>(plan.headAnchors.size()) - 1));
      // Most lines start at an anchor; some are indented or overhang.
      const int64_t jitter = plan.reach == Reach::kOrigin ? 2 : 8;
      int64_t head = plan.headAnchors[a] + (Chance(g, 70) ? Pick(g, 0, jitter) : Pick(g, -30, 40));
      int64_t tail = plan.tailAnchors[a] - (Chance(g, 70) ? Pick(g, 0, jitter) : Pick(g, -30, 300));
      if (Chance(g, 3)) tail = head - Pick(g, 0, 20);  // an inverted line
      across += 20;
      if (longColumn) {
        head -= head % 3;
        tail -= tail % 4;
        if (Chance(g, 5)) {
          const uint16_t blank = b.Line(block, R(0, 0, 0, 0), size, false);
          if (!b.ok()) return false;
          b.Char(blank, ' ', R(0, 0, 0, 0));
          continue;
        }
      }
      const uint16_t line = b.Line(block, Span(vertical, head, tail, across), size, false);
      if (!b.ok()) return false;
      AddChars(b, g, line, vertical, head, tail, across);
      least = std::min(least, head);
      greatest = std::max(greatest, tail);
      ends.push_back(head);
      ends.push_back(tail);
    }
    // The block's extent along the lines: that of its lines, widened,
    // ending on a line's head or tail (where windows meet the extent), or
    // unrelated to them.
    int64_t lo = least, hi = greatest;
    const int64_t shape = Pick(g, 0, 99);
    const auto anyEnd = [&] { return ends[static_cast<size_t>(Pick(g, 0, static_cast<int64_t>(ends.size()) - 1))]; };
    if (ends.empty() || shape >= 85) {
      lo = plan.reach == Reach::kWide ? Pick(g, -3000, 0) : plan.base + Pick(g, -500, 500);
      hi = plan.reach == Reach::kWide ? Pick(g, 65536, 70000) : lo + Pick(g, -50, 2000);
    } else if (shape >= 70) {
      lo = anyEnd() + Pick(g, -1, 1);
      hi = anyEnd() + Pick(g, -1, 1);
    } else if (shape >= 55) {
      lo -= Pick(g, 0, 100);
      hi += Pick(g, 0, 100);
    }
    LTree& t = b.tree();
    LNODE n = t.GetAt(block);
    n.setRect(Span(vertical, lo, hi, across));
    t.SetAt(block, n);
  }
  return b.ok();
}

}  // namespace

bool BuildRandomLineEndColumns(LTree& tree, std::mt19937& rng) {
  RestoreBuilder b(tree);
  const int64_t columns = Chance(rng, 15) ? 2 : 1;
  for (int64_t c = 0; c < columns; ++c)
    if (!AddColumn(b, rng)) return false;
  return b.ok();
}

std::string FirstTreeDifference(const LTree& a, const LTree& b) {
  if (a.count != b.count)
    return "slot counts " + std::to_string(a.count) + " and " + std::to_string(b.count);
  for (int32_t id = 0; id < a.count; ++id) {
    const auto& x = a.entries[id];
    const auto& y = b.entries[id];
    if (x.parent != y.parent || x.prev != y.prev || x.next != y.next ||
        x.firstChild != y.firstChild)
      return "links of slot " + std::to_string(id);
    if (std::memcmp(x.record.bytes_, y.record.bytes_, sizeof x.record.bytes_) != 0)
      return "record of slot " + std::to_string(id) + ": " + ToString(x.record.rect()) + " mark " +
             std::to_string(x.record.mark()) + " vs " + ToString(y.record.rect()) + " mark " +
             std::to_string(y.record.mark());
  }
  return "";
}

void ExpectSameAsReference(std::initializer_list<uint32_t> seeds,
                           const std::function<void(LTree&)>& pass,
                           const std::function<void(LTree&, uint16_t, bool)>& reference) {
  int changed = 0, total = 0;
  for (uint32_t seed : seeds) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 1000; ++i) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " column " << i);
      std::mt19937 again = rng;
      std::mt19937 once = rng;
      LTree fast, slow, before;
      ASSERT_TRUE(BuildRandomLineEndColumns(fast, rng));
      ASSERT_TRUE(BuildRandomLineEndColumns(slow, again));
      ASSERT_TRUE(BuildRandomLineEndColumns(before, once));
      pass(fast);
      for (uint16_t c = slow.GetFirstChildId(0); slow.IsLive(c); c = slow.GetNextId(c)) {
        const uint16_t kind = slow.GetAt(c).kind();
        if (kind == LN_HCOLUMN || kind == LN_VCOLUMN) reference(slow, c, kind == LN_VCOLUMN);
      }
      ASSERT_EQ(FirstTreeDifference(fast, slow), "");
      ++total;
      for (int32_t id = 0; id < fast.count; ++id) {
        const QP_RECT_T a = fast.GetAt(static_cast<uint16_t>(id)).rect();
        const QP_RECT_T b = before.GetAt(static_cast<uint16_t>(id)).rect();
        if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) {
          ++changed;
          break;
        }
      }
    }
  }
  // The columns are not idle: in most of them line ends move.
  EXPECT_GT(changed, total / 2);
}

}  // namespace dstest
