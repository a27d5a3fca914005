/*
 * Lets the player rebind keys and switch fullscreen. A press on a slot starts a wait for one key;
 * the captured key goes to KeyBindings, and Refresh then rewrites the labels from the table there.
 * choosing_ holds the waiting slot, or -1, and ties the press, the capture callback and the
 * per-frame check together.
 */
#include "src/screens/KeysPanel.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/progress/KeyBindings.h"
#include "src/util/GameTool.h"

void KeysPanel::Fields(engine::FieldVisitor& f) {
  f("view", view);
  f("openButton", openButton);
  f("closeButton", closeButton);
  f("fullscreenToggle", fullscreenToggle);
  f("slots", slots);
  f("slotLabels", slotLabels);
  f("resetButton", resetButton);
}

void KeysPanel::Awake() {
  if (view) {
    Own(view->Subscribe(engine::View::Event::ShowStarted, [this] { Refresh(); }));
    Own(view->Subscribe(engine::View::Event::HideStarted, [this] {
      // The capture holds a callback into this panel, so it is cancelled before the slot is
      // forgotten; otherwise the next key pressed elsewhere would still be bound.
      if (choosing_ >= 0) engine::Input::CaptureNextKey(nullptr);
      choosing_ = -1;
    }));
  }
  if (openButton) Own(openButton->OnClick([this] {
    if (view) view->Show();
  }));
  if (closeButton) Own(closeButton->OnClick([this] {
    if (view) view->Hide();
  }));
  // The window keeps its own state (remembered with its size and place).
  if (fullscreenToggle) Own(fullscreenToggle->OnValueChanged([](bool on) { engine::Graphics::SetFullscreen(on); }));
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i]) Own(slots[i]->OnClick([this, i] { Choose(int(i)); }));
  if (resetButton) Own(resetButton->OnClick([this] {
    KeyBindings::ResetToDefaults();
    Refresh();
  }));
}

void KeysPanel::Update() {
  // F11 may change the window while the page is up.
  if (fullscreenToggle && fullscreenToggle->IsOn() != engine::Graphics::IsFullscreen())
    fullscreenToggle->SetIsOnWithoutNotify(engine::Graphics::IsFullscreen());
  // The chooser gave up (the pad's back, or the page went away).
  if (choosing_ >= 0 && !engine::Input::CapturingKey()) {
    // Cleared before Refresh, which skips the slot being chosen and would leave the prompt on its
    // label.
    choosing_ = -1;
    Refresh();
  }
}

void KeysPanel::Choose(int slot) {
  if (slot < 0 || slot >= int(slots.size())) return;
  choosing_ = slot;
  if (slot < int(slotLabels.size()) && slotLabels[size_t(slot)])
    slotLabels[size_t(slot)]->SetText(GameTool::GetLanguage(TEXT_PRESS_KEY));
  engine::Input::CaptureNextKey([this, slot](SDL_Keycode key) {
    choosing_ = -1;
    // Escape gives up; it cannot be chosen here, so it never stops going back by accident.
    if (key != SDLK_ESCAPE)
      KeyBindings::Bind(KeyBindings::Action(slot / KeyBindings::SLOTS), slot % KeyBindings::SLOTS, key);
    Refresh();
  });
}

void KeysPanel::Refresh() {
  // Set without notice, so that showing the window's state does not ask for the window to change
  // again.
  if (fullscreenToggle) fullscreenToggle->SetIsOnWithoutNotify(engine::Graphics::IsFullscreen());
  for (size_t i = 0; i < slotLabels.size(); ++i) {
    if (!slotLabels[i] || int(i) == choosing_) continue;
    // Slots run action by action: with two to an action, slot 5 is action 2, second key (5 / 2 =
    // 2, 5 % 2 = 1).
    const size_t a = i / KeyBindings::SLOTS, s = i % KeyBindings::SLOTS;
    if (a >= KeyBindings::Keys.size()) continue;
    const SDL_Keycode k = KeyBindings::Keys[a][s];
    slotLabels[i]->SetText(k == SDLK_UNKNOWN ? GameTool::GetLanguage(TEXT_NO_KEY) : engine::InputMap::KeyName(k));
  }
}
