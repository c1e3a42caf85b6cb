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
// once marked, every absorbed block) are closed in it as they leave (an
// absorbed block also marks the complex block as changed for the next
// pass over the same index), and
// the absorption keeps the complex block's last line, line count and line
// statistics as blocks join instead of walking its lines each time (the
// same trees).
#include "layout/ComplexTextBlock.h"

#include "layout/ComplexBlockIndex.h"
#include "layout/NextSTBtoCTBfinder.h"
#include "layout/TextLineTransfer.h"

namespace {

// The indexed growth's absorption: what AddSTBtoCTB does, without walking
// the complex block's lines for every block it takes. It keeps the
// complex block's last line and line count (for the searches) and the
// running statistics of its lines: lines only join at the end, so folding
// each moved line into the sums gives what CalcTBfsct's fold over all of
// them gives. A moved line goes after the recorded last line while that
// still ends the block (the move of MoveLastBelow without its walk to the
// end of the chain).
class Absorber {
 public:
  // The complex block's lines as the index took them when the pass's
  // start search returned it, or else from the tree. (Every search and
  // every absorption checks that the record still ends the block.)
  Absorber(LTree* sld, uint16_t complexId, const ComplexBlockIndex& index)
      : sld_(sld), complexId_(complexId) {
    if (!index.StartLines(complexId, lines_.last, lines_.count))
      lines_ = ComplexBlockLines::Of(sld, complexId);
  }

  const ComplexBlockLines& Lines() const { return lines_; }

  void Absorb(uint16_t simpleId) {
    if (simpleId != complexId_) {
      if (!lines_.EndsBlock(sld_, complexId_)) {  // changed behind the growth's back
        lines_ = ComplexBlockLines::Of(sld_, complexId_);
        folded_ = false;
      }
      // A line moved after the last one is the block's new last line.
      for (uint16_t c = sld_->GetFirstChildId(simpleId); sld_->IsLive(c);
           c = sld_->GetFirstChildId(simpleId)) {
        const bool after =
            lines_.last != ds::kNoNode && sld_->GetNextId(lines_.last) == ds::kNoNode;
        const int moved =
            after ? sld_->MoveAfter(c, lines_.last) : sld_->MoveLastBelow(c, complexId_);
        if (moved == 0) break;
        lines_.last = c;
        ++lines_.count;
        if (folded_) stats_.Add(sld_->RecordAt(c));
      }
    }
    if (sld_->IsLive(complexId_)) {
      if (!folded_) {
        stats_.AddChildren(sld_, complexId_);
        folded_ = true;
      }
      stats_.StoreInto(sld_, complexId_);
    }
    if (sld_->IsLive(simpleId) && simpleId != complexId_) sld_->_RemoveAt(simpleId);
  }

 private:
  LTree* sld_;
  uint16_t complexId_;
  ComplexBlockLines lines_;
  TBStats stats_;       // the complex block's lines folded, once folded_
  bool folded_ = false;
};

template <typename Finder>
void GrowComplex(LTree* sld, uint16_t complexId, bool strict, ComplexBlockIndex* index) {
  if (!sld->IsLive(complexId)) return;
  LNODE complex = sld->GetAt(complexId);
  complex.setMark(1);
  sld->SetAt(complexId, complex);
  Finder finder;
  if (index == nullptr) {
    for (uint16_t simple = finder.Execute(sld, complexId, strict); simple != ds::kNoNode;
         simple = finder.Execute(sld, complexId, strict))
      AddSTBtoCTB(sld, simple, complexId);
    return;
  }
  index->Close(complexId);
  Absorber absorber(sld, complexId, *index);
  for (uint16_t simple = finder.Execute(sld, complexId, strict, index, &absorber.Lines());
       simple != ds::kNoNode;
       simple = finder.Execute(sld, complexId, strict, index, &absorber.Lines())) {
    absorber.Absorb(simple);
    index->Absorbed(simple, complexId, absorber.Lines().last, absorber.Lines().count);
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
