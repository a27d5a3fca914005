// polestrike: parses the command line and starts the game.
#include <cstdio>
#include <string>
#include <vector>

#include "src/app/CommandLine.h"
#include "src/app/Program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = CommandLine::Parse(args, error);
  if (!cl) {
    std::fprintf(stderr, "polestrike: %s\n%s", error.c_str(), CommandLine::Usage());
    return 2;
  }
  if (cl->help) {
    std::fputs(CommandLine::Usage(), stdout);
    return 0;
  }
  return Program::Run(*cl);
}
