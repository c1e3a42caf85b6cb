// CIod2Xod: stage 1 of the pipeline. Turns the caller's flat page
// description into the XOD tree and normalises it: empty lines and text
// regions removed (regions renumbered), skew estimated and removed, line
// and region bounds and line attributes computed.
#ifndef DOCSTRUCT_PAGENORM_CIOD2XOD_H_
#define DOCSTRUCT_PAGENORM_CIOD2XOD_H_

#include <cstdint>

#include "tree/IOD.h"
#include "pagenorm/XOD.h"

class CIod2Xod {
 public:
  CIod2Xod() = default;
  virtual ~CIod2Xod() = default;

  // The whole stage; false with errorCode (2, 3 or 5) set on failure.
  bool Execute(const tagIOD* iod, XOD* xod);
  // Builds the tree from the input nodes; false with errorCode 2, 3 or 5.
  bool BuildXod(const tagIOD* iod, XOD* xod);
  // Removes lines without character nodes; always true.
  bool RemoveEmptyLine(XTree* tree);
  // Removes text regions left without children and renumbers the rest;
  // false (errorCode 2) when its id list cannot grow.
  bool RemoveEmptyTextRegion(XTree* tree);
  // Bounds, slope estimate and shear correction.
  void DeScrew(XOD* xod);
  // Line rectangles from their characters, text-region rectangles from
  // their lines.
  void CalcRgnLineBound(XTree* tree);
  // Centre lines and character sizes of the lines.
  void CalcLineAttribute(XTree* tree);

  int32_t errorCode = 0;
  uint16_t options = 0;  // the call's option word; no stage-1 pass reads it
  uint32_t literalForms = 0;  // ds::LiteralForm bits: searches run literally

 private:
  // Set by a successful BuildXod when every line it made has a character
  // and every text region a line: then no line or region is empty.
  bool nothingEmpty_ = false;
};

#endif  // DOCSTRUCT_PAGENORM_CIOD2XOD_H_
