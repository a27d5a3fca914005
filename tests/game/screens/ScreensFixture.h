#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "../app/GameFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAction.h"
#include "src/screens/MessageCanvas.h"
#include "src/services/SDKManager.h"

// An advert service behind the game's gateway: it has a video whenever `ready` says so and
// reports a reward only when the test calls `Reward` (the gateway calls back in the next frame).
class TestAdverts : public AdProvider {
 public:
  bool ready = true;
  int shown = 0;
  AdHandlers handlers;
  void Init(const std::string&, AdHandlers h) override { handlers = std::move(h); }
  bool IsRewardedVideoAvailable() override { return ready; }
  void ShowRewardedVideo(const std::string&) override { ++shown; }
  void Reward() {
    handlers.Rewarded(SDKManager::REWARDID);
    handlers.Closed(SDKManager::REWARDID);
  }
};

// The real program on the shipped data, started as a player starts it, for the screens around
// the runs.
class ScreensTest : public GameTest {
 protected:
  // Frames are drawn only where a test captures one, as in a headless run.
  void SetUp() override {
    GameTest::SetUp();
    engine::RenderSystem::SetDrawEveryFrame(false);
    engine::Graphics::SetBeforeCapture([] { engine::RenderSystem::RenderFrame(); });
  }
  void TearDown() override {
    SDKManager::Instance = nullptr;
    engine::RenderSystem::SetDrawEveryFrame(true);
    engine::Graphics::SetBeforeCapture(nullptr);
    GameTest::TearDown();
  }

  // Starts from the first scene with this save file and steps into the menu.
  void StartAtMenu(const std::string& save = "SET_L,0\n") {
    WriteSave(save);
    engine::SceneManager::LoadSceneNow(0);
    ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Menu"; }));
    Step(2);
    overlay = MessageCanvas::Instance;
    ASSERT_NE(overlay, nullptr);
  }
  // A save with a language, the tutorial done, 10 diamonds and today's tasks fixed: three that
  // the runs of a test cannot finish by chance.
  static constexpr const char* SAVE =
      "SET_L,0\nGUILD0,1\nDIAMOND,10\nDAY,999999999\nLOOT,5&0\n"
      "TASK,Task_Spider|0|0&Task_Jumper|0|0&Task_Big|0|0\n";
  // A Classic run whose level has begun with nothing offered (no advert, too few diamonds).
  void StartInRun(const std::string& save = SAVE) {
    StartAtMenu(save);
    Program::StartRunDirectly("classic");
    ASSERT_TRUE(StepUntil([] { return ActiveScene() == "Game"; }));
    Seconds(1.5f);
  }
  // The game's own gateway (on the first scene) with the test's advert service.
  TestAdverts* InstallAdverts(bool ready = true) {
    auto a = std::make_unique<TestAdverts>();
    a->ready = ready;
    TestAdverts* raw = a.get();
    SDKManager::Instance->SetProvider(std::move(a));
    return raw;
  }

  void Step(int frames = 1) { engine::App::Step(frames); }
  void Seconds(float s) { Step(int(std::lround(s * 60.0f))); }

  static engine::Node* Find(const std::string& path) { return engine::UiAction::FindPath(path); }
  static bool Shown(const std::string& path) {
    engine::Node* n = Find(path);
    return n && n->ActiveInHierarchy();
  }
  static std::string TextAt(const std::string& path) {
    engine::Node* n = Find(path);
    auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
    return t ? t->GetText() : "<no label at " + path + ">";
  }
  static std::string Text(const engine::Text* t) { return t ? t->GetText() : "<none>"; }

  MessageCanvas* overlay = nullptr;
};
