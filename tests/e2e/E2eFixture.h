#pragma once
// The built program, run as a player or a script would run it: a folder of the test's own and
// the program's output, one JSON document a line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace e2e {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  int exitCode = -1;
  std::string out, err;
  std::vector<Json> lines;  // stdout, one JSON document per line
};

// A folder of the test's own, removed afterwards.
class E2eTest : public ::testing::Test {
 protected:

  // Runs a shell command line in the test's folder.
  Result Sh(const std::string& command, const std::string& tag) {
    const fs::path out = dir / (tag + ".out"), err = dir / (tag + ".err");
    std::string line = "cd " + Quote(dir.String()) + " && SDL_AUDIODRIVER=dummy " + command + " >" +
                       Quote(out.string()) + " 2>" + Quote(err.string());
    int status = std::system(line.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);)
      if (!l.empty()) r.lines.push_back(Json::parse(l, nullptr, false));
    return r;
  }
  Result Game(const std::vector<std::string>& args, const std::string& tag) {
    std::string cmd = Quote(POLESTRIKE_BINARY);
    for (auto& a : args) cmd += " " + Quote(a);
    return Sh(cmd, tag);
  }

  // Width and height of a PNG from its header, 0 x 0 when it is none.
  static std::pair<int, int> PngSize(const fs::path& p) {
    std::string b = ReadFile(p);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
      return int((unsigned char)b[at]) << 24 | int((unsigned char)b[at + 1]) << 16 |
             int((unsigned char)b[at + 2]) << 8 | int((unsigned char)b[at + 3]);
    };
    return {be32(16), be32(20)};
  }

  testsupport::TempDir dir{"polestrike_e2e"};
};

}  // namespace e2e
