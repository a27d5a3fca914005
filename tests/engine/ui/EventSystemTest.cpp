#include "UiTestKit.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"

namespace uitest {
namespace {

class EventSystemTest : public UiTest {};

TEST_F(EventSystemTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  int a = 0, b = 0;
  Button* left = MakeButton("A", {-200, 0}, {200, 200}, &a);
  MakeButton("B", {200, 0}, {200, 200}, &b);
  App::Step(1);
  Tap(Screen({-200, 0}));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);

  // Pressed on A, released on B: neither clicks.
  Input::InjectPointerDown(Screen({-200, 0}));
  App::Step(1);
  EXPECT_TRUE(left->IsPressed());
  Input::InjectPointerMove(Screen({200, 0}));
  App::Step(1);
  Input::InjectPointerUp(Screen({200, 0}));
  App::Step(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(left->IsPressed());

  // Released on A after wandering off and back: a click.
  Input::InjectPointerDown(Screen({-200, 0}));
  App::Step(1);
  Input::InjectPointerMove(Screen({-250, 50}));
  App::Step(1);
  Input::InjectPointerUp(Screen({-220, 20}));
  App::Step(1);
  EXPECT_EQ(a, 2);
}

TEST_F(EventSystemTest, TopmostElementTakesTheHit) {
  int under = 0, over = 0;
  MakeButton("Under", {0, 0}, {400, 400}, &under);
  MakeButton("Over", {0, 0}, {200, 200}, &over);  // later sibling: drawn on top
  App::Step(1);
  Tap(Screen({0, 0}));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  Tap(Screen({150, 150}));  // outside the small one
  EXPECT_EQ(under, 1);

  // A canvas of higher sort order is above, whatever the hierarchy says.
  Node* top = Node::Create("Top");
  top->AddComponent<RectTransform>();
  top->AddComponent<Canvas>()->sortOrder = 10;
  int onTop = 0;
  MakeButton("OnTop", {0, 0}, {100, 100}, &onTop, top);
  App::Step(1);
  Tap(Screen({0, 0}));
  EXPECT_EQ(onTop, 1);
  EXPECT_EQ(over, 1);
}

TEST_F(EventSystemTest, BlockersGroupsAndInactiveNodes) {
  int clicks = 0;
  Button* button = MakeButton("Button", {0, 0}, {300, 300}, &clicks);
  // A full-screen, fully transparent blocker above the button in its own group.
  Image* mask = Box("Mask", {0, 0}, {2000, 3000});
  mask->color = Color::Clear();
  auto* group = mask->GetNode()->AddComponent<CanvasGroup>();
  App::Step(1);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 0) << "an invisible blocker still takes the touch";
  EXPECT_TRUE(EventSystem::Raycast(Screen({0, 0})) == mask->GetNode());

  group->blocksRaycasts = false;
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 1) << "a group that does not block lets it through";

  group->blocksRaycasts = true;
  mask->GetNode()->SetActive(false);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 2) << "an inactive blocker is not there";

  mask->raycastTarget = false;
  mask->GetNode()->SetActive(true);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 3) << "a graphic that is no raycast target is not hit";

  // A non-interactable button takes the touch but does nothing and is not selected.
  button->SetInteractable(false);
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);
  EXPECT_FALSE(button->Click());

  // Nor does an interactable one inside a group that is not.
  button->SetInteractable(true);
  auto* parentGroup = canvasNode->AddComponent<CanvasGroup>();
  parentGroup->interactable = false;
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 3);
  parentGroup->interactable = true;
  Tap(Screen({0, 0}));
  EXPECT_EQ(clicks, 4);
}

TEST_F(EventSystemTest, DisabledLookDimsTheButtonAndItsLabel) {
  Button* button = MakeButton("Button", {0, 0}, {300, 300}, nullptr);
  Image* icon = Box("Icon", {0, 0}, {50, 50}, button->GetNode());
  App::Step(1);
  EXPECT_EQ(icon->Tint(), Color::White());
  button->SetInteractable(false);
  App::Step(1);
  EXPECT_EQ(button->GetComponent<Image>()->Tint(), button->disabledColor);
  EXPECT_EQ(icon->Tint(), button->disabledColor);
}

TEST_F(EventSystemTest, SelectionTellsATouchThatBeganOverUi) {
  int clicks = 0;
  Button* hold = MakeButton("Dive", {0, -600}, {300, 300}, &clicks);
  Image* label = Box("Panel", {0, 400}, {300, 300});  // UI, but nothing to press
  (void)label;
  int pressed = 0, released = 0;
  hold->AddPressHandler([&] { ++pressed; });
  hold->AddReleaseHandler([&] { ++released; });
  App::Step(1);

  // The frame a touch begins on a button, the button is selected (the game reads this then).
  Input::InjectPointerDown(Screen({0, -600}));
  App::Step(1);
  EXPECT_EQ(EventSystem::CurrentSelected(), hold->GetNode());
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 0);
  App::Step(10);  // held
  EXPECT_TRUE(hold->IsPressed());
  Input::InjectPointerUp(Screen({0, -600}));
  App::Step(1);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(clicks, 1);

  // A touch on the play field clears the selection; one over a plain panel does too, though
  // the pointer is over UI.
  Input::InjectPointerDown(Screen({300, 0}));
  App::Step(1);
  EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  Input::InjectPointerUp(Screen({300, 0}));
  App::Step(1);
  Input::InjectPointerDown(Screen({0, 400}));
  App::Step(1);
  EXPECT_EQ(EventSystem::CurrentSelected(), nullptr);
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  EXPECT_TRUE(EventSystem::PressBeganOverUI(0));
  Input::InjectPointerUp(Screen({0, 400}));
  App::Step(1);
}

TEST_F(EventSystemTest, AHeldButtonThatDisappearsIsReleased) {
  Button* hold = MakeButton("Dive", {0, 0}, {300, 300}, nullptr);
  int released = 0;
  hold->AddReleaseHandler([&] { ++released; });
  App::Step(1);
  Input::InjectPointerDown(Screen({0, 0}));
  App::Step(2);
  hold->GetNode()->SetActive(false);
  EXPECT_EQ(released, 1);
  Input::InjectPointerUp(Screen({0, 0}));
  App::Step(1);
  EXPECT_EQ(released, 1);
}

TEST_F(EventSystemTest, ScriptClickByNodeGoesThroughTheSameChecks) {
  int clicks = 0;
  Button* b = MakeButton("Play", {0, 0}, {200, 200}, &clicks);
  Image* label = Box("Label", {0, 0}, {100, 50}, b->GetNode());
  App::Step(1);
  EXPECT_TRUE(EventSystem::Click(label->GetNode())) << "a click on a part of the button is the button's";
  EXPECT_EQ(clicks, 1);
  b->SetInteractable(false);
  EXPECT_FALSE(EventSystem::Click(b->GetNode()));
  b->SetInteractable(true);
  b->GetNode()->SetActive(false);
  EXPECT_FALSE(EventSystem::Click(b->GetNode()));
  EXPECT_FALSE(EventSystem::Click(Box("Plain", {0, 0}, {10, 10})->GetNode()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, HandlersReplacedFromCodeLeaveAuthoredOnesAlone) {
  Button* b = MakeButton("Yes", {0, 0}, {200, 200}, nullptr);
  std::vector<std::string> order;
  b->AddAuthoredClick([&] { order.push_back("close"); });
  b->AddClickHandler([&] { order.push_back("old"); });
  b->SetClickHandler([&] { order.push_back("new"); });
  App::Step(1);
  Tap(Screen({0, 0}));
  EXPECT_EQ(order, (std::vector<std::string>{"new", "close"}));
  b->ClearClickHandlers();
  Tap(Screen({0, 0}));
  EXPECT_EQ(order.back(), "close");
  EXPECT_EQ(order.size(), 3u);
}

TEST_F(EventSystemTest, DraggingAListCancelsTheRowPressAndClipsHiddenRows) {
  // A 400-high viewport with a content of ten 100-high rows, the first at the top.
  RectTransform* view = Rect("View", {0, 0}, {400, 400});
  auto* scroll = view->GetNode()->AddComponent<ScrollView>();
  RectTransform* content = Rect("Content", {0, 0}, {400, 1000}, view->GetNode(), {0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 1000});
  content->SetAnchoredPosition({0, 0});
  scroll->content = content;
  scroll->movementType = ScrollView::Movement::Clamped;
  scroll->inertia = false;
  int rowClicks[10] = {};
  for (int i = 0; i < 10; ++i) {
    Button* row = MakeButton("Row" + std::to_string(i), {0, -50.0f - 100 * i}, {400, 100}, &rowClicks[i], content->GetNode());
    auto* rt = row->GetComponent<RectTransform>();
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetAnchoredPosition({0, -50.0f - 100 * i});
  }
  App::Step(1);
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 1, 1e-4f);

  // Row 4 is below the viewport: clipped, so a tap there reaches nothing of the list.
  EXPECT_EQ(EventSystem::Raycast(Screen({0, -250})), nullptr);
  Tap(Screen({0, 150}));
  EXPECT_EQ(rowClicks[0], 1);

  // Drag up by 300 units from row 1: the list moves, row 1 is not clicked.
  Input::InjectPointerDown(Screen({0, 50}));
  App::Step(1);
  for (int k = 1; k <= 6; ++k) {
    Input::InjectPointerMove(Screen({0, 50.0f + 50 * k}));
    App::Step(1);
  }
  Input::InjectPointerUp(Screen({0, 350}));
  App::Step(1);
  EXPECT_EQ(rowClicks[1], 0);
  EXPECT_NEAR(content->GetAnchoredPosition().y, 300, 0.5f);
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 0.5f, 1e-3f);
  // Now rows 5 and 6 show in the lower half of the viewport and can be tapped.
  Tap(Screen({0, -50}));
  Tap(Screen({0, -150}));
  EXPECT_EQ(rowClicks[5], 1);
  EXPECT_EQ(rowClicks[6], 1);

  // Clamped at the end; the wheel scrolls back up.
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->GetAnchoredPosition().y, 600, 0.5f);
  EventSystem::Scroll(Screen({0, 0}), 2);
  EXPECT_NEAR(content->GetAnchoredPosition().y, 600 - 2 * scroll->scrollSensitivity, 0.5f);
  EventSystem::Scroll(Screen({0, 0}), 100);
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 1, 1e-4f);
}

TEST_F(EventSystemTest, AHundredRowListLaysOutAndScrollsToEitherEnd) {
  // The rank screen's shape: rows copied from a template into a stacked, self-sizing content.
  RectTransform* view = Rect("View", {0, 0}, {800, 1200});
  auto* scroll = view->GetNode()->AddComponent<ScrollView>();
  RectTransform* content = Rect("Content", {0, 0}, {0, 0}, view->GetNode(), {0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetAnchoredPosition({0, 0});
  content->GetNode()->AddComponent<VerticalLayoutGroup>()->controlChildWidth = true;
  content->GetNode()->AddComponent<ContentSizeFitter>();
  scroll->content = content;
  std::vector<int> clicks(100, 0);
  Button* first = MakeButton("0", {0, 0}, {800, 120}, &clicks[0], content->GetNode());
  for (int i = 1; i < 100; ++i) {
    Node* row = Node::Clone(first->GetNode(), content->GetNode());
    row->SetName(std::to_string(i));
    row->GetComponent<Button>()->AddClickHandler([&clicks, i] { ++clicks[size_t(i)]; });
  }
  App::Step(1);
  EXPECT_NEAR(content->Size().y, 12000, 1e-2f);
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 1, 1e-4f);
  Tap(Screen({0, 600 - 60}));
  EXPECT_EQ(clicks[0], 1);
  scroll->SetVerticalNormalizedPosition(0);
  App::Step(1);
  Tap(Screen({0, -600 + 60}));
  EXPECT_EQ(clicks[99], 1);
  Tap(Screen({0, -600 + 180}));
  EXPECT_EQ(clicks[98], 1);
}

TEST_F(EventSystemTest, ElasticListSpringsBackAndAFlingCoasts) {
  RectTransform* view = Rect("View", {0, 0}, {400, 400});
  auto* scroll = view->GetNode()->AddComponent<ScrollView>();
  RectTransform* content = Rect("Content", {0, 0}, {0, 2000}, view->GetNode(), {0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  content->SetAnchoredPosition({0, 0});
  scroll->content = content;
  Box("Bg", {0, 0}, {400, 400}, view->GetNode())->GetNode()->SetAsFirstSibling();
  App::Step(1);

  // Pulled down past the top: it follows less than the finger, then springs back.
  Input::InjectPointerDown(Screen({0, 0}));
  App::Step(1);
  for (int k = 1; k <= 4; ++k) {
    Input::InjectPointerMove(Screen({0, -50.0f * k}));
    App::Step(1);
  }
  float pulled = content->GetAnchoredPosition().y;
  EXPECT_LT(pulled, -20);
  EXPECT_GT(pulled, -200);
  Input::InjectPointerUp(Screen({0, -200}));
  App::Step(60);
  EXPECT_NEAR(content->GetAnchoredPosition().y, 0, 1.0f);

  // A quick upward fling keeps the list moving after the finger lifts, slowing to a stop.
  Input::InjectPointerDown(Screen({0, -150}));
  App::Step(1);
  for (int k = 1; k <= 3; ++k) {
    Input::InjectPointerMove(Screen({0, -150.0f + 60 * k}));
    App::Step(1);
  }
  Input::InjectPointerUp(Screen({0, 30}));
  App::Step(1);
  float released = content->GetAnchoredPosition().y;
  App::Step(10);
  float coasting = content->GetAnchoredPosition().y;
  EXPECT_GT(coasting, released + 20);
  App::Step(300);
  float rest = content->GetAnchoredPosition().y;
  App::Step(10);
  EXPECT_NEAR(content->GetAnchoredPosition().y, rest, 0.01f);
  EXPECT_LE(rest, 1600 + 1.0f) << "never past the bottom once it settles";
}

}  // namespace
}  // namespace uitest
