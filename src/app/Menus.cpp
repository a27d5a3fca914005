/*
 * Keeps one sound playing for as long as a component lives, by holding on to the controller that
 * starting it returned, and registers that component by name.
 */
#include "src/app/Menus.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "src/app/MenuLife.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/Scenes.h"
#include "src/progress/LanguageData.h"
#include "src/progress/SettingData.h"

void SceneMusic::Fields(engine::FieldVisitor& f) { f("music", music); }

void SceneMusic::Start() {
  // With no music set, playing_ stays empty, which OnDestroy allows for.
  if (music) playing_ = engine::SoundManager::Play(*music);
}

void SceneMusic::OnDestroy() {
  if (playing_) playing_->Stop();
  playing_.reset();
}

void RegisterMenuTypes() {
  engine::ComponentRegistry::Register<SceneMusic>("SceneMusic");
  RegisterMenuLifeTypes();
}
