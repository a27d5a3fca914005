/*
 * Exercises the controller that tracks playing sounds, stays the single instance across scenes and
 * holds the loaded tables. The fixture writes two silent sounds of different length, so that
 * stepping some frames ends one while the other plays on. Tracking decides what the group calls
 * reach: pausing and killing go through `audioList`, and a sound outside it is left alone.
 */
#include "ProgressFixture.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/Scene.h"

namespace {

// A silent 16-bit mono WAV of `seconds`.
void WriteWav(const std::filesystem::path& path, double seconds) {
  const int rate = 8000;
  // For 0.25 seconds this gives 2000 frames, thus 4000 bytes of sound at two bytes each.
  const auto frames = std::uint32_t(seconds * rate);
  // WAV numbers are little-endian; shifting the bytes out gives that order on any machine.
  auto put32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto put16 = [](std::string& s, std::uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
  };
  std::string b = "RIFF";
  // The RIFF size excludes its own first 8 bytes: 36 bytes of remaining header plus the sound
  // data, 4036 for the short file.
  put32(b, 36 + frames * 2);
  b += "WAVEfmt ";
  put32(b, 16);
  // Format 1 is plain PCM, followed by one channel, the rate, bytes per second, bytes per frame
  // and bits per sample. These must agree with each other.
  put16(b, 1);
  put16(b, 1);
  put32(b, rate);
  put32(b, rate * 2);
  put16(b, 2);
  put16(b, 16);
  b += "data";
  put32(b, frames * 2);
  b.append(frames * 2, '\0');
  std::ofstream(path, std::ios::binary) << b;
}

class GameControlTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteWav(dir / "short.wav", 0.25);
    WriteWav(dir / "long.wav", 2.0);
    std::ofstream(dir / "sounds.json") << R"({ "databases": { "UI": {
        "Short": { "file": "short.wav" }, "Long": { "file": "long.wav" } } } })";
    engine::SoundManager::LoadDatabases((dir / "sounds.json").string());
  }
};

TEST_F(GameControlTest, TrackedSounds) {
  auto tracked = control->AudioPlay("UI", "Long", true);
  auto shortOne = control->AudioPlay("UI", "Short", true);
  auto loose = control->AudioPlay("UI", "Long", false);
  EXPECT_EQ(control->audioList, (std::vector<std::shared_ptr<engine::SoundController>>{tracked, shortOne}));

  control->AudioPauseAll(true);
  EXPECT_TRUE(tracked->IsPaused());
  EXPECT_FALSE(loose->IsPaused());  // an untracked sound is left alone
  control->AudioPauseAll(false);
  EXPECT_FALSE(tracked->IsPaused());

  // The per-frame clean-up forgets sounds that ended.
  engine::App::Step(30);
  EXPECT_FALSE(shortOne->IsPlaying());
  EXPECT_EQ(control->audioList, (std::vector<std::shared_ptr<engine::SoundController>>{tracked}));

  control->AudioKillAll();
  EXPECT_FALSE(tracked->IsPlaying());
  EXPECT_TRUE(loose->IsPlaying());
  EXPECT_TRUE(control->audioList.empty());
}

TEST_F(GameControlTest, AfterASceneLoadTheOldScenesSoundsAreNoLongerTracked) {
  // Otherwise the scene load would destroy the controller along with the old scene.
  control->GetNode()->DontDestroyOnLoad();
  auto c = control->AudioPlay("UI", "Long", true);
  engine::SceneManager::SetBuildList({{"Menu", [](engine::Scene&) {}}});
  engine::SceneManager::LoadSceneNow(0);
  EXPECT_TRUE(control->audioList.empty());
  EXPECT_TRUE(c->IsPlaying());  // forgotten, not stopped
  // The list is empty by now, so killing tracked sounds cannot reach the one still playing.
  control->AudioKillAll();
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_EQ(GameControl::Instance, control);
}

TEST_F(GameControlTest, ASecondControllerRemovesItself) {
  control->tasks.push_back(AddAsset<TaskData>("T"));
  engine::Node* second = engine::Node::Create("GameControl2");
  second->AddComponent<GameControl>();
  // The removal is looked at after one frame. The first controller must remain the instance with
  // its task table intact.
  engine::App::Step(1);
  EXPECT_EQ(GameControl::Instance, control);
  EXPECT_EQ(control->GetTask("T"), control->tasks[0]);
  EXPECT_EQ(engine::SceneManager::Active().FindRoot("GameControl2"), nullptr);
}

TEST_F(GameControlTest, TablesFromTheLoadedAssets) {
  for (const char* n : {"T1", "T2", "T3"}) AddAsset<TaskData>(n);
  AddAsset<LanguageData>("English");
  AddAsset<LanguageData>("Chinese");
  AddAsset<GoodData>("G")->smallType = "1000";
  control->UseLoadedTables();
  ASSERT_EQ(control->language.size(), 2u);
  EXPECT_EQ(control->language[0]->Name, "English");  // load order is the language setting's order
  EXPECT_EQ(control->tasks.size(), 3u);
  EXPECT_EQ(control->goods.size(), 1u);
  EXPECT_EQ(control->GetTask("T2")->Name, "T2");
  EXPECT_EQ(control->GetTask("t2"), nullptr);
  EXPECT_EQ(control->GetSprite("图标_礼物"), nullptr);  // no atlas loaded

  struct Case {
    const char* what;
    int tasks, languages;
    const char* message;
  };
  // Three is the number of different tasks a daily renewal draws, so fewer definitions cannot fill
  // a day.
  const Case cases[] = {
      {"two tasks", 2, 1, "at least 3 task definitions"},
      {"no language", 3, 0, "no language tables"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second case grows the tasks back to three with an empty pointer, which is enough because
    // only the counts matter here.
    control->tasks.resize(size_t(c.tasks));
    control->language.resize(size_t(c.languages));
    try {
      control->CheckTables();
      ADD_FAILURE() << "no error";
    } catch (const engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
