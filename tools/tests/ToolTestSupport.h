// Helpers of the tool tests: running the built command, temporary
// directories, files, the test pages.
#ifndef DOCSTRUCT_TOOLS_TESTS_TOOLTESTSUPPORT_H_
#define DOCSTRUCT_TOOLS_TESTS_TOOLTESTSUPPORT_H_

#include <string>
#include <vector>

namespace dstooltest {

struct RunResult {
  int exit = -1;    // the command's exit status (-1 when it did not exit normally)
  std::string out;  // its standard output
  std::string err;  // its standard error
};

// Runs the docstruct command with `args` (each passed as one argument),
// standard input empty.
RunResult RunTool(const std::vector<std::string>& args);
// The same with `input` as its standard input.
RunResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input);

// A fresh empty directory, removed with its content when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// A page of tools/tests/data.
std::string DataFile(const std::string& name);
// Number of (non-overlapping) occurrences of `needle` in `hay`.
size_t CountOf(const std::string& hay, const std::string& needle);

}  // namespace dstooltest

#endif  // DOCSTRUCT_TOOLS_TESTS_TOOLTESTSUPPORT_H_
