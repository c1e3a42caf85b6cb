// docstruct: the command-line tool around the document-structure library.
//
//   docstruct analyze INPUT... [options]   analyse pages, write their structure
//   docstruct convert INPUT [options]      rewrite a page description (JSON or raw nodes)
//   docstruct dump FILE [--kind K]         print a stream-form XOD, SLD or UDA
//
// Exit status: 0 success; 1 bad command line; 2 an input could not be read
// or is malformed; 3 the library refused a page (its error code's meaning
// is printed); 4 an output could not be written. In a batch the worst
// status of its pages (2 < 3 < 4) is the tool's.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "InputReader.h"
#include "NodeFile.h"
#include "OcrFormats.h"
#include "PageJson.h"
#include "SamplePage.h"
#include "StageDump.h"
#include "Structure.h"
#include "StructureWriters.h"
#include "ToolCommon.h"

#ifndef DOCSTRUCT_VERSION
#define DOCSTRUCT_VERSION "0.0.0"
#endif

namespace {

using namespace dstool;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitInput = 2;
constexpr int kExitLibrary = 3;
constexpr int kExitOutput = 4;

// Inputs above this size are refused rather than read into memory (bytes).
constexpr std::uintmax_t thMaxInputBytes = std::uintmax_t{1} << 30;

bool ReadFile(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream is(path, std::ios::binary);
  if (!is) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  is.seekg(0, std::ios::end);
  const std::streamoff size = is.tellg();
  if (size < 0) {
    // Not seekable (a pipe): read it as it comes.
    is.clear();
    is.seekg(0);
    std::ostringstream ss;
    ss << is.rdbuf();
    bytes = ss.str();
  } else {
    if (static_cast<std::uintmax_t>(size) > thMaxInputBytes) {
      error = "file too large (" + std::to_string(size) + " bytes)";
      return false;
    }
    bytes.resize(static_cast<size_t>(size));
    is.seekg(0);
    if (size > 0) is.read(bytes.data(), size);
  }
  if (is.bad()) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string& error) {
  std::ofstream os(path, std::ios::binary | std::ios::trunc);
  if (os) os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  os.flush();
  if (!os) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

struct InputOptions {
  std::string inputFormat = "auto";
  std::optional<int32_t> resolution;
  std::optional<int32_t> width;
  std::optional<int32_t> height;

  PageOverrides Overrides() const { return PageOverrides{resolution, width, height}; }
};

void AddInputOptions(CLI::App* cmd, InputOptions& in) {
  cmd->add_option("--input-format", in.inputFormat,
                  "Input format: auto (from the content), json, nodes, hocr, alto, page")
      ->check(CLI::IsMember({"auto", "json", "nodes", "hocr", "alto", "page"}));
  cmd->add_option("--resolution", in.resolution, "Page resolution in dpi (replaces the file's)")
      ->check(CLI::Range(1, 65535));
  cmd->add_option("--width", in.width, "Page width in pixels (replaces the file's)")
      ->check(CLI::Range(1, 65535));
  cmd->add_option("--height", in.height, "Page height in pixels (replaces the file's)")
      ->check(CLI::Range(1, 65535));
}

// One page of a batch and what became of it.
struct Job {
  std::string path;   // empty for the sample page
  std::string stem;   // base name for output and stage files
  int exit = kExitOk;
  std::vector<std::string> messages;  // for standard error, in order
  std::string output;                 // for standard output
  bool toStdout = false;
  size_t nodes = 0;
  double librarySeconds = 0;
  bool done = false;
};

struct AnalyzeOptions {
  std::vector<std::string> inputs;
  bool sample = false;
  std::string format = "text";
  std::string output;
  std::string outdir;
  bool keepRegions = false;
  bool koreanWords = false;
  std::optional<uint32_t> options;
  std::string stageDump;
  std::string image;
  unsigned jobs = 1;
  bool quiet = false;
  InputOptions in;
};

void RunJob(const AnalyzeOptions& opt, Job& job) {
  const std::string name = job.path.empty() ? "sample" : job.path;
  PageDescription page;
  if (job.path.empty()) {
    page = SamplePage();
  } else {
    std::string bytes;
    std::string error;
    if (!ReadFile(job.path, bytes, error)) {
      job.messages.push_back(name + ": error: " + error);
      job.exit = kExitInput;
      return;
    }
    InputFormat format = *InputFormatFromName(opt.in.inputFormat);
    if (!ReadPageInput(bytes, format, opt.in.Overrides(), page, error)) {
      job.messages.push_back(InputErrorMessage(name, error));
      job.exit = kExitInput;
      return;
    }
  }
  for (const std::string& w : page.warnings) job.messages.push_back(name + ": warning: " + w);
  const uint16_t options = RunOptionWord(page.options, opt.options, opt.keepRegions, opt.koreanWords);
  std::optional<StageDumpWriter> stages;
  if (!opt.stageDump.empty()) stages.emplace(opt.stageDump, job.stem);
  AnalyzedPage a = AnalyzePage(std::move(page), name, options, stages ? &*stages : nullptr);
  job.librarySeconds = a.result.seconds;
  if (stages && !stages->error().empty()) {
    job.messages.push_back(name + ": error: " + stages->error());
    job.exit = kExitOutput;
  }
  if (a.result.status != DS_OK) {
    job.messages.push_back(name + ": error: analysis failed: " +
                           LibraryErrorText(a.result.status) + " (library code " +
                           std::to_string(a.result.status) + ")");
    job.exit = kExitLibrary;
    return;
  }
  job.nodes = a.result.nodes.size();
  std::ostringstream os;
  RenderStructure(opt.format, a, SvgOptions{opt.image}, os);
  std::string dest;
  if (!opt.output.empty()) {
    dest = opt.output;
  } else if (!opt.outdir.empty()) {
    dest = opt.outdir + "/" + job.stem + OutputExtension(opt.format);
  }
  if (dest.empty() || dest == "-") {
    job.toStdout = true;
    job.output = os.str();
  } else {
    std::string error;
    if (!WriteFile(dest, os.str(), error)) {
      job.messages.push_back(name + ": error: " + error);
      job.exit = std::max(job.exit, kExitOutput);
    }
  }
}

class Progress {
 public:
  Progress(size_t total, bool show) : total_(total), show_(show), tty_(isatty(2) != 0) {}

  // Called under the batch lock for each page in input order.
  void Page(const Job& job, size_t doneCount, size_t failed) {
    if (!show_) return;
    const std::string name = job.path.empty() ? "sample" : job.path;
    if (tty_) {
      const size_t width = 30;
      const size_t filled = total_ == 0 ? width : doneCount * width / total_;
      std::fprintf(stderr, "\r\033[K[%s%s] %zu/%zu pages", std::string(filled, '#').c_str(),
                   std::string(width - filled, '.').c_str(), doneCount, total_);
      if (failed > 0) std::fprintf(stderr, ", %zu failed", failed);
      std::fflush(stderr);
    } else {
      std::fprintf(stderr, "docstruct: [%zu/%zu] %s: %s\n", doneCount, total_, name.c_str(),
                   job.exit == kExitOk ? (std::to_string(job.nodes) + " nodes").c_str() : "failed");
    }
  }
  // Clears the bar before a message is printed.
  void Clear() {
    if (show_ && tty_) std::fprintf(stderr, "\r\033[K");
  }
  void Finish() {
    if (show_ && tty_) std::fprintf(stderr, "\n");
  }

 private:
  size_t total_;
  bool show_;
  bool tty_;
};

int RunAnalyze(AnalyzeOptions& opt) {
  if (opt.sample && !opt.inputs.empty()) {
    std::cerr << "docstruct: error: give input files or --sample, not both\n";
    return kExitUsage;
  }
  if (!opt.sample && opt.inputs.empty()) {
    std::cerr << "docstruct: error: no input (give files or --sample)\n";
    return kExitUsage;
  }
  const size_t count = opt.sample ? 1 : opt.inputs.size();
  if (!opt.output.empty() && count > 1) {
    std::cerr << "docstruct: error: -o takes one input; use --outdir for several\n";
    return kExitUsage;
  }
  if (count > 1 && opt.outdir.empty() && opt.format != "text") {
    std::cerr << "docstruct: error: several inputs need --outdir (or --format text)\n";
    return kExitUsage;
  }
  for (const std::string* dir : {&opt.outdir, &opt.stageDump}) {
    if (dir->empty()) continue;
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec || !std::filesystem::is_directory(*dir)) {
      std::cerr << "docstruct: error: cannot make directory " << *dir << ": "
                << (ec ? ec.message() : "not a directory") << "\n";
      return kExitOutput;
    }
  }
  std::vector<Job> jobs(count);
  const std::vector<std::string> stems = OutputStems(opt.inputs);
  for (size_t i = 0; i < count; ++i) {
    jobs[i].path = opt.sample ? "" : opt.inputs[i];
    jobs[i].stem = opt.sample ? "sample" : stems[i];
  }
  const auto start = std::chrono::steady_clock::now();
  std::mutex lock;
  size_t nextToFlush = 0;
  size_t failed = 0;
  Progress progress(count, count > 1 && !opt.quiet);
  std::atomic<size_t> next{0};
  auto flush = [&]() {
    // Under `lock`: hand the finished pages over in input order.
    while (nextToFlush < count && jobs[nextToFlush].done) {
      Job& job = jobs[nextToFlush];
      ++nextToFlush;
      if (job.exit != kExitOk) ++failed;
      if (!job.messages.empty()) {
        progress.Clear();
        for (const std::string& m : job.messages) std::cerr << m << '\n';
        std::cerr.flush();
      }
      if (job.toStdout) {
        if (count > 1) std::cout << "== " << job.path << " ==\n";
        std::cout << job.output;
        std::cout.flush();
        job.output.clear();
      }
      progress.Page(job, nextToFlush, failed);
    }
  };
  auto worker = [&]() {
    for (;;) {
      const size_t i = next.fetch_add(1);
      if (i >= count) return;
      try {
        RunJob(opt, jobs[i]);
      } catch (const std::exception& e) {
        jobs[i].messages.push_back((jobs[i].path.empty() ? "sample" : jobs[i].path) +
                                   ": error: " + e.what());
        jobs[i].exit = kExitInput;
      }
      std::lock_guard<std::mutex> guard(lock);
      jobs[i].done = true;
      flush();
    }
  };
  const unsigned threads = std::max(1u, std::min<unsigned>(opt.jobs, static_cast<unsigned>(count)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  progress.Finish();
  int exit = kExitOk;
  size_t nodes = 0;
  double library = 0;
  for (const Job& j : jobs) {
    exit = std::max(exit, j.exit);
    nodes += j.nodes;
    library += j.librarySeconds;
  }
  if (count > 1 && !opt.quiet) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char line[256];
    std::snprintf(line, sizeof line,
                  "docstruct: %zu pages, %zu analysed, %zu failed, %zu nodes, %.3f s (library %.3f s)",
                  count, count - failed, failed, nodes, seconds, library);
    std::cerr << line << '\n';
  }
  return exit;
}

int RunConvert(const std::string& input, bool sample, const InputOptions& in,
               const std::string& to, const std::string& output) {
  PageDescription page;
  const std::string name = sample ? "sample" : input;
  if (sample) {
    page = SamplePage();
  } else {
    if (input.empty()) {
      std::cerr << "docstruct: error: no input (give a file or --sample)\n";
      return kExitUsage;
    }
    std::string bytes;
    std::string error;
    if (!ReadFile(input, bytes, error)) {
      std::cerr << name << ": error: " << error << '\n';
      return kExitInput;
    }
    if (!ReadPageInput(bytes, *InputFormatFromName(in.inputFormat), in.Overrides(), page, error)) {
      std::cerr << InputErrorMessage(name, error) << '\n';
      return kExitInput;
    }
  }
  for (const std::string& w : page.warnings) std::cerr << name << ": warning: " << w << '\n';
  std::ostringstream os;
  if (to == "nodes") {
    WritePageNodes(os, page);
  } else {
    WritePageJson(os, page);
  }
  if (output.empty() || output == "-") {
    std::cout << os.str();
    return kExitOk;
  }
  std::string error;
  if (!WriteFile(output, os.str(), error)) {
    std::cerr << "docstruct: error: " << error << '\n';
    return kExitOutput;
  }
  return kExitOk;
}

int RunDump(const std::string& file, const std::string& kindName, const std::string& output) {
  std::string bytes;
  std::string error;
  if (!ReadFile(file, bytes, error)) {
    std::cerr << file << ": error: " << error << '\n';
    return kExitInput;
  }
  std::optional<DocKind> kind;
  if (!kindName.empty() && kindName != "auto") kind = DocKindFromName(kindName);
  std::ostringstream os;
  if (!DumpDocument(bytes, kind, file, os, error)) {
    std::cerr << InputErrorMessage(file, error) << '\n';
    return kExitInput;
  }
  if (output.empty() || output == "-") {
    std::cout << os.str();
    return kExitOk;
  }
  if (!WriteFile(output, os.str(), error)) {
    std::cerr << "docstruct: error: " << error << '\n';
    return kExitOutput;
  }
  return kExitOk;
}

int Main(int argc, char** argv) {
  CLI::App app{"docstruct: document-structure analysis of recognised pages", "docstruct"};
  app.set_version_flag("--version", std::string("docstruct ") + DOCSTRUCT_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success, 1 bad command line, 2 an input unreadable or malformed, 3 the library "
      "refused a page, 4 an output not written (in a batch, the worst of its pages).");

  AnalyzeOptions a;
  CLI::App* analyze = app.add_subcommand(
      "analyze", "Analyse pages (JSON page descriptions, raw node files, hOCR, ALTO or PAGE XML) "
                 "and write their structure");
  analyze->add_option("inputs", a.inputs, "Input files")->type_name("INPUT");
  analyze->add_flag("--sample", a.sample, "Analyse the embedded sample page instead of files");
  analyze->add_option("--format", a.format,
                      "Output: text (indented tree), json, nodes (raw records), svg, alto, page, hocr")
      ->check(CLI::IsMember({"text", "json", "nodes", "svg", "alto", "page", "hocr"}));
  analyze->add_option("-o,--output", a.output, "Output file (one input; - for standard output)");
  analyze->add_option("--outdir", a.outdir,
                      "Output directory, one file per input (made if missing)");
  analyze->add_flag("--keep-regions", a.keepRegions, "Keep the input regions as text blocks (option bit 0)");
  analyze->add_flag("--korean-words", a.koreanWords, "Build words by the Hangul rules (option bit 1)");
  analyze->add_option("--options", a.options, "The option word as a number (replaces the file's)")
      ->check(CLI::Range(0, 65535));
  analyze->add_option("--stage-dump", a.stageDump,
                      "Write the XOD, SLD and UDA of each page into this directory (STEM.xod, .sld, .uda); made if missing");
  analyze->add_option("--image", a.image, "Page image drawn behind the SVG picture");
  analyze->add_option("-j,--jobs", a.jobs, "Pages analysed at the same time")->check(CLI::Range(1, 256));
  analyze->add_flag("-q,--quiet", a.quiet, "No progress and no summary");
  AddInputOptions(analyze, a.in);

  std::string convertInput;
  bool convertSample = false;
  std::string convertTo = "json";
  std::string convertOutput;
  InputOptions convertIn;
  CLI::App* convert = app.add_subcommand(
      "convert", "Read a page in any input format and write its page description (JSON or raw nodes)");
  convert->add_option("input", convertInput, "Input file")->type_name("INPUT");
  convert->add_flag("--sample", convertSample, "Write the embedded sample page");
  convert->add_option("--to", convertTo, "Output: json (page description) or nodes (raw records)")
      ->check(CLI::IsMember({"json", "nodes"}));
  convert->add_option("-o,--output", convertOutput, "Output file (default standard output)");
  AddInputOptions(convert, convertIn);

  std::string dumpFile;
  std::string dumpKind = "auto";
  std::string dumpOutput;
  CLI::App* dump = app.add_subcommand(
      "dump", "Print a stream-form XOD, SLD or UDA (as written by analyze --stage-dump)");
  dump->add_option("file", dumpFile, "Stream-form file")->required()->type_name("FILE");
  dump->add_option("--kind", dumpKind, "Document kind: auto (from the name or content), xod, sld, uda")
      ->check(CLI::IsMember({"auto", "xod", "sld", "uda"}));
  dump->add_option("-o,--output", dumpOutput, "Output file (default standard output)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? kExitOk : kExitUsage;
  }
  if (analyze->parsed()) return RunAnalyze(a);
  if (convert->parsed()) {
    if (convertSample && !convertInput.empty()) {
      std::cerr << "docstruct: error: give an input file or --sample, not both\n";
      return kExitUsage;
    }
    return RunConvert(convertInput, convertSample, convertIn, convertTo, convertOutput);
  }
  if (dump->parsed()) return RunDump(dumpFile, dumpKind, dumpOutput);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "docstruct: internal error: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "docstruct: internal error\n";
  }
  return kExitInput;
}
