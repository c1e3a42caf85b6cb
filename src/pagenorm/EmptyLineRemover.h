// EmptyLineRemover: removes every text line that has no character node.
//
// Reads the XOD tree; removes lines (with their subtrees) from it after the
// walk. Lines inside table cells are examined too; picture regions are not
// entered. A line of spaces counts as having characters and is kept.
// Allocates: its id list (from the memory service, released with the pass).
// Never fails: when the list cannot grow, the walk stops and only the lines
// listed so far are removed.
#ifndef DOCSTRUCT_PAGENORM_EMPTYLINEREMOVER_H_
#define DOCSTRUCT_PAGENORM_EMPTYLINEREMOVER_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"
#include "tree/CSimpleArray.h"

class EmptyLineRemover : public XnodeHandler {
 public:
  int32_t OnEnterNode(uint16_t id) override;
  // Collects the empty lines during a walk from the root, then removes the
  // listed ones that are still live, in list order. Always true.
  bool Execute(XTree* tree) override;

 private:
  CSimpleArray<uint16_t> lines_{1024, 1024};  // empty lines found, walk order
};

#endif  // DOCSTRUCT_PAGENORM_EMPTYLINEREMOVER_H_
