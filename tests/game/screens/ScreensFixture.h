#pragma once
#include <cmath>
#include <functional>
#include <string>

#include "../app/GameFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiAction.h"
#include "src/screens/MessageCanvas.h"
#include "src/services/SDKManager.h"

// An advert service that has a video whenever `ready` says so and reports a reward only when the
// test calls `pending`.
class TestAdverts : public SDKManager {
 public:
  bool ready = true;
  std::function<void(bool)> pending;
  int shown = 0;
  bool IsReadyAD() override { return ready; }
  void ShowAD(ADTiming, std::function<void(bool)> done) override {
    ++shown;
    pending = std::move(done);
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
  }
  void TearDown() override {
    SDKManager::Instance = nullptr;
    engine::RenderSystem::SetDrawEveryFrame(true);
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
  // An advert service kept across loads, as the game's own is.
  TestAdverts* InstallAdverts(bool ready = true) {
    engine::Node* n = engine::Node::Create("Adverts");
    n->DontDestroyOnLoad();
    auto* a = n->AddComponent<TestAdverts>();
    a->ready = ready;
    SDKManager::Instance = a;
    return a;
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
