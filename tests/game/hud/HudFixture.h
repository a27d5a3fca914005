#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "src/core/GameTypes.h"
#include "src/core/State.h"

class EnemyEntity;
class GameCanvas;
class PlayControl;
class TipPop;

namespace hudtest {

// The shipped art, sounds, data and prefabs (HUD, effects, player, enemies), loaded once.
void LoadHudAssets();

// A small game scene from data: camera, object pool, player and orbit roots, empty level roots,
// the run controller with the three support skills, and the HUD prefab. Load() builds it; the
// HUD starts the first run on the first frame, and the (empty) level begins half a second later.
class HudTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the scene in a mode and runs the first frame (the HUD starts the run).
  void Load(GameMode mode = GameMode::Classic);
  engine::Node* Find(const std::string& path) const;
  void Step(int frames = 1) { engine::App::Step(frames); }
  // Frames of 1/60 s covering `seconds`.
  void Seconds(float seconds) { Step(int(std::lround(seconds * 60.0f))); }

  // An enemy of that kind standing still on the field (no Init: it does not climb).
  EnemyEntity* Enemy(const std::string& name = "E01", engine::Vec3 at = {1.5f, 2, 0});
  // One strike on `target` as the player's contact raises it.
  void Strike(EnemyEntity* target);
  // The pop-ups of that kind shown under the HUD's floating-text root.
  int Shown(const std::string& name) const;
  // A state definition made for the test.
  StateData* Def(const std::string& name, float lastTime, int languageID = 250, int aboutID = 0);

  GameCanvas* hud = nullptr;
  PlayControl* pc = nullptr;
  TipPop* pop = nullptr;
  std::vector<std::string> errors;
  std::vector<std::unique_ptr<StateData>> defs;
  engine::Log::Sink oldSink;
};

}  // namespace hudtest
