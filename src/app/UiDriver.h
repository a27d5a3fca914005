#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Selectable.h"
#include "src/app/Runner.h"

namespace engine {
class Node;
}  // namespace engine

// How scripts and the bot reach the user interface, as a player would: a click presses and
// releases at the button's centre through the UI's event system, so whatever covers the button
// takes the press instead.
class UiDriver {
 public:
  static HeadlessRunner::UiDriver Make();

  // Clicks the button, toggle or other pressable element at PATH (a node path in the active
  // scene, else in the scene kept across loads). Returns an error text, empty on success.
  static std::string Click(const std::string& path);
  static std::string Click(engine::Selectable* button, const std::string& label);
  // Whether the View at PATH is up and done animating in.
  static bool ViewShown(const std::string& path);
  // Sends a named UI event.
  static std::string SendEvent(const std::string& name);
  // Types into the focused input field (on the next frame's input, as a keyboard would).
  static std::string Type(const std::string& text);

  // The screen point (pixels, origin bottom-left) at the centre of a UI node; false when the
  // node is not on a canvas.
  static bool ScreenCentre(const engine::Node* node, engine::Vec2& out);

  // The pointer id the driver presses with, apart from real fingers.
  static constexpr int POINTER = 7;
};
