#pragma once
#include <memory>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace engine {
class SoundController;
class SoundData;
class Text;
}  // namespace engine

// The small behaviours of the first-start and menu screens.

// A mode button of the menu: chooses the mode, closes the screen behind the wipe and blocks every
// other press. Loading the game scene is the button's authored navigation.
class ModeButton : public engine::Component {
 public:
  int mode = 0;                    // GameMode: 0 Classic, 1 Timed
  engine::Weak<engine::Node> mask;  // full-screen input blocker, shown once a mode is chosen

  void Fields(engine::FieldVisitor& f) override;
  engine::AssetProblem Check() const override;
  void Awake() override;
  void ChooseMode();

 private:
  int handler_ = -1;
};

// TEMPORARY: a language button of the first-start screen, until the screen that also asks for the
// player's name exists. Shows its language's own name; a press makes that language current,
// keeps the choice, closes the screen and sends "InitOver", whose authored navigation goes on to
// the menu.
class LanguageButton : public engine::Component {
 public:
  int index = 0;                   // entry of the global controller's language tables
  engine::Text* label = nullptr;   // shows the language's own name
  engine::Weak<engine::Node> mask;  // full-screen input blocker, shown once a language is chosen

  void Fields(engine::FieldVisitor& f) override;
  engine::AssetProblem Check() const override;
  void Awake() override;
  void Start() override;
  void ChooseLanguage();

  static constexpr const char* DONE_EVENT = "InitOver";
};

// The scene's music: starts with the scene, stops when the scene goes.
class SceneMusic : public engine::Component {
 public:
  engine::SoundData* music = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::SoundController> playing_;
};

// Registers the screens' behaviours above by name for the data loader.
void RegisterMenuTypes();
