// Stage 3: from the logical layout (SLD) to the output array (UDA).
//
// RestoreLayout reshapes the SLD's tree in place, in a fixed order, and
// then writes the output:
//   1. the UDA is emptied;
//   2. line spacing is normalised (not when the input regions are kept:
//      their lines stay where the recogniser put them);
//   3. line tails, then 4. line heads snap to common positions;
//   5. paragraph ends are marked and 6. paragraphs are formed (both can
//      fail for lack of memory, which ends the stage);
//   7. the nodes are put in reading order;
//   8. BuildUda walks the tree once and appends the records.
// Nothing is undone on failure: the SLD stays as far as it was reshaped
// and the UDA keeps what was written; the pipeline driver discards both.
#include "restore/Sld2Uda.h"

#include "restore/ViewBuilder.h"
#include "tree/PassForm.h"
#include "tree/Wrap.h"

bool Sld2Uda::RestoreLayout(SLD* sld, UDA* uda) {
  uda->RemoveAll();
  LTree* tree = &sld->tree;
  if ((options & OPTION_KEEP_REGIONS) == 0) NormalizeLineSpace(tree);
  NormalizeLineTail(tree);
  NormalizeLineHead(tree);
  if (!CutSection(tree)) return false;
  if (!CoinPara(tree)) return false;
  AdjustLNodeSequence(tree);
  if (BuildUda(sld, uda)) return true;
  // BuildUda alone reports a tree without a root with code 0; for the
  // stage that is a failed run like any other and must not read as
  // success.
  if (errorCode == DS_OK) errorCode = DS_ERR_NO_MEMORY;
  return false;
}

bool Sld2Uda::BuildUda(SLD* sld, UDA* uda) {
  ViewBuilder builder(sld, uda, options);
  builder.literalForms = literalForms;
  if (!builder.InitPhyView()) {
    errorCode = builder.errorCode;
    return false;
  }
  // One output record per node of the SLD and one per word: the array is
  // enlarged at once for the nodes and a word per four of them, so that
  // it seldom has to grow (and be copied) record block by record block
  // during the walk; a refused block only means it grows as usual. This
  // comes after InitPhyView, which starts the array afresh.
  if (!ds::UseLiteral(literalForms, ds::kLiteralTreeGrowth))
    uda->nodes.Reserve(ds::Add32(sld->tree.count, sld->tree.count / 4));
  builder.wordState = 0;
  switch (builder.Walk()) {
    case WalkResult::kCompleted:
      return true;
    case WalkResult::kStopped:
      errorCode = builder.errorCode;
      return false;
    case WalkResult::kNotStarted:
      break;
  }
  return false;  // no live root: nothing to build, errorCode untouched
}
