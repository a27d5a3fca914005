/*
 * Checks what happens when the player meets an enemy, and how a skill node follows the player.
 * Most tests call the player's trigger handler straight through Touch, so the outcome depends only
 * on the dive, shine and shield state set beforehand; the climbing test lets stepped frames bring
 * the bodies together instead. Results are read from two event counters, the shared static game
 * data and the pool of effect nodes. SetUp must run first, because it registers the counters,
 * creates the player and fetches its instance. Tests that make several contacts hide an effect, or
 * wait until it hides itself, before looking for the next one.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "FieldFixture.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/field/HandleControl.h"
#include "src/field/PlayerEntity.h"
#include "src/field/SkillAround.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"

using namespace fieldtest;

namespace {

// The event listeners are plain functions without an object, so their counts live at file level
// and SetUp zeroes them for each test.
int gAttacks = 0, gHurts = 0;
void CountAttack() { ++gAttacks; }
void CountHurt() { ++gHurts; }

// The definition is static so that the pointer handed to StateEntity::Create outlives the call.
// Its fields are written again on each call, which undoes changes made by an earlier test.
StateData& Shield() {
  static StateData d;
  d.Name = ConstValue::STATE_SHIELD;
  d.lastTime = 10;
  return d;
}

// The one active copy of an effect, or null.
engine::Node* ShownEffect(const std::string& name) {
  // Uses find rather than the index operator, which would add an empty pool for a name that was
  // not there.
  auto it = InstanceManager::pool.find(name);
  if (it == InstanceManager::pool.end()) return nullptr;
  for (engine::Node* n : it->second)
    if (n->ActiveSelf()) return n;
  return nullptr;
}

class PlayerEntityTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    gAttacks = gHurts = 0;
    EventManager::Add(GameEvent::Attack, &CountAttack);
    EventManager::Add(GameEvent::Hurt, &CountHurt);
    // The player is created before its instance is read below; the closing Step gives the new
    // objects one frame before a test touches them.
    pc->CreatePlayer();
    handle->Init();
    player = PlayerEntity::Instance;
    ASSERT_NE(player, nullptr);
    Step();
  }

  // An enemy on the player's own site, well below it (so only the contact we make counts).
  EnemyEntity* Enemy(const std::string& name, int site = 4) {
    // A failed spawn is passed on as null, so callers assert on the result before they use it.
    engine::Node* n = SpawnEnemy(name, site, 30);
    return n ? n->GetComponent<EnemyEntity>() : nullptr;
  }
  // Calls the trigger handler by hand with the enemy's collider. The two bodies need not overlap,
  // and one call is exactly one contact.
  void Touch(EnemyEntity* e) { player->OnTriggerEnter2D(e->GetComponent<engine::BoxCollider2D>()); }

  PlayerEntity* player = nullptr;
};

// --- who wins a contact ------------------------------------------------------------------------

enum class Dive { No, Yes, Grace };

// One row of the outcome table: the state before the contact, then the expected result. For
// example, standing with a shield against E01 is a strike that uses up the shield, while the same
// contact during a dive is a strike that leaves it.
struct ContactCase {
  const char* what;
  Dive dive;
  bool shine, shield;
  const char* enemy;  // E04 carries canAttack
  bool strike;        // else a hurt
  // Also false in rows that never had a shield, since the check only asks whether the state is
  // present afterwards.
  bool shieldLeft;
};

class ContactTest : public PlayerEntityTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactTest, OutcomeOfOneContact) {
  const ContactCase& c = GetParam();
  if (c.dive != Dive::No) handle->ChangeDown();
  if (c.dive == Dive::Grace) {
    handle->ChangeIdle();
    // Six frames at 60 a second are 0.1 s, so the dive is over but a contact still counts as a
    // strike.
    Step(6);  // a tenth of a second after the dive ended
  }
  if (c.shine) PlayerData::nowState.push_back(ConstValue::STATE_SHINE);
  // The shield is added as a full state entity, while shine above is only a name put in the list
  // of current states. The check after the contact looks the shield up with GetState.
  if (c.shield) StateEntity::Create(&Shield())->Add();
  EnemyEntity* e = Enemy(c.enemy);
  ASSERT_NE(e, nullptr);
  // Read before the contact, so the check works from whatever health the fixture starts with.
  int hp = GameData::Hp;

  Touch(e);

  EXPECT_EQ(PlayerData::target, e);
  // The two counters together show that one contact raises exactly one of the events, and raises
  // it once.
  EXPECT_EQ(gAttacks, c.strike ? 1 : 0);
  EXPECT_EQ(gHurts, c.strike ? 0 : 1);
  EXPECT_TRUE(e->isDead) << "every contact ends the enemy";
  EXPECT_EQ(e->isHurt, !c.strike) << "an enemy that hurt the player is flung";
  EXPECT_EQ(GameData::Hp, c.strike ? hp : hp - 1);
  EXPECT_EQ(PlayerData::GetState(ConstValue::STATE_SHIELD) != nullptr, c.shieldLeft);
  EXPECT_EQ(ShownEffect("Hit1") != nullptr, c.strike);
  EXPECT_EQ(ShownEffect("Hurt") != nullptr, !c.strike);
  EXPECT_EQ(ShownEffect("Bomb") != nullptr, !c.strike);
  if (!c.strike) {
    // Of the three hurt rows only "diving into spines" starts with a dive, so that is the row
    // where this check has something to prove.
    EXPECT_FALSE(handle->isDown) << "a hurt ends the dive";
    EXPECT_TRUE(player->ani->GetTrigger("Hurt"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContactTest,
    ::testing::Values(ContactCase{"standing", Dive::No, false, false, "E01", false, false},
                      ContactCase{"standing shielded", Dive::No, false, true, "E01", true, false},
                      ContactCase{"standing shielded, spines", Dive::No, false, true, "E04", false, false},
                      ContactCase{"diving", Dive::Yes, false, false, "E01", true, false},
                      ContactCase{"diving shielded keeps the shield", Dive::Yes, false, true, "E01", true, true},
                      ContactCase{"diving into spines", Dive::Yes, false, false, "E04", false, false},
                      ContactCase{"grace time", Dive::Grace, false, false, "E01", true, false},
                      ContactCase{"shining", Dive::No, true, false, "E04", true, false},
                      ContactCase{"shining diving", Dive::Yes, true, false, "E04", true, false},
                      ContactCase{"shining shielded keeps the shield", Dive::No, true, true, "E01", true, true}),
    [](const ::testing::TestParamInfo<ContactCase>& info) {
      std::string n = info.param.what;
      // Test names may hold only letters, digits and underscores, so "standing shielded, spines"
      // becomes "standing_shielded__spines". The cast is needed because isalnum is undefined for
      // negative char values.
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

// --- feedback ------------------------------------------------------------------------------

TEST_F(PlayerEntityTest, TheHitLandsBesideTheEnemyAndSoundsLouderTheFasterTheDive) {
  struct Case {
    int site;
    float downSpeed;
    float volume;
  };
  // The expected volumes fit 1 - (1 - x)^1.5 with x = 0.5 + 0.05 * downSpeed: speed 2 gives x =
  // 0.6 and 1 - 0.4^1.5 = 0.7470, and speed 10 reaches full volume.
  for (Case c : {Case{4, 0, 0.6464f}, Case{3, 2, 0.7470f}, Case{6, 10, 1.0f}}) {
    // The dive is set directly in the player data, so the speed can be chosen freely without
    // moving the player.
    PlayerData::ani = PlayerAni::Down;
    PlayerData::downSpeed = c.downSpeed;
    EnemyEntity* e = Enemy("E01", c.site);
    ASSERT_NE(e, nullptr);
    // Taken before the contact, which ends the enemy and could move it.
    engine::Vec3 at = e->GetNode()->Position();
    Touch(e);
    engine::Node* hit = ShownEffect("Hit1");
    ASSERT_NE(hit, nullptr);
    float dx = hit->Position().x - at.x, dy = hit->Position().y - at.y;
    // Odd sites expect the effect 0.2 to 0.4 to the left of the enemy, even sites the same
    // distance to the right.
    if (c.site % 2 == 1) {
      EXPECT_TRUE(dx >= -0.4f && dx <= -0.2f) << dx;
    } else {
      EXPECT_TRUE(dx >= 0.2f && dx <= 0.4f) << dx;
    }
    EXPECT_LE(std::fabs(dy), 0.1f);
    ASSERT_FALSE(GameControl::Instance->audioList.empty());
    auto sound = GameControl::Instance->audioList.back();
    EXPECT_EQ(sound->Sound(), "Hit1");
    EXPECT_NEAR(sound->Volume(), c.volume, 1e-3);
    // Hidden by hand, otherwise the next pass could find this copy instead of its own.
    hit->SetActive(false);
  }
}

TEST_F(PlayerEntityTest, AHurtShakesTheCameraBlastsAndVibratesOnlyWhenAllowed) {
  std::vector<std::string> lines;
  // Vibration is observed through its log line. The minimum level drops to Debug so that the line
  // reaches this sink.
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
  engine::Log::SetMinimumLevel(engine::LogLevel::Debug);
  auto vibrations = [&] { return std::count(lines.begin(), lines.end(), std::string("vibrate")); };
  engine::Node* cam = GameData::mainCamera->GetNode();
  const engine::Vec3 rest = cam->Position();

  StoreData::BombAdd = 50;
  for (bool shake : {false, true}) {
    // The setting decides only the vibration; the camera checks below are the same for both
    // values.
    SettingData::Setting_Shake = shake;
    long before = vibrations();
    EnemyEntity* e = Enemy("E01");
    engine::Vec3 p = player->GetNode()->Position();
    Touch(e);
    EXPECT_EQ(vibrations() - before, shake ? 1 : 0);

    engine::Node* hurt = ShownEffect("Hurt");
    engine::Node* bomb = ShownEffect("Bomb");
    ASSERT_NE(hurt, nullptr);
    ASSERT_NE(bomb, nullptr);
    float dx = hurt->Position().x - p.x;
    EXPECT_TRUE(dx >= -0.4f && dx <= -0.2f) << "beside the body, left of the pole: " << dx;
    EXPECT_NEAR(bomb->Position().x, p.x - 0.4f, 1e-5);
    // A BombAdd of 50 enlarges the blast by 50 percent, from 1 to 1.5.
    EXPECT_NEAR(bomb->LocalScale().x, 1.5f, 1e-5);
    EXPECT_NEAR(bomb->LocalScale().y, 1.5f, 1e-5);

    float farthest = 0;
    for (int i = 0; i < 4; ++i) {
      Step();
      engine::Vec3 d = cam->Position() - rest;
      // Keeps the largest offset over four frames, because a single frame could catch the camera
      // near its rest position.
      farthest = std::max(farthest, std::hypot(d.x, d.y));
    }
    EXPECT_GT(farthest, 0.0f);
    EXPECT_LE(farthest, 0.22f + 1e-4);
    Step(6);
    // Compared exactly, so no leftover offset can pass from the first shake into the second.
    EXPECT_EQ(cam->Position(), rest) << "the shake ends where it began";
    Step(60);  // the effects hide themselves
    EXPECT_EQ(ShownEffect("Hurt"), nullptr);
    EXPECT_EQ(ShownEffect("Bomb"), nullptr);
  }
  engine::Log::SetMinimumLevel(engine::LogLevel::Info);
  engine::Log::SetSink(old);
}

TEST_F(PlayerEntityTest, ClimbingEnemiesMeetThePlayerOnlyOnItsOwnSide) {
  // The enemy field a little below the player (site 4, standing).
  Find("Field/EnemyRoot")->SetPosition({0, -2.5f, 0});
  EnemyEntity* mine = SpawnEnemy("E01", 4)->GetComponent<EnemyEntity>();
  EnemyEntity* otherSide = SpawnEnemy("E01", 3)->GetComponent<EnemyEntity>();
  EnemyEntity* otherPole = SpawnEnemy("E01", 2)->GetComponent<EnemyEntity>();
  int frames = 0;
  // The limit of 240 frames, four seconds, turns a contact that never comes into a failed check
  // instead of an endless loop.
  while (gHurts == 0 && frames < 240) {
    Step();
    ++frames;
  }
  ASSERT_EQ(gHurts, 1);
  EXPECT_EQ(PlayerData::target, mine);
  EXPECT_TRUE(mine->isDead);
  EXPECT_FALSE(otherSide->isDead);
  EXPECT_FALSE(otherPole->isDead);
  EXPECT_EQ(GameData::Hp, 2);
  // The others climb on past the player untouched.
  Step(240);
  EXPECT_EQ(gHurts, 1);
  EXPECT_FALSE(otherSide->isDead);

  // Diving down onto one strikes it.
  Find("Field/EnemyRoot")->SetPosition({0, -5.5f, 0});
  EnemyEntity* below = SpawnEnemy("E03", 4)->GetComponent<EnemyEntity>();
  playerRoot->SetPosition({0, 2, 0});
  // The dive starts from a held key here, so input, movement and collision all take part.
  engine::Input::InjectKey(SDLK_DOWN, true);
  frames = 0;
  while (gAttacks == 0 && frames < 240) {
    Step();
    ++frames;
  }
  engine::Input::InjectKey(SDLK_DOWN, false);
  EXPECT_EQ(gAttacks, 1);
  EXPECT_EQ(PlayerData::target, below);
  EXPECT_FALSE(below->isHurt);
}

TEST_F(PlayerEntityTest, AnOrbitTrailsItsTargetByAFifthOfTheGapAndSpins) {
  engine::Node* around = Find("Field/AroundRoot");
  auto* orbit = around->GetComponent<SkillAround>();
  ASSERT_NE(orbit, nullptr);
  ASSERT_EQ(orbit->follow, playerRoot);
  around->SetPosition({0, 0, 0});
  around->SetLocalRotation(0);
  playerRoot->SetPosition({1.5f, 2.0f, 0});
  // Called directly, so each call is one fixed step. The first closes a fifth of the gap: 1.5 *
  // 0.2 = 0.3 and 2.0 * 0.2 = 0.4.
  orbit->FixedUpdate();
  EXPECT_NEAR(around->Position().x, 0.3f, 1e-5);
  EXPECT_NEAR(around->Position().y, 0.4f, 1e-5);
  EXPECT_NEAR(around->LocalRotation(), orbit->rot.z * engine::Time::FixedDeltaTime, 1e-4);
  orbit->FixedUpdate();
  // After the first step the gap is 1.2; the second leaves 0.8 of it, 0.96, which puts x at 0.54.
  EXPECT_NEAR(around->Position().x, 1.5f - 1.2f * 0.8f, 1e-5);

  GameData::IsPause = true;
  engine::Vec3 held = around->Position();
  orbit->FixedUpdate();
  EXPECT_EQ(around->Position(), held);
}

}  // namespace
