// Paragraph formation for the whole page: the column sets are collected
// and each is turned into paragraphs, from the last found to the first
// (sets share no lines, so the order does not change the result). Lack of
// memory, for the id list or for a paragraph node, ends the pass with
// error code 2; so does a tree without a live root.
#include "restore/ColumnFinder.h"
#include "restore/ColumnParaCoiner.h"
#include "restore/Sld2Uda.h"

bool Sld2Uda::CoinPara(LTree* tree) {
  ColumnFinder finder;
  finder.literalForms = literalForms;
  if (!finder.Execute(tree)) {
    errorCode = DS_ERR_NO_MEMORY;
    return false;
  }
  for (int32_t i = finder.columnSets.count - 1; i >= 0; --i) {
    const uint16_t set = finder.columnSets[i];
    const uint16_t kind = tree->GetAt(set).kind();
    if (kind != LN_HCOLUMNSET && kind != LN_VCOLUMNSET) continue;
    ColumnParaCoiner coiner;
    coiner.literalForms = literalForms;
    if (!coiner.Execute(tree, set)) {
      errorCode = DS_ERR_NO_MEMORY;
      return false;
    }
  }
  return true;
}
