// The layout stage: prepares the SLD and runs the layout passes in their
// fixed order, stopping at the first that fails.
//  1. Free the SLD, copy the page numbers, make the LN_ROOT (page
//     attributes from the XOD root).
//  2. Header and footer.
//  3. Grow mode: text blocks grown from the lines; every picture inserted
//     as the first root child (so pictures end up before everything else,
//     in reverse XOD order); every table appended as a subtree.
//     Region mode: one block per input region, pictures and tables in
//     input order.
//  4. Titles; side neighbours of every root text block, then the
//     connection parameters of every root text block (titles excluded).
//  5. Grow mode: columns and column sets grown; region mode: merged.
//  6. Articles, whose result is the stage's result.
#include "layout/Xod2Sld.h"

#include "layout/RegionTransfer.h"
#include "layout/TextBlockNeighbors.h"
#include "layout/XTTransmitter.h"

namespace {

// Calls hFn for every LN_HTEXTBLOCK and vFn for every LN_VTEXTBLOCK child
// of the root (titles and all other kinds are passed over), reading the
// next sibling after the call; a sibling not in use ends the loop.
template <typename HFn, typename VFn>
void ForEachRootTextBlock(LTree* sld, HFn hFn, VFn vFn) {
  uint16_t c = sld->GetFirstChildId(0);
  while (sld->IsLive(c)) {
    const uint16_t kind = sld->GetAt(c).kind();
    if (kind == LN_HTEXTBLOCK) {
      hFn(sld, c);
    } else if (kind == LN_VTEXTBLOCK) {
      vFn(sld, c);
    }
    c = sld->GetNextId(c);
  }
}

}  // namespace

bool Xod2Sld::UnderstandLayout(XOD* xod, SLD* sld) {
  sld->Free();
  sld->resolution = xod->resolution;
  sld->pageWidth = xod->pageWidth;
  sld->pageHeight = xod->pageHeight;

  XTree* x = &xod->tree;
  LTree* s = &sld->tree;
  s->Reset();
  LNODE root;
  root.setKind(LN_ROOT);
  if (x->IsLive(0)) {
    const XNODE page = x->GetAt(0);
    root.setPageInfo(page.pageInfo());
    root.setPageInfo2(page.pageInfo2());
  }
  // The SLD takes the XOD's lines and characters, a few nodes more per
  // block, and in stage 3 the paragraphs and their end marks: its first
  // allocation is sized at half as much again as the XOD's slots, so that
  // dense pages do not copy the whole tree into new storage several times
  // (storage beyond what is used is never written).
  const bool added =
      ds::UseLiteral(literalForms, ds::kLiteralTreeGrowth)
          ? s->AddRoot(root)
          : s->AddRootSized(root, x->count + x->count / 2 + s->growBy);
  if (!added) {
    errorCode = 2;
    return false;
  }

  if (!ApartHeaderFooter(x, s)) return false;

  const bool regionMode = (options & 1u) != 0;
  if (!regionMode) {
    if (!GrowTextBlock(x, s)) return false;
    for (uint16_t c = x->GetFirstChildId(0); x->IsLive(c); c = x->GetNextId(c)) {
      const XNODE region = x->GetAt(c);
      if (region.kind() != XN_PICTURE) continue;
      LNODE picture = MakePictureNode(region);
      if (s->AddFirstBelow(picture, 0) == ds::kNoNode) {
        errorCode = 2;
        return false;
      }
    }
    XTTransmitter tables;
    tables.literalForms = literalForms;
    if (!tables.Execute(x, s, ds::kNoNode)) {
      errorCode = 2;
      return false;
    }
  } else if (!AssignTextBlock(x, s)) {
    return false;
  }

  ClassifyTitleAndBody(s);
  FindRootBlockNeighbors(s, literalForms);
  ForEachRootTextBlock(s, _CalcHTextBlockConnectParam, _CalcVTextBlockConnectParam);

  if (!regionMode) {
    if (!GrowColumn(s) || !GrowColumnSet(s)) return false;
  } else {
    if (!MergeColumn(s) || !MergeColumnSet(s)) return false;
  }
  return GrowArticle(s);
}
