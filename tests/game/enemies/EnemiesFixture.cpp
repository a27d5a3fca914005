/*
 * Brings the program up once per suite with software graphics and silent sound, then resets the
 * running app before and after each test. Load() writes a save, enters the start scene and goes on
 * into a run, so it has to come before Spawn(), Strike() and PlayerOutOfReach(), which work
 * through the PlayControl and PlayerEntity singletons. Shown() and FirstShown() read the copies
 * listed in InstanceManager::pool, where hidden ones sit beside those on screen.
 */
#include "EnemiesFixture.h"

#include "engine/assets/AssetLoader.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "src/app/Program.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/Levels.h"
#include "src/field/PlayerEntity.h"
#include "tests/support/SaveFile.h"

namespace enemytest {

void EnemiesTest::SetUpTestSuite() {
  ASSERT_TRUE(engine::Graphics::InitSoftware(540, 960));
  engine::SoundManager::UseSilentBackend();
  Program::RegisterTypes();
  Program::LoadAssets(POLESTRIKE_ASSETS_DIR);
}

void EnemiesTest::TearDownTestSuite() {
  engine::App::Reset();
  engine::AssetDatabase::Clear();
  engine::SoundManager::Shutdown();
  engine::Graphics::Shutdown();
}

void EnemiesTest::SetUp() {
  engine::App::Reset();
  // Drawn only when a test captures the screen, as headless runs do.
  engine::RenderSystem::SetDrawEveryFrame(false);
  // A fixed seed gives a test the same random numbers whichever tests ran before it.
  engine::Random::Seed(7);
  Program::SetDataDir(dir.String());
  // A reset forgets the build list.
  engine::AssetLoader::LoadBuildList(engine::AssetLoader::Path("scenes/build.json"));
}

void EnemiesTest::TearDown() {
  engine::App::Reset();
  // A test that leaves at a failed ASSERT skips its own reset of the time scale, and a scale of 0
  // would carry over into the next test.
  engine::Time::TimeScale = 1;
  Program::SetDataDir("");
}

void EnemiesTest::Load(GameMode mode) {
  // A player who has chosen a language, keeps the visual effects on and has seen the tutorial,
  // with nothing to pay for offers.
  testsupport::SaveFile().Write("SET_L,0\nSET_V,1\nGUILD0,1\nGUILD1,1\n");
  engine::SceneManager::LoadSceneNow(0);
  Step(2);
  Program::StartRunDirectly(mode == GameMode::Timed ? "timed" : "classic");
  ASSERT_TRUE(StepUntil([] { return PlayControl::Instance && PlayControl::Instance->isBegin; }, 600));
  // The level tree stops: the test places every enemy itself.
  ASSERT_NE(LevelEntity::Instance, nullptr);
  LevelEntity::Instance->End();
  if (PlayControl::Instance->enemyRoot)
    for (int b = 0; b < PlayControl::Instance->enemyRoot->ChildCount(); ++b) {
      engine::Node* born = PlayControl::Instance->enemyRoot->Child(b);
      // Recycle() takes the enemy out from under its birth point, so the front child is read
      // afresh each time; counting up would skip siblings. A front child without an EnemyEntity
      // would never leave, hence the break.
      while (born->ChildCount() > 0)
        if (auto* e = born->Child(0)->GetComponent<EnemyEntity>()) e->Recycle();
        else break;
    }
  Step(1);
}

// Sites 1 to 6 lie two to a column: 3 and 4 both give index 1. Without a run the result is null.
EnemyEntity* EnemiesTest::Spawn(const std::string& name, int site, float depth, float speed) {
  PlayControl* pc = PlayControl::Instance;
  if (!pc) return nullptr;
  const int before = int(InstanceManager::pool[name].size());
  pc->CreateEnemy(name, speed, site, depth);
  // The copy just placed: the one under the birth point of the site's column, placed last.
  engine::Node* born = pc->enemyBornPos[size_t((site - 1) / 2)];
  for (int i = born->ChildCount() - 1; i >= 0; --i)
    if (born->Child(i)->Name() == name) return born->Child(i)->GetComponent<EnemyEntity>();
  ADD_FAILURE() << name << " was not placed (" << before << " copies before)";
  return nullptr;
}

// Strike() still works after this, because it calls the contact handler directly instead of
// waiting for the colliders to meet.
void EnemiesTest::PlayerOutOfReach() {
  ASSERT_NE(PlayerEntity::Instance, nullptr);
  auto* box = PlayerEntity::Instance->GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  box->SetEnabled(false);
}

void EnemiesTest::Strike(EnemyEntity* e) {
  ASSERT_NE(PlayerEntity::Instance, nullptr);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->mCollider, nullptr);
  // The dive lasts for this one call; afterwards the state is Idle, whatever it was before.
  PlayerData::ani = PlayerAni::Down;
  PlayerEntity::Instance->OnTriggerEnter2D(e->mCollider);
  PlayerData::ani = PlayerAni::Idle;
}

int EnemiesTest::Shown(const std::string& effect) {
  int n = 0;
  for (engine::Node* c : InstanceManager::pool[effect]) n += c->ActiveInHierarchy();
  return n;
}

engine::Node* EnemiesTest::FirstShown(const std::string& effect) {
  for (engine::Node* c : InstanceManager::pool[effect])
    if (c->ActiveInHierarchy()) return c;
  return nullptr;
}

}  // namespace enemytest
