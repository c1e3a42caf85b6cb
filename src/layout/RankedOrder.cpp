// Ranked candidate order: a sorted array and skip links.
//
// skip has one slot more than the entries; the last is the end sentinel
// and always open. NextOpen follows the links to the first open slot and
// then points every slot it passed straight at it.
#include "layout/RankedOrder.h"

#include <algorithm>
#include <numeric>

#include "layout/StableKeySort.h"

bool RankedOrder::Reserve(int32_t n) {
  entries.RemoveAll();
  skip.RemoveAll();
  return entries.Reserve(n > 0 ? n : 1) && skip.Reserve(n + 1);
}


bool RankedOrder::Seal(bool lastMetWins) {
  Entry* first = entries.GetData();
  Entry* last = first + entries.count;
  const int32_t n = entries.count;
  // Ranks are distinct, so the order is total and a sorted array is the
  // only answer: entries added in order (the lines of a single column)
  // need no sort.
  auto sortBy = [&](auto before) {
    if (std::is_sorted(first, last, before)) return true;
    // Entries added in walk order (ranks rising), the way the growth index
    // adds them, are put in the order of the tie rule first (reversed when
    // the last met wins); a stable sort by key then keeps it among equal
    // keys.
    bool rising = true;
    for (int32_t i = 1; i < n && rising; ++i) rising = first[i - 1].rank < first[i].rank;
    if (!rising) {
      std::sort(first, last, before);
      return true;
    }
    if (lastMetWins) std::reverse(first, last);
    CSimpleArray<Entry> scratch{1024, 1};
    if (!scratch.Reserve(n)) return false;
    StableKeySort(first, scratch.GetData(), n, [](const Entry& e) { return e.key; });
    return true;
  };
  bool sorted = false;
  if (lastMetWins) {
    sorted = sortBy([](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.rank > b.rank;
    });
  } else {
    sorted = sortBy([](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.rank < b.rank;
    });
  }
  if (!sorted) return false;
  skip.count = 0;
  if (!skip.Reserve(n + 1)) return false;
  std::iota(skip.GetData(), skip.GetData() + n + 1, 0);
  skip.count = n + 1;
  return true;
}

int32_t RankedOrder::LowerBound(int64_t key) const {
  const Entry* first = entries.GetData();
  const Entry* at = std::lower_bound(first, first + entries.count, key,
                                     [](const Entry& e, int64_t k) { return e.key < k; });
  return static_cast<int32_t>(at - first);
}

int32_t RankedOrder::LowerBoundFrom(int64_t key, int32_t start) const {
  // Steps doubling from start until one reaches a key >= `key`, then the
  // bound within the last step.
  int32_t lo = start;
  int32_t step = 1;
  while (lo < entries.count && entries[lo].key < key) {
    const int32_t hi = lo + step < entries.count ? lo + step : entries.count;
    if (hi == entries.count || entries[hi].key >= key) {
      const Entry* first = entries.GetData();
      const Entry* at = std::lower_bound(first + lo + 1, first + hi, key,
                                         [](const Entry& e, int64_t k) { return e.key < k; });
      return static_cast<int32_t>(at - first);
    }
    lo = hi;
    step *= 2;
  }
  return lo;
}

int32_t RankedOrder::NextOpen(int32_t i) {
  int32_t open = i;
  while (skip[open] != open) open = skip[open];
  while (skip[i] != i) {
    const int32_t next = skip[i];
    skip[i] = open;
    i = next;
  }
  return open;
}

void RankedOrder::SortPositions(CSimpleArray<int32_t>& positions) {
  std::sort(positions.GetData(), positions.GetData() + positions.count);
}

void RankedOrder::Drop(int32_t i) {
  if (i < entries.count) skip[i] = i + 1;
}
