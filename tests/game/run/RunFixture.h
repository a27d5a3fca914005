#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "src/core/GameTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

class GameCanvas;
class LevelEntity;
class PlayControl;
class TipPop;
namespace engine {
class Button;
}

namespace runtest {

// The shipped art, sounds, data and prefabs, loaded once per process.
void LoadGameAssets();

// A game scene from data (camera, object pool, the real play field, the run controller with the
// three support skills, the HUD with its pop-up), a save folder of the test's own, and the log
// captured. Load() builds the scene; the HUD starts the first run on the first frame.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the scene for `mode` and runs the first frame. `guildSeen` stores the tutorial flag of
  // that mode first; `diamonds` is the balance.
  void Load(GameMode mode, bool guildSeen = true, int diamonds = 0);
  engine::Node* Find(const std::string& path) const;
  // The level root of the current mode.
  LevelEntity* ModeLevel() const;
  void Step(int frames = 1) { engine::App::Step(frames); }
  // Frames of 1/60 s covering `seconds`.
  void Seconds(float seconds) { Step(int(std::lround(seconds * 60.0f))); }
  // Steps until `done` holds, at most `maxFrames` frames (real time passes too, for replies).
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);

  // The pop-up's buttons by name ("Free", "Cost", "Back", ...).
  engine::Button* PopButton(const std::string& name) const;
  bool PopShown() const;
  bool Sent(const std::string& uiEvent) const;
  int LogCount(const std::string& part) const;
  // Ends the run the quickest way of its mode: Classic loses its lives, Timed its time.
  void LoseRun();

  testsupport::TempDir dir{"polestrike_run"};
  testsupport::LogCapture log;
  GameCanvas* hud = nullptr;
  PlayControl* pc = nullptr;
  TipPop* pop = nullptr;
};

}  // namespace runtest
