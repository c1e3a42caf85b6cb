// Index of the complex-block passes.
//
// The start search walks the whole tree but skips the kinds that cannot
// hold a block it wants (titles, columns, headers, footers, pictures,
// tables, the other direction's blocks); below the root of a growing page
// there is nothing else, so the root's own blocks are all it can find.
// A root holding any other kind is left to the walk.
//
// Build:
//  1. take every root block of the direction with what the tests read of
//     it (its rect across the reading direction, its character size, its
//     first line, its pitch, its reach) and sort by (key, rank descending): the
//     absorption search's preference, whose first accepted block is the
//     walk's best (a root in that order backwards, as growth leaves it
//     where blocks were made nearest first, is only turned round);
//  2. the start order: the blocks the start search can return, by (key,
//     rank ascending); blocks only close, so a cursor that passes closed
//     ones answers every start search of the pass;
//  3. buckets of the across axis: equal widths of about a typical block's
//     extent over the blocks' whole range (never more buckets than
//     blocks); each block is listed, in the preferred order, in every
//     bucket it reaches into, or in the wide list when that is more than a
//     few; a last list holds all blocks. Every list also has its members
//     by the first line's centre for the windowed search, and by the start
//     of the block's reach for the searches of one-line complex blocks,
//     in runs of reaches whose widths have the same bit length: a query
//     reads, in each run, the reaches starting at most the run's widest
//     width before its centre. These two orders of a list are taken from
//     its members and sorted when a query first reads them: only the
//     searches' lists pay for them.
// A block that meets a span reaches into a bucket of the span (an extent
// or span given the wrong way round is taken between its two ends, which
// holds every block the overlap test can take), so the lists of the span
// hold every block the search can take.
// The searches read a block's open flag: closed blocks stay listed.
#include "layout/ComplexBlockIndex.h"

#include <algorithm>
#include <bit>

#include "layout/NextSTBtoCTBfinder.h"
#include "layout/StableKeySort.h"
#include "layout/TBfinder.h"
#include "layout/TextBlockLineSpace.h"

namespace {

// Puts [first, first + n) in the order of `less` when it nearly is: a
// list is filled in key order, which its first centres and its reach
// starts follow, or follow backwards (then the range is turned round
// first), but for the points where the 16-bit centres wrap round. A range
// in a few ascending runs is merged run by run through `scratch` (room
// for n). True when sorted; false, with the range untouched, when it is
// in more runs either way.
template <typename T, typename Less>
bool SortNearlyInOrder(T* first, T* scratch, int32_t n, Less&& less) {
  if (n < 2) return true;
  constexpr int32_t kRuns = 16;  // the most that are merged
  // Steps down and steps up between neighbours, counted while either
  // order is still in fewer than kRuns + 1 runs.
  int32_t up = 0, down = 0;
  for (int32_t i = 1; i < n && (up < kRuns || down < kRuns); ++i) {
    up += less(first[i], first[i - 1]) ? 1 : 0;
    down += less(first[i - 1], first[i]) ? 1 : 0;
  }
  if (up >= kRuns && down >= kRuns) return false;
  if (down < up) {
    std::reverse(first, first + n);
    up = down;
  }
  if (up == 0) return true;
  int32_t bounds[kRuns + 1];
  int32_t runs = 0;
  bounds[runs++] = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (less(first[i], first[i - 1])) bounds[runs++] = i;
  }
  bounds[runs] = n;
  // Neighbouring runs merged in pairs (an odd last one copied) until one
  // is left; run r + 1's start is then bound r / 2.
  T* from = first;
  T* to = scratch;
  while (runs > 1) {
    int32_t merged = 0;
    for (int32_t r = 0; r < runs; r += 2) {
      const int32_t lo = bounds[r];
      const int32_t mid = bounds[std::min(r + 1, runs)];
      const int32_t hi = bounds[std::min(r + 2, runs)];
      std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
      bounds[merged++] = lo;
    }
    bounds[merged] = n;
    runs = merged;
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + n, first);
  return true;
}

// Extent of `r` across the reading direction.
void Across(const QP_RECT_T& r, bool vertical, int32_t& lo, int32_t& hi) {
  lo = vertical ? r.top : r.left;
  hi = vertical ? r.bottom : r.right;
}

// The fields of block `c` that its record and its first line give.
void TakeRecord(const LTree* sld, uint16_t c, bool vertical, ComplexBlockIndex::Block& e) {
  const LNODE& b = sld->RecordAt(c);
  const QP_RECT_T r = b.rect();
  e.key = vertical ? -static_cast<int64_t>(r.right) : r.top;
  Across(r, vertical, e.lo, e.hi);
  e.fontSize = b.fontSize();
  e.open = b.mark() == 0 ? 1 : 0;
  const uint16_t first = sld->GetFirstChildId(c);
  e.hasLine = sld->IsLive(first) ? 1 : 0;
  if (e.hasLine == 0) return;
  const LNODE& line = sld->RecordAt(first);
  e.firstCentre = line.centerLine();
  Across(line.rect(), vertical, e.firstLo, e.firstHi);
}

// The pitch (CalcHTBlinespace / CalcVTBlinespace) and the reach from the
// first line's centre, the last one's and the number of lines.
void TakePitch(int32_t lastCentre, bool vertical, ComplexBlockIndex::Block& e) {
  e.reachLo = INT32_MAX;  // empty, and last in every list's reach order
  e.reachHi = INT32_MIN;
  if (e.hasLine == 0) return;
  e.pitch = vertical ? VTBlinespaceOf(e.lineCount, e.firstCentre, lastCentre)
                     : HTBlinespaceOf(e.lineCount, e.firstCentre, lastCentre);
  OneLineReach(e.firstCentre, e.pitch, e.fontSize, vertical, e.reachLo, e.reachHi);
}

// What the tests read of the root block `c`, the `rank`-th root child.
void TakeBlock(const LTree* sld, uint16_t c, int32_t rank, bool vertical,
               ComplexBlockIndex::Block& e) {
  e = ComplexBlockIndex::Block{};
  e.rank = rank;
  e.id = c;
  e.lastLine = ds::kNoNode;
  TakeRecord(sld, c, vertical, e);
  // The last line and the count from one walk over the lines.
  int32_t lastCentre = e.firstCentre;
  for (uint16_t l = sld->GetFirstChildId(c); sld->IsLive(l); l = sld->GetNextId(l)) {
    lastCentre = sld->RecordAt(l).centerLine();
    e.lastLine = l;
    ++e.lineCount;
  }
  TakePitch(lastCentre, vertical, e);
}

bool Preferred(const ComplexBlockIndex::Block& a, const ComplexBlockIndex::Block& b) {
  return a.key != b.key ? a.key < b.key : a.rank > b.rank;
}

}  // namespace

bool ComplexBlockIndex::Build(LTree* sld, bool vertical) {
  isVertical = vertical;
  built = false;
  blocks.count = 0;
  if (!sld->IsLive(0)) return false;
  const uint16_t kind = vertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
  int32_t n = 0;
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c)) {
    const uint16_t k = sld->GetAt(c).kind();
    if (!TBfinderSkipsBelow(k)) return false;
    if (k != kind) continue;
    ++n;
  }
  if (n > 0 && !blocks.Reserve(n)) return false;
  int32_t rank = 0;
  for (uint16_t c = sld->GetFirstChildId(0); sld->IsLive(c); c = sld->GetNextId(c), ++rank) {
    if (sld->RecordAt(c).kind() == kind) TakeBlock(sld, c, rank, vertical, blocks[blocks.count++]);
  }
  // Ranks are unique, so the order is total and every way of sorting gives
  // the same array. Blocks are grown nearest first and each goes first
  // below the root, so the sibling order is mostly the preferred order
  // backwards: then turning it round sorts it.
  Block* first = blocks.GetData();
  Block* last = first + blocks.count;
  if (std::is_sorted(first, last, [](const Block& a, const Block& b) { return Preferred(b, a); }))
    std::reverse(first, last);
  else
    std::sort(first, last, Preferred);
  built = Order();
  return built;
}

// Between the passes blocks only left the root (which keeps the others'
// sibling order, so the ranks still order them) and the blocks that
// absorbed others changed: their lines only grew at the end, to the last
// line and count the growth reported, which is checked to end the block
// (else the lines are walked again); the marks are the tree's again.
bool ComplexBlockIndex::Reopen(LTree* sld) {
  if (!built) return false;
  built = false;
  const uint16_t kind = isVertical ? LN_VTEXTBLOCK : LN_HTEXTBLOCK;
  int32_t kept = 0;
  bool reordered = false;
  for (int32_t i = 0; i < blocks.count; ++i) {
    if (blocks[i].gone != 0) continue;
    if (kept != i) blocks[kept] = blocks[i];
    Block& e = blocks[kept++];
    if (!sld->IsLive(e.id) || sld->GetParentId(e.id) != 0 || sld->RecordAt(e.id).kind() != kind)
      return false;
    if (e.grown != 0) {
      const int64_t key = e.key;
      const uint16_t lastLine = e.lastLine;
      if (sld->IsLive(lastLine) && sld->GetParentId(lastLine) == e.id &&
          !sld->IsLive(sld->GetNextId(lastLine))) {
        TakeRecord(sld, e.id, isVertical, e);
        TakePitch(sld->RecordAt(lastLine).centerLine(), isVertical, e);
        e.grown = 0;
      } else {
        TakeBlock(sld, e.id, e.rank, isVertical, e);
      }
      reordered = reordered || e.key != key;
    } else {
      e.open = sld->RecordAt(e.id).mark() == 0 ? 1 : 0;
    }
  }
  blocks.count = kept;
  if (reordered) std::sort(blocks.GetData(), blocks.GetData() + blocks.count, Preferred);
  built = Order();
  return built;
}

bool ComplexBlockIndex::Order() {
  startCursor = 0;
  lastStart = lastFound = -1;
  starts.count = 0;
  if (blocks.count == 0) return true;  // nothing to start from: every search finds nothing
  if (!starts.Reserve(blocks.count)) return false;
  // The start order is the same by key with ranks rising: each run of
  // equal keys taken backwards.
  for (int32_t run = 0; run < blocks.count;) {
    int32_t end = run + 1;
    while (end < blocks.count && blocks[end].key == blocks[run].key) ++end;
    const int64_t key = blocks[run].key;
    const bool reachable = isVertical ? key < 0 : key != INT32_MAX;  // right > 0; top < max
    for (int32_t i = end - 1; reachable && i >= run; --i) starts.Add(i);
    run = end;
  }
  return Bucketize();
}

bool ComplexBlockIndex::Bucketize() {
  const int32_t n = blocks.count;
  gridLo = 0;
  gridHi = -1;
  bucketWidth = 1;
  bucketCount = 0;
  // The extents' range and a typical extent (the median).
  CSimpleArray<int64_t> widths{1024, 1};
  if (!widths.Reserve(n > 0 ? n : 1)) return false;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t lo = std::min(blocks[i].lo, blocks[i].hi);
    const int64_t hi = std::max(blocks[i].lo, blocks[i].hi);
    if (i == 0 || lo < gridLo) gridLo = lo;
    if (i == 0 || hi > gridHi) gridHi = hi;
    widths.Add(hi - lo + 1);
  }
  if (n > 0) {
    int64_t* w = widths.GetData();
    std::nth_element(w, w + n / 2, w + n);
    bucketWidth = w[n / 2];
    const int64_t range = gridHi - gridLo;
    if (range / bucketWidth + 1 > n) bucketWidth = range / n + 1;
    bucketCount = static_cast<int32_t>(range / bucketWidth + 1);
  }
  // Sizes of the lists: buckets, wide, all.
  const int32_t lists = bucketCount + 2;
  if (!listStart.Reserve(lists + 1)) return false;
  listStart.count = lists + 1;
  std::fill(listStart.GetData(), listStart.GetData() + listStart.count, 0);
  auto reach = [this](const Block& e, int32_t& first, int32_t& last) {
    first = BucketOf(std::min(e.lo, e.hi));
    last = BucketOf(std::max(e.lo, e.hi));
    return last - first < kWideBuckets;
  };
  for (int32_t i = 0; i < n; ++i) {
    int32_t first, last;
    if (reach(blocks[i], first, last)) {
      for (int32_t b = first; b <= last; ++b) ++listStart[b + 1];
    } else {
      ++listStart[bucketCount + 1];
    }
    ++listStart[bucketCount + 2];
  }
  for (int32_t l = 0; l < lists; ++l) listStart[l + 1] += listStart[l];
  const int32_t total = listStart[lists];
  if (!members.Reserve(total > 0 ? total : 1) || !centres.Reserve(total > 0 ? total : 1) ||
      !reaches.Reserve(total > 0 ? total : 1) || !window.Reserve(total > 0 ? total : 1))
    return false;
  members.count = centres.count = reaches.count = total;
  window.count = 0;
  // Fill in position order, so every list is ascending; `listStart` serves
  // as the fill cursor and is shifted back afterwards.
  for (int32_t i = 0; i < n; ++i) {
    int32_t first, last;
    if (reach(blocks[i], first, last)) {
      for (int32_t b = first; b <= last; ++b) members[listStart[b]++] = i;
    } else {
      members[listStart[bucketCount]++] = i;
    }
    members[listStart[bucketCount + 1]++] = i;
  }
  for (int32_t l = lists; l > 0; --l) listStart[l] = listStart[l - 1];
  listStart[0] = 0;
  // Room for the runs of reaches: one per member or per width class,
  // whichever is fewer, in each list.
  if (!reachRunStart.Reserve(lists) || !reachRunEnd.Reserve(lists) || !ready.Reserve(lists) ||
      !centreCursor.Reserve(lists))
    return false;
  reachRunStart.count = reachRunEnd.count = ready.count = centreCursor.count = lists;
  int32_t runs = 0;
  for (int32_t l = 0; l < lists; ++l) {
    reachRunStart[l] = reachRunEnd[l] = runs;
    runs += std::min(listStart[l + 1] - listStart[l], kReachClasses);
    ready[l] = 0;
    centreCursor[l] = 0;
  }
  if (!reachRuns.Reserve(runs > 0 ? runs : 1)) return false;
  reachRuns.count = runs;
  int32_t longest = 1;
  for (int32_t l = 0; l < lists; ++l) longest = std::max(longest, listStart[l + 1] - listStart[l]);
  return centreScratch.Reserve(longest) && reachScratch.Reserve(longest);
}

// Centres are those of the first lines: 16 bits.
void ComplexBlockIndex::SortCentres(int32_t list) {
  for (int32_t i = listStart[list]; i < listStart[list + 1]; ++i)
    centres[i] = Centre{static_cast<int32_t>(blocks[members[i]].firstCentre), members[i]};
  // Members stand in key order, which their first centres follow
  // (backwards for vertical blocks) but where they wrap round: then
  // merging a few runs sorts them.
  Centre* first = centres.GetData() + listStart[list];
  const int32_t n = listStart[list + 1] - listStart[list];
  auto less = [](const Centre& a, const Centre& b) { return a.centre < b.centre; };
  if (!SortNearlyInOrder(first, centreScratch.GetData(), n, less))
    StableKeySort(first, centreScratch.GetData(), n,
                  [](const Centre& e) { return static_cast<int64_t>(e.centre); });
  ready[list] |= kCentresSorted;
}

// A list's reaches by (bit length of the width, start), the empty ones
// last; then the runs of equal bit length with their widest reach.
void ComplexBlockIndex::SortReaches(int32_t list) {
  // The members' reaches in key order into the scratch, counted by bit
  // length, then dealt out by bit length keeping that order (a stable
  // counting sort); within a bit length the starts mostly follow the key
  // order (backwards for vertical blocks), so merging a few runs sorts
  // them, and otherwise a sort by start (from the lowest 32-bit value up).
  const int32_t n = listStart[list + 1] - listStart[list];
  Reach* scratch = reachScratch.GetData();
  int32_t classStart[kReachClasses + 2] = {};
  for (int32_t i = 0; i < n; ++i) {
    const int32_t position = members[listStart[list] + i];
    const Block& b = blocks[position];
    const int32_t bits =
        b.reachLo > b.reachHi
            ? kReachClasses
            : static_cast<int32_t>(std::bit_width(
                  static_cast<uint64_t>(static_cast<int64_t>(b.reachHi) - b.reachLo)));
    scratch[i] = Reach{b.reachLo, b.reachHi, position, bits};
    ++classStart[bits + 1];
  }
  for (int32_t c = 0; c <= kReachClasses; ++c) classStart[c + 1] += classStart[c];
  Reach* first = reaches.GetData() + listStart[list];
  Reach* last = first + n;
  {
    int32_t at[kReachClasses + 1];
    std::copy(classStart, classStart + kReachClasses + 1, at);
    for (int32_t i = 0; i < n; ++i) first[at[scratch[i].widthBits]++] = scratch[i];
  }
  auto byStart = [](const Reach& a, const Reach& b) { return a.lo < b.lo; };
  for (int32_t c = 0; c < kReachClasses; ++c) {
    Reach* from = first + classStart[c];
    const int32_t size = classStart[c + 1] - classStart[c];
    if (!SortNearlyInOrder(from, scratch, size, byStart))
      StableKeySort(from, scratch, size, [](const Reach& e) { return static_cast<int64_t>(e.lo); });
  }
  int32_t k = reachRunStart[list];
  for (const Reach* e = first; e != last && e->widthBits < kReachClasses; ++k) {
    const int32_t bits = e->widthBits;
    ReachRun run{static_cast<int32_t>(e - reaches.GetData()), 0, 0, 0};
    for (; e != last && e->widthBits == bits; ++e)
      run.widest = std::max<int64_t>(run.widest, static_cast<int64_t>(e->hi) - e->lo);
    run.end = static_cast<int32_t>(e - reaches.GetData());
    reachRuns[k] = run;
  }
  reachRunEnd[list] = k;
  ready[list] |= kReachesSorted;
}

// The pass closes the block a search has just returned: that one is
// looked at first, any other is looked for.
int32_t ComplexBlockIndex::PositionOf(uint16_t id) const {
  for (const int32_t at : {lastStart, lastFound}) {
    if (at >= 0 && at < blocks.count && blocks[at].id == id) return at;
  }
  for (int32_t i = 0; i < blocks.count; ++i) {
    if (blocks[i].id == id) return i;
  }
  return -1;
}

void ComplexBlockIndex::Close(uint16_t id) {
  const int32_t at = PositionOf(id);
  if (at >= 0) blocks[at].open = 0;
}

bool ComplexBlockIndex::StartLines(uint16_t id, uint16_t& lastLine, int32_t& lineCount) const {
  if (lastStart < 0 || lastStart >= blocks.count || blocks[lastStart].id != id) return false;
  lastLine = blocks[lastStart].lastLine;
  lineCount = blocks[lastStart].lineCount;
  return true;
}

uint16_t ComplexBlockIndex::Start(const LTree*) {
  while (startCursor < starts.count && blocks[starts[startCursor]].open == 0) ++startCursor;
  if (startCursor == starts.count) return 65535;
  lastStart = starts[startCursor];
  return blocks[lastStart].id;
}
