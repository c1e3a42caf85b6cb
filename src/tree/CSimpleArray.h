// CSimpleArray<T>: a growable array of plain records whose storage comes
// from the engine memory service. Add grows the capacity by growBy (at
// least to count + 1; the first allocation at least minCapacity records),
// with QP_Alloc for the first block and QP_Realloc afterwards. A failed
// growth leaves count, capacity and storage unchanged and Add returns -1.
// Move-only: the array owns its storage and frees it when destroyed.
#ifndef DOCSTRUCT_TREE_CSIMPLEARRAY_H_
#define DOCSTRUCT_TREE_CSIMPLEARRAY_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/QPMemory.h"

// A fixed array of `count` records (room for at least one) from QP_Alloc,
// for indexes that know their size when they are built; null when the
// size does not fit one request or the storage is refused. The caller
// frees it with QP_Free.
template <typename T>
T* QP_AllocRecords(int64_t count) {
  static_assert(std::is_trivially_copyable_v<T>, "records are plain values");
  const int64_t bytes = std::max<int64_t>(1, count) * static_cast<int64_t>(sizeof(T));
  if (bytes > INT32_MAX) return nullptr;
  return static_cast<T*>(QP_Alloc(static_cast<uint32_t>(bytes)));
}

template <typename T>
class CSimpleArray {
 public:
  static_assert(std::is_trivially_copyable_v<T>, "records are plain values");

  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growBy;
  int32_t minCapacity;
  T* data = nullptr;

  explicit CSimpleArray(int32_t grow = 1024, int32_t minCap = 1024)
      : growBy(grow), minCapacity(minCap) {}
  CSimpleArray(const CSimpleArray&) = delete;
  CSimpleArray& operator=(const CSimpleArray&) = delete;
  CSimpleArray(CSimpleArray&& o) noexcept
      : count(o.count), capacity(o.capacity), growBy(o.growBy), minCapacity(o.minCapacity),
        data(o.data) {
    o.count = o.capacity = 0;
    o.data = nullptr;
  }
  CSimpleArray& operator=(CSimpleArray&& o) noexcept {
    if (this != &o) {
      RemoveAll();
      std::swap(count, o.count);
      std::swap(capacity, o.capacity);
      std::swap(data, o.data);
      growBy = o.growBy;
      minCapacity = o.minCapacity;
    }
    return *this;
  }
  ~CSimpleArray() { RemoveAll(); }

  int32_t GetSize() const { return count; }
  T* GetData() { return data; }
  const T* GetData() const { return data; }
  T& operator[](int32_t i) { return data[i]; }
  const T& operator[](int32_t i) const { return data[i]; }

  // Appends a copy of `item`; its index, or -1 when storage is lacking.
  int32_t Add(const T& item) {
    if (count + 1 > capacity && !Reserve(count + 1)) return -1;
    std::memcpy(static_cast<void*>(&data[count]), &item, sizeof(T));
    return count++;
  }

  // Ensures room for `n` records by the growth rule; false on lack of
  // memory (nothing changed).
  bool Reserve(int32_t n) {
    if (n <= capacity) return true;
    int64_t newCap = static_cast<int64_t>(capacity) + growBy;
    if (newCap < n) newCap = n;
    if (data == nullptr && newCap < minCapacity) newCap = minCapacity;
    const uint64_t bytes = static_cast<uint64_t>(newCap) * sizeof(T);
    if (bytes > 0xFFFFFFFFu) return false;
    void* block = data == nullptr ? QP_Alloc(static_cast<uint32_t>(bytes))
                                  : QP_Realloc(data, static_cast<uint32_t>(bytes));
    if (block == nullptr) return false;
    data = static_cast<T*>(block);
    capacity = static_cast<int32_t>(newCap);
    return true;
  }

  // Removes the last record if any.
  void RemoveLast() {
    if (count > 0) --count;
  }
  // Removes the record at `i`, moving the later ones down.
  void RemoveAt(int32_t i) {
    if (i < 0 || i >= count) return;
    std::memmove(static_cast<void*>(&data[i]), &data[i + 1],
                 sizeof(T) * static_cast<size_t>(count - i - 1));
    --count;
  }

  // Frees the storage; count and capacity 0; growBy and minCapacity kept.
  void RemoveAll() {
    if (data != nullptr) QP_Free(data);
    data = nullptr;
    count = 0;
    capacity = 0;
  }

  // Shrinks the storage to exactly count records; on lack of memory
  // nothing changes. Always true.
  bool FreeExtra() {
    if (count == capacity) return true;
    if (count == 0) {
      RemoveAll();
      return true;
    }
    void* block = QP_Alloc(static_cast<uint32_t>(static_cast<uint64_t>(count) * sizeof(T)));
    if (block == nullptr) return true;
    std::memcpy(block, data, sizeof(T) * static_cast<size_t>(count));
    QP_Free(data);
    data = static_cast<T*>(block);
    capacity = count;
    return true;
  }
};

#endif  // DOCSTRUCT_TREE_CSIMPLEARRAY_H_
