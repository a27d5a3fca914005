#include "src/core/GameControl.h"

#include <algorithm>
#include <set>

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "engine/render/Sprite.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/progress/DailyData.h"
#include "src/progress/GoodData.h"
#include "src/progress/LanguageData.h"
#include "src/progress/RankData.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"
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
  // Sounds of the scene that went away are forgotten, not stopped. (Also when the program started
  // in a later scene: the sounds of that scene are gone as well.)
  Own(engine::SceneManager::OnSceneLoaded([this](engine::Scene&) { audioList.clear(); }));
  // Started in a later scene (a scene script already moved the state on): none of the start-up.
  if (GameData::State != GameState::Logo) {
    GameData::State = GameState::Test;
    return;
  }
  GetNode()->DontDestroyOnLoad();
  engine::Time::TargetFrameRate = 60;
  LoadProgress();
  GameData::loadTexture = loadTexture;
  // Without a language the first-start screen stays and asks for one.
  if (SettingData::Setting_Langage != -1) {
    int index = SettingData::Setting_Langage;
    // An index past the tables (an edited save, or a table that left the game) would show raw
    // text ids: the first language stands in.
    if (index < 0 || index >= int(language.size())) {
      engine::Log::Warning("saved language %d does not exist (%d tables); using the first", index,
                           int(language.size()));
      index = 0;
    }
    ChooseLanguage(index);
    engine::SceneManager::LoadScene(MENU_SCENE);
  }
}

void GameControl::LoadProgress() {
  SaveManager::LoadAsset();
  if (SaveManager::Entries().empty()) {
    // First start (no file, or an empty one): the defaults, in one write, so that a kill on the
    // way leaves no file that looks complete without the rankings.
    SaveManager::WriteTogether once;
    SettingData::Init();
    StoreData::Init();
    RankData::Init();
    SaveManager::SaveAsset();
  }
  StoreData::Load();
  DailyData::Load();
  SettingData::Load();
  RankData::Load();
}

void GameControl::Update() {
  temp.clear();
  for (auto& c : audioList)
    if (!c->IsPlaying()) temp.push_back(c);
  for (auto& c : temp) audioList.erase(std::find(audioList.begin(), audioList.end(), c));
  temp.clear();
}

void GameControl::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameControl::UseLoadedTables() {
  if (goods.empty()) goods = engine::AssetDatabase::All<GoodData>();
  if (language.empty()) language = engine::AssetDatabase::All<LanguageData>();
  if (tasks.empty()) tasks = engine::AssetDatabase::All<TaskData>();
  CheckTables();
}

engine::AssetProblem GameControl::TablesProblem() const {
  if (language.empty()) return {"language", "no language tables are loaded"};
  if (int(tasks.size()) < ConstValue::TASK_COUNT)
    return {"tasks", "the daily tasks need at least " + std::to_string(ConstValue::TASK_COUNT) +
                         " task definitions, found " + std::to_string(tasks.size())};
  for (const auto* g : goods)
    if (!g) return {"goods", "an entry names no good"};
  for (const auto* t : tasks)
    if (!t) return {"tasks", "an entry names no task"};
  for (const auto* l : language)
    if (!l) return {"language", "an entry names no table"};
  // The first start equips exactly one free good per line.
  std::set<std::string> freeLines;
  for (const auto* g : goods)
    if (g->price == 0 && !freeLines.insert(g->bigType()).second)
      return {"goods", "line " + g->bigType() + " has more than one free good (" + g->Name + ")"};
  return {};
}

void GameControl::CheckTables() const {
  if (engine::AssetProblem p = TablesProblem()) engine::ThrowDataError(engine::DataError::Kind::Invalid, "GameControl: " + p.field, p.what);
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

engine::Routine GameControl::WWW(std::string url, std::function<void(const std::string&)> callback,
                                 std::function<void()> failed) {
  engine::HttpOptions options;
  options.LogFailures = false;  // reported below with the reply, never with the address
  auto request = engine::Http::Get(url, options);
  co_await engine::WaitForHttp{request};
  if (request->Ok()) {
    if (callback) callback(request->Body());
    co_return;
  }
  const std::string what =
      request->Status() != 0 ? "status " + std::to_string(request->Status()) : request->ErrorText();
  engine::Log::Warning("request to %s failed (%s): %s", request->Origin().c_str(), what.c_str(),
                       engine::Http::LogExcerpt(request->Body()).c_str());
  if (failed) failed();
}
