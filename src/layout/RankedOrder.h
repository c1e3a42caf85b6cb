// Candidates of an arg-min search in the order a tree walk prefers them.
//
// A search over the lines (or root blocks) of a document keeps the best
// candidate by one coordinate and breaks ties by walk order: the first met
// or the last met. Positions never change while the search is asked again
// and again; candidates only leave. So the candidates are sorted once by
// (key ascending, walk rank ascending or descending as the tie rule says),
// and a query enumerates them from the first key at or beyond its bound:
// the first candidate it accepts is the walk's answer.
//
// Candidates that have left (or can never be taken again) are dropped;
// skip links with path compression then pass over them, so a long run of
// dropped candidates costs little more than one step per query.
//
// A second order over the same candidates, sorted by another value (e.g.
// a centre line) with the first order's positions as ranks, answers
// searches that only take candidates whose value lies in a known window:
// the window's open candidates, tried in the first order's preference.
//
// Storage comes from the memory service; Reserve fails (false) when it
// cannot be had, and the order is then unusable.
#ifndef DOCSTRUCT_LAYOUT_RANKEDORDER_H_
#define DOCSTRUCT_LAYOUT_RANKEDORDER_H_

#include <cstdint>

#include "tree/CSimpleArray.h"

class RankedOrder {
 public:
  struct Entry {
    int64_t key;   // the walk's preference: lower first
    int32_t rank;  // position in the walk's order
    uint16_t id;   // node id
  };

  // Room for `n` entries; false when storage is lacking.
  bool Reserve(int32_t n);
  // Before Seal: one more candidate (Reserve must have made room); no two
  // candidates share a rank.
  void Add(int64_t key, int32_t rank, uint16_t id) { entries.Add(Entry{key, rank, id}); }
  // Sorts by key and then by rank, later ranks first when `lastMetWins`,
  // and opens every entry; false when storage is lacking.
  bool Seal(bool lastMetWins);

  int32_t Size() const { return entries.count; }
  const Entry& At(int32_t i) const { return entries[i]; }
  // First position whose key is >= `key` (Size() when none).
  int32_t LowerBound(int64_t key) const;
  // The same, searched onwards from position `start`, every entry before
  // which has a key < `key`: a few steps when the answer lies near it.
  int32_t LowerBoundFrom(int64_t key, int32_t start) const;
  // First open position >= `i` (Size() when none).
  int32_t NextOpen(int32_t i);
  // The entry at `i` is never offered again.
  void Drop(int32_t i);

  // The first entry from key `from` on, in order, that `open` keeps (the
  // others are dropped) and `accept` takes; 65535 when none.
  template <typename Open, typename Accept>
  uint16_t First(int64_t from, Open&& open, Accept&& accept) {
    const int64_t none = INT64_MAX;
    return FirstBefore(from, none, open, accept);
  }

  // First, ending before the first entry whose key is >= `limit`; `accept`
  // may lower `limit` as it learns that no later entry can be taken.
  template <typename Open, typename Accept>
  uint16_t FirstBefore(int64_t from, const int64_t& limit, Open&& open, Accept&& accept) {
    for (int32_t i = NextOpen(LowerBound(from)); i < Size() && entries[i].key < limit;
         i = NextOpen(i + 1)) {
      const uint16_t id = entries[i].id;
      if (!open(id)) {
        Drop(i);
        continue;
      }
      if (accept(id)) return id;
    }
    return 65535;
  }

  // FirstInWindow below, with no end.
  template <typename Open, typename Accept>
  uint16_t FirstInWindow(int64_t lo, int64_t hi, const RankedOrder& preferred, int64_t from,
                         CSimpleArray<int32_t>& scratch, Open&& open, Accept&& accept) {
    const int64_t none = INT64_MAX;
    return FirstInWindow(lo, hi, preferred, from, none, scratch, open, accept);
  }

  // This order sorted by a value whose ranks are positions in `preferred`:
  // the first candidate, in `preferred`'s order, whose value lies in
  // [lo, hi], whose key in `preferred` is >= `from`, that `open` keeps
  // (the others are dropped here) and `accept` takes; 65535 when none.
  // The tries end before the first candidate whose key in `preferred` is
  // >= `limit`, which `accept` may lower while it runs.
  // `scratch` must have room for every entry.
  template <typename Open, typename Accept>
  uint16_t FirstInWindow(int64_t lo, int64_t hi, const RankedOrder& preferred, int64_t from,
                         const int64_t& limit, CSimpleArray<int32_t>& scratch, Open&& open,
                         Accept&& accept) {
    return FirstInWindowFrom(lo, hi, preferred, preferred.LowerBound(from), limit, scratch, open,
                             accept);
  }

  // FirstInWindow over the candidates from position `fromPos` of
  // `preferred` on (those whose key is >= the key at that position, and
  // among equal keys not before it).
  template <typename Open, typename Accept>
  uint16_t FirstInWindowFrom(int64_t lo, int64_t hi, const RankedOrder& preferred, int32_t fromPos,
                             const int64_t& limit, CSimpleArray<int32_t>& scratch, Open&& open,
                             Accept&& accept) {
    scratch.count = 0;
    for (int32_t i = NextOpen(LowerBound(lo)); i < Size() && entries[i].key <= hi;
         i = NextOpen(i + 1)) {
      if (!open(entries[i].id)) {
        Drop(i);
        continue;
      }
      if (entries[i].rank >= fromPos) scratch.Add(entries[i].rank);
    }
    SortPositions(scratch);
    for (int32_t k = 0; k < scratch.count && preferred.At(scratch[k]).key < limit; ++k) {
      const uint16_t id = preferred.At(scratch[k]).id;
      if (accept(id)) return id;
    }
    return 65535;
  }

 private:
  static void SortPositions(CSimpleArray<int32_t>& positions);

  CSimpleArray<Entry> entries{1024, 1};
  CSimpleArray<int32_t> skip{1024, 1};  // skip[i] == i: open; else a later position
};

#endif  // DOCSTRUCT_LAYOUT_RANKEDORDER_H_
