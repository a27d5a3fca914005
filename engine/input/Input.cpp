/*
 * Gathers input events in a queue and turns them into the per-frame state that the getters read.
 * An input step clears the last frame's edges (BeginFrame), queues what SDL has (Poll), applies
 * the queue in order until an event has to wait, and settles touch deltas and phases (EndFrame).
 * Injected events join the same queue but go round the recorder and the desktop switch. Everything
 * is kept in one State, which Reset replaces.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Stage.h"
#include "engine/input/Gamepads.h"

namespace engine {
namespace {

using Kind = InputEvent::Kind;
using From = InputEvent::From;
using Raw = InputEvent;
constexpr int PAD_BUTTONS = int(PadButton::Count);

// A touch followed from press to release, identified by `from` and `source` together. `previous`
// is its position when the frame began, `updated` tells that an event reached it this frame, and
// `beganThisFrame` holds its release back.
struct Live {
  Touch touch;
  From from;
  long long source;
  Vec2 previous;
  bool updated = false;
  bool beganThisFrame = false;
};

struct State {
  // Events not applied yet; some may stay here over to the next frame.
  std::vector<Raw> queue;
  std::vector<Live> touches;
  // A handful of keys at a time: plain lists, which keep their room from frame to frame (a set
  // would allocate a node for every press and release).
  std::vector<SDL_Keycode> held, down, up;
  bool buttons[3] = {false, false, false};
  bool buttonsDown[3] = {false, false, false};
  bool buttonsUp[3] = {false, false, false};
  Vec2 mouse;
  float wheel = 0;
  std::string text;
  bool resized = false;
  bool padHeld[PAD_BUTTONS] = {}, padDown[PAD_BUTTONS] = {}, padUp[PAD_BUTTONS] = {};
  // Pads hold their buttons each on their own: a button is up once no pad holds it.
  std::vector<std::pair<long long, int>> padPressed;
  InputDevice last = InputDevice::Pointer;
  std::function<void(const InputEvent&)> recorder;
  bool desktopInput = true;
  std::function<void(SDL_Keycode)> capture;
  std::vector<SDL_Keycode> captured;  // keys taken by a capture, whose release is not seen
  int hook = 0;
};
State& S() {
  static State s;
  return s;
}

Raw Make(Kind kind, From from = From::Mouse, long long source = 0, Vec2 pos = {}) {
  Raw r;
  r.kind = kind;
  r.from = from;
  r.source = source;
  r.pos = pos;
  return r;
}
Raw MakeKey(SDL_Keycode key, bool down) {
  Raw r = Make(Kind::Key);
  r.key = key;
  r.down = down;
  return r;
}
// The way in for injected events: not recorded, and let through even while desktop input is off.
void Push(Raw r) { S().queue.push_back(std::move(r)); }

// An event from the desktop: recorded, and dropped while a replay feeds its own.
void Polled(Raw r) {
  State& s = S();
  // Dropped events are not recorded either, as this comes before the recorder. Quit passes so that
  // the window can be closed during a replay.
  if (r.kind != Kind::Quit && !s.desktopInput) return;
  if (s.recorder) s.recorder(r);
  s.queue.push_back(std::move(r));
}

bool Has(const std::vector<SDL_Keycode>& keys, SDL_Keycode k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); }
// Adds k unless present; true when it was added.
bool Add(std::vector<SDL_Keycode>& keys, SDL_Keycode k) {
  if (Has(keys, k)) return false;
  keys.push_back(k);
  return true;
}
// Removes k; true when it was there.
bool Remove(std::vector<SDL_Keycode>& keys, SDL_Keycode k) {
  auto it = std::find(keys.begin(), keys.end(), k);
  if (it == keys.end()) return false;
  keys.erase(it);
  return true;
}

Live* Find(From from, long long source) {
  for (auto& t : S().touches)
    if (t.from == from && t.source == source) return &t;
  return nullptr;
}

// With ids 0 and 2 in use the next finger gets 1. An ended touch keeps its id until BeginFrame
// removes it.
int LowestFreeId() {
  for (int id = 0;; ++id) {
    bool used = false;
    for (auto& t : S().touches)
      if (t.touch.fingerId == id) used = true;
    if (!used) return id;
  }
}

// Window coordinates to output pixels with the origin at the bottom-left.
void OutputSize(Uint32 windowId, int& w, int& h, int& winW, int& winH) {
  w = h = winW = winH = 0;
  // Without a window id, the window under the mouse is taken, then the one with the keyboard. With
  // none at all the four sizes stay zero, which the callers have to allow for.
  SDL_Window* win = windowId ? SDL_GetWindowFromID(windowId) : SDL_GetMouseFocus();
  if (!win) win = SDL_GetKeyboardFocus();
  if (!win) return;
  SDL_GetWindowSize(win, &winW, &winH);
  if (SDL_Renderer* r = SDL_GetRenderer(win)) SDL_GetRendererOutputSize(r, &w, &h);
  else SDL_GetWindowSizeInPixels(win, &w, &h);
}

// Scales from window units to output pixels and turns y upwards. In an 800x600 window with a
// 1600x1200 output, point (100, 50) becomes x = 200 less the stage's x, and y = 1200 - 100 = 1100.
Vec2 FromWindowPoint(Uint32 windowId, int x, int y) {
  int w, h, ww, wh;
  OutputSize(windowId, w, h, ww, wh);
  float sx = ww > 0 ? float(w) / float(ww) : 1.0f, sy = wh > 0 ? float(h) / float(wh) : 1.0f;
  float outH = wh > 0 ? float(h) : 0.0f;
  return {float(x) * sx - Stage::For(w, h).x, outH - float(y) * sy};
}

// SDL gives finger positions as fractions of the window from its top-left: y = 0.25 on an output
// 1200 high becomes 900.
Vec2 FromNormalized(Uint32 windowId, float x, float y) {
  int w, h, ww, wh;
  OutputSize(windowId, w, h, ww, wh);
  return {x * float(w) - Stage::For(w, h).x, (1.0f - y) * float(h)};
}

// Mixes in the touch device's id, so that equal finger numbers on two devices do not normally meet
// in one key.
long long FingerKey(const SDL_TouchFingerEvent& e) {
  return (long long)e.fingerId ^ ((long long)e.touchId << 20);
}

void Poll() {
  // Without SDL's event system, as in a headless run, only injected events are left to apply.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        Polled(Make(Kind::Quit));
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w, h, ww, wh;
          OutputSize(ev.window.windowID, w, h, ww, wh);
          Polled(Make(Kind::Resized, From::Mouse, 0, {float(w), float(h)}));
        } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Polled(Make(Kind::CancelAll));
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Repeats sent by the system while a key stays down are no new presses.
        if (ev.key.repeat) break;
        Polled(MakeKey(ev.key.keysym.sym, ev.type == SDL_KEYDOWN));
        break;
      case SDL_TEXTINPUT: {
        Raw r = Make(Kind::Text);
        r.text = ev.text.text;
        Polled(std::move(r));
        break;
      }
      case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches. The finger events below already bring those,
        // so here and in the button and wheel cases they are skipped, or one finger would count
        // twice.
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        Polled(Make(Kind::Move, From::Mouse, 0, FromWindowPoint(ev.motion.windowID, ev.motion.x, ev.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        bool isDown = ev.type == SDL_MOUSEBUTTONDOWN;
        Vec2 p = FromWindowPoint(ev.button.windowID, ev.button.x, ev.button.y);
        int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b < 0) break;
        // The left button acts as a finger and travels as Down and Up; the other two only change
        // button state.
        if (b == 0) {
          Polled(Make(isDown ? Kind::Down : Kind::Up, From::Mouse, 0, p));
        } else {
          Raw r = Make(Kind::Button, From::Mouse, 0, p);
          r.down = isDown;
          r.button = b;
          Polled(std::move(r));
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
        Raw r = Make(Kind::Wheel);
        r.wheel = ev.wheel.preciseY * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        Polled(std::move(r));
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Kind k = ev.type == SDL_FINGERDOWN ? Kind::Down : ev.type == SDL_FINGERUP ? Kind::Up : Kind::Move;
        Polled(Make(k, From::Finger, FingerKey(ev.tfinger), FromNormalized(ev.tfinger.windowID, ev.tfinger.x, ev.tfinger.y)));
        break;
      }
      default: {
        std::vector<Raw> pad;
        // One SDL event can give several pad events, for instance when a pad is pulled out with
        // buttons held. Each is recorded and queued like any other.
        Gamepads::Translate(ev, pad);
        for (Raw& r : pad) Polled(std::move(r));
        break;
      }
    }
  }
}

void BeginFrame() {
  State& s = S();
  // Ended and canceled touches were visible for one whole frame and go now, which also frees their
  // ids and lets a waiting press of the same finger start.
  std::erase_if(s.touches, [](const Live& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    t.previous = t.touch.position;
    t.updated = false;
    t.beganThisFrame = false;
  }
  // Only the edges are cleared; `held`, `buttons` and `padHeld` last until a release.
  s.down.clear();
  s.up.clear();
  for (int i = 0; i < 3; ++i) s.buttonsDown[i] = s.buttonsUp[i] = false;
  s.wheel = 0;
  s.text.clear();
  s.resized = false;
  for (int i = 0; i < PAD_BUTTONS; ++i) s.padDown[i] = s.padUp[i] = false;
}

void ApplyPad(const Raw& r) {
  State& s = S();
  const int b = r.button;
  // An injected event may carry any number, and b indexes the arrays below.
  if (b < 0 || b >= PAD_BUTTONS) return;
  auto& pressed = s.padPressed;
  const auto entry = std::make_pair(r.source, b);
  const bool was = s.padHeld[b];
  if (r.down) {
    if (std::find(pressed.begin(), pressed.end(), entry) == pressed.end()) pressed.push_back(entry);
    s.last = InputDevice::Gamepad;
  } else {
    std::erase(pressed, entry);
  }
  bool now = false;
  // The button counts as held while any pad has it. If two pads hold A and one lets go, the
  // other's entry remains, so no release is shown until that one goes too.
  for (auto& [pad, button] : pressed) now = now || button == b;
  s.padHeld[b] = now;
  if (now && !was) s.padDown[b] = true;
  if (!now && was) s.padUp[b] = true;
}

// Marks an edge only on a real change, so letting go of a button that is not down shows nothing. b
// must be 0, 1 or 2, as it indexes the arrays directly.
void SetButton(int b, bool isDown) {
  State& s = S();
  if (isDown && !s.buttons[b]) s.buttonsDown[b] = true;
  if (!isDown && s.buttons[b]) s.buttonsUp[b] = true;
  s.buttons[b] = isDown;
}

// Applies one event; false when it must wait for the next frame (a touch shows one phase per
// frame, so a release right after its press is held back a frame).
bool Apply(const Raw& r) {
  State& s = S();
  switch (r.kind) {
    case Kind::Down: {
      Live* t = Find(r.from, r.source);
      // The old touch must show its end for this frame. The next BeginFrame removes it, and the
      // retried press then starts a new touch.
      if (t && (t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled)) return false;
      if (r.from == From::Mouse) {
        s.mouse = r.pos;
        SetButton(0, true);
      }
      s.last = InputDevice::Pointer;
      if (t) {  // a second press without a release: a move
        t->touch.position = r.pos;
        // A touch that began this frame keeps Began, so the press is not hidden by a move that
        // follows at once.
        if (!t->beganThisFrame) t->touch.phase = TouchPhase::Moved;
        t->updated = true;
        return true;
      }
      Live n;
      n.from = r.from;
      n.source = r.source;
      n.touch.fingerId = LowestFreeId();
      n.touch.position = n.previous = r.pos;
      n.touch.phase = TouchPhase::Began;
      n.updated = n.beganThisFrame = true;
      s.touches.push_back(n);
      return true;
    }
    case Kind::Move: {
      if (r.from == From::Mouse) s.mouse = r.pos;
      Live* t = Find(r.from, r.source);
      // A mouse moving with no button down has no touch; only its position, set above, changes.
      if (!t || t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) return true;
      t->touch.position = r.pos;
      if (!t->beganThisFrame) t->touch.phase = TouchPhase::Moved;
      t->updated = true;
      return true;
    }
    case Kind::Up: {
      Live* t = Find(r.from, r.source);
      // This comes before any change, so the mouse button and its touch are released in the same
      // frame. A press and release polled together in frame 10 show Began in 10 and Ended in 11.
      if (t && t->beganThisFrame) return false;
      if (r.from == From::Mouse) {
        s.mouse = r.pos;
        SetButton(0, false);
      }
      if (!t || t->touch.phase == TouchPhase::Ended || t->touch.phase == TouchPhase::Canceled) return true;
      t->touch.position = r.pos;
      t->touch.phase = TouchPhase::Ended;
      t->updated = true;
      return true;
    }
    case Kind::CancelAll:
      // One touch that has just begun makes the whole event wait. The check runs before anything
      // is changed, so the retry does not find the work half done.
      for (auto& t : s.touches)
        if (t.beganThisFrame) return false;
      for (auto& t : s.touches) {
        // A normal release in this frame stays Ended rather than turning into a cancel.
        if (t.touch.phase == TouchPhase::Ended) continue;
        t.touch.phase = TouchPhase::Canceled;
        t.updated = true;
      }
      for (int b = 0; b < 3; ++b) SetButton(b, false);
      // Keys let go this way still show their release for a frame, so code waiting for GetKeyUp
      // gets it.
      for (SDL_Keycode k : s.held) Add(s.up, k);
      s.held.clear();
      // Loops over a copy, because ApplyPad erases from padPressed.
      for (auto [pad, b] : std::vector(s.padPressed)) {
        Raw up = Make(Kind::Pad, From::Mouse, pad);
        up.button = b;
        ApplyPad(up);
      }
      return true;
    case Kind::Key:
      // A further down event for a key that is already held is not taken as the next key pressed.
      if (r.down && s.capture && !Has(s.held, r.key)) {
        // The capture is cleared before the call, so `taken` may ask for another one without
        // having it wiped afterwards.
        auto taken = std::move(s.capture);
        s.capture = nullptr;
        Add(s.captured, r.key);
        s.last = InputDevice::Keyboard;
        taken(r.key);
        return true;
      }
      // Swallows the release of a captured key. Its press never reached `held`, so the game sees
      // neither.
      if (!r.down && Remove(s.captured, r.key)) return true;
      if (r.down) {
        // A second down without a release gives no new edge.
        if (Add(s.held, r.key)) Add(s.down, r.key);
        s.last = InputDevice::Keyboard;
      } else if (Remove(s.held, r.key)) {
        Add(s.up, r.key);
      }
      return true;
    case Kind::Pad:
      ApplyPad(r);
      return true;
    case Kind::Quit:
      App::Quit();
      return true;
    case Kind::Button:
      SetButton(r.button, r.down);
      return true;
    case Kind::Wheel:
      // Steps add up over a frame: events of 1 and 0.5 read as 1.5. Text is joined in the same
      // way.
      s.wheel += r.wheel;
      return true;
    case Kind::Text:
      s.text += r.text;
      return true;
    case Kind::Resized:
      s.resized = true;
      return true;
  }
  return true;
}

void EndFrame() {
  for (auto& t : S().touches) {
    // A new touch reports no movement, even if moves followed its press within the frame.
    if (t.beganThisFrame) {
      t.touch.deltaPosition = {};
      continue;
    }
    t.touch.deltaPosition = t.touch.position - t.previous;
    // A touch that moved away and back within the frame has not moved in the end, and shows as
    // Stationary.
    bool resting = t.touch.phase == TouchPhase::Moved && t.touch.deltaPosition == Vec2{};
    // A touch without events this frame also rests, including one still marked Began from the
    // frame before. Ended and Canceled are left alone, as BeginFrame looks for them.
    if ((!t.updated && t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled) || resting)
      t.touch.phase = TouchPhase::Stationary;
  }
}

}  // namespace

void Input::Update() {
  State& s = S();
  BeginFrame();
  Poll();
  // Stops at the first event that has to wait. Those behind it stay queued too, ahead of whatever
  // comes next, so the order of input is kept.
  size_t applied = 0;
  while (applied < s.queue.size() && Apply(s.queue[applied])) ++applied;
  s.queue.erase(s.queue.begin(), s.queue.begin() + long(applied));
  EndFrame();
}

void Input::Reset() {
  State& s = S();
  // The hook is still registered with the App, so its number must survive; otherwise
  // RegisterInputSystem could not remove it and the step would run twice a frame. The recorder and
  // a pending capture are dropped, and desktop input is on again.
  int hook = s.hook;
  s = State{};
  s.hook = hook;
}

// The range check turns away Count and other values that have no slot in the array.
bool Input::GetPadButton(PadButton b) { return int(b) >= 0 && int(b) < PAD_BUTTONS && S().padHeld[int(b)]; }
bool Input::GetPadButtonDown(PadButton b) { return int(b) >= 0 && int(b) < PAD_BUTTONS && S().padDown[int(b)]; }
bool Input::GetPadButtonUp(PadButton b) { return int(b) >= 0 && int(b) < PAD_BUTTONS && S().padUp[int(b)]; }
InputDevice Input::LastDevice() { return S().last; }
void Input::SetRecorder(std::function<void(const InputEvent&)> recorder) { S().recorder = std::move(recorder); }
void Input::SetDesktopInput(bool on) { S().desktopInput = on; }
void Input::Inject(const InputEvent& e) { Push(e); }
void Input::CaptureNextKey(std::function<void(SDL_Keycode)> taken) { S().capture = std::move(taken); }
bool Input::CapturingKey() { return bool(S().capture); }
// Source -1 keeps the script's pad apart from real ones, whose instance ids are not negative.
void Input::InjectPad(PadButton b, bool down) {
  Raw r = Make(Kind::Pad, From::Injected, -1);
  r.button = int(b);
  r.down = down;
  Push(std::move(r));
}

int Input::TouchCount() { return int(S().touches.size()); }
// An index out of range gives a default Touch, which reads as finger 0 in phase Began, so callers
// should stay below TouchCount.
Touch Input::GetTouch(int index) {
  auto& t = S().touches;
  if (index < 0 || size_t(index) >= t.size()) return {};
  return t[size_t(index)].touch;
}
bool Input::GetKey(SDL_Keycode key) { return Has(S().held, key); }
bool Input::GetKeyDown(SDL_Keycode key) { return Has(S().down, key); }
bool Input::GetKeyUp(SDL_Keycode key) { return Has(S().up, key); }
Vec2 Input::MousePosition() { return S().mouse; }
float Input::MouseWheel() { return S().wheel; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().buttons[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().buttonsDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().buttonsUp[b]; }
// Refers to the live string, which the next input step clears; copy it to keep the text longer.
const std::string& Input::TextInput() { return S().text; }
bool Input::ScreenResized() { return S().resized; }

void Input::InjectPointerDown(Vec2 pos) { Push(Make(Kind::Down, From::Mouse, 0, pos)); }
void Input::InjectPointerMove(Vec2 pos) { Push(Make(Kind::Move, From::Mouse, 0, pos)); }
void Input::InjectPointerUp(Vec2 pos) { Push(Make(Kind::Up, From::Mouse, 0, pos)); }
// From::Injected keeps these fingers apart from SDL's and from the mouse, even where the numbers
// are equal.
void Input::InjectFingerDown(long long finger, Vec2 pos) { Push(Make(Kind::Down, From::Injected, finger, pos)); }
void Input::InjectFingerMove(long long finger, Vec2 pos) { Push(Make(Kind::Move, From::Injected, finger, pos)); }
void Input::InjectFingerUp(long long finger, Vec2 pos) { Push(Make(Kind::Up, From::Injected, finger, pos)); }
void Input::InjectKey(SDL_Keycode key, bool down) { Push(MakeKey(key, down)); }
void Input::InjectWheel(float steps) {
  Raw r = Make(Kind::Wheel);
  r.wheel = steps;
  Push(std::move(r));
}
void Input::InjectText(const std::string& utf8) {
  Raw r = Make(Kind::Text);
  r.text = utf8;
  Push(std::move(r));
}

void RegisterInputSystem() {
  State& s = S();
  // The reset handler is added once per run, while the hook below is replaced on each call, so
  // repeated calls leave one of each.
  static bool resetAdded = false;
  if (!resetAdded) {
    resetAdded = true;
    App::AddResetHandler([] { Input::Reset(); });
  }
  if (s.hook) App::RemoveHook(s.hook);
  s.hook = App::AddHook(FramePhase::Input, 0, [] { Input::Update(); });
}

}  // namespace engine
