#pragma once
#include <SDL2/SDL_keycode.h>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
}
class EnemyEntity;

// A simple player for headless runs, pressing keys as a player would: dives at the nearest enemy
// below it on its own side of the pole (stepping aside from one that bites instead), moves
// towards enemies elsewhere, jumps back up when there is nothing to strike. It answers the pop-up
// (pays when it can, else declines), plays again from the results, goes through the guide as it
// asks, and picks the first language and the first mode on the screens before a run. Deterministic: it draws no random numbers.
class Bot : public engine::Component {
 public:
  void Update() override;

  // Position index of the six sites from left to right: 2 × pole + (mirrored ? 1 : 0).
  static int PlayerIndex();
  static int IndexOf(const EnemyEntity* e);

  static constexpr int MOVE_FRAMES = 8;     // between two side steps, so each one lands first
  static constexpr int JUMP_FRAMES = 24;    // between two jumps while idle
  static constexpr int ANSWER_FRAMES = 45;  // a dialog or screen is read before it is answered
  static constexpr const char* BOT_NAME = "Bot";  // the name the bot gives on a first start

 private:
  void Play();
  // Screens and dialogs; true while one of them has the bot's attention.
  bool Answer();
  void Press(SDL_Keycode key);
  void HoldDive(bool on);
  bool ClickWhenReady(const void* what, engine::Button* button);

  std::vector<SDL_Keycode> release_;
  std::vector<EnemyEntity*> enemies_;
  bool diving_ = false;
  int cooldown_ = 0;
  int idle_ = 0;
  const void* waitingFor_ = nullptr;  // the dialog or screen being read
  int waited_ = 0;
};

// Registers the bot by name, so that tests and scripts can author it too.
void RegisterBotTypes();
