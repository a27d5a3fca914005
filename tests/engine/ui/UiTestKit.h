#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiTree.h"

namespace uitest {

using namespace engine;

// A headless app with the input step, the UI event system and the software renderer at a given
// window size; one overlay canvas at the reference resolution.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(540, 960); }
  void TearDown() override {
    App::Reset();
    Input::Reset();
    Graphics::Shutdown();
  }
  void Start(int w, int h) {
    App::Reset();
    Input::Reset();
    RegisterInputSystem();
    RegisterRenderSystem();
    RegisterUiSystem();
    RegisterUiComponents();
    ASSERT_TRUE(Graphics::InitSoftware(w, h));
    canvasNode = Node::Create("Canvas");
    canvasNode->SetLayer(5);
    canvasNode->AddComponent<RectTransform>();
    canvas = canvasNode->AddComponent<Canvas>();
  }

  // A rectangle under `parent` (the canvas when null), centred on its anchors by default.
  RectTransform* Rect(const std::string& name, Vec2 pos, Vec2 size, Node* parent = nullptr, Vec2 anchorMin = {0.5f, 0.5f},
                      Vec2 anchorMax = {0.5f, 0.5f}) {
    Node* n = Node::Create(name, parent ? parent : canvasNode);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  Image* Box(const std::string& name, Vec2 pos, Vec2 size, Node* parent = nullptr) {
    auto* rt = Rect(name, pos, size, parent);
    return rt->GetNode()->AddComponent<Image>();
  }
  Button* MakeButton(const std::string& name, Vec2 pos, Vec2 size, int* clicks, Node* parent = nullptr) {
    Image* img = Box(name, pos, size, parent);
    auto* b = img->GetNode()->AddComponent<Button>();
    if (clicks) b->AddClickHandler([clicks] { ++*clicks; });
    return b;
  }

  // Screen point (pixels, origin bottom-left) of a canvas point given from the canvas centre.
  Vec2 Screen(Vec2 canvasPoint) { return UiLocalToScreen(canvasNode, canvasPoint); }
  void Tap(Vec2 screen, int framesHeld = 1) {
    Input::InjectPointerDown(screen);
    App::Step(framesHeld);
    Input::InjectPointerUp(screen);
    App::Step(1);
  }

  struct Rgb {
    int r, g, b;
  };
  // A pixel of the last frame at a screen point (origin bottom-left).
  static Rgb Pixel(Vec2 screen) {
    SDL_Surface* s = Graphics::Capture();
    if (!s) return {-1, -1, -1};
    int x = int(screen.x), y = Graphics::Height() - 1 - int(screen.y);
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
    Rgb c{p[0], p[1], p[2]};
    SDL_FreeSurface(s);
    return c;
  }

  Node* canvasNode = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace uitest
