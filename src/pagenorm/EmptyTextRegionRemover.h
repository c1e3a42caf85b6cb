// EmptyTextRegionRemover: removes the text regions left without children
// and renumbers the remaining regions so that their regionIndex values stay
// consecutive (0, 1, 2, ... in input order).
//
// Reads the XOD tree; removes empty horizontal and vertical text regions
// after the walk and lowers the regionIndex of every later region (of any
// kind). Pictures, tables and cells are never removed, even when empty.
// Renumbering region by region costs a pass over the root per removed
// region; when the indices are the fresh tree's 0, 1, 2, ... (the usual
// case) the same numbers come from one pass: a region ends with its index
// less the number of removed regions before it.
// Allocates: its id list (from the memory service, released with the pass).
#ifndef DOCSTRUCT_PAGENORM_EMPTYTEXTREGIONREMOVER_H_
#define DOCSTRUCT_PAGENORM_EMPTYTEXTREGIONREMOVER_H_

#include <cstdint>

#include "pagenorm/XnodeHandler.h"
#include "tree/CSimpleArray.h"

class EmptyTextRegionRemover : public XnodeHandler {
 public:
  int32_t OnEnterNode(uint16_t id) override;
  // Collects the empty text regions during a walk from the root, then
  // renumbers and removes them in list order. False, with nothing removed,
  // when the id list could not grow.
  bool Execute(XTree* tree) override;
  // Lowers by one the regionIndex of every region (child of the root)
  // whose index is greater than that of `region`. False, changing nothing,
  // when `region` is not a live text region.
  bool AdjustRegionIndex(uint16_t region);

  uint32_t literalForms = 0;  // ds::LiteralForm bits: renumber region by region

 private:
  // Renumbers and removes the listed regions in one pass over the root's
  // children when their indices are 0, 1, 2, ... in sibling order, as a
  // fresh tree numbers them; false, changing nothing, otherwise.
  bool RemoveInOnePass();

  CSimpleArray<uint16_t> regions_{1024, 1024};  // empty regions, walk order
};

#endif  // DOCSTRUCT_PAGENORM_EMPTYTEXTREGIONREMOVER_H_
