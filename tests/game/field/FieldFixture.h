#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

class EnemyEntity;
class HandleControl;
class PlayControl;
class PlayerEntity;

namespace fieldtest {

// One enemy placement as the enemy saw it when CreateEnemy initialised it.
struct Spawn {
  std::string name;
  int site = 0;      // 1..6, from the enemy's column and mirroring
  float depth = 0;   // below its birth point
  float speed = 0;   // the multiplier it was given
  engine::Node* node = nullptr;
};
// Every placement since the test began, in order (recorded through the enemies' OnInit hook).
std::vector<Spawn>& Spawns();

// The shipped art, sounds, animators, levels, groups and field prefabs, loaded once per process.
void LoadFieldAssets();

// A headless game scene built from data: camera, object pool, the Field prefab and a run
// controller wired to it, plus the global controller for sounds. No HUD: the field's extent is
// set here as the HUD would set it.
class FieldTest : public ::testing::Test {
 protected:
  static constexpr float Y_MIN = -4.5f, Y_MAX = 4.5f;

  void SetUp() override;
  void TearDown() override;

  // A run start as the HUD starts it (the level begins half a second later).
  void StartRun();
  engine::Node* Find(const std::string& path) const;
  // Places one enemy through the run controller and returns it.
  engine::Node* SpawnEnemy(const std::string& name, int site, float depth = 0, float speed = 1);

  // One finger, in screen pixels (origin bottom-left), each call followed by one frame.
  void Press(engine::Vec2 at);
  void MoveBy(engine::Vec2 delta);
  void Release();
  void Step(int frames = 1) { engine::App::Step(frames); }

  PlayControl* pc = nullptr;
  HandleControl* handle = nullptr;
  engine::Node* playerRoot = nullptr;
  engine::Vec2 finger;
};

}  // namespace fieldtest
