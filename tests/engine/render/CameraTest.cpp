/*
 * Checks an orthographic camera: conversion between world, screen and drawing coordinates, the
 * choice of the main camera, and the layer mask. The conversions need a screen size, so that test
 * starts software graphics first; the others only build nodes. Cameras are found through shared
 * engine state, which is why the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { App::Reset(); }
  // Also runs after tests that never started graphics, so Shutdown has to accept that.
  void TearDown() override {
    App::Reset();
    Graphics::Shutdown();
  }
};

struct CameraCase {
  int width, height;
  // Half the height of the view, in world units.
  float orthoSize;
};

class CameraConversion : public CameraTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(CameraConversion, MapsTheViewAndRoundTrips) {
  const CameraCase c = GetParam();
  ASSERT_TRUE(Graphics::InitSoftware(c.width, c.height));
  Node* n = Node::Create("Cam");
  // Off the origin, so a conversion that ignored the camera's position would fail.
  n->SetPosition({1.5f, -2, -10});
  Camera* cam = n->AddComponent<Camera>();
  cam->orthographicSize = c.orthoSize;

  // The camera's position is the screen's centre; the top edge is orthoSize above it, and the
  // horizontal extent follows the aspect.
  Vec3 centre = cam->WorldToScreenPoint({1.5f, -2, 0});
  EXPECT_NEAR(centre.x, c.width / 2.0f, 1e-3);
  EXPECT_NEAR(centre.y, c.height / 2.0f, 1e-3);
  // Screen z is the distance in front of the camera: 0 - (-10) = 10.
  EXPECT_NEAR(centre.z, 10, 1e-4);
  Vec3 topRight = cam->ScreenToWorldPoint({float(c.width), float(c.height), 10});
  EXPECT_NEAR(topRight.y, -2 + c.orthoSize, 1e-4);
  // For 540x960 and size 5 the half width is 5 * 540 / 960 = 2.8125, putting the right edge at
  // 4.3125.
  EXPECT_NEAR(topRight.x, 1.5f + c.orthoSize * c.width / float(c.height), 1e-4);
  EXPECT_NEAR(topRight.z, 0, 1e-5);
  Vec3 bottomLeft = cam->ScreenToWorldPoint({0, 0, 0});
  EXPECT_NEAR(bottomLeft.y, -2 - c.orthoSize, 1e-4);

  // Some of these points lie outside the view, so the conversions must not clamp to the screen.
  for (Vec3 w : {Vec3{0, 0, 0}, Vec3{-3.25f, 4.5f, 1}, Vec3{7, -6, 2.5f}}) {
    Vec3 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(w));
    EXPECT_NEAR(back.x, w.x, 1e-4);
    EXPECT_NEAR(back.y, w.y, 1e-4);
    EXPECT_NEAR(back.z, w.z, 1e-4);
  }
  // Drawing coordinates are the same point with y from the top.
  Vec2 d = cam->WorldToDraw({1.5f, -2 + c.orthoSize});
  EXPECT_NEAR(d.x, c.width / 2.0f, 1e-3);
  EXPECT_NEAR(d.y, 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CameraConversion,
                         ::testing::Values(CameraCase{540, 960, 5}, CameraCase{540, 960, 6.4f},
                                           CameraCase{1080, 1920, 5}, CameraCase{800, 600, 6.4f}));

TEST_F(CameraTest, MainIsTheFirstEnabledCameraByDepth) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* ui = Node::Create("UI")->AddComponent<Camera>();
  ui->depth = 5;
  // Created second but with the lower depth, so creation order alone cannot make it the main
  // camera.
  Camera* world = Node::Create("World")->AddComponent<Camera>();
  world->depth = -1;
  EXPECT_EQ(Camera::Main(), world);
  world->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), ui);
  world->SetEnabled(true);
  world->GetNode()->SetActive(false);
  EXPECT_EQ(Camera::Main(), ui);
  // The world camera's node is still inactive, so no candidate remains.
  Node::DestroyImmediate(ui->GetNode());
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, CullingMaskBits) {
  Camera* cam = Node::Create("Cam")->AddComponent<Camera>();
  EXPECT_TRUE(cam->Culls(0));
  EXPECT_TRUE(cam->Culls(31));
  cam->cullingMask = ~(1 << 5);
  EXPECT_FALSE(cam->Culls(5));
  EXPECT_TRUE(cam->Culls(4));
  EXPECT_TRUE(cam->Culls(31));
  // Layers outside 0 to 31 have no bit in the mask, and shifting a 32-bit value by them would be
  // undefined.
  EXPECT_FALSE(cam->Culls(32));
  EXPECT_FALSE(cam->Culls(-1));
}

}  // namespace
