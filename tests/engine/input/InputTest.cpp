#include <gtest/gtest.h>

#include "bench/common/AllocCounter.h"
#include "engine/core/App.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App::Reset();
    RegisterInputSystem();
  }
  void TearDown() override { App::Reset(); }
};

TEST_F(InputTest, APointerGoesThroughItsPhasesOnePerFrame) {
  struct Step {
    const char* inject;  // d: down, m: move, u: up, "": nothing
    Vec2 pos;
    int count;
    TouchPhase phase;
    Vec2 delta;
  };
  const Step steps[] = {
      {"", {}, 0, TouchPhase::Began, {}},
      {"d", {100, 200}, 1, TouchPhase::Began, {0, 0}},
      {"m", {130, 190}, 1, TouchPhase::Moved, {30, -10}},
      {"", {}, 1, TouchPhase::Stationary, {0, 0}},
      {"m", {130, 190}, 1, TouchPhase::Stationary, {0, 0}},  // a move to where it is: no motion
      {"m", {120, 150}, 1, TouchPhase::Moved, {-10, -40}},
      {"u", {125, 150}, 1, TouchPhase::Ended, {5, 0}},
      {"", {}, 0, TouchPhase::Began, {}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(frame++);
    std::string i = s.inject;
    if (i == "d") Input::InjectPointerDown(s.pos);
    if (i == "m") Input::InjectPointerMove(s.pos);
    if (i == "u") Input::InjectPointerUp(s.pos);
    App::Step();
    ASSERT_EQ(Input::TouchCount(), s.count);
    if (s.count == 0) continue;
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, s.phase);
    EXPECT_EQ(t.deltaPosition, s.delta);
    EXPECT_EQ(t.fingerId, 0);
    if (!i.empty()) {
      EXPECT_EQ(t.position, s.pos);
    }
  }
  EXPECT_EQ(Input::MousePosition(), (Vec2{125, 150}));
}

TEST_F(InputTest, ATapWithinOneFrameStillBeginsThenEnds) {
  Input::InjectPointerDown({10, 10});
  Input::InjectPointerMove({14, 10});
  Input::InjectPointerUp({20, 10});
  Input::InjectKey(SDLK_SPACE, true);  // queued behind the release: keeps its order
  App::Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{14, 10}));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetKey(SDLK_SPACE));
  App::Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{6, 0}));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Input::GetKeyDown(SDLK_SPACE));
  App::Step();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, FingersTakeTheLowestFreeId) {
  Input::InjectFingerDown(7001, {1, 1});
  Input::InjectFingerDown(7002, {2, 2});
  App::Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  Input::InjectFingerUp(7001, {1, 1});
  Input::InjectFingerMove(7002, {3, 2});
  App::Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  Input::InjectPointerDown({5, 5});  // the mouse is a finger too, and takes the freed id
  App::Step();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Began);  // out of range: an empty touch
}

TEST_F(InputTest, KeysWheelAndTextLastOneFrame) {
  Input::InjectKey(SDLK_LEFT, true);
  Input::InjectWheel(1.5f);
  Input::InjectWheel(-0.5f);
  Input::InjectText("钻");
  App::Step();
  EXPECT_TRUE(Input::GetKeyDown(SDLK_LEFT));
  EXPECT_TRUE(Input::GetKey(SDLK_LEFT));
  EXPECT_FALSE(Input::GetKeyUp(SDLK_LEFT));
  EXPECT_FLOAT_EQ(Input::MouseWheel(), 1.0f);
  EXPECT_EQ(Input::TextInput(), "钻");
  Input::InjectKey(SDLK_LEFT, true);  // held: no second press
  App::Step();
  EXPECT_FALSE(Input::GetKeyDown(SDLK_LEFT));
  EXPECT_TRUE(Input::GetKey(SDLK_LEFT));
  EXPECT_FLOAT_EQ(Input::MouseWheel(), 0);
  EXPECT_EQ(Input::TextInput(), "");
  Input::InjectKey(SDLK_LEFT, false);
  App::Step();
  EXPECT_TRUE(Input::GetKeyUp(SDLK_LEFT));
  EXPECT_FALSE(Input::GetKey(SDLK_LEFT));
  App::Step();
  EXPECT_FALSE(Input::GetKeyUp(SDLK_LEFT));
}

TEST_F(InputTest, ResetForgetsEverything) {
  Input::InjectPointerDown({1, 1});
  Input::InjectKey(SDLK_a, true);
  App::Step();
  Input::InjectPointerMove({9, 9});
  App::Reset();
  RegisterInputSystem();
  RegisterInputSystem();  // twice: still one input step per frame
  Input::InjectKey(SDLK_b, true);
  Input::InjectKey(SDLK_b, false);
  Input::InjectKey(SDLK_b, true);
  App::Step();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetKey(SDLK_a));
  EXPECT_TRUE(Input::GetKey(SDLK_b));
  App::Step();
  EXPECT_FALSE(Input::GetKeyDown(SDLK_b));  // a doubled step would have eaten the press a frame early
}

// Scripts, bots and the desktop keys inject into every frame of a run: once the lists have their
// room, a frame of pointer, finger and key traffic allocates nothing.
TEST_F(InputTest, SteadyInputAllocatesNothing) {
  auto frame = [](int i) {
    float x = float(i % 50);
    switch (i % 4) {
      case 0: Input::InjectPointerDown({x, 10}); break;
      case 1: Input::InjectPointerMove({x + 3, 12}); break;
      case 2: Input::InjectPointerUp({x + 4, 12}); break;
      default: break;
    }
    if (i % 2 == 0) Input::InjectFingerDown(7001, {x, 40});
    else Input::InjectFingerUp(7001, {x, 40});
    Input::InjectKey(i % 3 == 0 ? SDLK_LEFT : SDLK_SPACE, i % 2 == 0);
    App::Step();
  };
  for (int i = 0; i < 60; ++i) frame(i);
  const auto before = bench::AllocationCount();
  for (int i = 60; i < 600; ++i) frame(i);
  EXPECT_EQ(bench::AllocationCount() - before, 0u);
}

}  // namespace
