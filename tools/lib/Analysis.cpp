/*
 * Turns a page into library records, runs the library over them and copies the output into vectors
 * the result owns. BuildRequestNodes numbers the characters in charInfoB, and MapCharacters reads
 * those numbers after the run to find the input nodes and put the original values back. Both ways
 * of running the library end in the same copy, free and mapping steps, in that order.
 */
#include "Analysis.h"

#include <chrono>
#include <cstring>

#include "api/O2U.h"
#include "docstruct/docstruct.h"

namespace dstool {

namespace {

// Matches the output characters to the input characters by serial. A
// page the library accepts has fewer than 65535 nodes (its trees hold no
// more), so the serials of its characters are unique.
void MapCharacters(const PageDescription& page, AnalysisResult& result) {
  std::vector<int32_t> bySerial;
  // Stops at 65536 entries, since a 16-bit charInfoB can address no index beyond 65535.
  for (size_t i = 0; i < page.nodes.size() && bySerial.size() <= 0xFFFFu; ++i) {
    if (page.nodes[i].kind == NODE_CHAR) bySerial.push_back(static_cast<int32_t>(i));
  }
  result.inputOf.assign(result.nodes.size(), -1);
  for (size_t o = 0; o < result.nodes.size(); ++o) {
    QP_NODE_T& q = result.nodes[o];
    // A serial outside the table leaves inputOf at -1 and the record's charInfoB as it came back.
    if (q.kind != NODE_CHAR || q.u.chr.charInfoB >= bySerial.size()) continue;
    const int32_t found = bySerial[q.u.chr.charInfoB];
    result.inputOf[o] = found;
    q.u.chr.charInfoB = page.nodes[static_cast<size_t>(found)].charInfoB;
  }
}

}  // namespace

std::vector<QP_NODE_T> BuildRequestNodes(const PageDescription& page, bool serials) {
  std::vector<QP_NODE_T> records;
  records.reserve(page.nodes.size());
  uint32_t serial = 0;
  for (const InputNode& n : page.nodes) {
    QP_NODE_T q = ToQpNode(n);
    if (serials && n.kind == NODE_CHAR) {
      q.u.chr.charInfoB = static_cast<uint16_t>(serial & 0xFFFFu);
      ++serial;
    }
    records.push_back(q);
  }
  return records;
}

AnalysisResult Analyze(const PageDescription& page, uint16_t options, StageObserver* observer) {
  AnalysisResult result;
  std::vector<QP_NODE_T> records = BuildRequestNodes(page, true);
  const auto count = static_cast<int32_t>(records.size());
  const auto start = std::chrono::steady_clock::now();
  QP_NODE_T* out = nullptr;
  int32_t outCount = 0;
  // In both branches out stays null unless the run succeeded, which the copy and the free below
  // rely on.
  if (observer == nullptr) {
    tagDSREQUEST request;
    std::memset(&request, 0, sizeof request);
    request.nodes = records.empty() ? nullptr : records.data();
    request.nodeCount = count;
    request.resolution = page.resolution;
    request.pageWidth = page.width;
    request.pageHeight = page.height;
    request.options = options;
    result.status = UnderstandDocStruct(&request);
    if (result.status == DS_OK) {
      out = request.outNodes;
      outCount = request.outNodeCount;
    }
  } else {
    O2U driver;
    driver.observer = observer;
    // SetIodData takes the height before the width, the reverse of the request's fields above.
    driver.SetIodData(records.empty() ? nullptr : records.data(), count, page.resolution,
                      page.height, page.width);
    if (!driver.GenerateStructDoc(&driver.iod, options)) {
      result.status = driver.errorCode;
    } else if (!driver.ConvertNodeArray(driver.GetFinalUda(), out, outCount)) {
      result.status = driver.errorCode;
      out = nullptr;
    }
  }
  // The time covers setting up the request or driver, but neither building the records nor mapping
  // them back.
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.status == DS_OK && out != nullptr && outCount > 0) {
    result.nodes.assign(out, out + outCount);
  }
  // The records are freed only after the copy above.
  if (out != nullptr) SafeFreeNodes(out);
  MapCharacters(page, result);
  return result;
}

const char* LibraryErrorText(int32_t code) {
  switch (code) {
    case DS_OK:
      return "success";
    case DS_ERR_NO_MEMORY:
      return "out of memory";
    case DS_ERR_UNKNOWN_KIND:
      return "input node of unknown kind";
    case DS_ERR_BAD_ORDER:
      return "input out of structural order";
    default:
      return "unknown library error";
  }
}

}  // namespace dstool
