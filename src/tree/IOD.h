// tagIOD: the caller's page description as the pipeline receives it: the
// input node array, its length and the page's resolution and size. It has
// the layout of the first five fields of the request record.
#ifndef DOCSTRUCT_TREE_IOD_H_
#define DOCSTRUCT_TREE_IOD_H_

#include <cstdint>

#include "docstruct/docstruct.h"

struct tagIOD {
  QP_NODE_T* nodes = nullptr;  // first input node (never written)
  int32_t nodeCount = 0;       // number of nodes; 0 or less: none
  int32_t resolution = 0;      // dots per inch
  int32_t pageWidth = 0;       // pixels
  int32_t pageHeight = 0;      // pixels
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagIOD) == 20, "tagIOD is 20 bytes on 32-bit targets");
#endif
static_assert(offsetof(tagIOD, nodeCount) == offsetof(tagDSREQUEST, nodeCount));
static_assert(offsetof(tagIOD, pageHeight) == offsetof(tagDSREQUEST, pageHeight));

#endif  // DOCSTRUCT_TREE_IOD_H_
