// UDA: the final document, a flat growable array of JNODE output records
// (growBy 1024, first allocation 1024 records, storage from the engine
// memory service). Owns its storage.
#ifndef DOCSTRUCT_RESTORE_UDA_H_
#define DOCSTRUCT_RESTORE_UDA_H_

#include <cstdint>

#include "restore/JNODE.h"
#include "tree/CSimpleArray.h"

class UDA {
 public:
  UDA() = default;
  UDA(const UDA&) = delete;
  UDA& operator=(const UDA&) = delete;
  virtual ~UDA() = default;

  // Appends a copy; the index, or -1 when storage could not be obtained
  // (the array is then unchanged).
  int32_t Add(const JNODE& node) { return nodes.Add(node); }
  // Frees the storage; count and capacity 0.
  void RemoveAll() { nodes.RemoveAll(); }
  void Init() { nodes.RemoveAll(); }
  // Shrinks the storage to the count; always true.
  bool FreeExtra() { return nodes.FreeExtra(); }

  int32_t GetCount() const { return nodes.count; }
  JNODE* GetData() { return nodes.data; }
  const JNODE* GetData() const { return nodes.data; }
  JNODE& operator[](int32_t i) { return nodes.data[i]; }
  const JNODE& operator[](int32_t i) const { return nodes.data[i]; }

  CSimpleArray<JNODE> nodes{1024, 1024};
};

#endif  // DOCSTRUCT_RESTORE_UDA_H_
