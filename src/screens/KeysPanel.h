#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Button;
class Text;
class Toggle;
class View;
}  // namespace engine

// The settings screen's page of keys and window: fullscreen on or off, the two keys of each
// action (press a slot, then the key; Escape or the pad's back gives up), and the way back to the
// default keys. A key taken by another slot moves here and that slot gets this one's old key, so
// no key serves two actions. Everything is saved with the settings when the settings screen closes.
// It sits on the settings screen's root, which stays active while the page is hidden.
class KeysPanel : public engine::Component {
 public:
  engine::View* view = nullptr;
  engine::Button* openButton = nullptr;   // the settings row that opens the page
  engine::Button* closeButton = nullptr;
  engine::Toggle* fullscreenToggle = nullptr;
  std::vector<engine::Button*> slots;     // action by action, two slots each (KeyBindings order)
  std::vector<engine::Text*> slotLabels;  // the key names on them
  engine::Button* resetButton = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Update() override;

  // Waits for the key of that slot (index into `slots`).
  void Choose(int slot);
  void Refresh();

  static constexpr int TEXT_PRESS_KEY = 628;
  static constexpr int TEXT_NO_KEY = 629;

 private:
  int choosing_ = -1;
};
