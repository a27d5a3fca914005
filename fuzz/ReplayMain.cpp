// Runs a fuzz target over every file of its corpus, as the test suite does:
//   fuzz_replay TARGET FILE_OR_FOLDER...
// A failure aborts on the input that caused it and names it first.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

// Returns 2 for bad arguments, an unknown target, a missing path or an empty corpus, and 0 once
// every input has run. All paths are gathered before the first input runs, so a mistyped one stops
// the replay early.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fuzz_replay TARGET FILE_OR_FOLDER...\n");
    return 2;
  }
  const fuzz::Target* target = fuzz::Find(argv[1]);
  if (!target) {
    std::fprintf(stderr, "no fuzz target %s (there are: %s)\n", argv[1], fuzz::Names().c_str());
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 2; i < argc; ++i) {
    const fs::path p = argv[i];
    if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else if (fs::is_regular_file(p)) {
      inputs.push_back(p);
    } else {
      std::fprintf(stderr, "fuzz_replay: %s does not exist\n", p.c_str());
      return 2;
    }
  }
  // Directory iteration has no specified order; sorting gives the same sequence on each run.
  std::sort(inputs.begin(), inputs.end());
  // An empty folder counts as an error, so it cannot pass for a successful replay.
  if (inputs.empty()) {
    std::fprintf(stderr, "fuzz_replay: no inputs for %s\n", argv[1]);
    return 2;
  }
  if (target->init) target->init();
  for (const fs::path& p : inputs) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Printed before the run, so the input is known even if the target crashes without a message.
    std::fprintf(stderr, "%s: %s\n", argv[1], p.filename().c_str());
    try {
      target->run(ss.str());
    } catch (const std::exception& e) {
      // An exception that leaves the target is a failure.
      fuzz::Fail(p.string() + ": " + e.what());
    }
  }
  std::printf("%s: %zu inputs replayed\n", argv[1], inputs.size());
  return 0;
}
