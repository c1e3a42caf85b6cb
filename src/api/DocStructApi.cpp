// The two exported entry points.
//
// UnderstandDocStruct checks the request, runs the driver on its own
// stack and, on success only, hands the caller the new node array; every
// failure leaves the request's output fields as the caller left them. The
// driver is destroyed before returning, which releases every internal
// document; the returned array is independent of it.
//
// Nothing in the library throws. The work is done in a noexcept function
// all the same, so that no exception could ever cross the C boundary.
#include "docstruct/docstruct.h"

#include "api/O2U.h"

namespace {

int32_t Understand(tagDSREQUEST* request) noexcept {
  if (request == nullptr) return DS_ERR_BAD_ORDER;
  if (request->nodes == nullptr && request->nodeCount > 0) return DS_ERR_BAD_ORDER;

  O2U driver;
  driver.SetIodData(request->nodes, request->nodeCount, request->resolution,
                    request->pageHeight, request->pageWidth);
  if (!driver.GenerateStructDoc(&driver.iod, request->options)) return driver.errorCode;

  QP_NODE_T* nodes = nullptr;
  int32_t count = 0;
  if (!driver.ConvertNodeArray(driver.GetFinalUda(), nodes, count)) return driver.errorCode;
  request->outNodes = nodes;
  request->outNodeCount = count;
  return DS_OK;
}

int32_t FreeNodes(QP_NODE_T* nodes) noexcept { return O2U::SafeFreeNodeArray(nodes); }

}  // namespace

extern "C" {

DOCSTRUCT_API int32_t UnderstandDocStruct(tagDSREQUEST* request) { return Understand(request); }

DOCSTRUCT_API int32_t SafeFreeNodes(QP_NODE_T* nodes) { return FreeNodes(nodes); }

}  // extern "C"
