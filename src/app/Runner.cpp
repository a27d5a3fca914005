/*
 * Plays a script against the game one frame at a time. Both Run and RunInWindow go through
 * BeforeFrame, which fires due inputs, settles waits and starts commands, and AfterFrame, which
 * counts the frame and takes the shots listed for it. Execute does not block: a command that needs
 * time schedules its later steps by frame number and moves resume_ ahead. The dump sections, the
 * checker and the UI driver are shared by the whole process, so set them before a script that
 * needs them runs.
 */
#include "Runner.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/net/Http.h"
#include "engine/render/Graphics.h"

namespace {

// Function-local statics are built on first use, so a section can be added even while other files'
// globals are still being initialised.
std::vector<std::function<void(HeadlessRunner::Json&)>>& Sections() {
  static std::vector<std::function<void(HeadlessRunner::Json&)>> s;
  return s;
}
std::function<HeadlessRunner::Json()>& Checker() {
  static std::function<HeadlessRunner::Json()> c;
  return c;
}
HeadlessRunner::UiDriver& Driver() {
  static HeadlessRunner::UiDriver d;
  return d;
}

// Needs a non-empty name. The parser lets through only names known to Script::IsKnownKey, and one
// added there without a branch here would press its first letter: "home" would become h.
SDL_Keycode KeyOf(const std::string& n) {
  if (n == "left") return SDLK_LEFT;
  if (n == "right") return SDLK_RIGHT;
  if (n == "up") return SDLK_UP;
  if (n == "down") return SDLK_DOWN;
  if (n == "space") return SDLK_SPACE;
  if (n == "escape") return SDLK_ESCAPE;
  if (n == "return") return SDLK_RETURN;
  if (n == "backspace") return SDLK_BACKSPACE;
  if (n == "tab") return SDLK_TAB;
  return SDL_Keycode(n[0]);  // letters and digits are their own key codes
}

// Rounds to the nearest frame but never below one. On the 1/60 s clock 1.5 s gives 90 frames, and
// 0 s still gives 1.
long long FramesFor(double seconds) { return std::max(1LL, std::llround(seconds / engine::App::HEADLESS_DELTA)); }

}  // namespace

void HeadlessRunner::AddDumpSection(std::function<void(Json&)> fill) { Sections().push_back(std::move(fill)); }
void HeadlessRunner::ClearDumpSections() { Sections().clear(); }
void HeadlessRunner::SetUiDriver(UiDriver driver) { Driver() = std::move(driver); }
void HeadlessRunner::SetChecker(std::function<Json()> check) { Checker() = std::move(check); }

HeadlessRunner::HeadlessRunner(const CommandLine& cl, Script script) : cl_(cl), script_(std::move(script)) {}

// The JSON type keeps insertion order, so frame, time and scene come first and the sections follow
// in the order they were added. A section that writes an existing key replaces its value.
HeadlessRunner::Json HeadlessRunner::Dump() {
  Json j;
  j["frame"] = engine::Time::FrameCount;
  j["time"] = std::round(engine::Time::TimeSinceStart * 1000.0) / 1000.0;
  j["scene"] = engine::SceneManager::Active().Name();
  for (auto& s : Sections()) s(j);
  return j;
}

// An explicit frame count wins, even 0; a negative one means none was given. The amounts per
// command must match how far Execute moves resume_, or the run would end before its script does.
long long HeadlessRunner::PlannedFrames() const {
  if (cl_.frames >= 0) return cl_.frames;
  if (script_.commands.empty()) return 600;
  // Enough for every command: waits add up, inputs take a few frames each.
  long long n = 0;
  for (auto& c : script_.commands) {
    switch (c.kind) {
      case ScriptCommand::Kind::Wait:
      case ScriptCommand::Kind::Until: case ScriptCommand::Kind::Await: n += FramesFor(c.seconds); break;
      case ScriptCommand::Kind::Frames: n += c.count; break;
      case ScriptCommand::Kind::Tap: case ScriptCommand::Kind::Key: n += 2; break;
      case ScriptCommand::Kind::Swipe: n += 5; break;
      case ScriptCommand::Kind::Screenshot: n += 1; break;
      default: break;
    }
  }
  // The extra frame lets the last step happen, since BeforeFrame acts only while frame_ is below
  // total_. A lone screenshot is due at frame 1, so the total must be 2.
  return n + 1;
}

// Entries with the same frame keep the order in which they were added.
void HeadlessRunner::At(long long frame, std::function<void()> fn) { scheduled_.emplace(frame, std::move(fn)); }

bool HeadlessRunner::Failed(const ScriptCommand& c, const std::string& why) {
  std::fprintf(stderr, "polestrike: %s:%d: %s\n", cl_.script.c_str(), c.line, why.c_str());
  failed_ = true;
  return false;
}

// Frees the captured surface whether or not the write worked. A failure is printed but does not
// set failed_, so the run goes on.
bool HeadlessRunner::SaveScreenshot(const std::string& file) {
  SDL_Surface* shot = engine::Graphics::CaptureOutput();
  bool ok = shot && engine::Graphics::SavePNG(shot, file);
  if (shot) SDL_FreeSurface(shot);
  if (!ok) std::fprintf(stderr, "polestrike: cannot write the screenshot %s\n", file.c_str());
  return ok;
}

// Starts one command. Those that leave resume_ alone let the next command run before the same
// frame; the others say through resume_ when the script may go on.
void HeadlessRunner::Execute(const ScriptCommand& c) {
  using K = ScriptCommand::Kind;
  const float h = float(engine::Graphics::Height());
  auto screen = [h](float x, float y) { return engine::Vec2{x, h - y}; };  // scripts count y down
  switch (c.kind) {
    case K::Wait: resume_ = frame_ + FramesFor(c.seconds); break;
    case K::Frames: resume_ = frame_ + c.count; break;
    // Tapped before frame 10, the pointer is down during frame 10, goes up before frame 11, and
    // the next command waits for frame 12.
    case K::Tap: {
      engine::Vec2 p = screen(c.x, c.y);
      PointerDown(p);
      At(frame_ + 1, [this, p] { PointerUp(p); });
      resume_ = frame_ + 2;
      break;
    }
    case K::Press:
      // Kept as the script wrote it, with y down, because release has no position of its own and
      // lifts the pointer at the last press or move.
      pointerX_ = c.x, pointerY_ = c.y;
      PointerDown(screen(c.x, c.y));
      break;
    case K::Move:
      pointerX_ = c.x, pointerY_ = c.y;
      PointerMove(screen(c.x, c.y));
      break;
    case K::Release: PointerUp(screen(pointerX_, pointerY_)); break;
    case K::Swipe: {
      // On a stage 1280 wide, a swipe of 300 to the right presses at x 640, moves to 740, 840 and
      // 940 before the next three frames, and releases at 940 before the fourth.
      float cx = float(engine::Graphics::Width()) / 2, cy = h / 2;
      PointerDown(screen(cx, cy));
      for (int i = 1; i <= 3; ++i) {
        engine::Vec2 p = screen(cx + c.x * float(i) / 3, cy + c.y * float(i) / 3);
        At(frame_ + i, [this, p] { PointerMove(p); });
      }
      engine::Vec2 end = screen(cx + c.x, cy + c.y);
      At(frame_ + 4, [this, end] { PointerUp(end); });
      resume_ = frame_ + 5;
      break;
    }
    case K::Key: {
      SDL_Keycode k = KeyOf(c.text);
      Key(k, true);
      At(frame_ + 1, [this, k] { Key(k, false); });
      resume_ = frame_ + 2;
      break;
    }
    case K::KeyDown: Key(KeyOf(c.text), true); break;
    case K::KeyUp: Key(KeyOf(c.text), false); break;
    case K::Click:
    case K::UiEvent:
    case K::Type: {
      auto& d = Driver();
      // One path serves the three UI commands: pick the matching driver function, fail if it was
      // not set, and treat any text it returns as the error.
      auto& fn = c.kind == K::Click ? d.click : c.kind == K::UiEvent ? d.sendEvent : d.type;
      if (!fn) {
        Failed(c, "this build has no user interface to drive");
        break;
      }
      if (std::string err = fn(c.text); !err.empty()) Failed(c, err);
      break;
    }
    case K::Until:
      // Checked here because BeforeFrame calls viewShown without testing it, and calling an empty
      // std::function throws.
      if (!Driver().viewShown) {
        Failed(c, "this build has no user interface to drive");
        break;
      }
      // Points into script_.commands, which must not change while the wait lasts.
      until_ = &c;
      resume_ = frame_ + FramesFor(c.seconds);
      break;
    case K::Await:
      await_ = &c;
      resume_ = frame_ + FramesFor(c.seconds);
      break;
    case K::Resize:
      if (!desktop_ || !engine::Graphics::Window()) {
        Failed(c, "resize needs a window; a headless screen keeps its --size");
        break;
      }
      SDL_SetWindowSize(engine::Graphics::Window(), int(c.x), int(c.y));
      break;
    case K::Dump: std::cout << Dump().dump() << '\n'; break;
    case K::Check:
      if (!Checker()) {
        Failed(c, "this build has no check of its screens");
        break;
      }
      // The first parentheses fetch the stored function, the second run it.
      std::cout << Json{{"check", Checker()()}}.dump() << '\n';
      break;
    case K::Screenshot: {
      std::string file = c.text;
      // The frame must be drawn first: capture right after the next frame.
      At(frame_ + 1, [this, file] { SaveScreenshot(file); });
      resume_ = frame_ + 1;
      break;
    }
  }
}

// The order matters: scheduled inputs first, then the waits, then new commands, so a release due
// now is sent before the next command starts.
bool HeadlessRunner::BeforeFrame() {
  if (!(frame_ < total_ && !failed_ && !engine::App::QuitRequested())) return false;
  // Inputs due now go in before the frame, so the frame's input step sees them; screenshots due
  // "after frame N" are scheduled at N + 1 and taken once that frame has been drawn.
  for (auto it = scheduled_.begin(); it != scheduled_.end() && it->first <= frame_;) {
    it->second();
    // erase returns the following entry; the erased iterator must not be advanced.
    it = scheduled_.erase(it);
  }
  // A run as long as its script is as long as its waits turned out: what an `until` or an `await`
  // did not need is not run afterwards.
  auto early = [&] {
    // Takes the unused part of a wait off the total. A 10 s until begun at frame 100 has its
    // deadline at 700; if the view shows at 160, 540 frames are dropped. A fixed frame count is
    // left as it is.
    if (cl_.frames < 0) total_ -= std::max(0LL, resume_ - frame_);
  };
  // The view is tested before the deadline, so one that shows just as time runs out still counts.
  if (until_ && Driver().viewShown(until_->text)) {
    until_ = nullptr;
    // Must come before resume_ is reset, since it measures the distance from frame_ to the old
    // deadline.
    early();
    resume_ = frame_;
  } else if (until_ && frame_ >= resume_) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", until_->seconds);
    Failed(*until_, "the view \"" + until_->text + "\" did not show within " + limit + " s");
    return false;
  }
  // Tested from the frame after the command, so an await takes at least one frame even when
  // nothing is in flight.
  if (await_ && engine::Http::InFlight() == 0) {
    await_ = nullptr;
    early();
    resume_ = frame_;
  } else if (await_ && frame_ >= resume_) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", await_->seconds);
    Failed(*await_, std::string("web requests still had no reply after ") + limit + " s");
    return false;
  } else if (await_ && !desktop_) {
    // Replies come in real time: while waiting for them the clock keeps to it.
    std::this_thread::sleep_for(std::chrono::microseconds(long(engine::App::HEADLESS_DELTA * 1e6)));
  }
  // Runs several commands before one frame, such as press, move and dump in a row, until one moves
  // resume_ ahead, starts a wait or fails.
  while (!until_ && !await_ && next_ < script_.commands.size() && frame_ >= resume_ && !failed_)
    Execute(script_.commands[next_++]);
  return !failed_;
}

// Counts first, so a shot asked for frame N shows the state after N frames have run. Several files
// may name the same frame.
void HeadlessRunner::AfterFrame() {
  ++frame_;
  for (auto [it, end] = shots_.equal_range(frame_); it != end; ++it) SaveScreenshot(it->second);
}

int HeadlessRunner::Run() {
  // With a frame source and neither a script nor a frame count, only the source, a quit request or
  // a failure ends the run.
  total_ = frameSource_ && cl_.frames < 0 && script_.commands.empty() ? std::numeric_limits<long long>::max()
                                                                      : PlannedFrames();
  for (auto& s : cl_.screenshots) shots_.emplace(s.frame, s.file);
  // Screenshots of frame 0 show the state before any frame ran.
  for (auto [it, end] = shots_.equal_range(0); it != end; ++it) SaveScreenshot(it->second);
  while (BeforeFrame()) {
    double dt = engine::App::HEADLESS_DELTA;
    // The source may overwrite dt, which starts each turn at the fixed step. When it returns
    // false, no further frame is run.
    if (frameSource_ && !frameSource_(dt)) break;
    engine::App::Frame(dt);
    AfterFrame();
  }
  // Reached when a fixed frame count, a quit or the frame source cut the script short. It is only
  // a notice: the exit code stays 0.
  if (next_ < script_.commands.size() && !failed_)
    std::fprintf(stderr, "polestrike: the run ended after %lld frames with %zu script commands left\n", frame_,
                 script_.commands.size() - next_);
  return failed_ ? 1 : 0;
}

int HeadlessRunner::RunInWindow(std::function<double(double)> delta) {
  // Set before the first BeforeFrame, which may already send inputs and must pick the window's
  // route.
  desktop_ = true;
  // Without a script or a frame count the window runs until the player closes it.
  total_ = cl_.frames >= 0 ? cl_.frames : script_.commands.empty() ? std::numeric_limits<long long>::max() : PlannedFrames();
  for (auto& s : cl_.screenshots) shots_.emplace(s.frame, s.file);
  // The first commands are handled before the loop starts; after that the callback closes one
  // frame and prepares the next, in the same order as in Run.
  if (BeforeFrame())
    engine::App::RunRealtime(
        [this] {
          AfterFrame();
          return BeforeFrame();
        },
        std::move(delta));
  return failed_ ? 1 : 0;
}

// Returns the first offending command, or an empty string when there is none.
std::string HeadlessRunner::WindowProblem(const Script& script) {
  using K = ScriptCommand::Kind;
  for (auto& c : script.commands)
    if (c.kind == K::Click || c.kind == K::UiEvent || c.kind == K::Type)
      return "line " + std::to_string(c.line) +
             ": click, uievent and type reach past the desktop's input; in a window a script taps and presses keys";
  return "";
}

namespace {

// The window's own units: SDL's events speak points, the script pixels of the output.
void PushMouse(Uint32 type, engine::Vec2 output) {
  SDL_Window* win = engine::Graphics::Window();
  if (!win) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win, &ww, &wh);
  // Script positions are on the stage; the window has its side bars around it.
  const int outW = engine::Graphics::OutputWidth(), outH = engine::Graphics::OutputHeight();
  // Window units per output pixel: a window 1280 wide with an output of 2560 gives 0.5. An output
  // size of 0 falls back to 1 to avoid dividing by it.
  const float sx = outW > 0 ? float(ww) / float(outW) : 1;
  const float sy = outH > 0 ? float(wh) / float(outH) : 1;
  const engine::Rect stage = engine::Graphics::StageRect();
  // The stage offset is in output pixels, so it is added before scaling. Execute turned y upwards,
  // and SDL counts it downwards, so it is flipped back here: in an output 1440 high, y 1300
  // becomes 140, then 70 at a scale of 0.5.
  const int x = int(std::lround((stage.x + output.x) * sx)), y = int(std::lround((float(outH) - output.y) * sy));
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(win);
    e.motion.x = x;
    e.motion.y = y;
    // Reports the left button as held, so the motion reads as a drag.
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.windowID = SDL_GetWindowID(win);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

}  // namespace

void HeadlessRunner::PointerDown(engine::Vec2 p) {
  if (desktop_) PushMouse(SDL_MOUSEBUTTONDOWN, p);
  else engine::Input::InjectPointerDown(p);
}
void HeadlessRunner::PointerMove(engine::Vec2 p) {
  if (desktop_) PushMouse(SDL_MOUSEMOTION, p);
  else engine::Input::InjectPointerMove(p);
}
void HeadlessRunner::PointerUp(engine::Vec2 p) {
  if (desktop_) PushMouse(SDL_MOUSEBUTTONUP, p);
  else engine::Input::InjectPointerUp(p);
}
void HeadlessRunner::Key(SDL_Keycode k, bool down) {
  if (!desktop_) {
    engine::Input::InjectKey(k, down);
    return;
  }
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = engine::Graphics::Window() ? SDL_GetWindowID(engine::Graphics::Window()) : 0;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = k;
  // Filled in as well as the key code, so code that reads scancodes sees the same key.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
  SDL_PushEvent(&e);
}
