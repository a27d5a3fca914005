#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/AssetLoader.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include "tests/support/TempDir.h"

using namespace engine;

namespace {

constexpr float DT = 0.02f;

// Records the trigger contacts its node receives, and any that arrive although one side had
// already dropped out (destroyed, deactivated or disabled): those must never happen.
class Hits : public Component {
 public:
  std::vector<std::string> others;
  int late = 0;
  std::function<void(Hits&, Collider2D*)> onHit;
  void OnTriggerEnter2D(Collider2D* other) override {
    auto gone = [](const Collider2D* c) {
      for (const Node* n = c->GetNode(); n; n = n->Parent())
        if (n->IsDestroying()) return true;
      return !c->IsActiveAndEnabled();
    };
    if (gone(other) || gone(GetNode()->GetComponent<Collider2D>())) ++late;
    others.push_back(other->GetNode()->Name());
    if (onHit) onHit(*this, other);
  }
};

class CountSteps : public Component {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

enum class Body { None, Dynamic, Kinematic, Static };

struct Thing {
  Node* node;
  Rigidbody2D* rb;
  BoxCollider2D* box;
  Hits* hits;
};

Thing Make(const char* name, Vec3 pos, int layer, bool trigger, Body body, Vec2 size = {1, 1}, Node* parent = nullptr) {
  Node* n = Node::Create(name, parent);
  n->SetPosition(pos);
  n->SetLayer(layer);
  Rigidbody2D* rb = nullptr;
  if (body != Body::None) {
    rb = n->AddComponent<Rigidbody2D>();
    rb->SetBodyType(body == Body::Dynamic ? RigidbodyType2D::Dynamic
                    : body == Body::Kinematic ? RigidbodyType2D::Kinematic
                                              : RigidbodyType2D::Static);
    rb->SetGravityScale(0);
  }
  auto* box = n->AddComponent<BoxCollider2D>();
  box->SetSize(size);
  box->SetIsTrigger(trigger);
  auto* hits = n->AddComponent<Hits>();
  return {n, rb, box, hits};
}

void Steps(int n) {
  for (int i = 0; i < n; ++i) Physics2D::Simulate(DT);
}

struct PhysicsTest : ::testing::Test {
  void SetUp() override {
    App::Reset();
    RegisterPhysics();
  }
  void TearDown() override { App::Reset(); }
};

// ---- motion ----

struct FallCase {
  const char* name;
  float gravityScale;
  bool parented;
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }


class GravityTest : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

// Box2D integrates semi-implicitly: v += g dt, then y += v dt, so after n steps from rest
// v = g n dt and y = g dt^2 n (n + 1) / 2. The frame loop runs the steps.
TEST_P(GravityTest, MatchesSemiImplicitEulerOverFixedSteps) {
  const FallCase& c = GetParam();
  Node* parent = nullptr;
  if (c.parented) {
    parent = Node::Create("parent");
    parent->SetPosition({2, 3, 0});
    parent->SetLocalRotation(90);
    parent->SetLocalScale({2, 2, 1});
  }
  Node* n = Node::Create("faller", parent);
  n->SetPosition({1, 10, 4});
  auto* rb = n->AddComponent<Rigidbody2D>();
  rb->SetGravityScale(c.gravityScale);
  auto* counter = n->AddComponent<CountSteps>();

  App::Step(60);
  int steps = counter->steps;
  ASSERT_GE(steps, 49);
  float g = Physics2D::Gravity().y * c.gravityScale;
  float expectedV = g * DT * float(steps);
  float expectedY = 10 + g * DT * DT * float(steps) * float(steps + 1) / 2;
  EXPECT_NEAR(rb->Velocity().y, expectedV, 1e-4f);
  EXPECT_NEAR(rb->Velocity().x, 0, 1e-6f);
  EXPECT_NEAR(n->Position().y, expectedY, 1e-3f);
  EXPECT_NEAR(n->Position().x, 1, 1e-4f);
  EXPECT_NEAR(n->Position().z, 4, 1e-4f);  // depth is ours, not the physics'
}

INSTANTIATE_TEST_SUITE_P(Scales, GravityTest,
                         ::testing::Values(FallCase{"full", 1.0f, false}, FallCase{"fireRoll", 0.8f, false},
                                           FallCase{"alive", 0.0f, false}, FallCase{"underTurnedParent", 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
  float mass;
  float dt;
  Vec2 force;
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << "F(" << c.force.x << ", " << c.force.y << ") m " << c.mass << " dt " << c.dt; }


class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// One ordinary force: dv = F / m * dt over the next step only.
TEST_P(ForceTest, OneForceChangesVelocityByForceOverMassTimesStep) {
  const ForceCase& c = GetParam();
  Node* n = Node::Create("enemy");
  auto* rb = n->AddComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  rb->SetMass(c.mass);
  rb->AddForce(c.force);  // before the body is in the world: kept for its first step
  Physics2D::Simulate(c.dt);
  Vec2 dv = c.force * (c.dt / c.mass);
  EXPECT_NEAR(rb->Velocity().x, dv.x, 1e-5f);
  EXPECT_NEAR(rb->Velocity().y, dv.y, 1e-5f);
  EXPECT_NEAR(n->Position().x, dv.x * c.dt, 1e-5f);

  Physics2D::Simulate(c.dt);  // the force is spent
  EXPECT_NEAR(rb->Velocity().x, dv.x, 1e-5f);
  EXPECT_NEAR(rb->Velocity().y, dv.y, 1e-5f);

  rb->AddForce(c.force);  // on a body already simulated
  Physics2D::Simulate(c.dt);
  EXPECT_NEAR(rb->Velocity().x, 2 * dv.x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Forces, ForceTest,
                         ::testing::Values(ForceCase{1, 0.02f, {40, 0}}, ForceCase{1, 0.02f, {-100, 30}},
                                           ForceCase{2.5f, 0.04f, {60, 20}}));

TEST_F(PhysicsTest, KinematicAndStaticBodiesTakeNoForceOrGravity) {
  for (Body b : {Body::Kinematic, Body::Static}) {
    Thing t = Make("body", {0, 0, 0}, 0, false, b);
    t.rb->SetGravityScale(1);
    t.rb->AddForce({50, 0});
    Steps(5);
    EXPECT_EQ(t.node->Position(), Vec3(0, 0, 0));
    Node::DestroyImmediate(t.node);
  }
}

TEST_F(PhysicsTest, DynamicBodyMovedByCodeTeleportsAndKeepsItsVelocity) {
  Node* n = Node::Create("enemy");
  auto* rb = n->AddComponent<Rigidbody2D>();
  Steps(10);
  float v = rb->Velocity().y;
  ASSERT_LT(v, -1.0f);

  n->SetPosition({5, 5, 0});
  n->SetLocalRotation(-40);  // as a death tween turns a falling enemy
  Steps(1);
  float g = Physics2D::Gravity().y;
  EXPECT_NEAR(rb->Velocity().y, v + g * DT, 1e-4f);
  EXPECT_NEAR(n->Position().x, 5, 1e-4f);
  EXPECT_NEAR(n->Position().y, 5 + (v + g * DT) * DT, 1e-4f);
  EXPECT_NEAR(n->LocalRotation(), -40, 1e-3f);
}

TEST_F(PhysicsTest, AngularVelocityTurnsTheNode) {
  for (float parentScaleX : {1.0f, -1.0f}) {
    Node* parent = Node::Create("parent");
    parent->SetLocalScale({parentScaleX, 1, 1});
    Node* n = Node::Create("spinner", parent);
    n->SetLocalRotation(10);
    auto* rb = n->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetAngularDrag(0);
    rb->SetAngularVelocity(90);
    Affine before = n->WorldMatrix();
    Steps(10);
    EXPECT_NEAR(rb->AngularVelocity(), 90, 1e-3f);
    // The shape on screen has turned by 18 degrees counter-clockwise, however it is parented.
    Affine after = n->WorldMatrix();
    float turned = std::atan2(after.ApplyVector({0, 1}).x, after.ApplyVector({0, 1}).y) -
                   std::atan2(before.ApplyVector({0, 1}).x, before.ApplyVector({0, 1}).y);
    EXPECT_NEAR(-turned * RAD2DEG, 18, 1e-2f) << "parent scale x " << parentScaleX;
    Node::DestroyImmediate(parent);
  }
}

TEST_F(PhysicsTest, BodyLeavesTheSimulationWithItsNodeAndComesBackAtRest) {
  Node* n = Node::Create("enemy");
  auto* rb = n->AddComponent<Rigidbody2D>();
  Steps(20);
  ASSERT_LT(rb->Velocity().y, -1.0f);

  n->SetActive(false);
  Vec3 parked = n->Position();
  Steps(5);
  EXPECT_EQ(n->Position(), parked);

  rb->SetGravityScale(0);
  n->SetPosition({0, 0, 0});
  n->SetActive(true);
  Steps(5);
  EXPECT_EQ(rb->Velocity(), Vec2(0, 0));
  EXPECT_EQ(n->Position(), Vec3(0, 0, 0));
}

// ---- triggers ----

TEST_F(PhysicsTest, TriggerBetweenSkillAndEnemyReportsOncePerContactBeginToBothNodes) {
  Thing enemy = Make("enemy", {0, 0, 0}, 9, false, Body::Dynamic);
  Thing skill = Make("skill", {3, 0, 0}, 7, true, Body::Kinematic);
  Hits* second = skill.node->AddComponent<Hits>();

  Steps(2);
  EXPECT_TRUE(skill.hits->others.empty());

  skill.node->SetPosition({0.5f, 0, 0});  // moved by its transform
  Steps(1);
  EXPECT_EQ(skill.hits->others, std::vector<std::string>{"enemy"});
  EXPECT_EQ(second->others, std::vector<std::string>{"enemy"});
  EXPECT_EQ(enemy.hits->others, std::vector<std::string>{"skill"});

  for (float x : {0.4f, 0.3f, 0.2f}) {  // still touching: nothing new
    skill.node->SetPosition({x, 0, 0});
    Steps(1);
  }
  enemy.node->SetLocalScale({1.2f, 1.2f, 1});  // a punch on the enemy is no new contact either
  Steps(3);
  EXPECT_EQ(skill.hits->others.size(), 1u);

  skill.node->SetPosition({3, 0, 0});
  Steps(2);
  skill.node->SetPosition({-0.5f, 0, 0});
  Steps(1);
  EXPECT_EQ(skill.hits->others.size(), 2u);
  EXPECT_EQ(enemy.hits->others.size(), 2u);
  EXPECT_EQ(skill.hits->late + enemy.hits->late, 0);
}

TEST_F(PhysicsTest, ColliderMovedByItsOwnOrItsParentsTransformReportsAtTheNextStep) {
  for (bool moveParent : {false, true}) {
    Thing enemy = Make("enemy", {0, 0, 0}, 9, false, Body::Dynamic);
    Node* root = Node::Create("playerRoot");
    root->SetPosition({-5, 0, 0});
    Thing player = Make("player", {-5, 0, 0}, 8, true, Body::None, {1, 1}, root);
    Steps(1);
    if (moveParent) root->SetPosition({0.2f, 0, 0});
    else player.node->SetPosition({0.2f, 0, 0});
    Steps(1);
    EXPECT_EQ(player.hits->others, std::vector<std::string>{"enemy"}) << "moveParent " << moveParent;
    EXPECT_EQ(enemy.hits->others, std::vector<std::string>{"player"}) << "moveParent " << moveParent;
    Node::DestroyImmediate(root);
    Node::DestroyImmediate(enemy.node);
  }
}

TEST_F(PhysicsTest, FallingBodyEntersATriggerBelow) {
  Thing ground = Make("ground", {0, -3, 0}, 0, true, Body::None, {10, 1});
  Thing enemy = Make("enemy", {0, 0, 0}, 9, false, Body::Dynamic);
  enemy.rb->SetGravityScale(1);
  Steps(60);
  EXPECT_EQ(ground.hits->others, std::vector<std::string>{"enemy"});
}

struct PairCase {
  const char* name;
  Body trigger, other;
  bool otherIsTrigger;
  bool meets;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }


class BodyPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// Triggers meet every kind of body, except that two static ones never meet.
TEST_P(BodyPairTest, TriggerContactsFollowBodyTypes) {
  const PairCase& c = GetParam();
  Thing a = Make("a", {0, 0, 0}, 0, true, c.trigger);
  Thing b = Make("b", {0.5f, 0.5f, 0}, 0, c.otherIsTrigger, c.other);
  Steps(3);
  EXPECT_EQ(a.hits->others.size(), c.meets ? 1u : 0u);
  EXPECT_EQ(b.hits->others.size(), c.meets ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, BodyPairTest,
    ::testing::Values(PairCase{"kinematicDynamic", Body::Kinematic, Body::Dynamic, false, true},
                      PairCase{"colliderOnlyDynamic", Body::None, Body::Dynamic, false, true},
                      PairCase{"kinematicKinematic", Body::Kinematic, Body::Kinematic, false, true},
                      PairCase{"kinematicTriggers", Body::Kinematic, Body::Kinematic, true, true},
                      PairCase{"kinematicColliderOnly", Body::Kinematic, Body::None, false, true},
                      PairCase{"colliderOnlyKinematic", Body::None, Body::Kinematic, true, true},
                      PairCase{"dynamicTriggers", Body::Dynamic, Body::Dynamic, true, true},
                      PairCase{"staticStatic", Body::Static, Body::None, false, false},
                      PairCase{"colliderOnlyPair", Body::None, Body::None, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SolidShapesWithoutTriggerReportNothing) {
  Thing a = Make("a", {0, 0, 0}, 0, false, Body::Kinematic);
  Thing b = Make("b", {0.5f, 0, 0}, 0, false, Body::Dynamic);
  Steps(3);
  EXPECT_TRUE(a.hits->others.empty());
  EXPECT_TRUE(b.hits->others.empty());
}

struct LayerCase {
  const char* name;
  int layerA, layerB;
  std::function<void()> setup;
  bool meets;
};
void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }


class LayerTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerTest, OnlyLayersThatMeetReport) {
  const LayerCase& c = GetParam();
  if (c.setup) c.setup();
  Thing a = Make("a", {0, 0, 0}, c.layerA, true, Body::Kinematic);
  Thing b = Make("b", {0.5f, 0, 0}, c.layerB, false, Body::Dynamic);
  Steps(2);
  EXPECT_EQ(a.hits->others.size(), c.meets ? 1u : 0u);
  EXPECT_EQ(b.hits->others.size(), c.meets ? 1u : 0u);
}

void LoadMatrix(const char* json) { Physics2D::LoadLayerMatrixFromString(json, "physics.json"); }

INSTANTIATE_TEST_SUITE_P(
    Layers, LayerTest,
    ::testing::Values(
        LayerCase{"byDefault", 7, 9, nullptr, true},
        LayerCase{"ignored", 7, 9, [] { Physics2D::SetLayerCollision(7, 9, false); }, false},
        LayerCase{"ignoredEitherWay", 7, 9, [] { Physics2D::SetLayerCollision(9, 7, false); }, false},
        LayerCase{"otherPairIgnored", 7, 9, [] { Physics2D::SetLayerCollision(7, 7, false); }, true},
        LayerCase{"ignoredThenAllowed", 7, 9,
                  [] {
                    Physics2D::SetLayerCollision(7, 9, false);
                    Physics2D::SetLayerCollision(7, 9, true);
                  },
                  true},
        LayerCase{"onlyListed", 8, 9, [] { LoadMatrix(R"({"meetOnly": {"8": [9]}})"); }, true},
        LayerCase{"notListed", 8, 0, [] { LoadMatrix(R"({"meetOnly": {"8": [9]}})"); }, false},
        LayerCase{"notListedOtherWay", 7, 8, [] { LoadMatrix(R"({"meetOnly": {"8": [9]}})"); }, false},
        LayerCase{"unlistedPairsStillMeet", 7, 0, [] { LoadMatrix(R"({"meetOnly": {"8": [9]}})"); }, true},
        LayerCase{"bothListedNeedBoth", 8, 9, [] { LoadMatrix(R"({"meetOnly": {"8": [9], "9": [7]}})"); }, false},
        LayerCase{"ignoreAfterOnly", 8, 9, [] { LoadMatrix(R"({"meetOnly": {"8": [9]}, "ignore": [[9, 8]]})"); }, false},
        LayerCase{"highestLayer", 31, 31, nullptr, true},
        LayerCase{"outsideTheLayers", 40, 9, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, LayerChangeAtRunTimeTakesEffectAtTheNextStep) {
  // A fire roll: an enemy that turns into a skill object and strikes the enemies it rolls over.
  Physics2D::SetLayerCollision(9, 9, false);
  Thing roll = Make("roll", {0, 0, 0}, 9, true, Body::Dynamic);
  Thing enemy = Make("enemy", {0.5f, 0, 0}, 9, false, Body::Dynamic);
  Steps(2);
  EXPECT_TRUE(roll.hits->others.empty());

  roll.node->SetLayer(7);
  Steps(1);
  EXPECT_EQ(roll.hits->others, std::vector<std::string>{"enemy"});
  Steps(2);
  EXPECT_EQ(roll.hits->others.size(), 1u);

  roll.node->SetLayer(9);  // the contact ends while the layers do not meet...
  Steps(1);
  roll.node->SetLayer(7);  // ...so meeting again is a new contact
  Steps(1);
  EXPECT_EQ(roll.hits->others.size(), 2u);

  Physics2D::SetLayerCollision(7, 9, false);  // the matrix itself changes at run time too
  Steps(1);
  Physics2D::SetLayerCollision(7, 9, true);
  Steps(1);
  EXPECT_EQ(roll.hits->others.size(), 3u);
  EXPECT_EQ(enemy.hits->others.size(), 3u);
}

struct OffCase {
  const char* name;
  std::function<void(Thing& a, Thing& b)> off, on;
};
void PrintTo(const OffCase& c, std::ostream* os) { *os << c.name; }


class SwitchedOffTest : public PhysicsTest, public ::testing::WithParamInterface<OffCase> {};

TEST_P(SwitchedOffTest, ReportsNothingUntilSwitchedOnAgain) {
  const OffCase& c = GetParam();
  Node* holder = Node::Create("holder");
  Thing a = Make("a", {0, 0, 0}, 7, true, Body::Kinematic);
  Thing b = Make("b", {5, 0, 0}, 9, false, Body::Dynamic, {1, 1}, holder);
  Steps(1);
  c.off(a, b);
  b.node->SetPosition({0.5f, 0, 0});
  Steps(3);
  EXPECT_TRUE(a.hits->others.empty());
  EXPECT_TRUE(b.hits->others.empty());

  c.on(a, b);  // already overlapping: the contact begins now
  Steps(2);
  EXPECT_EQ(a.hits->others, std::vector<std::string>{"b"});
  EXPECT_EQ(b.hits->others, std::vector<std::string>{"a"});
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchedOffTest,
    ::testing::Values(OffCase{"triggerDisabled", [](Thing& a, Thing&) { a.box->SetEnabled(false); },
                              [](Thing& a, Thing&) { a.box->SetEnabled(true); }},
                      OffCase{"otherColliderDisabled", [](Thing&, Thing& b) { b.box->SetEnabled(false); },
                              [](Thing&, Thing& b) { b.box->SetEnabled(true); }},
                      OffCase{"triggerNodeInactive", [](Thing& a, Thing&) { a.node->SetActive(false); },
                              [](Thing& a, Thing&) { a.node->SetActive(true); }},
                      OffCase{"otherParentInactive", [](Thing&, Thing& b) { b.node->Parent()->SetActive(false); },
                              [](Thing&, Thing& b) { b.node->Parent()->SetActive(true); }},
                      OffCase{"rigidbodyInactiveWithItsNode", [](Thing&, Thing& b) { b.node->SetActive(false); },
                              [](Thing&, Thing& b) { b.node->SetActive(true); }},
                      OffCase{"notYetATrigger", [](Thing& a, Thing&) { a.box->SetIsTrigger(false); },
                              [](Thing& a, Thing&) { a.box->SetIsTrigger(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct HandlerCase {
  const char* name;
  std::function<void(Hits& self, Collider2D* other)> act;
  size_t skillHits;
};
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }


class HandlerTest : public PhysicsTest, public ::testing::WithParamInterface<HandlerCase> {};

// The skill touches two enemies in the same step; what its handler does to either side must be
// safe and must stop the deliveries that side would still have had.
TEST_P(HandlerTest, WhatATriggerHandlerDoesIsSafe) {
  const HandlerCase& c = GetParam();
  Thing skill = Make("skill", {0, 0, 0}, 7, true, Body::Kinematic, {2, 1});
  Thing e1 = Make("e1", {-0.5f, 0, 0}, 9, false, Body::Dynamic);
  Thing e2 = Make("e2", {0.5f, 0, 0}, 9, false, Body::Dynamic);
  skill.hits->onHit = c.act;
  std::vector<Weak<Hits>> enemies{e1.hits, e2.hits};
  Steps(1);
  EXPECT_EQ(skill.hits->others.size(), c.skillHits);
  EXPECT_EQ(skill.hits->late, 0);
  for (auto& h : enemies) {
    if (h) {
      EXPECT_EQ(h->late, 0);
    }
  }
  Weak<Hits> self(skill.hits);
  App::Step(3);  // deferred destroys run, later steps see the result
  Steps(2);
  if (self) {
    EXPECT_EQ(self->others.size(), c.skillHits);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerTest,
    ::testing::Values(
        HandlerCase{"destroyOther", [](Hits&, Collider2D* o) { Node::Destroy(o->GetNode()); }, 2},
        HandlerCase{"destroyOtherAtOnce", [](Hits&, Collider2D* o) { Node::DestroyImmediate(o->GetNode()); }, 2},
        HandlerCase{"deactivateOther", [](Hits&, Collider2D* o) { o->GetNode()->SetActive(false); }, 2},
        HandlerCase{"disableOtherCollider", [](Hits&, Collider2D* o) { o->SetEnabled(false); }, 2},
        HandlerCase{"destroySelf", [](Hits& h, Collider2D*) { Node::Destroy(h.GetNode()); }, 1},
        HandlerCase{"deactivateSelf", [](Hits& h, Collider2D*) { h.GetNode()->SetActive(false); }, 1},
        HandlerCase{"disableOwnCollider", [](Hits& h, Collider2D*) { h.GetNode()->GetComponent<Collider2D>()->SetEnabled(false); }, 1},
        HandlerCase{"spawnAndMove",
                    [](Hits& h, Collider2D*) {
                      Make("spawned", {10, 0, 0}, 9, false, Body::Dynamic);
                      h.GetNode()->SetPosition({0, 0.1f, 0});
                    },
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- shapes ----

struct ShapeCase {
  const char* name;
  Vec3 scale;
  float rotation;
  Vec3 parentScale;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }


class ShapeTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

// The box sits where the node's transform puts its offset: mirrored, scaled and turned with it.
TEST_P(ShapeTest, ShapeFollowsTheNodesWorldTransform) {
  const ShapeCase& c = GetParam();
  Node* parent = Node::Create("parent");
  parent->SetLocalScale(c.parentScale);
  Thing target = Make("target", {0, 0, 0}, 9, false, Body::Dynamic, {1, 0.5f}, parent);
  target.box->SetOffset({1.5f, 0});
  target.node->SetLocalScale(c.scale);
  target.node->SetLocalRotation(c.rotation);
  Vec3 inside = target.node->TransformPoint({1.5f, 0, 0});
  Vec3 mirrorImage = target.node->TransformPoint({-1.5f, 0, 0});
  Vec3 beyondTheEnd = target.node->TransformPoint({2.3f, 0, 0});

  Thing probe = Make("probe", mirrorImage, 7, true, Body::Kinematic, {0.1f, 0.1f});
  Steps(1);
  EXPECT_TRUE(probe.hits->others.empty()) << "at the mirror image of the offset";
  probe.node->SetPosition(beyondTheEnd);
  Steps(1);
  EXPECT_TRUE(probe.hits->others.empty()) << "just beyond the end of the box";
  probe.node->SetPosition(inside);
  Steps(1);
  EXPECT_EQ(probe.hits->others.size(), 1u) << "inside the box";
}

INSTANTIATE_TEST_SUITE_P(Transforms, ShapeTest,
                         ::testing::Values(ShapeCase{"plain", {1, 1, 1}, 0, {1, 1, 1}},
                                           ShapeCase{"mirrored", {-1, 1, 1}, 0, {1, 1, 1}},
                                           ShapeCase{"scaled", {1.5f, 2, 1}, 0, {1, 1, 1}},
                                           ShapeCase{"mirroredAndTurned", {-1, 1, 1}, 90, {1, 1, 1}},
                                           ShapeCase{"turnedUnderMirroredParent", {1, 1, 1}, 30, {-1, 1, 1}},
                                           ShapeCase{"mirroredUnderScaledParent", {-1, 1, 1}, 0, {2, 2, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ShapeChangesApplyToLiveColliders) {
  Thing target = Make("target", {0, 0, 0}, 9, false, Body::Dynamic);
  Thing probe = Make("probe", {1.2f, 0, 0}, 7, true, Body::Kinematic, {0.1f, 0.1f});
  Steps(1);
  ASSERT_TRUE(probe.hits->others.empty());
  target.node->SetLocalScale({3, 1, 1});  // by the transform
  Steps(1);
  EXPECT_EQ(probe.hits->others.size(), 1u);

  probe.node->SetPosition({0, 1.2f, 0});
  Steps(1);
  target.box->SetSize({1, 1});
  target.box->SetOffset({0, 0.8f});  // by the collider's own fields
  Steps(1);
  EXPECT_EQ(probe.hits->others.size(), 2u);
}

// ---- in the frame loop ----

// Climbs by its transform every frame, as enemies do.
class Climb : public Component {
 public:
  float speed = 3;
  bool moving = true;
  void Update() override {
    if (moving) GetNode()->Translate({0, speed * Time::DeltaTime, 0});
  }
};

// An enemy's round trip: climbs into the player's trigger, is struck (collider off, gravity on,
// one sideways force), falls through the player without another contact, goes back to the pool
// and comes out again at rest for its next climb.
TEST_F(PhysicsTest, EnemyStruckFallsAwayAndComesBackFromThePool) {
  Physics2D::LoadLayerMatrixFromString(R"({"meetOnly": {"8": [9]}})", "physics.json");
  Node* pool = Node::Create("pool");
  Node* spawn = Node::Create("spawn");
  spawn->SetPosition({0, -4, 0});
  Thing player = Make("player", {0, 0, 0}, 8, true, Body::None, {0.6f, 0.6f});
  Thing enemy = Make("enemy", {0, 0, 0}, 9, false, Body::Dynamic, {0.5f, 0.5f}, spawn);
  enemy.node->SetLocalPosition({0, 0, 0});
  auto* climb = enemy.node->AddComponent<Climb>();
  player.hits->onHit = [&](Hits&, Collider2D* other) {
    auto* rb = other->GetComponent<Rigidbody2D>();
    other->SetEnabled(false);
    rb->SetGravityScale(1);
    rb->AddForce({40, 0});
    other->GetComponent<Climb>()->moving = false;
  };

  App::Step(120);
  ASSERT_EQ(player.hits->others, std::vector<std::string>{"enemy"});
  EXPECT_NEAR(enemy.rb->Velocity().x, 40 * DT, 1e-4f);
  EXPECT_LT(enemy.node->Position().y, -3) << "fell back past the player";
  EXPECT_GT(enemy.node->Position().x, 0.3f) << "pushed away sideways";

  // Recycled and spawned again.
  enemy.node->SetActive(false);
  enemy.node->SetParent(pool);
  App::Step(5);
  enemy.node->SetParent(spawn, false);
  enemy.node->SetLocalPosition({0, 0, 0});
  enemy.node->SetLocalRotation(0);
  enemy.rb->SetGravityScale(0);
  enemy.box->SetEnabled(true);
  climb->moving = true;
  enemy.node->SetActive(true);
  App::Step(1);
  EXPECT_EQ(enemy.rb->Velocity(), Vec2(0, 0));
  App::Step(120);
  EXPECT_EQ(player.hits->others.size(), 2u);
  EXPECT_EQ(player.hits->late + enemy.hits->late, 0);
}

// ---- data ----

TEST_F(PhysicsTest, LayerMatrixFileSetsGravityAndPairs) {
  testsupport::TempDir dir("physics");
  Physics2D::LoadLayerMatrix(dir.Write("physics.json", R"({ "gravity": [0, -20], "ignore": [[7, 9], [0, 0]] })"));
  EXPECT_EQ(Physics2D::Gravity(), Vec2(0, -20));
  EXPECT_FALSE(Physics2D::GetLayerCollision(7, 9));
  EXPECT_FALSE(Physics2D::GetLayerCollision(9, 7));
  EXPECT_FALSE(Physics2D::GetLayerCollision(0, 0));
  EXPECT_TRUE(Physics2D::GetLayerCollision(7, 7));

  Node* n = Node::Create("faller");
  auto* rb = n->AddComponent<Rigidbody2D>();
  Steps(1);
  EXPECT_NEAR(rb->Velocity().y, -20 * DT, 1e-5f);

  App::Reset();  // tests start from the defaults again
  EXPECT_EQ(Physics2D::Gravity(), Physics2D::DEFAULT_GRAVITY);
  EXPECT_TRUE(Physics2D::GetLayerCollision(7, 9));
}

TEST_F(PhysicsTest, BadLayerMatrixIsRefusedWithAClearMessageAndChangesNothing) {
  Physics2D::SetLayerCollision(3, 4, false);
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"{ nope", "physics.json: not valid JSON"},
      {"[1, 2]", "physics.json: expected an object, found an array"},
      {R"({"gravity": [0]})", "physics.json: gravity: expected [x, y]"},
      {R"({"gravity": [0, "down"]})", "physics.json: gravity: expected [x, y] of finite numbers"},
      {R"({"gravity": [0, 1e300]})", "physics.json: gravity: number out of range"},
      {R"({"gravity": [0, 1e400]})", "physics.json: not valid JSON"},
      {R"({"ignore": [[7, 10000000000000000000]]})", "physics.json: ignore[0]: layer 10000000000000000000 is outside 0..31"},
      {R"({"ignore": [[7, 32]]})", "physics.json: ignore[0]: layer 32 is outside 0..31"},
      {R"({"ignore": [[7, 9], [7]]})", "physics.json: ignore[1]: expected a pair of layers [a, b]"},
      {R"({"ignore": [[7, 1.5]]})", "physics.json: ignore[0]: expected a whole layer number, found 1.5"},
      {R"({"ignore": {"7": 9}})", "physics.json: ignore: expected an array of [a, b] pairs, found an object"},
      {R"({"meetOnly": {"enemy": [9]}})", "physics.json: meetOnly.enemy: \"enemy\" is not a layer number"},
      {R"({"meetOnly": {"8": 9}})", "physics.json: meetOnly.8: expected an array of layers, found an integer"},
      {R"({"meetOnly": {"8": [-1]}})", "physics.json: meetOnly.8[0]: layer -1 is outside 0..31"},
      {R"({"gravity": [0, -5], "layers": {}})", "physics.json: unknown field \"layers\""},
  };
  for (auto& [json, message] : cases) {
    try {
      Physics2D::LoadLayerMatrixFromString(json, "physics.json");
      ADD_FAILURE() << "accepted " << json;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(Physics2D::LoadLayerMatrix("/nonexistent/physics.json"), DataError);
  EXPECT_FALSE(Physics2D::GetLayerCollision(3, 4));
  EXPECT_EQ(Physics2D::Gravity(), Physics2D::DEFAULT_GRAVITY);
}

TEST_F(PhysicsTest, ComponentsLoadFromDataAndCopyWithClones) {
  RegisterPhysicsComponents();
  auto tree = AssetLoader::BuildTreeFromString(R"({
    "name": "enemy", "layer": 9,
    "components": [
      { "type": "Rigidbody2D", "bodyType": 1, "gravityScale": 0.8, "mass": 2, "linearDrag": 0.5 },
      { "type": "BoxCollider2D", "size": [0.6, 1.2], "offset": [0.1, -0.2], "isTrigger": true }
    ] })", "enemy.json");
  Node* copy = Node::Clone(tree.get());
  for (Node* n : {tree.get(), copy}) {
    auto* rb = n->GetComponent<Rigidbody2D>();
    auto* box = n->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(rb && box);
    EXPECT_EQ(rb->BodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(rb->GravityScale(), 0.8f);
    EXPECT_FLOAT_EQ(rb->Mass(), 2);
    EXPECT_FLOAT_EQ(rb->LinearDrag(), 0.5f);
    EXPECT_EQ(box->Size(), Vec2(0.6f, 1.2f));
    EXPECT_EQ(box->Offset(), Vec2(0.1f, -0.2f));
    EXPECT_TRUE(box->IsTrigger());
  }
  EXPECT_EQ(copy->GetComponent<BoxCollider2D>()->AttachedRigidbody(), copy->GetComponent<Rigidbody2D>());

  const std::vector<std::pair<const char*, const char*>> bad = {
      {R"({"type": "Rigidbody2D", "bodyType": 3})", "bad.json: x: Rigidbody2D.bodyType: expected 0 (dynamic), 1 (kinematic) or 2 (static), found 3"},
      {R"({"type": "Rigidbody2D", "mass": 0})", "bad.json: x: Rigidbody2D.mass: must be above 0"},
  };
  for (auto& [component, message] : bad) {
    std::string json = std::string(R"({"name": "x", "components": [)") + component + "]}";
    try {
      AssetLoader::BuildTreeFromString(json, "bad.json");
      ADD_FAILURE() << "accepted " << component;
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
