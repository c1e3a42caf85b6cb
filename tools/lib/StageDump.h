// The intermediate documents of a run on disk, and their readable dump.
//
// StageDumpWriter is the observer the analysis hands to the pipeline
// driver: after stage 1 it writes the XOD, after stage 2 the SLD, after
// stage 3 the UDA, in their stream form, to DIR/STEM.xod, .sld and .uda.
// DumpDocument reads such a file back and prints it: the document's page
// numbers, the structure tokens of its checker, and every node with its
// links and fields.
#ifndef DOCSTRUCT_TOOLS_STAGEDUMP_H_
#define DOCSTRUCT_TOOLS_STAGEDUMP_H_

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "api/O2U.h"

namespace dstool {

class StageDumpWriter : public StageObserver {
 public:
  StageDumpWriter(std::string dir, std::string stem);
  void AfterStage1(const XOD& xod) override;
  void AfterStage2(const SLD& sld) override;
  void AfterStage3(const UDA& uda) override;

  // Empty while every file was written; else what went wrong.
  const std::string& error() const { return error_; }
  const std::vector<std::string>& written() const { return written_; }

 private:
  template <typename Doc>
  void Write(const Doc& doc, const char* extension);

  std::string dir_;
  std::string stem_;
  std::string error_;
  std::vector<std::string> written_;
};

enum class DocKind { kXod, kSld, kUda };

std::optional<DocKind> DocKindFromName(std::string_view name);  // "xod", "sld", "uda"
const char* DocKindName(DocKind kind);

// Prints the stream-form document in `bytes`. `kind` forces the kind;
// otherwise it is taken from the extension of `fileName` or, failing
// that, from the content (the sizes of the three forms differ; where an
// XOD and an SLD of the same size are both readable, the kind must be
// given). False with `error` set when the bytes are not such a document.
bool DumpDocument(std::string_view bytes, std::optional<DocKind> kind, const std::string& fileName,
                  std::ostream& out, std::string& error);

// The fields of one record by name, on one line.
std::string DescribeXNode(const XNODE& x);
std::string DescribeLNode(const LNODE& l);
std::string DescribeJNode(const JNODE& j);

}  // namespace dstool

#endif  // DOCSTRUCT_TOOLS_STAGEDUMP_H_
