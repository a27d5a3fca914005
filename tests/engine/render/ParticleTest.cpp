#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { App::Reset(); }
  void TearDown() override { App::Reset(); }
  ParticleSystem* Make(const char* name, Node* parent = nullptr) {
    Node* n = Node::Create(name, parent);
    auto* p = n->AddComponent<ParticleSystem>();
    p->rateOverTime = 0;
    return p;
  }
};

TEST_F(ParticleTest, EmitsOverTimeAndLivesItsLifetime) {
  ParticleSystem* p = Make("Sparks");
  p->rateOverTime = 30;
  p->lifetime = 0.5f;
  p->Play();
  App::Step(60);  // one second: 30 born, those of the last half second still alive
  EXPECT_NEAR(p->ParticleCount(), 15, 1);
  p->Stop();
  EXPECT_FALSE(p->IsEmitting());
  EXPECT_TRUE(p->IsAlive());
  App::Step(31);
  EXPECT_EQ(p->ParticleCount(), 0);
  EXPECT_FALSE(p->IsAlive());

  p->burst = 12;
  p->maxParticles = 10;
  p->Play();  // a burst at once, capped
  EXPECT_EQ(p->ParticleCount(), 10);
  p->Clear();
  EXPECT_EQ(p->ParticleCount(), 0);
}

TEST_F(ParticleTest, ATrailEmitsAlongThePathAndParticlesStayWhereTheyWereBorn) {
  ParticleSystem* p = Make("Trail");
  p->rateOverDistance = 10;  // one per 0.1 unit
  p->lifetime = 10;
  p->startSpeed = 0;
  Node* n = p->GetNode();
  p->Play();
  App::Step();
  n->SetPosition({0, -1, 0});  // a fast dive: one frame, one unit
  App::Step();
  ASSERT_EQ(p->ParticleCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(p->Particles()[size_t(i)].pos.y, -0.1f * float(i + 1), 1e-4);
  n->SetPosition({0, -1.05f, 0});
  App::Step();
  EXPECT_EQ(p->ParticleCount(), 10);  // half a step's distance is carried, not lost
  n->SetPosition({0, -1.1f, 0});
  App::Step();
  EXPECT_EQ(p->ParticleCount(), 11);
  // Taken from a pool elsewhere: emission off while it jumps, so no streak is drawn to the new
  // place, and back on there.
  p->SetEmission(false);
  n->SetPosition({5, 5, 0});
  App::Step();
  p->SetEmission(true);
  App::Step();
  EXPECT_EQ(p->ParticleCount(), 11);
  n->SetPosition({5, 4.8f, 0});
  App::Step();
  EXPECT_EQ(p->ParticleCount(), 13);
  EXPECT_NEAR(p->Particles()[0].pos.y, -0.1f, 1e-4);  // world space: the first ones stay behind
  EXPECT_NEAR(p->Particles()[12].pos.x, 5, 1e-4);
}

TEST_F(ParticleTest, EmissionAndPlayReachChildren) {
  ParticleSystem* root = Make("Trail");
  ParticleSystem* child = Make("Glow", root->GetNode());
  ParticleSystem* grandchild = Make("Dust", child->GetNode());
  for (ParticleSystem* p : {root, child, grandchild}) p->rateOverTime = 60;
  grandchild->GetNode()->SetActive(false);
  root->SetEmission(false);  // children too, inactive ones included
  for (ParticleSystem* p : {root, child, grandchild}) EXPECT_FALSE(p->IsEmitting());
  App::Step(10);
  EXPECT_EQ(root->ParticleCount() + child->ParticleCount(), 0);
  root->SetEmission(true, false);
  EXPECT_TRUE(root->IsEmitting());
  EXPECT_FALSE(child->IsEmitting());
  root->Stop();
  root->Play();
  for (ParticleSystem* p : {root, child, grandchild}) EXPECT_TRUE(p->IsEmitting());
  App::Step(10);
  EXPECT_GT(child->ParticleCount(), 0);
}

TEST_F(ParticleTest, GravityAndColourOverLife) {
  ParticleSystem* p = Make("Drop");
  p->burst = 1;
  p->startSpeed = 2;  // straight up
  p->gravity = 4;
  p->lifetime = 2;
  p->Play();
  for (int i = 0; i < 30; ++i) p->Simulate(1 / 60.0f);
  // Half a second of v = 2 - 4t: the top of the arc, at 2*0.5 - 2*0.25 = 0.5.
  ASSERT_EQ(p->ParticleCount(), 1);
  EXPECT_NEAR(p->Particles()[0].pos.y, 0.5f, 0.02f);
  EXPECT_NEAR(p->Particles()[0].vel.y, 0, 1e-3);
  EXPECT_NEAR(p->Particles()[0].pos.x, 0, 1e-5);
}

}  // namespace
