/*
 * Runs the built command through the shell and gives the tests its exit status and both output
 * streams as strings. Each run gets its own temporary directory, where input, output and errors
 * pass through files, so large streams cannot block each other as pipes could. The files are read
 * back before that directory is removed at the end of the run.
 */
#include "ToolTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dstooltest {

namespace {

// Inside single quotes the shell changes nothing, so only the quote itself needs care: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q.push_back(c);
    }
  }
  return q + "'";
}

}  // namespace

namespace {

RunResult Run(const std::vector<std::string>& args, const std::string* input) {
  TempDir io;
  std::string cmd = Quote(DOCSTRUCT_TOOL_BINARY);
  for (const std::string& a : args) cmd += " " + Quote(a);
  if (input != nullptr) WriteBytes(io.File("in"), *input);
  cmd += " >" + Quote(io.File("out")) + " 2>" + Quote(io.File("err")) + " <" +
         (input != nullptr ? Quote(io.File("in")) : std::string("/dev/null"));
  const int status = std::system(cmd.c_str());
  RunResult r;
  // After a failed start or a signal, `exit` keeps its default of -1.
  if (status != -1 && WIFEXITED(status)) r.exit = WEXITSTATUS(status);
  r.out = ReadBytes(io.File("out"));
  r.err = ReadBytes(io.File("err"));
  return r;
}

}  // namespace

RunResult RunTool(const std::vector<std::string>& args) { return Run(args, nullptr); }

RunResult RunToolWithInput(const std::vector<std::string>& args, const std::string& input) {
  return Run(args, &input);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dstool-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so `pattern` holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream is(path, std::ios::binary);
  std::ostringstream ss;
  ss << is.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream os(path, std::ios::binary | std::ios::trunc);
  os << bytes;
}

std::string DataFile(const std::string& name) { return std::string(DOCSTRUCT_TOOL_TESTDATA) + "/" + name; }

size_t CountOf(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + needle.size())) ++n;
  return n;
}

}  // namespace dstooltest
