#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "src/core/GameTypes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

class EnemyEntity;

namespace enemytest {

// The real program with its shipped content: every type registered where the program registers
// them, the assets loaded by its own loader, the first-start scene (the pool) and then the game
// scene of `mode`, a save folder of the test's own. Load() leaves a run going with its level tree
// stopped, so that a test places every enemy itself.
class EnemiesTest : public ::testing::Test {
 public:
  // The copies of a pooled effect that are shown now.
  static int Shown(const std::string& effect);
  static engine::Node* FirstShown(const std::string& effect);

 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  void Load(GameMode mode);
  void Step(int frames = 1) { engine::App::Step(frames); }
  void Seconds(float s) { Step(int(std::lround(s * 60.0f))); }
  template <class F>
  bool StepUntil(F done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) Step(1);
    return done();
  }

  // One enemy placed through the run controller, as the spawner places it.
  EnemyEntity* Spawn(const std::string& name, int site, float depth = 0, float speed = 1);
  // The player meets nothing any more (its collider off), so enemies only do what they do alone.
  void PlayerOutOfReach();
  // The player's strike on it: a contact while diving, through the player's own contact rule.
  void Strike(EnemyEntity* e);

  testsupport::TempDir dir{"polestrike_enemies"};
  testsupport::LogCapture log;
};

// The same for each mode.
class EnemiesModeTest : public EnemiesTest, public ::testing::WithParamInterface<GameMode> {};

}  // namespace enemytest
