// Slot-for-slot comparison of two trees: the same count, free list head
// and bytes in every slot in use (records and links, free slots included),
// for the tests that hold a fast form of a pass against its walking form.
#ifndef DOCSTRUCT_TESTS_SUPPORT_SLOTCOMPARE_H_
#define DOCSTRUCT_TESTS_SUPPORT_SLOTCOMPARE_H_

#include <cstring>
#include <string>

#include "tree/JTree.h"

namespace dstest {

// Empty when both trees agree; else where they first differ.
template <typename T, typename R>
std::string CompareSlots(const JTree<T, R>& a, const JTree<T, R>& b) {
  if (a.count != b.count)
    return "count " + std::to_string(a.count) + " vs " + std::to_string(b.count);
  if (a.freeHead != b.freeHead)
    return "freeHead " + std::to_string(a.freeHead) + " vs " + std::to_string(b.freeHead);
  for (int32_t i = 0; i < a.count; ++i) {
    if (std::memcmp(&a.entries[i], &b.entries[i], sizeof(a.entries[i])) != 0)
      return "slot " + std::to_string(i);
  }
  return "";
}

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_SLOTCOMPARE_H_
