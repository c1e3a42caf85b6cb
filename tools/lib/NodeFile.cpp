/*
 * Converts between a stream of fixed-size raw records and the tools' page nodes, one record per
 * node in unchanged order, mapping with FromQpNode on reading and ToQpNode on writing.
 */
#include "NodeFile.h"

#include <cstring>

namespace dstool {

bool ParseNodeFile(std::string_view bytes, PageDescription& out, std::string& error) {
  constexpr size_t kRecord = sizeof(QP_NODE_T);
  if (bytes.size() % kRecord != 0) {
    // Names the start of the incomplete record: 70 bytes hold two whole ones, so the error says
    // byte 64.
    const size_t whole = bytes.size() / kRecord * kRecord;
    error = "byte " + std::to_string(whole) + ": the file ends inside a node (" +
            std::to_string(bytes.size()) + " bytes is not a multiple of 32)";
    return false;
  }
  out.nodes.clear();
  out.nodes.reserve(bytes.size() / kRecord);
  for (size_t at = 0; at < bytes.size(); at += kRecord) {
    QP_NODE_T q;
    // Copied because the bytes may not be aligned for the record type.
    std::memcpy(&q, bytes.data() + at, kRecord);
    out.nodes.push_back(FromQpNode(q));
  }
  return true;
}

void WriteNodeRecords(std::ostream& os, const std::vector<QP_NODE_T>& nodes) {
  if (!nodes.empty()) {
    os.write(reinterpret_cast<const char*>(nodes.data()),
             static_cast<std::streamsize>(nodes.size() * sizeof(QP_NODE_T)));
  }
}

void WritePageNodes(std::ostream& os, const PageDescription& page) {
  std::vector<QP_NODE_T> records;
  records.reserve(page.nodes.size());
  for (const InputNode& n : page.nodes) records.push_back(ToQpNode(n));
  WriteNodeRecords(os, records);
}

}  // namespace dstool
