// The pipeline driver.
//
// GenerateStructDoc runs the three stages strictly in order, each on the
// document the previous one produced and only after it succeeded:
//  1. CIod2Xod::Execute builds and normalises the XOD from the page
//     description (the stage gets the whole option word);
//  2. Xod2Sld::UnderstandLayout builds the SLD from the XOD (it sees only
//     the region-mode bit);
//  3. Sld2Uda::RestoreLayout fills the UDA from the SLD (whole word).
// The first stage that fails stops the pipeline and its error code becomes
// the driver's. Stage 3 reads only the SLD, so the XOD is released as soon
// as stage 2 has succeeded: the output array and stage 3's own lists then
// take storage the call has already touched instead of fresh pages. The
// SLD is released after stage 3; the documents and stage objects live only
// for this call.
//
// ConvertNodeArray copies the UDA's records unchanged into one block from
// the C allocator: that block is what the caller receives and frees.
#include "api/O2U.h"

#include <cstdlib>
#include <cstring>

#include "layout/Xod2Sld.h"
#include "pagenorm/CIod2Xod.h"
#include "restore/Sld2Uda.h"

namespace {
// Stage 2 sees only the region-mode bit of the option word.
constexpr uint16_t kStage2Options = OPTION_KEEP_REGIONS;

// The driver's code for a failed stage. A stage that reports failure
// without a code is counted as lack of storage, so that a failure can
// never reach the caller as success.
int32_t FailureCode(int32_t stageCode) { return stageCode != 0 ? stageCode : DS_ERR_NO_MEMORY; }
}  // namespace

void O2U::SetIodData(QP_NODE_T* nodes, int32_t nodeCount, int32_t resolution, int32_t pageHeight,
                     int32_t pageWidth) {
  iod.nodes = nodes;
  iod.nodeCount = nodeCount;
  iod.resolution = resolution;
  iod.pageWidth = pageWidth;
  iod.pageHeight = pageHeight;
}

bool O2U::GenerateStructDoc(const tagIOD* source, UDA* target, uint16_t options) {
  if (target == nullptr) {
    errorCode = DS_ERR_BAD_ORDER;
    return false;
  }

  XOD xod;
  CIod2Xod stage1;
  stage1.options = options;
  stage1.literalForms = literalForms;
  if (!stage1.Execute(source, &xod)) {
    errorCode = FailureCode(stage1.errorCode);
    return false;
  }
  if (observer != nullptr) observer->AfterStage1(xod);

  SLD sld;
  Xod2Sld stage2;
  stage2.options = static_cast<uint16_t>(options & kStage2Options);
  stage2.literalForms = literalForms;
  if (!stage2.UnderstandLayout(&xod, &sld)) {
    errorCode = FailureCode(stage2.errorCode);
    return false;
  }
  if (observer != nullptr) observer->AfterStage2(sld);
  xod.Free();

  Sld2Uda stage3;
  stage3.options = options;
  stage3.literalForms = literalForms;
  if (!stage3.RestoreLayout(&sld, target)) {
    errorCode = FailureCode(stage3.errorCode);
    return false;
  }
  if (observer != nullptr) observer->AfterStage3(*target);

  sld.Free();
  return true;
}

bool O2U::GenerateStructDoc(const tagIOD* source, uint16_t options) {
  return GenerateStructDoc(source, &uda, options);
}

bool O2U::GenerateStructDoc(QP_NODE_T* nodes, int32_t nodeCount, int32_t resolution,
                            int32_t pageHeight, int32_t pageWidth, uint16_t options) {
  SetIodData(nodes, nodeCount, resolution, pageHeight, pageWidth);
  return GenerateStructDoc(&iod, &uda, options);
}

bool O2U::ConvertNodeArray(UDA* source, QP_NODE_T*& nodes, int32_t& count) {
  const int32_t n = source != nullptr && source->GetCount() > 0 ? source->GetCount() : 0;
  count = n;
  const size_t bytes = static_cast<size_t>(n) * sizeof(QP_NODE_T);
  // An empty document still gets a real block, so that success always
  // hands back an array the caller can free.
  void* block = std::malloc(bytes != 0 ? bytes : 1);
  if (block == nullptr) {
    errorCode = DS_ERR_NO_MEMORY;
    return false;
  }
  if (n > 0) std::memcpy(block, source->GetData(), bytes);
  nodes = static_cast<QP_NODE_T*>(block);
  return true;
}

int32_t O2U::SafeFreeNodeArray(QP_NODE_T*& nodes) {
  if (nodes == nullptr) return 1;
  std::free(nodes);
  nodes = nullptr;
  return 0;
}
