#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"

// What the command line asks for. Parse() never exits: bad input comes back as an error text that
// main prints with the usage.
struct CommandLine {
  struct Screenshot {
    long long frame = 0;
    std::string file;
  };
  bool headless = false;
  bool help = false;
  bool version = false;
  std::string script;
  long long frames = -1;  // frames to run; -1 = until the script ends (headless: or 600 without one)
  std::optional<unsigned long long> seed;
  std::string dataDir;
  std::string assetsDir;
  std::vector<Screenshot> screenshots;
  std::string mode;  // "classic" or "timed": start a run directly
  bool bot = false;
  bool demo = false;  // the engine demo scene instead of the game
  std::string ads;    // the advert service (--ads): "" is the house adverts in a window, none headless
  int width = 540, height = 960;
  bool sizeGiven = false;  // --size was given (a window otherwise opens as it was left)
  std::optional<bool> fullscreen;  // --fullscreen / --windowed; unset: as the settings say
  std::string record;  // --record: this window session's inputs go to that file
  std::string replay;  // --replay: a recorded session played back
  std::optional<engine::DateTime> clock;  // headless: a local date and time that stands still

  // One option as --help and the manual list it.
  struct Option {
    const char* name;   // "--frames"
    const char* value;  // "N", or "" for a switch
    const char* help;   // one or more lines, each under 80 characters less the indent
  };
  // Every option the program takes, in the order --help lists them.
  static std::span<const Option> Options();

  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
};
