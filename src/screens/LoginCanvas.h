#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Animator.h"

namespace engine {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine

// The main menu: the version, the way a new player is led to the first run, the quit
// confirmation, the shared overlay's pieces once the intro has played, the two mode buttons and
// the two store-page buttons. Loading the game scene is the mode buttons' authored navigation.
class LoginCanvas : public engine::Component, public engine::AnimationEventReceiver {
 public:
  std::vector<engine::Button*> firstHide;    // not for a player who has never played a run
  std::vector<engine::Button*> modeButtons;  // by mode: Classic, then Timed
  engine::Weak<engine::Node> mask;           // blocks every press once a mode is chosen
  engine::CanvasGroup* guildFocus = nullptr; // draws a new player's eye to the first run
  engine::Text* version = nullptr;
  engine::Button* storeButton = nullptr;     // the game's own store page
  engine::Button* otherButton = nullptr;     // the page of the maker's other game

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnAnimationEvent(const std::string& name) override;

  void ChooseMode(int mode);
  // The end of the intro animation: the overlay's loot box, balance, task panel and button row,
  // and the new-version tip.
  void AniEnd();
  // An advert became ready: the loot box may come on screen.
  void ShowAD();
  // Every named UI event; "Quit" asks whether to leave the game.
  void OnMessage(const std::string& message);
  void OpenTQD();
  void OpenRD();

  // Runs played in both modes, as the save store keeps them.
  static int PlayedRuns();
  // A player who has never played may start only the first run the menu leads to.
  static bool IsNewPlayer(int playedRuns) { return playedRuns <= 0; }

  static constexpr const char* INTRO_END = "AniEnd";
  static constexpr const char* QUIT_EVENT = "Quit";
  static constexpr float FOCUS_DELAY = 3, FOCUS_FADE = 0.5f;
  // After the intro, the animator lets go of the screen.
  static constexpr float ANIMATOR_OFF = 1.1f;
  static constexpr int TEXT_QUIT_TITLE = 9, TEXT_QUIT_ABOUT = 77, TEXT_NEW_VERSION = 85;
  static constexpr float TIP_TIME = 3;
};
