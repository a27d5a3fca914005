// kill -9 at random moments against a process writing the save file in a loop: every file left is
// an old or a new whole version that loads without damage, the first start included.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "GameFixture.h"
#include "src/core/GameControl.h"
#include "tests/support/SaveFile.h"

namespace {

constexpr int ROUNDS = 30;  // kills per case; each waits at most 12 ms before it strikes
constexpr int KEYS = 120;

class SaveKillTest : public GameTest {
 protected:
  // Runs `writeForever` in a child process and kills it ROUNDS times at random moments, calling
  // `check` after each kill.
  void KillRepeatedly(const std::function<void()>& writeForever, const std::function<void(int)>& check) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> wait(1, 12000);
    for (int round = 0; round < ROUNDS && !HasFatalFailure(); ++round) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::alarm(20);  // never outlives a parent that went away
        writeForever();
        ::_exit(0);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      check(round);
    }
  }

  // The save file read again as a start does: no damage reported, no leftovers.
  void ExpectLoadsClean() {
    SaveManager::Reset();
    log.Clear();
    SaveManager::LoadAsset();
    EXPECT_TRUE(SaveManager::IsLoad());
    EXPECT_EQ(log.Lines().size(), 0u) << log.All();
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_EQ(e.path().filename().string().rfind("save.sav.", 0), std::string::npos)
          << "left beside the save: " << e.path().filename();
  }
};

TEST_F(SaveKillTest, AWriteKilledAtAnyMomentLeavesTheOldOrTheNewWholeFile) {
  auto writeVersion = [](int version) {
    for (int k = 0; k < KEYS; ++k) SaveManager::Save("KEY" + std::to_string(k), version);
    SaveManager::Save("PAD", std::string(4096, char('a' + version % 26)));
    return SaveManager::SaveAsset();
  };
  SaveManager::LoadAsset();
  ASSERT_TRUE(writeVersion(0));
  KillRepeatedly(
      [&] {
        for (int version = 1;; ++version) writeVersion(version);
      },
      [&](int round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        testsupport::SaveFile file;
        ASSERT_TRUE(testsupport::SaveFileIsWhole(file));
        const auto entries = file.Entries();
        ASSERT_EQ(entries.size(), size_t(KEYS) + 1);
        for (int k = 1; k < KEYS; ++k) EXPECT_EQ(entries[size_t(k)].second, entries[0].second) << "one version";
        ExpectLoadsClean();
      });
}

TEST_F(SaveKillTest, AFirstStartKilledAtAnyMomentLeavesNoFileOrTheWholeDefaults) {
  GameData::State = GameState::Test;  // a controller for its tables; the start-up is run below
  auto* control = engine::Node::Create("GameControl")->AddComponent<GameControl>();
  control->UseLoadedTables();
  int found = 0;
  KillRepeatedly(
      [] {
        for (;;) {
          std::filesystem::remove(SaveManager::FilePath());
          engine::App::Reset();
          GameControl::LoadProgress();
        }
      },
      [&](int round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        testsupport::SaveFile file;
        if (!file.Exists()) return;
        ++found;
        ASSERT_TRUE(testsupport::SaveFileIsWhole(file));
        for (const char* key : {"SET_L", "DIAMOND", "NOWEQUIP", "RANK0", "RANK1"})
          EXPECT_TRUE(file.Contains(key)) << key << " missing from\n" << file.Text();
        ExpectLoadsClean();
      });
  EXPECT_GT(found, 0) << "no kill came after a first write";
}

}  // namespace
