#pragma once
#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The buttons of a gamepad as SDL's game controller API names them, then its sticks and
// triggers read as buttons: a stick pushed past half way in a direction, a trigger pulled past
// half way.
enum class PadButton {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight,
  StickLeft, StickRight, StickUp, StickDown, LeftTrigger, RightTrigger,
  Count
};

// What the player touched last: the prompts on screen follow it.
enum class InputDevice { Pointer, Keyboard, Gamepad };

// One input as it arrives from the desktop (or a script): what a recording keeps, frame by frame,
// and a replay hands back.
struct InputEvent {
  enum class Kind { Down, Move, Up, CancelAll, Key, Button, Wheel, Text, Resized, Pad, Quit };
  // Where a touch comes from: the mouse, an SDL finger, or an injected finger.
  enum class From { Mouse, Finger, Injected };
  Kind kind = Kind::Move;
  From from = From::Mouse;
  long long source = 0;  // the finger, or the pad's instance id
  Vec2 pos;              // touches: output pixels; Resized: the new output size
  SDL_Keycode key = 0;
  bool down = false;
  int button = 0;        // mouse button 1 right, 2 middle; Pad: the PadButton
  float wheel = 0;
  std::string text;
};

// Screen positions are pixels of the output, origin bottom-left, y up (as cameras convert them).
struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// Touches (SDL touch events, and the mouse as one finger), keys and the wheel, refreshed once per
// frame in the input step. Headless scripts inject the same events.
//
// A touch goes Began → (Moved | Stationary)* → Ended or Canceled, one phase per frame: a press and
// a release in the same frame still show Began in that frame and Ended in the next. Finger ids are
// small numbers, the lowest free one for each new finger (the mouse is a finger too).
class Input {
 public:
  static int TouchCount();
  static Touch GetTouch(int index);
  static bool GetKey(SDL_Keycode key);
  static bool GetKeyDown(SDL_Keycode key);
  static bool GetKeyUp(SDL_Keycode key);
  static Vec2 MousePosition();
  static float MouseWheel();  // vertical wheel steps this frame

  // Mouse buttons: 0 left (the pointer finger), 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // UTF-8 text typed this frame (text input must be started with SDL_StartTextInput).
  static const std::string& TextInput();
  // The output size changed this frame (window resized or moved to another display).
  static bool ScreenResized();

  // Gamepads: any pad's button (sticks and triggers as buttons too).
  static bool GetPadButton(PadButton b);
  static bool GetPadButtonDown(PadButton b);
  static bool GetPadButtonUp(PadButton b);
  static InputDevice LastDevice();

  // Desktop events as they are polled, before they apply (a session's recording).
  static void SetRecorder(std::function<void(const InputEvent&)> recorder);
  // While off, the desktop's own inputs are dropped (a replay feeds its own); closing the window
  // still quits.
  static void SetDesktopInput(bool on);
  // Queues an event for the next input step, as if it had just been polled.
  static void Inject(const InputEvent& e);
  // The next key pressed goes to `taken` instead of the game (choosing a key in the settings);
  // its release is not seen either. Null cancels.
  static void CaptureNextKey(std::function<void(SDL_Keycode)> taken);
  static bool CapturingKey();

  // Injection for headless scripts and tests: the same path as real events, applied at the next
  // input step. The pointer is the mouse, i.e. one finger with the left button.
  static void InjectPointerDown(Vec2 pos);
  static void InjectPointerMove(Vec2 pos);
  static void InjectPointerUp(Vec2 pos);
  // Extra fingers for multi-touch; `finger` is any caller-chosen key for the finger.
  static void InjectFingerDown(long long finger, Vec2 pos);
  static void InjectFingerMove(long long finger, Vec2 pos);
  static void InjectFingerUp(long long finger, Vec2 pos);
  static void InjectKey(SDL_Keycode key, bool down);
  static void InjectPad(PadButton b, bool down);
  static void InjectWheel(float steps);
  static void InjectText(const std::string& utf8);

  // One input step: polls SDL's events when a window is open, then applies the queued events.
  // The App's Input phase runs this (RegisterInputSystem).
  static void Update();
  // Forgets every touch, key and queued event.
  static void Reset();
};

// Adds the input step to the App's Input phase; safe to call again.
void RegisterInputSystem();

}  // namespace engine
