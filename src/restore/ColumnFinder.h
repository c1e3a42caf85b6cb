// ColumnFinder: collects the ids of the column sets of an SLD tree, in
// walk order, for the paragraph passes.
//
// Reads node kinds only; changes nothing in the tree. The ids are kept in
// a growable array from the memory service (first block 1024 ids, growth
// by 1024), owned by the finder and freed with it. Column sets are not
// searched inside column sets, nor inside lines, which hold characters
// and marks only (the walk through every character is most of a page;
// under ds::kLiteralColumnSetWalk the walk enters them as well).
#ifndef DOCSTRUCT_RESTORE_COLUMNFINDER_H_
#define DOCSTRUCT_RESTORE_COLUMNFINDER_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/CSimpleArray.h"
#include "tree/PassForm.h"
#include "tree/JTreeClient.h"

class ColumnFinder : public JTreeClient {
 public:
  ColumnFinder() = default;

  // Walks `tree` from the root and appends every LN_HCOLUMNSET and
  // LN_VCOLUMNSET met. False when the tree has no live root or the id
  // array could not grow (the ids found before stay in `columnSets`).
  bool Execute(LTree* tree);

  int32_t OnEnterNode(uint16_t id) override;

  CSimpleArray<uint16_t> columnSets;
  uint32_t literalForms = 0;  // ds::LiteralForm bits

 private:
  LTree* tree_ = nullptr;
};

#endif  // DOCSTRUCT_RESTORE_COLUMNFINDER_H_
