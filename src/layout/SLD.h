// SLD: the second document, the logical layout of the page as a tree of
// LNODE records plus the three page numbers copied from the XOD.
#ifndef DOCSTRUCT_LAYOUT_SLD_H_
#define DOCSTRUCT_LAYOUT_SLD_H_

#include <cstdint>

#include "layout/LNODE.h"
#include "tree/JTree.h"

using LTree = JTree<LNODE, LNODE&>;

class SLD {
 public:
  SLD() = default;
  SLD(const SLD&) = delete;
  SLD& operator=(const SLD&) = delete;
  virtual ~SLD() { Free(); }

  // Releases the tree's storage and zeroes the page numbers; the object
  // can be filled again afterwards.
  void Free() {
    tree.Reset();
    resolution = 0;
    pageWidth = 0;
    pageHeight = 0;
  }

  LTree tree;
  int32_t resolution = 0;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

#endif  // DOCSTRUCT_LAYOUT_SLD_H_
