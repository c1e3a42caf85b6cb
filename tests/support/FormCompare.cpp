/*
 * Runs the driver on a copy of the input and compares two results byte for byte. A run carries
 * either the driver's error code with no nodes, or code 0 with the converted records. CompareRuns
 * checks the code first, then the node count, then the records, and reports only the first
 * mismatch.
 */
#include "support/FormCompare.h"

#include <chrono>
#include <cstring>

#include "api/O2U.h"

namespace dstest {

FormRun RunWithForms(const std::vector<QP_NODE_T>& nodes, int32_t width, int32_t height,
                     int32_t resolution, uint16_t options, uint32_t literalForms) {
  FormRun run;
  std::vector<QP_NODE_T> input = nodes;  // the driver takes a non-const pointer
  O2U driver;
  driver.literalForms = literalForms;
  // The driver takes height before width, the reverse of this function's parameters.
  if (!driver.GenerateStructDoc(input.data(), static_cast<int32_t>(input.size()), resolution,
                                height, width, options)) {
    run.code = driver.errorCode;
    return run;
  }
  QP_NODE_T* out = nullptr;
  int32_t count = 0;
  if (!driver.ConvertNodeArray(driver.GetFinalUda(), out, count)) {
    run.code = driver.errorCode;
    return run;
  }
  // The records are copied out before the driver's array is released, so the result outlives both.
  run.nodes.assign(out, out + count);
  O2U::SafeFreeNodeArray(out);
  return run;
}

double TimedRunWithForms(const std::vector<QP_NODE_T>& nodes, int32_t width, int32_t height,
                         int32_t resolution, uint16_t options, uint32_t literalForms,
                         FormRun* out) {
  using Clock = std::chrono::steady_clock;
  // The measured time also covers copying the input and output and the driver's construction and
  // destruction.
  const Clock::time_point t0 = Clock::now();
  *out = RunWithForms(nodes, width, height, resolution, options, literalForms);
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string CompareRuns(const FormRun& expected, const FormRun& actual) {
  if (expected.code != actual.code) {
    return "result code " + std::to_string(actual.code) + ", expected " +
           std::to_string(expected.code);
  }
  if (expected.nodes.size() != actual.nodes.size()) {
    return "node count " + std::to_string(actual.nodes.size()) + ", expected " +
           std::to_string(expected.nodes.size());
  }
  for (size_t i = 0; i < expected.nodes.size(); ++i) {
    if (std::memcmp(&expected.nodes[i], &actual.nodes[i], sizeof(QP_NODE_T)) != 0) {
      const auto* a = reinterpret_cast<const unsigned char*>(&expected.nodes[i]);
      const auto* b = reinterpret_cast<const unsigned char*>(&actual.nodes[i]);
      // The records are known to differ, so this scan stops at the first unequal byte, which is a
      // byte offset within QP_NODE_T.
      size_t at = 0;
      while (at < sizeof(QP_NODE_T) && a[at] == b[at]) ++at;
      return "record " + std::to_string(i) + " differs at byte " + std::to_string(at);
    }
  }
  return {};
}

}  // namespace dstest
