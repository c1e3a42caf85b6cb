// XOD: the first intermediate document, the input page as a tree of
// tagXNODE records plus the three page numbers from the page description.
#ifndef DOCSTRUCT_PAGENORM_XOD_H_
#define DOCSTRUCT_PAGENORM_XOD_H_

#include <cstdint>

#include "pagenorm/XNODE.h"
#include "tree/JTree.h"

using XTree = JTree<tagXNODE, tagXNODE&>;

class XOD {
 public:
  XOD() = default;
  XOD(const XOD&) = delete;
  XOD& operator=(const XOD&) = delete;
  virtual ~XOD() { Free(); }

  // Releases the tree's storage (no slots, no capacity, no free slots);
  // the page numbers are kept.
  void Free() { tree.Reset(); }

  int32_t resolution = 0;
  int32_t pageWidth = 0;   // right limit of skew correction
  int32_t pageHeight = 0;  // bottom limit of skew correction
  XTree tree;
};

#endif  // DOCSTRUCT_PAGENORM_XOD_H_
