/*
 * Runs Animators through small controllers and checks their state, the time within it, the events
 * they fire and what their clips write to nodes and sprites. The fixture registers clips and a
 * controller as assets and hangs an Animator on a new node; App::Step then moves it by frames of
 * 1/60 s, and Advance by a chosen time. The first step in a state samples its start, so n steps
 * play n - 1 frames, which is the arithmetic behind most expected times. After a change to a
 * controller's states, parameters, entry or transitions, the tests call Recompile before they rely
 * on it.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App::Reset();
    AssetDatabase::Clear();
  }
  void TearDown() override {
    App::Reset();
    AssetDatabase::Clear();
  }
  template <class T>
  T* Add(const std::string& name) {
    // The database takes ownership, so the returned pointer is for use only until the next Clear.
    auto a = std::make_unique<T>();
    a->Name = name;
    return static_cast<T*>(AssetDatabase::Add(std::move(a)));
  }
  AnimationClip* Clip(const std::string& name, float length, bool loop) {
    auto* c = Add<AnimationClip>(name);
    c->length = length;
    c->loop = loop;
    return c;
  }
  // Idle, Up (0.25 s, back to Idle at its end), Down (while the bool holds), Hurt (from anywhere).
  AnimatorController* Controller() {
    auto* c = Add<AnimatorController>("Player");
    c->states = {"Idle", "Up", "Down", "Hurt"};
    // Clips stand in the same order as the states. Later tests rely on this when they reach for
    // clips[1] as Up, clips[2] as Down and clips[3] as Hurt.
    c->clips = {Clip("Idle", 1, true), Clip("Up", 0.25f, false), Clip("Down", 1, true), Clip("Hurt", 0.5f, false)};
    c->triggers = {"Up", "Hurt"};
    c->bools = {"Down"};
    // The states stand before the colon and the conditions after it: a trigger, a bool, a bool
    // negated with "!", or "end" for the end of the clip. Up and Hurt name both a state and a
    // trigger, which do not clash.
    c->transitions = {"Any -> Hurt: Hurt", "Idle -> Up: Up",  "Up -> Idle",
                      "Idle -> Down: Down", "Down -> Idle: !Down", "Hurt -> Idle: end"};
    EXPECT_EQ(c->Problems(), "");
    return c;
  }
  Animator* MakeAnimator(AnimatorController* c) {
    Node* n = Node::Create("Player");
    auto* a = n->AddComponent<Animator>();
    a->controller = c;
    return a;
  }
};

TEST_F(AnimatorTest, TriggersAndBoolsDriveTransitions) {
  Animator* a = MakeAnimator(Controller());
  App::Step();
  // Controller() names no entry, and the animator starts in Idle, the first state of the list.
  EXPECT_EQ(a->CurrentState(), "Idle");

  a->SetTrigger("Up");
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Up");
  EXPECT_FALSE(a->GetTrigger("Up"));  // consumed by the transition
  App::Step(15);                        // 0.25 s played: still showing the last pose
  EXPECT_EQ(a->CurrentState(), "Up");
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Idle");  // a transition without conditions waits for the end

  a->SetBool("Down", true);
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Down");
  EXPECT_TRUE(a->GetBool("Down"));
  // A trigger no transition of this state uses stays set until one can take it.
  a->SetTrigger("Up");
  App::Step(5);
  EXPECT_EQ(a->CurrentState(), "Down");
  EXPECT_TRUE(a->GetTrigger("Up"));
  a->SetBool("Down", false);
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Idle");
  // The waiting Up trigger is not used in the step that came back to Idle; it takes this further
  // step to move on.
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Up");

  // From any state, and again from itself: each trigger restarts it.
  a->SetTrigger("Hurt");
  // The first of the ten steps enters Hurt and nine play it, so StateTime is about 0.15 s. The
  // second trigger must bring it back below that.
  App::Step(10);
  EXPECT_EQ(a->CurrentState(), "Hurt");
  float before = a->StateTime();
  a->SetTrigger("Hurt");
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Hurt");
  EXPECT_LT(a->StateTime(), before);
  // The restart was sampled in the step before. Thirty steps play the 0.5 s clip to its end, and
  // the next one takes the transition to Idle.
  App::Step(31);
  EXPECT_EQ(a->CurrentState(), "Idle");

  // Unknown names change nothing.
  a->SetTrigger("Jump");
  a->SetBool("Jump", true);
  EXPECT_FALSE(a->GetBool("Jump"));
  EXPECT_FALSE(a->Play("Jump"));
  EXPECT_EQ(a->CurrentState(), "Idle");
}

TEST_F(AnimatorTest, AnyStateBoolDoesNotRestartItsOwnTarget) {
  AnimatorController* c = Controller();
  // The bool stays true on every frame, so a plain "from anywhere" rule would enter Down again
  // each time and hold its time at 0. A trigger differs: it is used up, and may restart its own
  // target.
  c->transitions.push_back("Any -> Down: Down");
  c->Recompile();
  Animator* a = MakeAnimator(c);
  a->SetBool("Down", true);
  App::Step(20);
  EXPECT_EQ(a->CurrentState(), "Down");
  // One step enters Down and the other nineteen play it without a restart.
  EXPECT_NEAR(a->StateTime(), 19 / 60.0f, 1e-4);
}

TEST_F(AnimatorTest, PlayStartsAStateFromItsStartAndEnablingStartsOver) {
  AnimatorController* c = Controller();
  AnimationClip* up = c->clips[1];
  // Each key begins with its time and value, so y climbs in a straight line from 0 to 1 over 0.25
  // s.
  up->positionY = {{{0, 0, 0, 0}, {0.25f, 1, 0, 0}}};
  up->linear = true;
  Animator* a = MakeAnimator(c);
  a->Play("Up");
  App::Step(10);
  // Ten steps play nine frames: 0.15 s of 0.25 s gives y = 0.6.
  EXPECT_NEAR(a->GetNode()->LocalPosition().y, (9 / 60.0f) / 0.25f, 1e-4);
  a->Play("Up");  // again, from its start
  EXPECT_FLOAT_EQ(a->StateTime(), 0);
  // This step samples the start that Play set, so y is 0 and has not yet moved by a frame.
  App::Step();
  EXPECT_NEAR(a->GetNode()->LocalPosition().y, 0, 1e-6);
  App::Step();
  EXPECT_NEAR(a->GetNode()->LocalPosition().y, (1 / 60.0f) / 0.25f, 1e-4);

  a->SetBool("Down", true);
  // No step runs between setting the bool and switching the node off and on, so it is the enabling
  // itself that must drop both the state Up and the bool.
  a->GetNode()->SetActive(false);
  a->GetNode()->SetActive(true);
  EXPECT_EQ(a->CurrentState(), "Idle");
  EXPECT_FALSE(a->GetBool("Down"));
}

TEST_F(AnimatorTest, EventsFireOncePerLoopAtTheirTimes) {
  AnimatorController* c = Controller();
  AnimationClip* walk = c->clips[2];  // Down: loops every 0.5 s
  walk->length = 0.5f;
  // The later event is listed first on purpose: firing follows the times, not the order of the
  // list.
  walk->events = {"MoveEnd", "MoveBegin"};
  walk->eventTimes = {0.25f, 0};
  AnimationClip* hurt = c->clips[3];  // Hurt: once
  hurt->events = {"Hit"};
  hurt->eventTimes = {0.1f};
  Animator* a = MakeAnimator(c);
  std::vector<std::pair<std::string, float>> heard;
  a->AddEventListener([&](const std::string& e) { heard.push_back({e, a->StateTime()}); });

  a->Play("Down");
  // Without the bool, the transition on !Down would leave the state at the first step.
  a->SetBool("Down", true);
  // Events fall at 0, 0.25, 0.5, 0.75, 1 and 1.25 s, which makes six; the next one, at 1.5 s, is
  // not reached.
  App::Step(90);  // the first frame samples the start, then 89 frames: 1.483 s
  ASSERT_EQ(heard.size(), 6u);
  for (size_t i = 0; i < heard.size(); ++i) {
    // StateTime keeps counting across loops instead of wrapping at 0.5 s, so event i is due at i
    // times 0.25 s.
    float eventTime = 0.25f * float(i);
    EXPECT_EQ(heard[i].first, i % 2 == 0 ? "MoveBegin" : "MoveEnd") << i;
    // Heard in the frame that reaches the event's time.
    EXPECT_GE(heard[i].second + 1e-5f, eventTime) << i;
    EXPECT_LT(heard[i].second, eventTime + 1 / 60.0f - 1e-4f) << i;
  }

  // A long step still fires every loop's events, in time order.
  heard.clear();
  // Time goes from 1.483 to 2.483 s in one call and passes 1.5, 1.75, 2 and 2.25 s, so two loops'
  // worth of events must come.
  a->Advance(1.0f);
  std::vector<std::string> names;
  for (auto& h : heard) names.push_back(h.first);
  EXPECT_EQ(names, (std::vector<std::string>{"MoveBegin", "MoveEnd", "MoveBegin", "MoveEnd"}));

  // A clip that does not loop fires once, however long it stays.
  heard.clear();
  a->Play("Hurt");
  a->speed = 2;  // the animator's speed counts
  App::Step(4);  // 3 steps of 1/30 s reach 0.1
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, "Hit");
  a->Play("Hurt");
  heard.clear();
  // Advance(0) takes the sampling of the start, so the calls after it move the time. The last one
  // runs far past the 0.5 s clip, and Hit must still have been heard just once.
  a->Advance(0);
  a->Advance(0.05f);
  a->Advance(10);
  EXPECT_EQ(heard.size(), 1u);
}

// Needs no registration: being a component on the animator's node is enough for it to be called.
class Listener : public Component, public AnimationEventReceiver {
 public:
  std::vector<std::string> events, states;
  void OnAnimationEvent(const std::string& name) override { events.push_back(name); }
  void OnAnimatorStateEnter(const std::string& state, float speed) override {
    // The speed is kept in whole tenths, so 1.5 reads "@15" and no float formatting enters the
    // comparison.
    states.push_back(state + "@" + std::to_string(int(speed * 10)));
  }
};

TEST_F(AnimatorTest, ComponentsOfTheNodeHearEventsAndListenersMayLeave) {
  AnimatorController* c = Controller();
  c->clips[1]->events = {"Jump", "Land"};
  // Land sits exactly at the clip's length, so it must still fire before the transition back to
  // Idle takes over.
  c->clips[1]->eventTimes = {0, 0.25f};
  c->speeds = {1, 1.5f};
  Animator* a = MakeAnimator(c);
  auto* l = a->GetNode()->AddComponent<Listener>();
  int calls = 0, id = 0;
  // The lambda captures id by reference because the value is only assigned once AddEventListener
  // returns. It removes itself while an event is being delivered, so it hears Jump but not Land,
  // and the component after it must still hear both.
  id = a->AddEventListener([&](const std::string&) {
    ++calls;
    a->RemoveEventListener(id);
  });
  a->SetTrigger("Up");
  App::Step(20);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(l->events, (std::vector<std::string>{"Jump", "Land"}));
  // The first call after the controller was set started it in its entry state.
  EXPECT_EQ(l->states, (std::vector<std::string>{"Idle@10", "Up@15", "Idle@10"}));
}

TEST_F(AnimatorTest, ClipsDriveSpritesAlphaAndTransformsOfTheirTargets) {
  Sprite* s0 = Add<Sprite>("Run_0");
  Sprite* s1 = Add<Sprite>("Run_1");
  AnimatorController* c = Controller();
  AnimationClip* idle = c->clips[0];
  idle->target = "Body";
  idle->sprites = {s0, s1};
  idle->spriteTimes = {0, 0.5f};
  idle->alpha = {{{0, 1, 0, 0}, {1, 0, 0, 0}}};
  idle->linear = true;
  AnimationClip* shadow = Clip("Shadow", 1, true);
  // Targets are paths below the animator's node, so the clip played along can drive a different
  // node from the main one.
  shadow->target = "Body/Shadow";
  shadow->scaleX = {{{0, 1, 0, 0}, {1, 3, 0, 0}}};
  shadow->rotation = {{{0, 0, 0, 0}, {1, 90, 0, 0}}};
  shadow->linear = true;
  idle->with = {shadow};
  EXPECT_EQ(c->Problems(), "");

  Animator* a = MakeAnimator(c);
  Node* body = Node::Create("Body", a->GetNode());
  auto* r = body->AddComponent<SpriteRenderer>();
  Node* sh = Node::Create("Shadow", body);
  // The unusual y of 5 shows whether a clip that only has keys for scaleX touches the other axes.
  sh->SetLocalScale({1, 5, 1});
  // Halfway through the clips, alpha is 0.5, the scale is 1 + 2 * 0.5 = 2 and the angle is 45.
  App::Step(31);  // 0.5 s
  EXPECT_EQ(r->sprite, s1);
  EXPECT_NEAR(r->color.a, 0.5f, 1e-4);
  EXPECT_NEAR(sh->LocalScale().x, 2, 1e-4);
  EXPECT_FLOAT_EQ(sh->LocalScale().y, 5);  // channels without keys are left alone
  EXPECT_NEAR(sh->LocalRotation(), 45, 1e-3);
  // Now 63 frames are played, 0.05 s into the second loop, so the scale is 1 + 2 * 0.05 = 1.1.
  App::Step(33);  // 1.05 s: the loop has started over
  EXPECT_EQ(r->sprite, s0);
  EXPECT_NEAR(sh->LocalScale().x, 1.1f, 1e-3);
}

TEST_F(AnimatorTest, AuthoringMistakesAreReported) {
  struct Case {
    std::vector<std::string> transitions;
    const char* problem;
  };
  const Case cases[] = {
      {{"Idle Up"}, "AnimatorController \"Player\": transitions[0] \"Idle Up\": expected \"From -> To\""},
      {{"Idle -> Upp: Up"}, "transitions[0] \"Idle -> Upp: Up\": no state \"Upp\""},
      {{"Idel -> Up"}, "no state \"Idel\""},
      {{"Idle -> Up: Upp"}, "no trigger or bool named \"Upp\""},
      {{"Idle -> Up: !Up"}, "\"!Up\" needs a bool named \"Up\""},
      {{"Idle -> Up: Up,"}, "an empty condition"},
      {{"Idle -> Up:"}, "nothing after ':'"},
      {{"Idle -> Up", "Any -> Hurt: Hurt, Nope"}, "transitions[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    AssetDatabase::Clear();
    AnimatorController* ctl = Controller();
    ctl->transitions = c.transitions;
    ctl->Recompile();
    // Only a part of the report has to match. The last case gives just an index, to show that the
    // second transition is blamed and not the sound first one.
    EXPECT_NE(ctl->Problems().find(c.problem), std::string::npos) << ctl->Problems();
  }

  AnimatorController* ctl = Controller();
  ctl->entry = "Nowhere";
  ctl->Recompile();
  EXPECT_NE(ctl->Problems().find("entry names no state \"Nowhere\""), std::string::npos);
  // Each mistake is undone before the next is made, so a message cannot come from an earlier one.
  ctl->entry = "";
  ctl->bools = {"Up"};
  ctl->Recompile();
  EXPECT_NE(ctl->Problems().find("two parameters are named \"Up\""), std::string::npos);
  ctl->bools = {"Down"};
  ctl->states.push_back("Idle");
  ctl->Recompile();
  EXPECT_NE(ctl->Problems().find("two states are named \"Idle\""), std::string::npos);
  ctl->states.pop_back();
  ctl->Recompile();
  // From here on only clips change and no Recompile follows: Problems must look at the clips as
  // they are when it is called.
  ctl->clips[1]->events = {"A", "B"};
  ctl->clips[1]->eventTimes = {0};
  EXPECT_NE(ctl->Problems().find("state \"Up\": AnimationClip \"Up\": events and eventTimes differ in length (2 and 1)"),
            std::string::npos)
      << ctl->Problems();
  // Up lasts 0.25 s, so an event at 0.3 s could not be reached.
  ctl->clips[1]->eventTimes = {0, 0.3f};
  EXPECT_NE(ctl->Problems().find("eventTimes must lie within 0 and the length"), std::string::npos);
  ctl->clips[1]->eventTimes = {0, 0.2f};
  ctl->clips[1]->with = {ctl->clips[1]};
  EXPECT_NE(ctl->Problems().find("plays alongside itself"), std::string::npos);

  // A broken controller leaves its animator idle instead of half-playing it.
  ctl->clips[1]->with.clear();
  ctl->transitions = {"Idle -> Nowhere"};
  ctl->Recompile();
  Animator* a = MakeAnimator(ctl);
  App::Step();
  // Idle exists and could have been started, but a controller with a problem must not run at all.
  EXPECT_EQ(a->CurrentState(), "");
}

TEST_F(AnimatorTest, ControllersLoadFromData) {
  Add<Sprite>("Hero_0");
  Add<Sprite>("Hero_1");
  RegisterRenderAssetTypes<AssetTypeRegistry>();
  AssetLoader::LoadDataDir(std::string(POLESTRIKE_TEST_DIR) + "/fixtures/animator");
  auto* hero = AssetDatabase::Find<AnimatorController>("Hero");
  ASSERT_NE(hero, nullptr);
  ASSERT_EQ(hero->Problems(), "");
  ASSERT_EQ(hero->clips.size(), 3u);
  // at() throws on an empty list, so a link lost in loading fails the test instead of reading past
  // the end.
  EXPECT_EQ(hero->clips[1]->with.at(0)->Name, "Hero_MoveShadow");

  Animator* a = MakeAnimator(hero);
  Node* body = Node::Create("Body", a->GetNode());
  Node* shadow = Node::Create("Shadow", a->GetNode());
  auto* shadowSprite = shadow->AddComponent<SpriteRenderer>();
  std::vector<std::string> heard;
  a->AddEventListener([&](const std::string& e) { heard.push_back(e); });
  a->SetTrigger("Move");
  App::Step(16);  // 0.25 s into Move
  EXPECT_EQ(a->CurrentState(), "Move");
  EXPECT_NEAR(body->LocalPosition().y, 0.5f, 0.02f);
  EXPECT_NEAR(shadowSprite->color.a, 0.5f, 0.04f);
  EXPECT_NEAR(shadow->LocalScale().x, 1.5f, 0.04f);
  // This makes 31 played frames, about 0.52 s, enough for MoveEnd to be heard; the step after it
  // returns to Idle.
  App::Step(16);
  EXPECT_EQ(heard, (std::vector<std::string>{"MoveBegin", "MoveEnd"}));
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Idle");

  // The bool is set before the trigger because it is what holds the animator in Hurt here, letting
  // the test look at the pose after the clip has run out.
  a->SetBool("Down", true);
  a->SetTrigger("Hurt");
  App::Step(20);  // Hurt plays at twice the speed: 0.3 s of clip in 0.15 s, then waits for !Down
  EXPECT_EQ(a->CurrentState(), "Hurt");
  // The clip ended well before the twentieth step, so its last angle must be held, neither reset
  // nor played again.
  EXPECT_NEAR(body->LocalRotation(), 30, 1e-3);
  a->SetBool("Down", false);
  App::Step();
  EXPECT_EQ(a->CurrentState(), "Idle");
}

}  // namespace
