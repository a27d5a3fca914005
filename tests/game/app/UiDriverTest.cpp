/*
 * Clicks buttons by node path on a small canvas, drawn by the software renderer at 540 by 960, and
 * checks that a click either reaches the button's handler or returns a text saying why not. The
 * fixture resets the engine and builds the canvas root, and Box and MakeButton hang nodes under
 * it. The refusals share one button and run as a chain, each starting from what the one before
 * left behind.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "src/app/Program.h"
#include "src/app/UiDriver.h"

namespace {

using engine::Node;

class UiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::App::Reset();
    ASSERT_TRUE(engine::Graphics::InitSoftware(540, 960));
    Program::RegisterTypes();
    root = Node::Create("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
  }
  void TearDown() override {
    engine::App::Reset();
    engine::Graphics::Shutdown();
  }
  // Without a parent the box goes under the canvas root. Being a raycast target is what lets a
  // plain box take a press, or stand in the way of one.
  Node* Box(const char* name, engine::Vec2 pos, engine::Vec2 size, Node* parent = nullptr) {
    Node* n = Node::Create(name, parent ? parent : root);
    auto* rt = n->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    n->AddComponent<engine::Image>()->raycastTarget = true;
    return n;
  }
  // The handler keeps the pointer to the counter, so the counter has to live as long as the button
  // can be clicked.
  engine::Button* MakeButton(const char* name, engine::Vec2 pos, int* clicks) {
    Node* n = Box(name, pos, {300, 150});
    auto* b = n->AddComponent<engine::Button>();
    b->AddClickHandler([clicks] { ++*clicks; });
    Box("Label", {0, 0}, {200, 80}, n);  // a part of the button takes the press for it
    return b;
  }
  Node* root = nullptr;
};

TEST_F(UiDriverTest, AClickPressesTheButtonAsAFingerWouldOrSaysWhyNot) {
  int play = 0, other = 0;
  engine::Button* b = MakeButton("Play", {0, -300}, &play);
  MakeButton("Other", {0, 300}, &other);
  engine::App::Step(1);

  EXPECT_EQ(UiDriver::Click("Canvas/Play"), "");
  EXPECT_EQ(play, 1);
  EXPECT_EQ(other, 0);

  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* path;
    const char* error;
  };
  // Filled by the "covered" case and switched off by the one after it, so those two cannot change
  // places.
  Node* cover = nullptr;
  // An arrangement first undoes the previous obstacle where that would hide its own: "hidden"
  // makes the button interactable again, and "covered" shows it again.
  const Case cases[] = {
      {"no such node", [] {}, "Canvas/Nope", "no node at"},
      {"no button there", [] {}, "Canvas", "has no button"},
      {"disabled", [&] { b->interactable = false; }, "Canvas/Play", "cannot be pressed now"},
      {"hidden", [&] { b->interactable = true; b->GetNode()->SetActive(false); }, "Canvas/Play", "not showing"},
      {"covered by a later sibling", [&] {
         b->GetNode()->SetActive(true);
         cover = Box("Blocker", {0, -300}, {600, 400});
       }, "Canvas/Play", "covered by \"Blocker\""},
      {"off the screen", [&] {
         cover->SetActive(false);
         engine::RectTransform::Of(b->GetNode())->SetAnchoredPosition({0, -3000});
       }, "Canvas/Play", "off the screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    engine::App::Step(1);
    std::string err = UiDriver::Click(c.path);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
  // The count is still the 1 from the successful click at the top.
  EXPECT_EQ(play, 1) << "no failed click reached the button";
}

}  // namespace
