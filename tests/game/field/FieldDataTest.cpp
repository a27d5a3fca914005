// The shipped field data holds together: what the code looks up by name exists, and the level
// trees are what a run needs.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <set>

#include "FieldFixture.h"
#include "engine/assets/AssetLoader.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "src/field/EnemyEntity.h"
#include "src/field/Levels.h"
#include "src/field/PlayerEntity.h"
#include "src/util/AutoHide.h"

using namespace fieldtest;

namespace {

const std::string ASSETS = POLESTRIKE_ASSETS_DIR;

// Returns the prefab's own root, not a copy, or null when no prefab of that name is loaded. The
// prefab keeps ownership and other tests share it, hence the const.
const engine::Node* PrefabRoot(const std::string& name) {
  auto* p = engine::AssetDatabase::Find<engine::Prefab>(name);
  return p ? p->root.get() : nullptr;
}

// Values of the goods of one line ("1000" roles, "2000" maps, "3000" trails).
std::vector<std::string> GoodValues(const std::string& line) {
  std::ifstream in(ASSETS + "/data/goods.json");
  nlohmann::json j = nlohmann::json::parse(in);
  std::vector<std::string> out;
  for (auto& g : j["assets"]) {
    std::string small = g["smallType"].get<std::string>();
    // The type must be the line plus exactly one more character: for "1000", "10001" matches while
    // "1000" and "100012" do not. Values are kept even when empty, so callers have to allow for
    // that.
    if (small.size() == line.size() + 1 && small.compare(0, line.size(), line) == 0) out.push_back(g["value"]);
  }
  return out;
}

class FieldDataTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadFieldAssets(); }
};

TEST_F(FieldDataTest, EveryLookTheStoreSellsIsInTheField) {
  const engine::Node* field = PrefabRoot("Field");
  ASSERT_NE(field, nullptr);
  std::vector<std::string> maps = GoodValues("2000");
  ASSERT_EQ(maps.size(), 3u);
  const engine::Node* mapRoot = field->FindChild("MapRoot");
  // The child count is fixed as well as the names, so a map look that the store does not sell
  // fails here too.
  ASSERT_EQ(mapRoot->ChildCount(), 3);
  for (const std::string& m : maps) {
    const engine::Node* look = mapRoot->FindChild(m);
    ASSERT_NE(look, nullptr) << m;
    auto* map = look->GetComponent<MapEntity>();
    ASSERT_NE(map, nullptr) << m;
    ASSERT_NE(map->effect, nullptr) << m;
    // A reference into another map's subtree would also be non-null, so the effect is checked to
    // lie under its own look.
    EXPECT_TRUE(map->effect->IsChildOf(look));
  }
  for (const std::string& role : GoodValues("1000")) EXPECT_NE(PrefabRoot(role), nullptr) << role;
  for (const std::string& trail : GoodValues("3000")) {
    // A trail good may have an empty value, which names no prefab, so only the others are looked
    // up.
    if (!trail.empty()) {
      EXPECT_NE(PrefabRoot(trail), nullptr) << trail;
    }
  }
}

TEST_F(FieldDataTest, PolesAndBirthPointsStandTogether) {
  const engine::Node* field = PrefabRoot("Field");
  const float xs[] = {-1.5f, 0, 1.5f};
  for (int i = 0; i < 3; ++i) {
    const engine::Node* pole = field->Find("Poles/Pole" + std::to_string(i));
    const engine::Node* born = field->Find("EnemyRoot/Born" + std::to_string(i));
    ASSERT_NE(pole, nullptr);
    ASSERT_NE(born, nullptr);
    // Both positions are local, each measured from its own parent, Poles or EnemyRoot. The shared
    // index ties pole and birth point together: index 0 is the column at -1.5 and index 2 the one
    // at 1.5.
    EXPECT_FLOAT_EQ(pole->LocalPosition().x, xs[i]);
    EXPECT_FLOAT_EQ(born->LocalPosition().x, xs[i]);
    auto* sr = pole->GetComponent<engine::SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->drawMode, engine::SpriteRenderer::DrawMode::Tiled);
    EXPECT_GE(sr->size.y, 12) << "taller than any screen shows";
  }
}

TEST_F(FieldDataTest, CharactersAnimateAndMeetEnemiesOnTheirBodySide) {
  for (const char* name : {"P1", "P2", "P3"}) {
    const engine::Node* p = PrefabRoot(name);
    ASSERT_NE(p, nullptr);
    // Layer numbers are written out here and must agree with the collision matrix, which lets 8
    // meet only 9.
    EXPECT_EQ(p->Layer(), 8);
    auto* ani = p->GetComponent<engine::Animator>();
    ASSERT_NE(ani, nullptr);
    ASSERT_NE(ani->controller, nullptr);
    EXPECT_EQ(ani->controller->Problems(), "");
    for (const char* s : {"idle", "up", "down", "hurt"}) EXPECT_GE(ani->controller->StateIndex(s), 0) << name << " " << s;
    // Comparing whole vectors fixes the order as well as the names, and an extra trigger fails
    // just like a missing one.
    EXPECT_EQ(ani->controller->triggers, (std::vector<std::string>{"Up", "Hurt"}));
    EXPECT_EQ(ani->controller->bools, (std::vector<std::string>{"Down"}));
    auto* pe = p->GetComponent<PlayerEntity>();
    ASSERT_NE(pe, nullptr);
    // The entity has to drive the animator on its own node, so the pointers are compared and not
    // merely checked for null.
    EXPECT_EQ(pe->ani, ani);
    auto* box = p->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_LT(box->Offset().x, 0) << "bodies hang left of the pole";
    auto* rb = p->GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->BodyType(), engine::RigidbodyType2D::Kinematic);
  }
}

TEST_F(FieldDataTest, OrdinaryEnemiesAreTriggersOnTheEnemyLayerAndOnlySpinesHurtADive) {
  for (const char* name : {"E01", "E02", "E03", "E04"}) {
    const engine::Node* e = PrefabRoot(name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Layer(), 9);
    auto* ent = e->GetComponent<EnemyEntity>();
    ASSERT_NE(ent, nullptr);
    // E04 is the one enemy of the four that must have the flag set. The comparison yields true for
    // it and false for the rest, so both directions are checked in one line.
    EXPECT_EQ(ent->canAttack, std::string(name) == "E04") << name;
    EXPECT_FALSE(ent->specialMove || ent->specialDead);
    EXPECT_GT(ent->speed, 0);
    EXPECT_GT(ent->score, 0);
    auto* rb = e->GetComponent<engine::Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->BodyType(), engine::RigidbodyType2D::Dynamic);
    // A dynamic body falls under gravity unless its scale is zero, and that would disturb the
    // movement set by the enemy's speed.
    EXPECT_FLOAT_EQ(rb->GravityScale(), 0);
    auto* box = e->GetComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    EXPECT_LT(box->Offset().x, 0);
    auto* ani = e->GetComponent<engine::Animator>();
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(ani->controller->Problems(), "");
  }
}

TEST_F(FieldDataTest, EffectsPlayAndPutThemselvesAway) {
  for (const char* name : {"Hit1", "Hurt", "Bomb"}) {
    const engine::Node* e = PrefabRoot(name);
    ASSERT_NE(e, nullptr);
    auto* hide = e->GetComponent<AutoHide>();
    ASSERT_NE(hide, nullptr);
    EXPECT_TRUE(hide->recycle);
    auto* ani = e->GetComponent<engine::Animator>();
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(ani->controller->Problems(), "");
    // Only state 0 is measured. With a shorter lifetime the effect would be recycled in the middle
    // of its clip.
    EXPECT_GE(hide->lifeTime, ani->controller->StateClip(0)->length) << "the animation plays out first";
  }
  for (const char* name : {"Trail_Leaf", "Trail_Star"}) {
    const engine::Node* t = PrefabRoot(name);
    ASSERT_NE(t, nullptr);
    auto* ps = t->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->sprite, nullptr);
    EXPECT_TRUE(ps->worldSpace) << "particles stay where they were left";
    EXPECT_LT(ps->endColor.a, 0.01f) << "and fade";
    // Adding the random part to the base gives the longest life allowed for: 0.3 with 0.1 on top
    // counts as 0.4 and passes.
    EXPECT_LE(ps->lifetime + ps->lifetimeRandom, 0.5f) << "gone before the pool takes the trail back";
  }
}

TEST_F(FieldDataTest, OnlyPlayersAndSkillsMeetEnemies) {
  engine::Physics2D::LoadLayerMatrix(ASSETS + "/config/physics.json");
  for (int layer = 0; layer < engine::Physics2D::LAYER_COUNT; ++layer) {
    // Comparing with layer == 9 checks all the layers in both directions: the pair must collide
    // for 9 and must not for any other, the layer itself included.
    EXPECT_EQ(engine::Physics2D::GetLayerCollision(8, layer), layer == 9) << layer;
    EXPECT_EQ(engine::Physics2D::GetLayerCollision(7, layer), layer == 9) << layer;
  }
  EXPECT_FALSE(engine::Physics2D::GetLayerCollision(9, 9));
  // The matrix is global to the process, so it is put back for the tests that follow. The checks
  // above are EXPECTs, which do not return early, so this line is still reached when one of them
  // fails.
  engine::Physics2D::ResetSettings();
}

// --- the level trees --------------------------------------------------------------------------

// Enemies per launch of a group.
float PerLaunch(const EnemyGroup* g) {
  float weights = float(std::accumulate(g->enemyWeight.begin(), g->enemyWeight.end(), 0));
  float members = float(g->enemyName.size());
  // A line fills the six sites except for its gaps, and a line of teams puts a whole team on each
  // filled site. With lineSpace 2 that is 4 enemies, or 12 with a team of three. This comes before
  // the plain team case because a group can be both.
  if (g->line) return float(6 - g->lineSpace) * (g->team ? members : 1);
  if (g->team) return members;
  // A sequence or random group counts as many enemies as its weights add up to, so weights 2, 1
  // and 1 make 4 per launch.
  if (g->sequence || g->random) return weights;
  return 1;
}

// Expected enemies per second of a definition (looping groups).
float Density(const LevelData* lv) {
  float d = 0;
  for (const EnemyGroup* g : lv->enemyGroups) {
    // A group that does not loop has no period, so it adds nothing to a steady rate.
    if (!g->loop) continue;
    // The mean of the shortest and longest wait, ten times as long for longLoop. Waits of 1 to 3 s
    // give 2 s, so a group launching 4 enemies adds 2 per second, or 0.2 with longLoop.
    float delay = 0.5f * (g->loopTimeMin + g->loopTimeMax) * (g->longLoop ? 10 : 1);
    d += PerLaunch(g) / delay;
  }
  return d;
}

// A plain average over the groups, looping or not, without weighting by enemy count. A level with
// no groups divides zero by zero, and the resulting NaN fails the comparison that uses it.
float MeanSpeed(const LevelData* lv) {
  float s = 0;
  for (const EnemyGroup* g : lv->enemyGroups) s += g->speedAdd;
  return s / float(lv->enemyGroups.size());
}

// The parameter is the name of the tree's node under LevelRoot in the Field prefab.
class LevelTreeTest : public FieldDataTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelTreeTest, RampsThroughEveryFormation) {
  const engine::Node* root = PrefabRoot("Field")->Find(std::string("LevelRoot/") + GetParam());
  ASSERT_NE(root, nullptr);
  auto* level = root->GetComponent<LevelEntity>();
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->startLv, nullptr);
  ASSERT_NE(level->foreverLv, nullptr);
  EXPECT_EQ(level->foreverLv->Name(), "Forever");
  EXPECT_TRUE(level->foreverLv->GetComponent<LevelGroupEntity>()->isForever);

  // Walk the chain from the start to where it repeats itself.
  std::vector<const LevelGroupEntity*> chain;
  for (const engine::Node* n = level->startLv; n;) {
    auto* lge = n->GetComponent<LevelGroupEntity>();
    ASSERT_NE(lge, nullptr) << n->Name();
    ASSERT_FALSE(lge->chooseLvs.empty()) << n->Name();
    ASSERT_NE(lge->nextLv, nullptr) << n->Name() << " has no next level";
    EXPECT_FALSE(lge->isForever);
    chain.push_back(lge);
    // The last level is the one whose next level is itself. It has been added to the chain before
    // the walk stops.
    if (lge->nextLv == n) break;
    // A loop through several levels would never meet the test above, so the length limit ends the
    // walk with a failure and not a hang.
    ASSERT_LT(chain.size(), 50u);
    n = lge->nextLv;
  }
  EXPECT_GE(chain.size(), 8u);
  EXPECT_TRUE(std::any_of(chain.begin(), chain.end(), [](auto* l) { return l->isLevelUp; }));
  EXPECT_FALSE(chain.front()->isLevelUp) << "the first level is not a level-up";

  std::set<std::string> formations, options, enemies, titles;
  float lastDensity = 0, lastSpeed = 0;
  auto note = [&](const EnemyGroup* g) {
    // The first flag that holds names the formation, in the same precedence as PerLaunch. A line
    // of teams therefore counts as "line" here and is noted separately as "lineTeam".
    formations.insert(g->line ? "line" : g->team ? "team" : g->sequence ? "sequence" : g->random ? "random" : "normal");
    if (g->speedRange) options.insert("speedRange");
    if (g->bornRange) options.insert("bornRange");
    if (g->follow) options.insert("follow");
    if (g->followOffset) options.insert("followOffset");
    if (g->longStart) options.insert("longStart");
    if (g->longLoop) options.insert("longLoop");
    if (g->lineRandomTurn) options.insert("lineRandomTurn");
    if (g->lineSpace > 0) options.insert("lineSpace");
    if (g->line && g->team) options.insert("lineTeam");
    if (g->sequenceRandomTurn) options.insert("sequenceRandomTurn");
    for (const std::string& e : g->enemyName) enemies.insert(e);
  };
  for (const LevelGroupEntity* l : chain) {
    // The ramp is measured on the first choice of each level only, while the other choices still
    // count for titles and coverage. Equal neighbours pass, as the level may hold steady but not
    // drop.
    const LevelData* lv = l->chooseLvs[0];
    EXPECT_GE(Density(lv), lastDensity) << lv->Name << " thins out";
    EXPECT_GE(MeanSpeed(lv), lastSpeed) << lv->Name << " slows down";
    lastDensity = Density(lv);
    lastSpeed = MeanSpeed(lv);
    for (const LevelData* d : l->chooseLvs) {
      // The second part of the insert result is false when the title was already in the set.
      EXPECT_TRUE(titles.insert(d->Name).second) << "the label of " << d->Name << " is shown twice";
      for (const EnemyGroup* g : d->enemyGroups) note(g);
    }
  }
  // The forever levels add to the coverage sets but stay out of the ramp and title checks.
  for (const LevelData* d : level->foreverLv->GetComponent<LevelGroupEntity>()->chooseLvs)
    for (const EnemyGroup* g : d->enemyGroups) note(g);
  // The sets must match exactly, so a formation missing from the tree fails the test.
  EXPECT_EQ(formations, (std::set<std::string>{"line", "normal", "random", "sequence", "team"}));
  EXPECT_EQ(options, (std::set<std::string>{"bornRange", "follow", "followOffset", "lineRandomTurn", "lineSpace",
                                            "lineTeam", "longLoop", "longStart", "sequenceRandomTurn", "speedRange"}));
  EXPECT_EQ(enemies, (std::set<std::string>{"E01", "E02", "E03", "E04", "E05", "E11", "E12", "E21", "E22", "E31", "E32",
                                            "E41", "E42", "E51", "E52", "E71", "E72"}))
      << "every kind comes in the tree";
  // After the loop lastDensity belongs to the end of the chain: if the first level brings 0.5
  // enemies per second, the last must bring more than 1.5.
  EXPECT_GT(lastDensity, 3 * Density(chain.front()->chooseLvs[0]));
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelTreeTest, ::testing::Values("Classic", "Timed"));

}  // namespace
