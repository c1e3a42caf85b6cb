// O2U: the pipeline driver. Holds the caller's page description, runs the
// three stages in order (CIod2Xod, Xod2Sld, Sld2Uda), owns the final UDA,
// copies it into the caller's array and keeps the error code of a failed
// run. Lives on the stack of one call.
#ifndef DOCSTRUCT_API_O2U_H_
#define DOCSTRUCT_API_O2U_H_

#include <cstdint>

#include "tree/IOD.h"
#include "layout/SLD.h"
#include "pagenorm/XOD.h"
#include "restore/UDA.h"
#include "tree/PassForm.h"

// Observer of the intermediate documents, for tools that save the state of
// the pipeline after each stage. Not part of the exported interface.
class StageObserver {
 public:
  virtual ~StageObserver() = default;
  virtual void AfterStage1(const XOD& xod) { (void)xod; }
  virtual void AfterStage2(const SLD& sld) { (void)sld; }
  virtual void AfterStage3(const UDA& uda) { (void)uda; }
};

class O2U {
 public:
  O2U() = default;
  O2U(const O2U&) = delete;
  O2U& operator=(const O2U&) = delete;
  virtual ~O2U() = default;

  void SetIodData(QP_NODE_T* nodes, int32_t nodeCount, int32_t resolution, int32_t pageHeight,
                  int32_t pageWidth);
  bool GenerateStructDoc(const tagIOD* iod, UDA* uda, uint16_t options);
  bool GenerateStructDoc(const tagIOD* iod, uint16_t options);
  bool GenerateStructDoc(QP_NODE_T* nodes, int32_t nodeCount, int32_t resolution,
                         int32_t pageHeight, int32_t pageWidth, uint16_t options);
  UDA* GetFinalUda() { return &uda; }
  // Copies the UDA into a new array from the C allocator; false with
  // errorCode 2 when it cannot be allocated.
  bool ConvertNodeArray(UDA* source, QP_NODE_T*& nodes, int32_t& count);
  // Frees an array from ConvertNodeArray; 1 for null, else 0 and nodes null.
  static int32_t SafeFreeNodeArray(QP_NODE_T*& nodes);

  tagIOD iod;
  UDA uda;
  int32_t errorCode = 0;
  StageObserver* observer = nullptr;  // tools only; null in the library path
  // Searches to run in their literal form (ds::LiteralForm bits); tests and
  // benchmarks only. The exported entry points leave it 0.
  uint32_t literalForms = ds::kLiteralNone;
};

#endif  // DOCSTRUCT_API_O2U_H_
