#pragma once
#include <optional>
#include <string>
#include <vector>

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
  long long frames = -1;  // headless: frames to run; -1 = until the script ends (or 600 without one)
  std::optional<unsigned long long> seed;
  std::string dataDir;
  std::string assetsDir;
  std::vector<Screenshot> screenshots;
  std::string mode;  // "classic" or "timed": start a run directly
  bool bot = false;
  bool demo = false;  // the engine demo scene instead of the game
  std::string ads;    // the advert service (--ads): "" is the house adverts in a window, none headless
  int width = 540, height = 960;

  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
};
