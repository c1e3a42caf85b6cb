// Helpers for the tests of page normalisation: the page description of a
// builder as the stage receives it, and a stage run on it.
#ifndef DOCSTRUCT_TESTS_SUPPORT_PAGENORMFIXTURES_H_
#define DOCSTRUCT_TESTS_SUPPORT_PAGENORMFIXTURES_H_

#include <cstdint>

#include "tree/IOD.h"
#include "pagenorm/CIod2Xod.h"
#include "support/Fixtures.h"

namespace dstest {

// The page description over the builder's nodes (the builder must outlive
// it).
inline tagIOD Iod(PageBuilder& b, int32_t width = 2000, int32_t height = 2000,
                  int32_t resolution = 300) {
  tagIOD iod;
  iod.nodes = b.nodes().empty() ? nullptr : b.nodes().data();
  iod.nodeCount = static_cast<int32_t>(b.nodes().size());
  iod.resolution = resolution;
  iod.pageWidth = width;
  iod.pageHeight = height;
  return iod;
}

// Builds the XOD of the builder's page with BuildXod alone; the stage's
// error code, 0 on success.
inline int32_t BuildOnly(PageBuilder& b, XOD& xod) {
  const tagIOD iod = Iod(b);
  CIod2Xod stage;
  return stage.BuildXod(&iod, &xod) ? 0 : stage.errorCode;
}

// Runs the whole stage on the builder's page; the stage's error code.
inline int32_t RunStage1(PageBuilder& b, XOD& xod, int32_t width = 2000, int32_t height = 2000) {
  const tagIOD iod = Iod(b, width, height);
  CIod2Xod stage;
  return stage.Execute(&iod, &xod) ? 0 : stage.errorCode;
}

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_PAGENORMFIXTURES_H_
