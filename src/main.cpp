// polestrike: parses the command line and starts the game.
#include <cstdio>
#include <string>
#include <vector>

#include "AppVersion.h"

#include "src/app/CommandLine.h"
#include "src/app/Program.h"
#include "src/app/Script.h"
#include "src/demo/Demo.h"

int main(int argc, char** argv) {
  // The first argument is the program's own name, so parsing starts after it.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = CommandLine::Parse(args, error);
  if (!cl) {
    std::fprintf(stderr, "polestrike: %s\n%s", error.c_str(), CommandLine::Usage());
    return 2;
  }
  // Version is tested before help and help before the demo, so the first of them that is set
  // decides and the game does not start.
  if (cl->version) {
    std::printf("polestrike %s\n", APP_VERSION);
    return 0;
  }
  if (cl->help) {
    std::fputs(CommandLine::Usage(), stdout);
    return 0;
  }
  if (cl->demo) {
    Script script;
    // Without a script path the demo runs with the empty Script; a script that fails to load exits
    // with 2, like bad arguments.
    if (!cl->script.empty()) {
      auto loaded = Script::Load(cl->script, error);
      if (!loaded) {
        std::fprintf(stderr, "polestrike: %s\n", error.c_str());
        return 2;
      }
      script = std::move(*loaded);
    }
    return RunDemo(*cl, script);
  }
  return Program::Run(*cl);
}
