// Sld2Uda: stage 3 of the pipeline. Reshapes the SLD in place into reading
// form (line spacing, tails and heads normalised, paragraph ends cut,
// paragraphs formed, nodes reordered) and builds the flat output array.
#ifndef DOCSTRUCT_RESTORE_SLD2UDA_H_
#define DOCSTRUCT_RESTORE_SLD2UDA_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/PassForm.h"
#include "restore/UDA.h"

class Sld2Uda {
 public:
  Sld2Uda() = default;
  virtual ~Sld2Uda() = default;

  // The whole stage into `uda` (its content is replaced); false with
  // errorCode 2 on failure.
  bool RestoreLayout(SLD* sld, UDA* uda);
  // The view-building walk alone.
  bool BuildUda(SLD* sld, UDA* uda);

  void NormalizeLineSpace(LTree* tree);
  void NormalizeLineTail(LTree* tree);
  void NormalizeLineHead(LTree* tree);
  bool CutSection(LTree* tree);
  bool CoinPara(LTree* tree);
  void AdjustLNodeSequence(LTree* tree);

  int32_t errorCode = 0;
  uint16_t options = 0;  // bit 0 OPTION_KEEP_REGIONS, bit 1 OPTION_KOREAN_WORDS
  uint32_t literalForms = 0;  // ds::LiteralForm bits: searches run literally
};

#endif  // DOCSTRUCT_RESTORE_SLD2UDA_H_
