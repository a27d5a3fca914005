/*
 * Drives views, pop-ups, back navigation and authored UiAction steps through a headless app, one
 * frame at a time. Fixture tests build nodes under the canvas, call Show, Hide or Back or inject a
 * tap or key, then read IsShown, the recorded notifications and the sent events. A frame is 1/60
 * s, so a 0.2 s animation takes 12 steps. Checks made with no step in between require the change
 * to happen inside the call itself. The last test needs no app: it feeds step strings straight to
 * the parser.
 */
#include "UiTestKit.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiAction.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"

namespace uitest {
namespace {

class NavigationTest : public UiTest {
 protected:
  template <class V = View>
  V* MakeView(const std::string& name, bool shown) {
    RectTransform* rt = Rect(name, {0, 0}, {800, 800});
    V* v = rt->GetNode()->template AddComponent<V>();
    v->showDuration = 0.2f;
    v->hideDuration = 0.2f;
    // An instant hide, done before a caller can attach listeners, so nothing of it reaches log.
    if (!shown) v->Hide(true);
    return v;
  }
  // Appends one entry to log for each of the four notifications, as the view sends them; name is
  // captured by copy because the listeners outlive the call.
  std::vector<std::string> Record(View* v, const std::string& name) {
    v->AddListener(View::Event::ShowStarted, [this, name] { log.push_back(name + " show"); });
    v->AddListener(View::Event::ShowFinished, [this, name] { log.push_back(name + " shown"); });
    v->AddListener(View::Event::HideStarted, [this, name] { log.push_back(name + " hide"); });
    v->AddListener(View::Event::HideFinished, [this, name] { log.push_back(name + " hidden"); });
    return {};
  }
  std::vector<std::string> log;
};

TEST_F(NavigationTest, ViewNotifiesShowAndHideAfterItsAnimation) {
  View* v = MakeView("Result", false);
  Record(v, "result");
  EXPECT_FALSE(v->GetNode()->ActiveSelf());
  v->Show();
  EXPECT_TRUE(v->GetNode()->ActiveSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"result show"}));
  App::Step(6);  // 0.1 s: half way, smaller and faded
  EXPECT_LT(v->GetComponent<CanvasGroup>()->alpha, 1.0f);
  App::Step(6);
  EXPECT_EQ(log.back(), "result shown");
  EXPECT_EQ(v->GetComponent<CanvasGroup>()->alpha, 1.0f);
  EXPECT_EQ(v->GetNode()->LocalScale(), Vec3(1, 1, 1));

  // The animation runs on real time: a paused game does not hold it.
  Time::TimeScale = 0;
  v->Hide();
  EXPECT_FALSE(v->GetComponent<CanvasGroup>()->interactable) << "nothing in a closing view can be pressed";
  App::Step(12);
  EXPECT_EQ(log.back(), "result hidden");
  EXPECT_FALSE(v->GetNode()->ActiveSelf());
  // Hiding blocked input through the group; it has to be given back at the end, or the view would
  // be dead the next time it shows.
  EXPECT_TRUE(v->GetComponent<CanvasGroup>()->interactable);
  Time::TimeScale = 1;

  log.clear();
  // The instant forms skip the animation but still send both halves of each pair, in order, before
  // the call returns.
  v->Show(true);
  v->Hide(true);
  EXPECT_EQ(log, (std::vector<std::string>{"result show", "result shown", "result hide", "result hidden"}));
}

TEST_F(NavigationTest, BackClosesTopPopupThenTopViewThenSendsTheRootEvent) {
  // The root's event is the last resort: it is sent once back finds nothing left that it may
  // close.
  canvasNode->AddComponent<UiRoot>()->backEvent = "Quit";
  std::vector<std::string> events;
  UiEvents::AddListener([&](const std::string& e) { events.push_back(e); });
  View* menu = MakeView("Menu", true);
  menu->closeOnBack = false;  // the base screen stays
  View* store = MakeView("Store", false);
  View* settings = MakeView("Settings", false);
  auto* pop = MakeView<PopupView>("Pop", false);
  auto* pop2 = MakeView<PopupView>("Pop2", false);
  // The order of these calls sets the order of closing: pop2, pop, settings, store. Pop-ups go
  // before plain views, and within each kind the latest shown goes first.
  store->Show(true);
  settings->Show(true);
  pop->Show(true);
  pop2->Show(true);
  ASSERT_EQ(UiNavigation::TopPopup(), pop2);

  UiNavigation::Back();
  // No frame has run since Back, so IsShown must turn false when the hide starts, not when its
  // animation ends.
  EXPECT_FALSE(pop2->IsShown());
  EXPECT_TRUE(pop->IsShown());
  UiNavigation::Back();
  EXPECT_FALSE(pop->IsShown());
  EXPECT_TRUE(settings->IsShown());
  UiNavigation::Back();
  EXPECT_FALSE(settings->IsShown()) << "the view shown last goes first";
  EXPECT_TRUE(store->IsShown());
  UiNavigation::SetBackEnabled(false);
  UiNavigation::Back();
  EXPECT_TRUE(store->IsShown()) << "back is off";
  UiNavigation::SetBackEnabled(true);
  // Escape is the back key on the desktop.
  Input::InjectKey(SDLK_ESCAPE, true);
  App::Step(1);
  Input::InjectKey(SDLK_ESCAPE, false);
  App::Step(1);
  EXPECT_FALSE(store->IsShown());
  EXPECT_TRUE(events.empty());
  // Only menu is left, and its closeOnBack is false, so this press goes through to the root and
  // sends Quit.
  UiNavigation::Back();
  EXPECT_TRUE(menu->IsShown());
  EXPECT_EQ(events, (std::vector<std::string>{"Quit"}));
}

TEST_F(NavigationTest, PopupBackdropDimsAndTakesEveryTouchOutsideTheDialog) {
  int behind = 0, inside = 0;
  // Spans x 200 to 400 and y 500 to 700 from the centre, clear of the dialog that ends at 250, so
  // only the backdrop can stop a tap on it.
  Button* under = MakeButton("Behind", {300, 600}, {200, 200}, &behind);
  under->GetComponent<Image>()->color = Color::White();
  // The dialog's own panel comes before the pop-up on its node; the backdrop still goes behind.
  RectTransform* rt = Rect("Pop", {0, 0}, {500, 500});
  rt->GetNode()->AddComponent<Image>()->color = Color::White();
  auto* pop = rt->GetNode()->AddComponent<PopupView>();
  pop->Hide(true);
  MakeButton("Ok", {0, -150}, {200, 100}, &inside, pop->GetNode());
  pop->Show(true);
  App::Step(1);
  EXPECT_GT(Pixel(Screen({0, 100})).r, 250) << "the dialog is not dimmed";
  int dimmed = Pixel(Screen({300, 600})).r;
  EXPECT_GT(dimmed, 60);
  EXPECT_LT(dimmed, 140) << "what is behind is dimmed";
  Tap(Screen({300, 600}));
  Tap(Screen({0, -150}));
  EXPECT_EQ(behind, 0);
  EXPECT_EQ(inside, 1);

  // Closing on a backdrop tap, when asked to: a tap on the dialog does not close it.
  pop->closeOnBackdrop = true;
  Tap(Screen({0, 100}));
  EXPECT_TRUE(pop->IsShown());
  Tap(Screen({-400, -700}));
  EXPECT_FALSE(pop->IsShown());
  // This pop-up has its default durations, as MakeView did not build it; 15 frames (0.25 s) let
  // the hide finish so that the backdrop no longer takes the tap.
  App::Step(15);
  Tap(Screen({300, 600}));
  EXPECT_EQ(behind, 1);
}

TEST_F(NavigationTest, AViewAuthoredInactiveShowsWhenAsked) {
  Node* n = Node::Create("Result", canvasNode);
  n->SetActive(false);
  n->AddComponent<RectTransform>();
  View* v = n->AddComponent<View>();
  Record(v, "result");
  EXPECT_FALSE(v->IsShown());
  v->Hide();
  EXPECT_TRUE(log.empty()) << "hiding a hidden view does nothing";
  v->Show(true);
  EXPECT_TRUE(n->ActiveSelf());
  EXPECT_TRUE(v->IsShown());
  EXPECT_EQ(log, (std::vector<std::string>{"result show", "result shown"}));
  EXPECT_EQ(UiNavigation::TopView(), v);
}

TEST_F(NavigationTest, StartStatesAndViewsSwitchedByHand) {
  // A view hidden at start, and one that shows itself (with notifications) when the scene starts.
  Node* a = Node::Create("A", canvasNode);
  a->SetActive(false);
  a->AddComponent<RectTransform>();
  a->AddComponent<View>()->startHidden = true;
  Node* b = Node::Create("B", canvasNode);
  b->SetActive(false);
  b->AddComponent<RectTransform>();
  View* vb = b->AddComponent<View>();
  vb->showOnStart = true;
  Record(vb, "b");
  a->SetActive(true);
  b->SetActive(true);
  EXPECT_FALSE(a->ActiveSelf());
  // showOnStart acts in the first frame, and Record was called before the node woke, so the first
  // entry is not missed.
  App::Step(1);
  EXPECT_EQ(log.front(), "b show");
  App::Step(20);
  EXPECT_EQ(log.back(), "b shown");
  EXPECT_EQ(UiNavigation::TopView(), vb);

  // Switched off by hand (an overlay hiding all its pieces): hidden, no longer closed by back.
  b->SetActive(false);
  EXPECT_FALSE(vb->IsShown());
  EXPECT_EQ(UiNavigation::TopView(), nullptr);
  b->SetActive(true);
  EXPECT_TRUE(vb->IsShown());
  EXPECT_EQ(log.back(), "b shown") << "no notifications for switching by hand";
}

TEST_F(NavigationTest, AuthoredStepsShowViewsAndLoadScenes) {
  // Two scenes; scene 1 is empty.
  int built = 0;
  // Game has build index 1, the number that the load step below uses; its builder only counts how
  // often the scene is built.
  SceneManager::SetBuildList({{"Menu", [](Scene&) {}}, {"Game", [&](Scene&) { ++built; }}});
  View* result = MakeView("Result", false);
  Button* open = MakeButton("Open", {0, -700}, {200, 100}, nullptr);
  // As the data loader does: fields filled before the node wakes.
  open->GetNode()->SetActive(false);
  auto* onClick = open->GetNode()->AddComponent<UiAction>();
  onClick->trigger = UiAction::Trigger::Click;
  onClick->steps = {"show Canvas/Result"};
  open->GetNode()->SetActive(true);
  App::Step(1);
  Tap(Screen({0, -700}));
  EXPECT_TRUE(result->IsShown());

  // A named event, a real-time wait (through a paused game), then a scene load.
  Node* nav = Node::Create("Nav", canvasNode);
  nav->SetActive(false);
  auto* onEvent = nav->AddComponent<UiAction>();
  onEvent->trigger = UiAction::Trigger::UiEvent;
  onEvent->eventName = "InitOver";
  // The hide runs within Send, then the wait holds back the load for 0.5 s, or 30 frames: nothing
  // is built after 20 and the scene is there after 40.
  onEvent->steps = {"hide Canvas/Result instant", "wait 0.5", "load 1"};
  nav->SetActive(true);
  Time::TimeScale = 0;
  UiEvents::Send("Other");
  App::Step(1);
  EXPECT_TRUE(result->IsShown());
  UiEvents::Send("InitOver");
  EXPECT_FALSE(result->IsShown());
  App::Step(20);
  EXPECT_EQ(built, 0);
  App::Step(20);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(SceneManager::Active().BuildIndex(), 1);
}

TEST_F(NavigationTest, ViewTriggersRunAfterTheViewIsGone) {
  View* result = MakeView("Result", false);
  auto* a = result->GetNode()->AddComponent<UiAction>();
  a->trigger = UiAction::Trigger::HideFinished;
  // The action sits on the node that the hide switches off, so its step has to run even though its
  // own node has just gone inactive.
  a->steps = {"event ResultClosed"};
  result->Show(true);
  std::vector<std::string> events;
  UiEvents::AddListener([&](const std::string& e) { events.push_back(e); });
  result->Hide(true);
  EXPECT_EQ(events, (std::vector<std::string>{"ResultClosed"}));
}

TEST_F(NavigationTest, ListenersOfANameAreCountedWhileTheyListen) {
  UiEvents::AddListener([](const std::string&) {});  // hears every name, answers none
  EXPECT_EQ(UiEvents::ListenerCount("OpenGuild"), 0);
  Node* nav = Node::Create("Nav", canvasNode);
  nav->SetActive(false);
  auto* a = nav->AddComponent<UiAction>();
  a->trigger = UiAction::Trigger::UiEvent;
  a->eventName = "OpenGuild";
  a->steps = {"back"};
  // The action listens only while its node is active: waking it brings the count to 1 and
  // switching it off takes it back to 0.
  nav->SetActive(true);
  int other = UiEvents::AddListener("OpenResult", [] {});
  EXPECT_EQ(UiEvents::ListenerCount("OpenGuild"), 1);
  EXPECT_EQ(UiEvents::ListenerCount("OpenResult"), 1);
  nav->SetActive(false);
  UiEvents::RemoveListener(other);
  EXPECT_EQ(UiEvents::ListenerCount("OpenGuild"), 0);
  EXPECT_EQ(UiEvents::ListenerCount("OpenResult"), 0);
}

// A step list whose last entry is wrong, and text that must occur in the error; step positions in
// it count from 1.
struct BadStep {
  std::vector<std::string> steps;
  const char* mentions;
};

TEST(UiActionSteps, BadStepsAreNamed) {
  const BadStep cases[] = {
      {{"show"}, "step 1 \"show\": needs a view path"},
      {{"back", "load x"}, "step 2 \"load x\": needs one number"},
      {{"load 1.5"}, "whole number"},
      {{"wait -1"}, "needs one number"},
      {{"show A quickly"}, "only \"instant\""},
      {{"jump A"}, "unknown step"},
      {{"back now"}, "takes nothing more"},
      {{"event"}, "needs an event name"},
  };
  for (const BadStep& c : cases) {
    std::vector<UiAction::Step> out;
    std::string error;
    EXPECT_FALSE(UiAction::ParseSteps(c.steps, out, error)) << c.steps.back();
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  std::vector<UiAction::Step> out;
  std::string error;
  // Spaces after event belong to the name, so Open Result stays one argument, while a trailing
  // instant on show becomes a flag and stays out of the path.
  ASSERT_TRUE(UiAction::ParseSteps({"show A/B instant", "wait 0.25", "event Open Result", "load 2", "back"}, out, error));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_TRUE(out[0].instant);
  EXPECT_EQ(out[0].arg, "A/B");
  EXPECT_FLOAT_EQ(out[1].number, 0.25f);
  EXPECT_EQ(out[2].arg, "Open Result");
  EXPECT_EQ(out[3].number, 2);
}

}  // namespace
}  // namespace uitest
