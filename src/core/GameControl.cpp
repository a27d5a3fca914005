#include "src/core/GameControl.h"

#include <algorithm>
#include <set>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/progress/GoodData.h"
#include "src/progress/LanguageData.h"
#include "src/progress/SettingData.h"
#include "src/progress/TaskData.h"

void GameControl::Fields(engine::FieldVisitor& f) {
  f("loadTexture", loadTexture);
  f("goods", goods);
  f("language", language);
  f("tasks", tasks);
}

void GameControl::Awake() {
  // The first scene may be loaded again; only the first controller stays.
  if (Instance && Instance != this) {
    engine::Node::Destroy(GetNode());
    return;
  }
  Instance = this;
  // Sounds of the scene that went away are forgotten, not stopped.
  sceneLoadedListener_ = engine::SceneManager::AddSceneLoaded([this](engine::Scene&) { audioList.clear(); });
}

void GameControl::Update() {
  temp.clear();
  for (auto& c : audioList)
    if (!c->IsPlaying()) temp.push_back(c);
  for (auto& c : temp) audioList.erase(std::find(audioList.begin(), audioList.end(), c));
  temp.clear();
}

void GameControl::OnDestroy() {
  if (sceneLoadedListener_ >= 0) engine::SceneManager::RemoveListener(sceneLoadedListener_);
  sceneLoadedListener_ = -1;
  if (Instance == this) Instance = nullptr;
}

void GameControl::UseLoadedTables() {
  if (goods.empty()) goods = engine::AssetDatabase::All<GoodData>();
  if (language.empty()) language = engine::AssetDatabase::All<LanguageData>();
  if (tasks.empty()) tasks = engine::AssetDatabase::All<TaskData>();
  CheckTables();
}

void GameControl::CheckTables() const {
  auto fail = [](const std::string& what) { throw engine::LoadError("GameControl: " + what); };
  if (language.empty()) fail("no language tables are loaded");
  if (int(tasks.size()) < ConstValue::TASK_COUNT)
    fail("the daily tasks need at least " + std::to_string(ConstValue::TASK_COUNT) + " task definitions, found " +
         std::to_string(tasks.size()));
  for (const auto* g : goods)
    if (!g) fail("goods: an entry names no good");
  for (const auto* t : tasks)
    if (!t) fail("tasks: an entry names no task");
  for (const auto* l : language)
    if (!l) fail("language: an entry names no table");
  // The first start equips exactly one free good per line.
  std::set<std::string> freeLines;
  for (const auto* g : goods)
    if (g->price == 0 && !freeLines.insert(g->bigType()).second)
      fail("goods: line " + g->bigType() + " has more than one free good (" + g->Name + ")");
}

std::shared_ptr<engine::SoundController> GameControl::AudioPlay(const std::string& database,
                                                                const std::string& soundName, bool saveList) {
  auto c = engine::SoundManager::Play(database, soundName);
  if (saveList && std::find(audioList.begin(), audioList.end(), c) == audioList.end()) audioList.push_back(c);
  return c;
}

std::shared_ptr<engine::SoundController> GameControl::AudioPlay(const engine::SoundData& sound, bool saveList) {
  auto c = engine::SoundManager::Play(sound);
  if (saveList && std::find(audioList.begin(), audioList.end(), c) == audioList.end()) audioList.push_back(c);
  return c;
}

void GameControl::AudioPauseAll(bool b) {
  for (auto& c : audioList) {
    if (!c->IsPlaying()) continue;
    if (b)
      c->Pause();
    else
      c->Resume();
  }
}

void GameControl::AudioKillAll() {
  for (auto& c : audioList)
    if (c->IsPlaying()) c->Stop();
  audioList.clear();
}

void GameControl::ChooseLanguage(int index) {
  if (index < 0 || index >= int(language.size())) {
    engine::Log::Warning("language %d does not exist (%d tables); the language stays as it was", index,
                         int(language.size()));
    return;
  }
  SettingData::Setting_Langage = index;
  GameData::language = language[size_t(index)];
  EventManager::Do(GameEvent::Language);
}

engine::Sprite* GameControl::GetSprite(const std::string& name) const {
  return engine::AssetDatabase::Find<engine::Sprite>(name);
}

TaskData* GameControl::GetTask(const std::string& name) const {
  for (TaskData* t : tasks)
    if (t && t->Name == name) return t;
  return nullptr;
}
