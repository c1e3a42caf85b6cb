// docstruct: the command-line tool around the document-structure library.
//
//   docstruct analyze INPUT... [options]   analyse pages, write their structure
//   docstruct evaluate RESULT... --truth T  score pages against PAGE XML ground truth
//   docstruct convert INPUT [options]      rewrite a page description (JSON or raw nodes)
//   docstruct dump FILE [--kind K]         print a stream-form XOD, SLD or UDA
//
// An input named "-" is standard input and an output named "-" standard
// output, byte for byte.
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
#include <cstdlib>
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

#include "Evaluate.h"
#include "GeometricOrder.h"
#include "HtmlOutput.h"
#include "ImageRef.h"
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
// These defaults apply when the build passes no values; the library version then falls back to the
// tool's own.
#define DOCSTRUCT_VERSION "0.0.0"
#endif
#ifndef DOCSTRUCT_LIBRARY_VERSION
#define DOCSTRUCT_LIBRARY_VERSION DOCSTRUCT_VERSION
#endif
#ifndef DOCSTRUCT_LIBRARY_SONAME
#define DOCSTRUCT_LIBRARY_SONAME "libdocstruct.so"
#endif

namespace {

using namespace dstool;

// The numbers grow with severity, because RunAnalyze and RunEvaluate combine the statuses of
// several pages with std::max. A new status has to fit into that order.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitInput = 2;
constexpr int kExitLibrary = 3;
constexpr int kExitOutput = 4;

// Inputs above this size are refused rather than read into memory (bytes).
constexpr std::uintmax_t thMaxInputBytes = std::uintmax_t{1} << 30;

// The name that stands for standard input as an input and standard output
// as an output.
constexpr const char* kStdStream = "-";

bool IsStdStream(const std::string& path) { return path == kStdStream; }

// How an input is named in messages.
std::string InputName(const std::string& path) {
  if (path.empty()) return "sample";
  return IsStdStream(path) ? "<stdin>" : path;
}

// Standard input to its end, at most thMaxInputBytes.
bool ReadStdin(std::string& bytes, std::string& error) {
  bytes.clear();
  char buffer[1 << 16];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, stdin);
    // Tested before the append, so the string does not grow past the limit even when the stream
    // has no end.
    if (bytes.size() + n > thMaxInputBytes) {
      error = "input too large (more than " + std::to_string(thMaxInputBytes) + " bytes)";
      return false;
    }
    bytes.append(buffer, n);
    // fread returns less than a full buffer only at the end or on an error; the ferror test after
    // the loop tells the two apart.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(stdin)) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// A file, or standard input for "-".
bool ReadInput(const std::string& path, std::string& bytes, std::string& error) {
  if (IsStdStream(path)) return ReadStdin(bytes, error);
  // The size is found by seeking to the end, which lets a regular file be read with one allocation
  // and one call. Binary mode keeps the bytes as they are, which raw node files depend on.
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
    // The size is tested before the resize, so a refused file costs no memory.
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

bool WriteStdout(const std::string& bytes, std::string& error) {
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::cout.flush();
  if (!std::cout) {
    error = std::string("cannot write <stdout>: ") + std::strerror(errno);
    // The error state would make later writes to std::cout fail as well; clearing it leaves the
    // decision to stop to the caller, as RunAnalyze does with stdoutFailed.
    std::cout.clear();
    return false;
  }
  return true;
}

// Makes the folder `dir` and its missing parents.
bool MakeDirectory(const std::string& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // What counts is that the folder is there afterwards, so one that already exists is accepted.
  // The message uses the system's text when there is one.
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot make directory " + dir + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  return true;
}

// A file (its missing parent folders made), or standard output for "-"
// and for no name.
bool WriteOutput(const std::string& path, const std::string& bytes, std::string& error) {
  if (path.empty() || IsStdStream(path)) return WriteStdout(bytes, error);
  const std::string parent = std::filesystem::path(path).parent_path().string();
  if (!parent.empty() && !MakeDirectory(parent, error)) return false;
  std::ofstream os(path, std::ios::binary | std::ios::trunc);
  // When the open failed, the write is skipped and the stream stays in its failed state, so the
  // one test below covers opening, writing and flushing. The explicit flush matters: an error that
  // first showed up when the destructor closes the file could not be reported.
  if (os) os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  os.flush();
  if (!os) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The settings that say how an input is read, shared by analyze, evaluate and convert. An unset
// optional means that the command line gave no value, which is different from giving one equal to
// the file's.
struct InputOptions {
  std::string inputFormat = "auto";
  std::optional<int32_t> resolution;
  std::optional<int32_t> width;
  std::optional<int32_t> height;

  PageOverrides Overrides() const { return PageOverrides{resolution, width, height}; }
};

// The names accepted here must all be known to InputFormatFromName: RunJob, EvaluateOne and
// RunConvert dereference its result without a test, relying on this check having turned other
// words away.
void AddInputOptions(CLI::App* cmd, InputOptions& in) {
  cmd->add_option("--input-format", in.inputFormat,
                  "Input format: auto (from the content), json, nodes, hocr, alto, page, tsv")
      ->check(CLI::IsMember({"auto", "json", "nodes", "hocr", "alto", "page", "tsv"}));
  cmd->add_option("--resolution", in.resolution, "Page resolution in dpi (replaces the file's)")
      ->check(CLI::Range(1, 65535));
  cmd->add_option("--width", in.width, "Page width in pixels (replaces the file's)")
      ->check(CLI::Range(1, 65535));
  cmd->add_option("--height", in.height, "Page height in pixels (replaces the file's)")
      ->check(CLI::Range(1, 65535));
}

// --order: the library's reading order, or the geometric one applied
// after the analysis (docs/reading-order.md).
void AddOrderOption(CLI::App* cmd, std::string& order) {
  // Code further on compares the value with "geometric" alone, so a third order would need both an
  // entry here and a branch in RunJob and EvaluateOne.
  cmd->add_option("--order", order,
                  "Reading order: library (the analysis's own) or geometric (siblings sorted by position)")
      ->check(CLI::IsMember({"library", "geometric"}));
}

// One page of a batch and what became of it.
struct Job {
  std::string path;   // empty for the sample page
  std::string stem;   // base name for output and stage files
  // Set by RunJob, or by the worker when RunJob throws; the final status of the run is the largest
  // of these.
  int exit = kExitOk;
  std::vector<std::string> messages;  // for standard error, in order
  std::string output;                 // for standard output
  bool toStdout = false;
  // Stays 0 for a page that was not analysed, so the totals can add up the jobs without looking at
  // their status.
  size_t nodes = 0;
  double librarySeconds = 0;
  // Set and read under the batch lock. A worker fills the other fields before setting it, so flush
  // may read them once it is true.
  bool done = false;
};

// What the command line gave for analyze. RunAnalyze checks the combinations and fills pageImage
// before any worker starts; from then on the threads share the object and only read it.
struct AnalyzeOptions {
  std::vector<std::string> inputs;
  bool sample = false;
  std::string format = "text";
  std::string output;
  std::string outdir;
  bool keepRegions = false;
  bool koreanWords = false;
  // Unset and 0 differ: unset leaves the page's own word in force when neither flag is given,
  // while 0 replaces that word.
  std::optional<uint32_t> options;
  std::string stageDump;
  std::string image;
  std::string imageRef = "relative";
  bool embedImage = false;
  PageImageRef pageImage;  // set from the three above
  unsigned jobs = 1;
  bool quiet = false;
  std::string order = "library";
  InputOptions in;
};

// Takes one page from input to rendered output: read, parse, analyse, reorder if asked, render,
// then write or keep the text. It runs without the batch lock, so it prints nothing itself;
// messages, status and standard output text are left in the job for flush to hand over in order.
// An exception goes up to the worker, which turns it into a failed job.
void RunJob(const AnalyzeOptions& opt, Job& job) {
  const std::string name = InputName(job.path);
  PageDescription page;
  if (job.path.empty()) {
    page = SamplePage();
  } else {
    std::string bytes;
    std::string error;
    if (!ReadInput(job.path, bytes, error)) {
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
  // The writer exists only when a dump folder was given, and AnalyzePage gets a null pointer
  // otherwise. It is named by the job's stem, which OutputStems keeps distinct, so pages of one
  // batch do not share dump names.
  std::optional<StageDumpWriter> stages;
  if (!opt.stageDump.empty()) stages.emplace(opt.stageDump, job.stem);
  // The page is moved from here on, so its warnings and option word have to be taken before this
  // call.
  AnalyzedPage a = AnalyzePage(std::move(page), name, options, stages ? &*stages : nullptr);
  if (opt.order == "geometric") ApplyGeometricOrder(a);
  // Taken before the status is tested, so the time spent on a refused page still counts in the
  // summary.
  job.librarySeconds = a.result.seconds;
  // A failed dump marks the job but does not end it: if the analysis succeeded, the structure is
  // still rendered and delivered.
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
  std::string dest;
  // An explicit output file wins over the folder. With outdir "out", input "in/page.hocr" and
  // format json the result is "out/page.structure.json"; with neither set, dest stays empty and
  // means standard output.
  if (!opt.output.empty()) {
    dest = opt.output;
  } else if (!opt.outdir.empty()) {
    dest = opt.outdir + "/" + job.stem + OutputExtension(opt.format);
  }
  std::ostringstream os;
  // The destination has to be known before rendering, because the reference to the page image is
  // worked out from it.
  RenderStructure(opt.format, a, SvgOptions{opt.pageImage.HrefFor(dest)}, os);
  if (dest.empty() || IsStdStream(dest)) {
    job.toStdout = true;
    // Kept rather than printed, since pages before this one in input order may still be running.
    job.output = os.str();
  } else {
    std::string error;
    if (!WriteOutput(dest, os.str(), error)) {
      job.messages.push_back(name + ": error: " + error);
      // The maximum keeps a status already set by a failed stage dump from being lowered.
      job.exit = std::max(job.exit, kExitOutput);
    }
  }
}

// The redrawn bar (with terminal escapes) only on a terminal and only when
// NO_COLOR is unset or empty; otherwise one plain line per page.
bool UseTerminalBar() {
  const char* noColor = std::getenv("NO_COLOR");
  return isatty(STDERR_FILENO) != 0 && (noColor == nullptr || *noColor == '\0');
}

// Reports a batch on standard error, either as one bar drawn over itself or as a line per page. It
// has no lock of its own: RunAnalyze calls Page and Clear while holding the batch lock, and Finish
// after the threads have been joined.
class Progress {
 public:
  Progress(size_t total, bool show) : total_(total), show_(show), tty_(UseTerminalBar()) {}

  // Called under the batch lock for each page in input order.
  void Page(const Job& job, size_t doneCount, size_t failed) {
    if (!show_) return;
    const std::string name = InputName(job.path);
    if (tty_) {
      const size_t width = 30;
      // Whole cells only: 3 of 8 pages fill 3 * 30 / 8 = 11 cells and leave 19 dots. The count
      // never exceeds the total, so the subtraction below cannot wrap.
      const size_t filled = total_ == 0 ? width : doneCount * width / total_;
      // The carriage return and the erase sequence wipe the old bar first, so a shorter new line
      // leaves no remains. There is no newline at the end, which is why messages need Clear before
      // them.
      std::fprintf(stderr, "\r\033[K[%s%s] %zu/%zu pages", std::string(filled, '#').c_str(),
                   std::string(width - filled, '.').c_str(), doneCount, total_);
      if (failed > 0) std::fprintf(stderr, ", %zu failed", failed);
      std::fflush(stderr);
    } else {
      // The temporary string behind c_str() lives until the end of this full statement, so it is
      // still there while fprintf reads it.
      std::fprintf(stderr, "docstruct: [%zu/%zu] %s: %s\n", doneCount, total_, name.c_str(),
                   job.exit == kExitOk ? (std::to_string(job.nodes) + " nodes").c_str() : "failed");
    }
  }
  // Clears the bar before a message is printed.
  void Clear() {
    if (show_ && tty_) std::fprintf(stderr, "\r\033[K");
  }
  void Finish() {
    // Ends the bar's line, so that the summary or the shell prompt starts on a fresh one.
    if (show_ && tty_) std::fprintf(stderr, "\n");
  }

 private:
  size_t total_;
  bool show_;
  bool tty_;
};

// Runs a batch in three phases: refuse bad combinations of options, prepare what the pages share,
// then let threads take pages one by one while finished ones are printed in input order. The
// options are not const because the page image is resolved into them.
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
  // Text is let through because flush puts a heading with the name before each page; the other
  // formats would run several documents together in one stream.
  if (count > 1 && opt.outdir.empty() && opt.format != "text") {
    std::cerr << "docstruct: error: several inputs need --outdir (or --format text)\n";
    return kExitUsage;
  }
  // The first reader uses up the stream, so a second "-" would find nothing left.
  if (std::count_if(opt.inputs.begin(), opt.inputs.end(), IsStdStream) > 1) {
    std::cerr << "docstruct: error: standard input (-) can be read only once\n";
    return kExitUsage;
  }
  if (opt.embedImage && opt.image.empty()) {
    std::cerr << "docstruct: error: --embed-image needs --image\n";
    return kExitUsage;
  }
  // Resolved once for the whole batch and before the threads start, so an unusable image ends the
  // run with one message instead of one per page.
  if (!opt.image.empty()) {
    std::string error;
    const ImageRefMode mode = opt.embedImage              ? ImageRefMode::kEmbedded
                              : opt.imageRef == "absolute" ? ImageRefMode::kAbsolute
                                                           : ImageRefMode::kRelative;
    if (!opt.pageImage.Set(opt.image, mode, error)) {
      std::cerr << opt.image << ": error: " << error << "\n";
      return kExitInput;
    }
  }
  // Both folders are made up front, so a path that cannot be created stops the run before any page
  // is analysed.
  for (const std::string* dir : {&opt.outdir, &opt.stageDump}) {
    std::string error;
    if (!dir->empty() && !MakeDirectory(*dir, error)) {
      std::cerr << "docstruct: error: " << error << "\n";
      return kExitOutput;
    }
  }
  std::vector<Job> jobs(count);
  // Stems are worked out over the whole list at once, since whether one needs a number depends on
  // the inputs before it. For the sample page the list is empty and is not indexed below.
  const std::vector<std::string> stems = OutputStems(opt.inputs);
  for (size_t i = 0; i < count; ++i) {
    jobs[i].path = opt.sample ? "" : opt.inputs[i];
    jobs[i].stem = opt.sample ? "sample" : stems[i];
  }
  const auto start = std::chrono::steady_clock::now();
  // Guards the done flags, the three counters and flags below, the progress display and whatever
  // flush prints. The analysis itself runs outside it.
  std::mutex lock;
  size_t nextToFlush = 0;
  size_t failed = 0;
  bool stdoutFailed = false;
  Progress progress(count, count > 1 && !opt.quiet);
  std::atomic<size_t> next{0};
  // Called by whichever worker has just finished a page. If page 2 is ready before page 1, its
  // call prints nothing, and the worker that finishes page 1 later prints both. Pages are
  // therefore not held up by a slow one, only their printing is.
  auto flush = [&]() {
    // Under `lock`: hand the finished pages over in input order.
    while (nextToFlush < count && jobs[nextToFlush].done) {
      Job& job = jobs[nextToFlush];
      // Moved on before Page is called, so the number passed there counts this page too: the first
      // one shows as 1.
      ++nextToFlush;
      if (job.exit != kExitOk) ++failed;
      if (!job.messages.empty()) {
        progress.Clear();
        for (const std::string& m : job.messages) std::cerr << m << '\n';
        std::cerr.flush();
      }
      // After one failed write to standard output the text of later pages is dropped, so the error
      // is reported once. Their messages and progress still appear.
      if (job.toStdout && !stdoutFailed) {
        std::string error;
        if (!WriteStdout(count > 1 ? "== " + InputName(job.path) + " ==\n" + job.output : job.output,
                         error)) {
          progress.Clear();
          std::cerr << "docstruct: error: " << error << '\n';
          stdoutFailed = true;
        }
        // The text is not needed again.
        job.output.clear();
      }
      progress.Page(job, nextToFlush, failed);
    }
  };
  auto worker = [&]() {
    for (;;) {
      // The atomic step gives each index to exactly one thread, so no two threads work on the same
      // job. Threads also run past the count once each, which is how they learn to stop.
      const size_t i = next.fetch_add(1);
      if (i >= count) return;
      // An exception leaving a std::thread would end the whole process. Catching it here also
      // makes sure done gets set; otherwise flush would stop at this page for good and no later
      // page would be printed.
      try {
        RunJob(opt, jobs[i]);
      } catch (const std::exception& e) {
        jobs[i].messages.push_back(InputName(jobs[i].path) + ": error: " + e.what());
        jobs[i].exit = kExitInput;
      }
      std::lock_guard<std::mutex> guard(lock);
      jobs[i].done = true;
      flush();
    }
  };
  // At least one thread and no more than there are pages: with -j 8 and 3 pages it is 3, made up
  // of two from the pool and the calling thread.
  const unsigned threads = std::max(1u, std::min<unsigned>(opt.jobs, static_cast<unsigned>(count)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  // The calling thread takes pages as well, so with one job no thread is created.
  worker();
  // After the joins no worker is left, which is why the jobs and counters below are read without
  // the lock.
  for (std::thread& t : pool) t.join();
  progress.Finish();
  // A failed standard output belongs to no single job, so it enters the status here; the loop then
  // raises it to the worst of the pages.
  int exit = stdoutFailed ? kExitOutput : kExitOk;
  size_t nodes = 0;
  double library = 0;
  for (const Job& j : jobs) {
    exit = std::max(exit, j.exit);
    nodes += j.nodes;
    library += j.librarySeconds;
  }
  // The first time is wall-clock time for the batch, the second the sum over all pages, so with
  // several threads the library time can be the larger of the two.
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

// What the command line gave for evaluate. Truths come from one of two places: the list, matched
// to results by position, or the folder, searched by file name. RunEvaluate insists on exactly one
// of them.
struct EvaluateOptions {
  std::vector<std::string> results;
  std::vector<std::string> truths;
  std::string truthDir;
  bool keepRegions = false;
  bool koreanWords = false;
  std::optional<uint32_t> options;
  std::string order = "library";
  bool inputOrder = false;
  bool json = false;
  std::string output;
  InputOptions in;
};

// DIR/NAME.truth.xml for the result's file name with none, one or more of
// its extensions taken off (page.hocr, page.structure.json: page); empty
// when there is none.
std::string TruthInDir(const std::string& dir, const std::string& result) {
  std::string name = std::filesystem::path(result).filename().string();
  for (;;) {
    // The longest name is tried first, so a more specific truth file wins. For
    // "out/page.structure.json" the names tried are page.structure.json.truth.xml,
    // page.structure.truth.xml and page.truth.xml.
    const std::string candidate = dir + "/" + name + ".truth.xml";
    std::error_code ec;
    // The error code overload does not throw, so a path that cannot be examined counts as no match
    // and the search goes on.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    const size_t dot = name.find_last_of('.');
    // A dot in first place is not an extension, and cutting there would leave an empty name.
    if (dot == std::string::npos || dot == 0) return "";
    name.resize(dot);
  }
}

// Reads and analyses (or reads back) one result and scores it.
int EvaluateOne(const EvaluateOptions& opt, const std::string& path, const std::string& truthPath,
                std::vector<PageScores>& scores) {
  // One buffer serves both files: the truth is parsed into its own object before the result's
  // bytes replace it.
  std::string bytes;
  std::string error;
  if (!ReadInput(truthPath, bytes, error)) {
    std::cerr << InputName(truthPath) << ": error: " << error << '\n';
    return kExitInput;
  }
  TruthPage truth;
  if (!ReadTruthPage(bytes, truth, error)) {
    std::cerr << InputErrorMessage(InputName(truthPath), error) << '\n';
    return kExitInput;
  }
  if (!ReadInput(path, bytes, error)) {
    std::cerr << InputName(path) << ": error: " << error << '\n';
    return kExitInput;
  }
  AnalyzedPage a;
  // A structure written earlier by analyze is read back and not analysed again, so the option word
  // and the page overrides play no part in this branch. Naming an input format, even json, turns
  // the detection off and has the file read as a page to analyse.
  if (opt.in.inputFormat == "auto" && IsStructureJson(bytes)) {
    if (!ReadStructureJson(bytes, a, error)) {
      std::cerr << InputName(path) << ": error: " << error << '\n';
      return kExitInput;
    }
  } else {
    PageDescription page;
    if (!ReadPageInput(bytes, *InputFormatFromName(opt.in.inputFormat), opt.in.Overrides(), page, error)) {
      std::cerr << InputErrorMessage(InputName(path), error) << '\n';
      return kExitInput;
    }
    for (const std::string& w : page.warnings) std::cerr << InputName(path) << ": warning: " << w << '\n';
    const uint16_t options =
        RunOptionWord(page.options, opt.options, opt.keepRegions, opt.koreanWords);
    a = AnalyzePage(std::move(page), path, options);
    if (a.result.status != DS_OK) {
      std::cerr << InputName(path) << ": error: analysis failed: " << LibraryErrorText(a.result.status)
                << " (library code " << a.result.status << ")\n";
      return kExitLibrary;
    }
  }
  // Applies to both branches, so a stored structure can be scored in the geometric order without a
  // new analysis.
  if (opt.order == "geometric") ApplyGeometricOrder(a);
  a.source = path;
  PageScores p = EvaluatePage(a, truth, opt.inputOrder);
  p.truth = truthPath;
  // Reached only when all went well, so a page that failed is missing from the report and shows up
  // in the messages and the status alone.
  scores.push_back(std::move(p));
  return kExitOk;
}

// Scores the results one after another in the order given. A page that fails raises the status but
// does not stop the others, and the report is written from the scores that were obtained.
int RunEvaluate(const EvaluateOptions& opt) {
  if (opt.results.empty()) {
    std::cerr << "docstruct: error: no result to evaluate\n";
    return kExitUsage;
  }
  // The two sides are equal when both sources are missing or both are given, so this one test
  // refuses either case.
  if (opt.truths.empty() == opt.truthDir.empty()) {
    std::cerr << "docstruct: error: give --truth (one per result) or --truth-dir\n";
    return kExitUsage;
  }
  // Truths are matched to results by position, so unequal counts would pair them wrongly or run
  // past the end of the list.
  if (!opt.truths.empty() && opt.truths.size() != opt.results.size()) {
    std::cerr << "docstruct: error: " << opt.results.size() << " results but " << opt.truths.size()
              << " truths; give one --truth per result\n";
    return kExitUsage;
  }
  int exit = kExitOk;
  std::vector<PageScores> scores;
  for (size_t i = 0; i < opt.results.size(); ++i) {
    const std::string& path = opt.results[i];
    const std::string truth = opt.truths.empty() ? TruthInDir(opt.truthDir, path) : opt.truths[i];
    if (truth.empty()) {
      std::cerr << path << ": error: no truth for it in " << opt.truthDir << " (NAME.truth.xml)\n";
      exit = std::max(exit, kExitInput);
      continue;
    }
    exit = std::max(exit, EvaluateOne(opt, path, truth, scores));
  }
  std::ostringstream os;
  if (opt.json) {
    WriteEvaluationJson(os, scores, opt.inputOrder);
  } else {
    WriteEvaluationTable(os, scores, opt.inputOrder);
  }
  if (opt.output.empty() || IsStdStream(opt.output)) {
    std::cout << os.str();
  } else {
    std::string error;
    if (!WriteOutput(opt.output, os.str(), error)) {
      std::cerr << "docstruct: error: " << error << '\n';
      exit = std::max(exit, kExitOutput);
    }
  }
  return exit;
}

// Reads a page and writes its description again without analysing it. It shares the reading path
// and the overrides with analyze, so a size or resolution given on the command line is handed to
// the same reader.
int RunConvert(const std::string& input, bool sample, const InputOptions& in,
               const std::string& to, const std::string& output) {
  PageDescription page;
  const std::string name = sample ? "sample" : InputName(input);
  if (sample) {
    page = SamplePage();
  } else {
    if (input.empty()) {
      std::cerr << "docstruct: error: no input (give a file or --sample)\n";
      return kExitUsage;
    }
    std::string bytes;
    std::string error;
    if (!ReadInput(input, bytes, error)) {
      std::cerr << name << ": error: " << error << '\n';
      return kExitInput;
    }
    if (!ReadPageInput(bytes, *InputFormatFromName(in.inputFormat), in.Overrides(), page, error)) {
      std::cerr << InputErrorMessage(name, error) << '\n';
      return kExitInput;
    }
  }
  // Warnings go to standard error, so they do not mix with a page written to standard output.
  for (const std::string& w : page.warnings) std::cerr << name << ": warning: " << w << '\n';
  // The page is rendered in memory first, and the output file is opened only once that is done. An
  // input that cannot be read therefore leaves an existing output untouched, and a file can be
  // converted onto itself.
  std::ostringstream os;
  if (to == "nodes") {
    WritePageNodes(os, page);
  } else {
    WritePageJson(os, page);
  }
  std::string error;
  if (!WriteOutput(output, os.str(), error)) {
    std::cerr << "docstruct: error: " << error << '\n';
    return kExitOutput;
  }
  return kExitOk;
}

int RunDump(const std::string& file, const std::string& kindName, const std::string& output) {
  std::string bytes;
  std::string error;
  const std::string name = InputName(file);
  if (!ReadInput(file, bytes, error)) {
    std::cerr << name << ": error: " << error << '\n';
    return kExitInput;
  }
  // Left unset for "auto" and for an empty name; the file name is passed along with the bytes so
  // that DumpDocument has both to go by.
  std::optional<DocKind> kind;
  if (!kindName.empty() && kindName != "auto") kind = DocKindFromName(kindName);
  std::ostringstream os;
  // The dump is collected in memory, so a document that turns out malformed halfway produces a
  // message and no partial output.
  if (!DumpDocument(bytes, kind, file, os, error)) {
    std::cerr << InputErrorMessage(name, error) << '\n';
    return kExitInput;
  }
  if (!WriteOutput(output, os.str(), error)) {
    std::cerr << "docstruct: error: " << error << '\n';
    return kExitOutput;
  }
  return kExitOk;
}

// The tool's version, then the version of the analysis library it carries
// (linked in; the shared library of that version has the name given).
std::string VersionText() {
  return std::string("docstruct ") + DOCSTRUCT_VERSION + "\nlibrary " + DOCSTRUCT_LIBRARY_VERSION +
         " (linked in; shared library " + DOCSTRUCT_LIBRARY_SONAME + ")";
}

// Examples of analyze's help, with the OCR engine in front.
const char* AnalyzeExamples() {
  return "Examples:\n"
         "  docstruct analyze page.hocr\n"
         "      the structure as an indented tree\n"
         "  tesseract page.png - hocr | docstruct analyze - --format alto -o -\n"
         "      the engine's page through a pipe, ALTO out\n"
         "  tesseract page.png out tsv && docstruct analyze out.tsv\n"
         "      the engine's TSV word list\n"
         "  docstruct analyze page.hocr --format svg -o out/page.svg --image page.png\n"
         "      a picture of the structure over the page\n"
         "  docstruct analyze *.hocr --format json --outdir out -j 4\n"
         "      many pages, four at a time\n"
         "\n"
         "An INPUT of - is standard input (its format found from the content; a raw\n"
         "node stream needs --width and --height); with --outdir its files are named\n"
         "stdin.*. -o - is standard output. -o and --outdir make missing folders.";
}

// Declares the four commands, parses the command line and hands over to the chosen Run function.
// The options are bound by reference to the local variables here, so those must stay in scope
// until parsing is over; values they hold beforehand are the defaults.
int Main(int argc, char** argv) {
  CLI::App app{"docstruct: document-structure analysis of recognised pages", "docstruct"};
  app.set_version_flag("--version", VersionText());
  // Exactly one command must be given; without one, parsing ends in an error and not in the
  // dispatch below.
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success, 1 bad command line, 2 an input unreadable or malformed, 3 the library "
      "refused a page, 4 an output not written (in a batch, the worst of its pages).");

  AnalyzeOptions a;
  CLI::App* analyze = app.add_subcommand(
      "analyze", "Analyse pages (JSON page descriptions, raw node files, hOCR, ALTO, PAGE XML or "
                 "TSV word lists) and write their structure");
  analyze->footer(AnalyzeExamples());
  analyze->add_option("inputs", a.inputs, "Input files (- for standard input)")->type_name("INPUT");
  analyze->add_flag("--sample", a.sample, "Analyse the embedded sample page instead of files");
  // The accepted names come from the same list the rest of the tool uses, so the text fallback in
  // RenderStructure is not reached by a misspelt format.
  analyze->add_option("--format", a.format,
                      "Output: text (indented tree), json, nodes (raw records), svg, html (interactive "
                      "view), alto, page, hocr")
      ->check(CLI::IsMember(OutputFormatNames()));
  analyze->add_option("-o,--output", a.output,
                      "Output file (one input; - for standard output; missing folders are made)");
  analyze->add_option("--outdir", a.outdir,
                      "Output directory, one file per input (made if missing)");
  analyze->add_flag("--keep-regions", a.keepRegions, "Keep the input regions as text blocks (option bit 0)");
  analyze->add_flag("--korean-words", a.koreanWords, "Build words by the Hangul rules (option bit 1)");
  // The range is that of a 16-bit word, so the narrowing cast in RunOptionWord loses no bits.
  analyze->add_option("--options", a.options, "The option word as a number (replaces the file's)")
      ->check(CLI::Range(0, 65535));
  analyze->add_option("--stage-dump", a.stageDump,
                      "Write the XOD, SLD and UDA of each page into this directory (STEM.xod, .sld, .uda); made if missing");
  analyze->add_option("--image", a.image, "Page image drawn behind the SVG picture or HTML view");
  CLI::Option* imageRef =
      analyze->add_option("--image-ref", a.imageRef,
                          "How the image is referred to: relative (to the output's folder) or "
                          "absolute (a file URI)")
          ->check(CLI::IsMember({"relative", "absolute"}));
  // An embedded image has no path to refer to, so choosing a kind of path beside it is refused.
  analyze->add_flag("--embed-image", a.embedImage, "Embed the image in the output as a data URI")
      ->excludes(imageRef);
  analyze->add_option("-j,--jobs", a.jobs, "Pages analysed at the same time")->check(CLI::Range(1, 256));
  analyze->add_flag("-q,--quiet", a.quiet, "No progress and no summary");
  AddOrderOption(analyze, a.order);
  AddInputOptions(analyze, a.in);

  EvaluateOptions ev;
  CLI::App* evaluate = app.add_subcommand(
      "evaluate", "Score analysed pages against PAGE XML ground truth (reading order, lines, blocks, "
                  "header and footer, titles, paragraphs)");
  evaluate->add_option("results", ev.results,
                       "Pages to analyse (any input format) or the JSON output of analyze")
      ->type_name("RESULT");
  evaluate->add_option("--truth", ev.truths, "Ground truth (PAGE XML), one per result in their order")
      ->type_name("TRUTH.xml");
  evaluate->add_option("--truth-dir", ev.truthDir, "Directory of NAME.truth.xml files, matched by name")
      ->type_name("DIR");
  evaluate->add_flag("--keep-regions", ev.keepRegions, "Keep the input regions as text blocks (option bit 0)");
  evaluate->add_flag("--korean-words", ev.koreanWords, "Build words by the Hangul rules (option bit 1)");
  evaluate->add_option("--options", ev.options, "The option word as a number (replaces the file's)")
      ->check(CLI::Range(0, 65535));
  AddOrderOption(evaluate, ev.order);
  evaluate->add_flag("--input-order", ev.inputOrder, "Also score the order of the input file's own lines");
  evaluate->add_flag("--json", ev.json, "Write the scores as JSON instead of a table");
  evaluate->add_option("-o,--output", ev.output, "Output file (default standard output)");
  AddInputOptions(evaluate, ev.in);

  std::string convertInput;
  bool convertSample = false;
  std::string convertTo = "json";
  std::string convertOutput;
  InputOptions convertIn;
  CLI::App* convert = app.add_subcommand(
      "convert", "Read a page in any input format and write its page description (JSON or raw nodes)");
  convert->add_option("input", convertInput, "Input file (- for standard input)")->type_name("INPUT");
  convert->add_flag("--sample", convertSample, "Write the embedded sample page");
  convert->add_option("--to", convertTo, "Output: json (page description) or nodes (raw records)")
      ->check(CLI::IsMember({"json", "nodes"}));
  convert->add_option("-o,--output", convertOutput, "Output file (default, or -: standard output)");
  AddInputOptions(convert, convertIn);

  std::string dumpFile;
  std::string dumpKind = "auto";
  std::string dumpOutput;
  CLI::App* dump = app.add_subcommand(
      "dump", "Print a stream-form XOD, SLD or UDA (as written by analyze --stage-dump)");
  dump->add_option("file", dumpFile, "Stream-form file (- for standard input)")->required()->type_name("FILE");
  dump->add_option("--kind", dumpKind, "Document kind: auto (from the name or content), xod, sld, uda")
      ->check(CLI::IsMember({"auto", "xod", "sld", "uda"}));
  dump->add_option("-o,--output", dumpOutput, "Output file (default, or -: standard output)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help and --version by throwing; exit prints the fitting text and
    // returns 0 for those. Its other codes are all folded into 1, so they cannot be mistaken for
    // statuses 2 to 4.
    const int rc = app.exit(e);
    return rc == 0 ? kExitOk : kExitUsage;
  }
  if (analyze->parsed()) return RunAnalyze(a);
  if (evaluate->parsed()) return RunEvaluate(ev);
  if (convert->parsed()) {
    // Checked here because RunConvert looks at the sample flag first and would silently ignore the
    // file.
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

// The last stop for exceptions that no command handled, so the process ends with a message and
// status 2 instead of being aborted. Exceptions from single pages of analyze are caught earlier,
// in its workers.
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
