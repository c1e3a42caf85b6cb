// Field access for the variant records (tagXNODE, LNODE, JNODE).
//
// A record is one fixed byte layout whose middle part is read differently
// by kind, and several fields of different kinds share an offset (a column
// is a copy of its start block with only the kind changed, so the block's
// fontSize is the column's columnIndex). To keep that aliasing exact and
// free of type punning, every record keeps its variant bytes as a plain
// byte array and each field is a pair of accessors that copy the field's
// bytes at its fixed offset. The offsets are the record's binding layout.
#ifndef DOCSTRUCT_TREE_RECORDFIELD_H_
#define DOCSTRUCT_TREE_RECORDFIELD_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "docstruct/docstruct.h"

namespace ds {

template <typename V>
inline V LoadAt(const uint8_t* bytes, size_t offset) {
  V v;
  std::memcpy(&v, bytes + offset, sizeof(V));
  return v;
}

template <typename V>
inline void StoreAt(uint8_t* bytes, size_t offset, const V& v) {
  std::memcpy(bytes + offset, &v, sizeof(V));
}

}  // namespace ds

// Declares `Type Getter() const`, `void Setter(Type)` and the offset
// constant `k_Getter` for a field at byte `Offset` of the whole record.
// The record keeps its bytes in `bytes_` (the whole record).
#define DS_RECORD_FIELD(Type, Getter, Setter, Offset)                                   \
  static constexpr size_t k_##Getter = (Offset);                                        \
  static_assert((Offset) + sizeof(Type) <= sizeof(bytes_), "field inside the record"); \
  Type Getter() const { return ds::LoadAt<Type>(bytes_, (Offset)); }                    \
  void Setter(Type v) { ds::StoreAt<Type>(bytes_, (Offset), v); }

#endif  // DOCSTRUCT_TREE_RECORDFIELD_H_
