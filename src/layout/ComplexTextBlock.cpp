// Complex text blocks.
//
// Growing a complex block: mark it 1, then repeat "find the block to absorb
// (a fresh search each time, so the tests see the complex block as it has
// grown so far); absorb it" until the search finds nothing. Every absorbed
// block leaves the tree, and the complex block carries mark 1, so the loop
// ends after at most as many rounds as there are blocks.
// Absorbing: the simple block's first child is moved to the end of the
// complex block while there is one; if a move is refused (it cannot be for
// live blocks) the loop stops rather than spin.
// With an index, the blocks that stop being candidates (the complex block
// once marked, every absorbed block) are closed in it as they leave.
#include "layout/ComplexTextBlock.h"

#include "layout/ComplexBlockIndex.h"
#include "layout/NextSTBtoCTBfinder.h"
#include "layout/TextLineTransfer.h"

namespace {

template <typename Finder>
void GrowComplex(LTree* sld, uint16_t complexId, bool strict, ComplexBlockIndex* index) {
  if (!sld->IsLive(complexId)) return;
  LNODE complex = sld->GetAt(complexId);
  complex.setMark(1);
  sld->SetAt(complexId, complex);
  if (index != nullptr) index->Close(complexId);
  Finder finder;
  for (uint16_t simple = finder.Execute(sld, complexId, strict, index); simple != ds::kNoNode;
       simple = finder.Execute(sld, complexId, strict, index)) {
    AddSTBtoCTB(sld, simple, complexId);
    if (index != nullptr) index->Close(simple);
  }
}

}  // namespace

void GrowComplexHTextBlock(LTree* sld, uint16_t complexId, bool strict,
                           ComplexBlockIndex* index) {
  GrowComplex<NextSHTBtoCHTBfinder>(sld, complexId, strict, index);
}

void GrowComplexVTextBlock(LTree* sld, uint16_t complexId, bool strict,
                           ComplexBlockIndex* index) {
  GrowComplex<NextSVTBtoCVTBfinder>(sld, complexId, strict, index);
}

void AddSTBtoCTB(LTree* sld, uint16_t simpleId, uint16_t complexId) {
  if (simpleId != complexId) {
    for (uint16_t c = sld->GetFirstChildId(simpleId); sld->IsLive(c);
         c = sld->GetFirstChildId(simpleId)) {
      if (sld->MoveLastBelow(c, complexId) == 0) break;
    }
  }
  CalcTBfsct(sld, complexId);
  if (sld->IsLive(simpleId) && simpleId != complexId) sld->_RemoveAt(simpleId);
}
