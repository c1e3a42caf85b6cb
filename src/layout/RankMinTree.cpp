// Segment tree of least keys: node i has children 2i and 2i + 1, leaf r
// is node size + r; every node keeps the best leaf below it.
#include "layout/RankMinTree.h"

#include <algorithm>

bool RankMinTree::Reserve(int32_t n) {
  size = 1;
  while (size < n) size *= 2;
  keys.RemoveAll();
  full.RemoveAll();
  best.RemoveAll();
  if (!keys.Reserve(size) || !full.Reserve(size) || !best.Reserve(2 * size)) return false;
  std::fill_n(keys.GetData(), size, int64_t{0});
  std::fill_n(full.GetData(), size, uint8_t{0});
  std::fill_n(best.GetData(), 2 * size, int32_t{-1});
  keys.count = full.count = size;
  best.count = 2 * size;
  return true;
}

void RankMinTree::Set(int32_t leaf, int64_t key) {
  keys[leaf] = key;
  full[leaf] = 1;
}

int32_t RankMinTree::Better(int32_t a, int32_t b) const {
  if (a < 0) return b;
  if (b < 0) return a;
  if (keys[a] != keys[b]) return keys[a] < keys[b] ? a : b;
  return a < b ? a : b;
}

void RankMinTree::Seal() {
  for (int32_t r = 0; r < size; ++r) best[size + r] = full[r] != 0 ? r : -1;
  for (int32_t i = size - 1; i >= 1; --i) best[i] = Better(best[2 * i], best[2 * i + 1]);
}

int32_t RankMinTree::MinIn(int32_t lo, int32_t hi) const {
  int32_t found = -1;
  for (int32_t l = lo + size, r = hi + size; l < r; l /= 2, r /= 2) {
    if (l % 2 == 1) found = Better(found, best[l++]);
    if (r % 2 == 1) found = Better(found, best[--r]);
  }
  return found;
}

void RankMinTree::Clear(int32_t leaf) {
  full[leaf] = 0;
  int32_t i = size + leaf;
  best[i] = -1;
  // Only the nodes whose best was this leaf change; above the first that
  // keeps another leaf (one better than this one) nothing does.
  for (i /= 2; i >= 1 && best[i] == leaf; i /= 2) best[i] = Better(best[2 * i], best[2 * i + 1]);
}
