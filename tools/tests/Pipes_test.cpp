// The command in pipelines: "-" for standard input and output, batches
// that mix files with standard input, output folders made on demand, and
// the progress display on and off a terminal.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ToolTestSupport.h"

namespace dstooltest {
namespace {

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty: an empty one matches at each position and the loop
// would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

TEST(Pipes, StandardInputReadsLikeTheFileInEveryFormat) {
  TempDir d;
  ASSERT_EQ(RunTool({"convert", "--sample", "-o", d.File("sample.json")}).exit, 0);
  ASSERT_EQ(RunTool({"convert", "--sample", "--to", "nodes", "-o", d.File("sample.nodes")}).exit, 0);
  ASSERT_EQ(RunTool({"analyze", DataFile("p14_ko_vert_news.xml"), "--format", "page", "-o",
                     d.File("p14.page.xml")}).exit, 0);
  // Only the "nodes" case passes the page size, because a raw node stream carries none, as the run
  // without it further down shows. The other formats run without extra arguments.
  const std::vector<std::string> size = {"--width", "2480", "--height", "3508"};
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> args;
  } cases[] = {
      {"json", d.File("sample.json"), {}},
      {"nodes", d.File("sample.nodes"), size},
      {"hocr", DataFile("p04_en_letter.hocr"), {}},
      {"alto", DataFile("p04_en_letter.xml"), {}},
      {"page", d.File("p14.page.xml"), {}},
      {"tsv", DataFile("p14_ko_vert_news.tsv"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> fromFile = {"analyze", c.file, "--format", "json"};
    // The file run leaves out -o, so comparing the two outputs also checks that an explicit "-o -"
    // gives the same bytes as the default.
    std::vector<std::string> fromStdin = {"analyze", "-", "--format", "json", "-o", "-"};
    fromFile.insert(fromFile.end(), c.args.begin(), c.args.end());
    fromStdin.insert(fromStdin.end(), c.args.begin(), c.args.end());
    const RunResult file = RunTool(fromFile);
    const RunResult in = RunToolWithInput(fromStdin, ReadBytes(c.file));
    ASSERT_EQ(file.exit, 0) << file.err;
    EXPECT_EQ(in.exit, 0) << in.err;
    // The same structure; only the name of the source differs.
    EXPECT_EQ(in.out, Replace(file.out, "\"" + c.file + "\"", "\"<stdin>\""));
    // Messages name the source without quotes, so the bare path is replaced here, while the JSON
    // comparison includes the quotation marks and so touches only a complete string value.
    EXPECT_EQ(in.err, Replace(file.err, c.file, "<stdin>"));
  }
  // Binary output to standard output, and a node stream needs its page size.
  const RunResult nodes = RunTool({"convert", "--sample", "--to", "nodes", "-o", "-"});
  // The comparison is made inside EXPECT_TRUE, so a mismatch reports false and does not print two
  // binary streams.
  EXPECT_TRUE(nodes.out == ReadBytes(d.File("sample.nodes")));
  // The bytes just compared are a valid node stream, so the missing page size is the only reason
  // for exit status 2.
  const RunResult noSize = RunToolWithInput({"analyze", "-"}, nodes.out);
  EXPECT_EQ(noSize.exit, 2);
  EXPECT_EQ(noSize.err, "<stdin>: byte 0: error: a raw node file carries no page size; give "
                        "--width and --height\n");
  const RunResult garbage = RunToolWithInput({"convert", "-"}, "not a page");
  EXPECT_EQ(garbage.exit, 2);
  // rfind with position 0 can match only at the start, which makes this a prefix test. The rest of
  // the message is left open.
  EXPECT_EQ(garbage.err.rfind("<stdin>: byte 0: error: the file ends inside a node", 0), 0u) << garbage.err;
  // dump reads a stage file from standard input, its kind from the content.
  ASSERT_EQ(RunTool({"analyze", "--sample", "--stage-dump", d.path(), "-o", d.File("t.txt")}).exit, 0);
  // The analyze run above wrote sample.sld into the temporary directory through --stage-dump, so
  // it has to come first. Both dump runs then read the same bytes, once from standard input and
  // once by path.
  const RunResult dumped = RunToolWithInput({"dump", "-"}, ReadBytes(d.File("sample.sld")));
  EXPECT_EQ(dumped.exit, 0) << dumped.err;
  EXPECT_EQ(dumped.out, RunTool({"dump", d.File("sample.sld")}).out);
}

TEST(Pipes, BatchMixesFilesWithStandardInputOnce) {
  TempDir d;
  const std::string letter = DataFile("p04_en_letter.hocr");
  const std::string tsv = ReadBytes(DataFile("p04_en_letter.tsv"));
  // Both inputs describe the same letter, but the one from standard input is filed under the stem
  // "stdin". The outputs are therefore p04_en_letter.structure.json and stdin.structure.json, and
  // the stage files follow the same naming.
  const RunResult r = RunToolWithInput({"analyze", letter, "-", "--outdir", d.File("out"), "--format",
                                        "json", "--stage-dump", d.File("stages"), "-q"},
                                       tsv);
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_FALSE(ReadBytes(d.File("out/p04_en_letter.structure.json")).empty());
  EXPECT_NE(ReadBytes(d.File("out/stdin.structure.json")).find("\"source\": \"<stdin>\""),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(d.File("stages/stdin.uda")));
  // Text to standard output: each page under its name.
  const RunResult text = RunToolWithInput({"analyze", "-", letter, "-q"}, tsv);
  EXPECT_EQ(text.exit, 0) << text.err;
  // Standard input is given first here, so its heading must open the output. The letter's heading
  // only has to appear somewhere after it.
  EXPECT_EQ(text.out.rfind("== <stdin> ==\npage 2480 x 3508", 0), 0u);
  EXPECT_NE(text.out.find("== " + letter + " ==\n"), std::string::npos);
  // A second "-" could only find the stream already used up, so the command refuses the arguments
  // with status 1 instead of analyzing an empty page.
  const RunResult twice = RunToolWithInput({"analyze", "-", letter, "-"}, tsv);
  EXPECT_EQ(twice.exit, 1);
  EXPECT_EQ(twice.err, "docstruct: error: standard input (-) can be read only once\n");
}

TEST(Pipes, OutputFoldersAreMadeAndWriteErrorsReported) {
  TempDir d;
  const RunResult made = RunTool({"analyze", "--sample", "--format", "alto", "-o", d.File("a/b/page.xml")});
  EXPECT_EQ(made.exit, 0) << made.err;
  EXPECT_FALSE(ReadBytes(d.File("a/b/page.xml")).empty());
  EXPECT_EQ(RunTool({"convert", "--sample", "-o", d.File("c/page.json")}).exit, 0);
  EXPECT_FALSE(ReadBytes(d.File("c/page.json")).empty());
  // A folder where a file stands cannot be made.
  const RunResult blocked = RunTool({"analyze", "--sample", "-o", d.File("a/b/page.xml/x.txt")});
  // The first run of this test left a/b/page.xml as a regular file, so the path cannot be used as
  // a folder. Output errors end with status 4, unlike the 2 for bad input and the 1 for bad
  // arguments.
  EXPECT_EQ(blocked.exit, 4);
  EXPECT_NE(blocked.err.find("sample: error: cannot make directory " + d.File("a/b/page.xml")),
            std::string::npos)
      << blocked.err;
  // Standard output that cannot take the bytes is an output error, not success.
  for (const char* command : {" analyze --sample -o - >/dev/full 2>", " convert --sample >/dev/full 2>"}) {
    SCOPED_TRACE(command);
    const std::string err = d.File("err");
    // /dev/full can be opened but fails each write with "no space left", so the error shows up
    // only when the output is written. The shell is called directly because RunTool always sends
    // standard output to a file of its own. Each command text ends in "2>", and the path of the
    // error file completes it.
    const int status = std::system((std::string("'") + DOCSTRUCT_TOOL_BINARY + "'" + command + err).c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so this check must stop the test first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_NE(ReadBytes(err).find("error: cannot write <stdout>: No space left on device"),
              std::string::npos)
        << ReadBytes(err);
  }
}

// Runs a batch with standard error on a pseudo-terminal and returns what
// the terminal got.
std::string OnTerminal(const std::vector<std::string>& args, const char* noColor) {
  int master = -1;
  // In the child, forkpty makes the terminal standard input, output and error alike, so the parent
  // reads all of them through `master`.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    // The environment is changed after the fork, so only the child sees it and the test process
    // keeps its own NO_COLOR. A null pointer means unset, which is a different case from an empty
    // string.
    if (noColor != nullptr) {
      setenv("NO_COLOR", noColor, 1);
    } else {
      unsetenv("NO_COLOR");
    }
    std::vector<char*> argv{const_cast<char*>(DOCSTRUCT_TOOL_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer. The other pointers refer to
    // strings in `args`, which outlive the call.
    argv.push_back(nullptr);
    execv(DOCSTRUCT_TOOL_BINARY, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, and 127 makes the status check in the parent fail.
    _exit(127);
  }
  EXPECT_GT(pid, 0);
  std::string seen;
  char buffer[4096];
  // The output is read to its end before waitpid. Waiting first could hang, since a child that
  // fills the terminal's buffer blocks until someone reads.
  for (;;) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  return seen;
}

TEST(Pipes, ProgressBarEscapesOnlyOnATerminalWithoutNoColor) {
  TempDir d;
  const std::vector<std::string> batch = {"analyze", DataFile("p04_en_letter.tsv"),
                                          DataFile("p04_en_letter.hocr"), "--outdir", d.path()};
  const std::string bar = OnTerminal(batch, nullptr);
  // ESC [ K erases to the end of the line. The second "[" is the opening bracket of the bar, so
  // the match needs both together.
  EXPECT_NE(bar.find("\033[K["), std::string::npos) << bar;
  EXPECT_NE(bar.find("2/2 pages"), std::string::npos) << bar;
  const std::string empty = OnTerminal(batch, "");  // an empty NO_COLOR does not count
  EXPECT_NE(empty.find("\033[K["), std::string::npos) << empty;
  const std::string plain = OnTerminal(batch, "1");
  // No escape byte at all may appear, even though the output still goes to a terminal. NO_COLOR
  // alone switches to plain lines.
  EXPECT_EQ(plain.find('\033'), std::string::npos) << plain;
  EXPECT_NE(plain.find("docstruct: [2/2] " + DataFile("p04_en_letter.hocr")), std::string::npos) << plain;
  // Off a terminal: plain lines too.
  const RunResult piped = RunTool(batch);
  // RunTool sends standard error to a file, so the same batch runs here without a terminal.
  EXPECT_EQ(piped.err.find('\033'), std::string::npos) << piped.err;
}

}  // namespace
}  // namespace dstooltest
