// The least key over a range of walk ranks, with leaves that can be
// cleared: a segment tree over the ranks 0..n-1.
//
// Each leaf holds a key or nothing; MinIn answers the leaf with the least
// key in a rank range, the lowest rank among equal keys (the first met in
// the walk), or -1 when the range holds nothing. Clearing a leaf costs
// O(log n), a query O(log n). Storage comes from the memory service;
// Reserve fails (false) when it cannot be had.
#ifndef DOCSTRUCT_LAYOUT_RANKMINTREE_H_
#define DOCSTRUCT_LAYOUT_RANKMINTREE_H_

#include <cstdint>

#include "tree/CSimpleArray.h"

class RankMinTree {
 public:
  // n empty leaves; false when storage is lacking.
  bool Reserve(int32_t n);
  // Before Seal: the key of a leaf.
  void Set(int32_t leaf, int64_t key);
  // Computes the inner nodes from the leaves.
  void Seal();
  // The best leaf in [lo, hi), or -1.
  int32_t MinIn(int32_t lo, int32_t hi) const;
  int64_t KeyOf(int32_t leaf) const { return keys[leaf]; }
  // The leaf holds nothing from now on.
  void Clear(int32_t leaf);

 private:
  int32_t Better(int32_t a, int32_t b) const;

  int32_t size = 0;                     // leaves, a power of two
  CSimpleArray<int64_t> keys{1024, 1};  // per leaf
  CSimpleArray<uint8_t> full{1024, 1};  // per leaf: holds a key
  CSimpleArray<int32_t> best{1024, 1};  // per node (1-based heap): best leaf below, -1 = none
};

#endif  // DOCSTRUCT_LAYOUT_RANKMINTREE_H_
