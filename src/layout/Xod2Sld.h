// Xod2Sld: stage 2 of the pipeline. Builds the SLD (logical layout) from
// the normalised XOD in a fixed order of passes; grow mode grows text
// blocks, columns and column sets from the lines, region mode (option
// bit 0) keeps the input regions as blocks and merges columns in input
// order. The XOD is consumed: lines (and in region mode text regions)
// leave it as they move into the SLD. The only error code is 2.
#ifndef DOCSTRUCT_LAYOUT_XOD2SLD_H_
#define DOCSTRUCT_LAYOUT_XOD2SLD_H_

#include <cstdint>

#include "layout/SLD.h"
#include "tree/PassForm.h"
#include "pagenorm/XOD.h"

class Xod2Sld {
 public:
  Xod2Sld() = default;
  virtual ~Xod2Sld() = default;

  // The whole stage; false with errorCode 2 on failure.
  bool UnderstandLayout(XOD* xod, SLD* sld);

  // Passes taking both trees; false with errorCode 2 on failure.
  bool ApartHeaderFooter(XTree* xod, LTree* sld);
  bool GrowTextBlock(XTree* xod, LTree* sld);
  bool AssignTextBlock(XTree* xod, LTree* sld);

  // Passes over the SLD tree.
  void ClassifyTitleAndBody(LTree* sld);
  bool GrowColumn(LTree* sld);
  bool MergeColumn(LTree* sld);
  bool GrowColumnSet(LTree* sld);
  bool MergeColumnSet(LTree* sld);
  bool GrowArticle(LTree* sld);

  int32_t errorCode = 0;
  uint16_t options = 0;  // bit 0: region mode
  uint32_t literalForms = 0;  // ds::LiteralForm bits: searches run literally
};

#endif  // DOCSTRUCT_LAYOUT_XOD2SLD_H_
