// Replays inputs of the structured fuzzer in its time mode against the
// plain library (no coverage instrumentation, no sanitizers), to measure
// a page the fuzzer reported as slow. Every file named on the command
// line is run five times; the minimum time is printed. Run:
//   build/bench/structured_page_replay artifacts/crash-...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  // The time mode with a limit no page reaches: one timed call a page.
  setenv("FUZZ_STRUCTURED_MS", "1000000000", 1);
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!in.eof() && !in) {
      std::fprintf(stderr, "%s: cannot read\n", argv[i]);
      return 1;
    }
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      best = std::min(best, std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - t0)
                                .count());
    }
    std::printf("%s: %.2f ms\n", argv[i], best);
  }
  return 0;
}
