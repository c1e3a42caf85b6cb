// Runs the whole pipeline with a chosen set of searches in their literal
// form, for tests that compare the literal and the indexed forms of a
// search slot for slot. The driver is used directly (the exported entry
// points always run the indexed form).
#ifndef DOCSTRUCT_TESTS_SUPPORT_FORMCOMPARE_H_
#define DOCSTRUCT_TESTS_SUPPORT_FORMCOMPARE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "docstruct/docstruct.h"

namespace dstest {

struct FormRun {
  int32_t code = 0;              // the driver's result code
  std::vector<QP_NODE_T> nodes;  // the output records (empty on failure)
};

// One call of the pipeline on `nodes` with `literalForms` (ds::LiteralForm
// bits) selecting the literal searches.
FormRun RunWithForms(const std::vector<QP_NODE_T>& nodes, int32_t width, int32_t height,
                     int32_t resolution, uint16_t options, uint32_t literalForms);

// RunWithForms into `*out`, timed: the milliseconds of the call.
double TimedRunWithForms(const std::vector<QP_NODE_T>& nodes, int32_t width, int32_t height,
                         int32_t resolution, uint16_t options, uint32_t literalForms,
                         FormRun* out);

// Empty when both runs agree in code and every output byte; otherwise a
// short description of the first difference (record index and field).
std::string CompareRuns(const FormRun& expected, const FormRun& actual);

}  // namespace dstest

#endif  // DOCSTRUCT_TESTS_SUPPORT_FORMCOMPARE_H_
