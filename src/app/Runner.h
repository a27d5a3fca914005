#pragma once
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/Math.h"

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
  // What the script's check prints (one JSON object, under "check").
  static void SetChecker(std::function<Json()> check);

  HeadlessRunner(const CommandLine& cl, Script script);
  // Returns the exit code: 0, or 1 after printing why a step of the script failed.
  int Run();
  // The same script in the real window: its inputs go to the desktop's event queue, as a player's
  // would (and a recording keeps them), and its waits count the window's frames. Only inputs,
  // waits, dumps and screenshots: clicks on paths, UI events and typing need a headless run.
  // `delta` turns each frame's measured length into the one it runs with (a recording's).
  int RunInWindow(std::function<double(double)> delta);
  // Frames of given lengths instead of the fixed clock (a replay's); the source returns false at
  // the end.
  void SetFrameSource(std::function<bool(double&)> source) { frameSource_ = std::move(source); }
  // Whether every command of the script can run in a window; else the first that cannot.
  static std::string WindowProblem(const Script& script);
  // The frames the run will last (for tests).
  long long PlannedFrames() const;
  static Json Dump();

 private:
  void Execute(const ScriptCommand& c);
  // One frame of the script: due inputs, waits, commands; false once the run is over.
  bool BeforeFrame();
  void AfterFrame();
  void PointerDown(engine::Vec2 p);
  void PointerMove(engine::Vec2 p);
  void PointerUp(engine::Vec2 p);
  void Key(SDL_Keycode k, bool down);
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
  bool desktop_ = false;  // inputs go to SDL's event queue
  std::function<bool(double&)> frameSource_;
  long long total_ = 0;
  std::multimap<long long, std::string> shots_;
};
