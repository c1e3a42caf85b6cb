// Stable sort by a signed 64-bit key: records with equal keys keep the
// order they stand in.
//
// The key orders of the growth index are built from line edges, whose
// range on a page is small: least significant byte first, each byte a
// stable counting sort between the array and a scratch array, over the
// key's distance from the least key (so only the bytes that range needs
// are read, and a byte every record shares is passed over). The counts of
// every byte come from one reading. A few records are sorted by insertion
// instead, where the counts would cost more than they save. The result is
// the one order of (key, place), whatever the method.
#ifndef DOCSTRUCT_LAYOUT_STABLEKEYSORT_H_
#define DOCSTRUCT_LAYOUT_STABLEKEYSORT_H_

#include <algorithm>
#include <cstdint>

// Sorts [first, first + n) by key(record) (an int64_t), equal keys in the
// order they stand; `scratch` has room for n records.
template <typename T, typename Key>
void StableKeySort(T* first, T* scratch, int32_t n, Key&& key) {
  constexpr int32_t kFew = 32;
  if (n < 2) return;
  if (n < kFew) {
    for (int32_t i = 1; i < n; ++i) {
      const T moving = first[i];
      const int64_t k = key(moving);
      int32_t j = i;
      for (; j > 0 && key(first[j - 1]) > k; --j) first[j] = first[j - 1];
      first[j] = moving;
    }
    return;
  }
  int64_t least = key(first[0]), most = least;
  for (int32_t i = 1; i < n; ++i) {
    const int64_t k = key(first[i]);
    least = std::min(least, k);
    most = std::max(most, k);
  }
  // The distance from the least key, in unsigned arithmetic: every pair of
  // int64_t keys is at most 2^64 - 1 apart.
  auto offset = [&](const T& record) {
    return static_cast<uint64_t>(key(record)) - static_cast<uint64_t>(least);
  };
  const uint64_t range = static_cast<uint64_t>(most) - static_cast<uint64_t>(least);
  int32_t bytes = 0;
  for (uint64_t r = range; r != 0; r >>= 8) ++bytes;
  if (bytes == 0) return;  // one key for all: already in order
  int32_t start[8][256] = {};
  for (int32_t i = 0; i < n; ++i) {
    const uint64_t k = offset(first[i]);
    for (int32_t b = 0; b < bytes; ++b) ++start[b][(k >> (8 * b)) & 0xFFu];
  }
  T* from = first;
  T* to = scratch;
  for (int32_t b = 0; b < bytes; ++b) {
    const int32_t shift = 8 * b;
    int32_t* at = start[b];
    if (at[(offset(from[0]) >> shift) & 0xFFu] == n) continue;  // one digit for all
    int32_t sum = 0;
    for (int32_t d = 0; d < 256; ++d) {
      const int32_t c = at[d];
      at[d] = sum;
      sum += c;
    }
    for (int32_t i = 0; i < n; ++i) to[at[(offset(from[i]) >> shift) & 0xFFu]++] = from[i];
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + n, first);
}

#endif  // DOCSTRUCT_LAYOUT_STABLEKEYSORT_H_
