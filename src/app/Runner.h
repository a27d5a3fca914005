#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "src/app/CommandLine.h"
#include "src/app/Script.h"

// Drives the real game headless: runs frames on the fixed 1/60 s clock, feeds the script's inputs
// at their times, takes the screenshots asked for and prints state dumps as JSON lines.
class HeadlessRunner {
 public:
  using Json = nlohmann::ordered_json;
  // Sections of the state dump, in the order they were added (the game adds its own).
  static void AddDumpSection(std::function<void(Json&)> fill);
  static void ClearDumpSections();
  // How the script reaches the UI (click PATH, uievent NAME, type TEXT). Each returns an error
  // text, empty on success.
  struct UiDriver {
    std::function<std::string(const std::string& path)> click;
    std::function<std::string(const std::string& name)> sendEvent;
    std::function<std::string(const std::string& text)> type;
    // Whether the view at that path is up and done animating in.
    std::function<bool(const std::string& path)> viewShown;
  };
  static void SetUiDriver(UiDriver driver);

  HeadlessRunner(const CommandLine& cl, Script script);
  // Returns the exit code: 0, or 1 after printing why a step of the script failed.
  int Run();
  // The frames the run will last (for tests).
  long long PlannedFrames() const;
  static Json Dump();

 private:
  void Execute(const ScriptCommand& c);
  bool Failed(const ScriptCommand& c, const std::string& why);
  void At(long long frame, std::function<void()> fn);
  bool SaveScreenshot(const std::string& file);

  CommandLine cl_;
  Script script_;
  size_t next_ = 0;
  long long frame_ = 0;     // frames run so far
  long long resume_ = 0;    // the next command runs once frame_ reaches this
  std::multimap<long long, std::function<void()>> scheduled_;
  float pointerX_ = 0, pointerY_ = 0;
  const ScriptCommand* until_ = nullptr;  // waiting for a view; resume_ is then its deadline
  const ScriptCommand* await_ = nullptr;  // waiting for web replies, frames at real speed
  bool failed_ = false;
};
