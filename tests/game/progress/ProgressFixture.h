#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Clock.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/PlayerData.h"
#include "src/progress/DailyData.h"
#include "src/progress/GoodData.h"
#include "src/progress/LanguageData.h"
#include "src/progress/ProgressNotices.h"
#include "src/progress/RankData.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"
#include "src/progress/TaskData.h"
#include "src/services/ServiceConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SaveFile.h"
#include "tests/support/TempDir.h"

inline void PrintTo(const Detail& d, std::ostream* os) {
  *os << "{" << d.name << ", " << d.role << ", " << d.date << ", " << d.score << ", " << d.time << "}";
}

// Process-wide holders back at their start values, a save folder of the test's own, a fixed
// clock, silent audio, a global controller, and the log captured.
class ProgressTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir{"polestrike_progress"};
  testsupport::LogCapture log;
  GameControl* control = nullptr;

  void SetUp() override {
    ResetAll();
    SaveManager::SetDirectory(dir.String());
    SaveManager::LoadAsset();
    engine::Clock::SetForTests({2024, 3, 10, 10, 0, 0});
    engine::SoundManager::UseSilentBackend();
    // A controller outside the first start: the start-up sequence (save file, defaults, menu) is
    // left to each test.
    GameData::State = GameState::Test;
    control = engine::Node::Create("GameControl")->AddComponent<GameControl>();
  }

  void TearDown() override {
    ResetAll();
    engine::Clock::UseSystemClock();
    SaveManager::SetDirectory("");
  }

  // Every store and scene, then the assets and hooks the tests add by hand.
  static void ResetAll() {
    engine::App::Reset();
    engine::AssetDatabase::Clear();
    TaskTarget::NameOf = nullptr;
    ProgressNotices::OnShowTip = nullptr;
    ProgressNotices::OnShowTaskProgress = nullptr;
  }

  // Writes the store to the file, forgets everything in memory, and reads the file back, as a
  // restart of the game does.
  void Restart() {
    ASSERT_TRUE(SaveManager::SaveAsset());
    SaveManager::Reset();
    SaveManager::LoadAsset();
  }

  std::string Saved(const std::string& key) {
    std::string v;
    SaveManager::Load(key, v);
    return v;
  }

  std::string FileText() const { return testsupport::SaveFile().Text(); }
  int LogCount(const std::string& part) const { return log.Count(part); }

  template <class T>
  T* AddAsset(const std::string& name) {
    auto a = std::make_unique<T>();
    a->Name = name;
    return static_cast<T*>(engine::AssetDatabase::Add(std::move(a)));
  }

  GoodData* AddGood(const std::string& name, GoodType type, const std::string& smallType, int price,
                    const std::string& value, int about = 0) {
    GoodData* g = AddAsset<GoodData>(name);
    g->type = type;
    g->smallType = smallType;
    g->price = price;
    g->value = value;
    g->about = about;
    g->icon = name + "_icon";
    control->goods.push_back(g);
    return g;
  }

  TaskData* AddTask(const std::string& name, const std::string& behavior, int goal, int about = 0) {
    TaskData* t = AddAsset<TaskData>(name);
    t->behavior = behavior;
    t->goal = goal;
    t->about = about;
    control->tasks.push_back(t);
    return t;
  }

  // A language table whose text i is "T<i>" unless given.
  LanguageData* UseTable(std::vector<std::string> texts) {
    LanguageData* l = AddAsset<LanguageData>("Test");
    l->showName = "Test";
    l->language = std::move(texts);
    control->language.push_back(l);
    GameData::language = l;
    return l;
  }
};
