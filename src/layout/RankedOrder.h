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
  // Before Seal: one more candidate (Reserve must have made room).
  void Add(int64_t key, int32_t rank, uint16_t id);
  // Sorts by key and then by rank, later ranks first when `lastMetWins`,
  // and opens every entry; false when storage is lacking.
  bool Seal(bool lastMetWins);

  int32_t Size() const { return entries.count; }
  const Entry& At(int32_t i) const { return entries[i]; }
  // First position whose key is >= `key` (Size() when none).
  int32_t LowerBound(int64_t key) const;
  // First open position >= `i` (Size() when none).
  int32_t NextOpen(int32_t i);
  // The entry at `i` is never offered again.
  void Drop(int32_t i);

 private:
  CSimpleArray<Entry> entries{1024, 1};
  CSimpleArray<int32_t> skip{1024, 1};  // skip[i] == i: open; else a later position
};

#endif  // DOCSTRUCT_LAYOUT_RANKEDORDER_H_
