/*
 * Checks how running tweens are ended, completed, looked up, pooled and chained into sequences.
 * The tests start tweens on nodes, components or plain values, move time on with App::Step at 60
 * frames a second, and then compare node values, active counts and the order of the names that
 * callbacks put into calls. Tags and targets select which tweens a Kill or Complete reaches.
 * Tweens live in state shared by the whole program, so App::Reset runs before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

using namespace engine;
using Calls = std::vector<std::string>;

namespace {

// Note makes a callback that appends a name to calls through this fixture's pointer. The reset in
// TearDown drops tweens still pending, so no such callback is left when the fixture is destroyed.
struct TweenControlTest : ::testing::Test {
  Calls calls;
  void SetUp() override { App::Reset(); }
  void TearDown() override { App::Reset(); }
  std::function<void()> Note(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
};

// Gives the tests a component to use as a tween target, with a value that getters and setters can
// drive.
class Owner : public Component {
 public:
  float value = 0;
};

TEST_F(TweenControlTest, KillStopsWhereItIsCompleteJumpsToTheEnd) {
  struct Case {
    bool complete;
    bool byTarget;
  };
  // Kill and Complete have to pick the same two tweens whether asked by tag or by node; the tween
  // on the other node is the control that must go on.
  for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.complete ? "complete" : "kill") + (c.byTarget ? " by target" : " by tag"));
    App::Reset();
    calls.clear();
    Node* player = Node::Create("player");
    Node* other = Node::Create("other");
    Tweens::LocalMoveY(player, 1.5f, 1).SetEase(Ease::Linear).SetId("UP").OnComplete(Note("up done"));
    Tweens::Scale(player, 2, 1).SetId("UP").OnComplete(Note("scale done"));
    Tweens::LocalMoveY(other, 3, 1).SetId("OTHER").OnComplete(Note("other done"));
    // 30 frames are half of the one-second tweens, so the linear move stands at 1.5 * 0.5 = 0.75
    // when it is ended.
    App::Step(30);

    int ended = c.complete ? (c.byTarget ? Tweens::Complete(player) : Tweens::Complete("UP"))
                           : (c.byTarget ? Tweens::Kill(player) : Tweens::Kill("UP"));
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(Tweens::IsTweening("UP"));
    EXPECT_FALSE(Tweens::IsTweening(player));
    EXPECT_TRUE(Tweens::IsTweening(other));
    if (c.complete) {
      // Completions run in the order the tweens were created.
      EXPECT_EQ(calls, (Calls{"up done", "scale done"}));
      EXPECT_EQ(player->LocalPosition().y, 1.5f);
      EXPECT_EQ(player->LocalScale(), (Vec3{2, 2, 2}));
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_NEAR(player->LocalPosition().y, 0.75f, 1e-4f) << "left where it was";
    }
    float stopped = player->LocalPosition().y;
    App::Step(60);
    EXPECT_EQ(player->LocalPosition().y, stopped) << "nothing moves it any more";
    // The 60 further frames let the other node's tween finish, which adds "other done": 2 + 1
    // entries after Complete, 0 + 1 after Kill.
    EXPECT_EQ(calls.size(), c.complete ? 3u : 1u) << "no completion runs twice";
    EXPECT_EQ(Tweens::Kill("UP"), 0);
  }
}

TEST_F(TweenControlTest, CompletingRunsStepsThatStartNewTweensAndLeavesThoseRunning) {
  Node* tip = Node::Create("tip");
  float alpha = 0;
  // A fade in whose completion starts the fade out under the same tag.
  Tweens::Value(0, 1, 0.5f, [&](float a) { alpha = a; }).SetId("ShowTaskProgress").OnComplete([&] {
    calls.push_back("in done");
    Tweens::Value(1, 0, 0.2f, [&](float a) { alpha = a; })
        .SetDelay(1.8f)
        .SetId("ShowTaskProgress")
        .OnComplete([&, tip] {
          calls.push_back("out done");
          tip->SetActive(false);
        });
  });
  App::Step(5);
  // Complete counts and ends the tweens that existed when it was called. The fade out is created
  // under the same tag while it works, and must be neither completed nor counted, or the tip would
  // vanish at once.
  EXPECT_EQ(Tweens::Complete("ShowTaskProgress"), 1);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(calls, (Calls{"in done"}));
  EXPECT_TRUE(Tweens::IsTweening("ShowTaskProgress")) << "the fade out was started, not completed";
  EXPECT_TRUE(tip->ActiveSelf());

  App::Step(119);  // 1.8 s delay + 0.2 s fade is 120 frames
  EXPECT_TRUE(tip->ActiveSelf());
  App::Step(1);
  EXPECT_EQ(calls, (Calls{"in done", "out done"}));
  EXPECT_EQ(alpha, 0);
  EXPECT_FALSE(tip->ActiveSelf());
}

TEST_F(TweenControlTest, RestartingATimerByTag) {
  // The rapid-strike bonus: every strike cancels the pending reset and starts a new one.
  float bonus = 0;
  // The kill has to come before the new timer gets the tag, otherwise it would cancel that one
  // too. Strikes fall on frames 0 and 20 and a timer lasts 30 frames, so the first would have
  // fired at frame 30; the bonus still stands at frame 40 and is cleared at frame 50.
  auto strike = [&] {
    bonus += 0.4f;
    Tweens::Kill("ComboCumsum");
    Tweens::DelayedCall(0.5f, [&] { bonus = 0; }).SetId("ComboCumsum");
  };
  strike();
  App::Step(20);
  strike();
  App::Step(20);
  EXPECT_NEAR(bonus, 0.8f, 1e-5f) << "the first timer was cancelled";
  App::Step(10);
  EXPECT_EQ(bonus, 0);
  EXPECT_FALSE(Tweens::IsTweening("ComboCumsum"));
}

TEST_F(TweenControlTest, CompletingAPunchBeforeANewOneKeepsTheRestScale) {
  Node* letter = Node::Create("comboText1");
  for (int strike = 0; strike < 10; ++strike) {
    // A punch returns to the scale it started from. Strikes come 4 frames apart while a punch
    // lasts 30, so without this Complete the next punch would take a half-swung scale as its rest
    // and the letter would drift. The first round finds nothing to complete.
    Tweens::Complete("CBA");
    EXPECT_EQ(letter->LocalScale(), (Vec3{1, 1, 1})) << "strike " << strike;
    Tweens::PunchScale(letter, {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1).SetId("CBA");
    App::Step(4);
  }
  EXPECT_EQ(Tweens::ActiveCount(), 1);
}

TEST_F(TweenControlTest, CompleteOfADelayedCallCallsItNow) {
  int fired = 0;
  Tweens::DelayedCall(3, [&] { ++fired; }).SetUpdate(true).SetId("OpenResult");
  EXPECT_EQ(Tweens::Complete("OpenResult"), 1);
  EXPECT_EQ(fired, 1);
  // 240 frames are 4 s, past the 3 s at which the call would have fired by itself, so a second
  // firing would show up here.
  App::Step(240);
  EXPECT_EQ(fired, 1);
}

TEST_F(TweenControlTest, TargetIsANodeOrAComponent) {
  Node* enemy = Node::Create("enemy");
  auto* owner = enemy->AddComponent<Owner>();
  // Timers and tweens owned by the enemy component, and one on its node.
  Tweens::DelayedCall(1, Note("start climbing")).SetTarget(owner);
  // SetTarget makes the component the owner of a tween that otherwise works through two lambdas,
  // so that Kill(owner) can find it.
  Tweens::To([owner] { return owner->value; }, [owner](float v) { owner->value = v; }, 1, 1).SetTarget(owner);
  Tweens::LocalMoveX(enemy, 0.4f, 0.3f);
  EXPECT_TRUE(Tweens::IsTweening(owner));
  EXPECT_TRUE(Tweens::IsTweening(enemy));
  // Nothing has been stepped yet, so owner->value must still be 0 at the end. The node's own move
  // goes on and is over after 0.3 s, 18 frames.
  EXPECT_EQ(Tweens::Kill(owner), 2);
  EXPECT_TRUE(Tweens::IsTweening(enemy)) << "the node's own tween is its node's, not the component's";
  App::Step(120);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(owner->value, 0);
  EXPECT_NEAR(enemy->LocalPosition().x, 0.4f, 1e-5f);
}

TEST_F(TweenControlTest, KillUnderEndsTheTweensOfASubtreeOnly) {
  Node* root = Node::Create("root");
  Node* child = Node::Create("child", root);
  Node* other = Node::Create("other");
  Owner* owner = child->AddComponent<Owner>();
  Tweens::LocalMoveX(root, 1, 1).OnComplete(Note("root"));
  Tweens::DelayedCall(1, Note("child's component")).SetTarget(owner);
  Tweens::LocalMoveX(other, 1, 1).OnComplete(Note("other"));
  Tweens::DelayedCall(1, Note("no target"));
  // The child has no tween of its own; the one ended is the timer whose target is a component on
  // it. Root's call then finds its own move alone, as the child's timer is already gone. A tween
  // without a target lies under no node and survives both calls.
  EXPECT_EQ(Tweens::KillUnder(child), 1);
  EXPECT_EQ(Tweens::KillUnder(root), 1);
  App::Step(61);
  EXPECT_EQ(calls, (Calls{"other", "no target"}));
}

TEST_F(TweenControlTest, DestroyedTargetEndsItsTweensWithoutTouchingThem) {
  Node* popup = Node::Create("popup");
  auto* owner = popup->AddComponent<Owner>();
  Weak<Node> weak(popup);
  int updates = 0;
  Tweens::LocalMoveY(popup, 5, 1).SetId("fly").OnUpdate([&] { ++updates; }).OnComplete(Note("fly done"));
  // These lambdas hold a raw owner pointer, so they must not be called once the popup and its
  // component are destroyed.
  Tweens::To([owner] { return owner->value; }, [owner](float v) { owner->value = v; }, 1, 1)
      .SetTarget(owner)
      .SetId("fade")
      .OnComplete(Note("fade done"));
  Tweens::DelayedCall(0.5f, Note("hide")).SetTarget(popup);
  App::Step(10);
  int seen = updates;
  // Destroy is deferred: the popup lasts through the next frame, its move updates once more (seen
  // + 1), and the frame after that drops the three tweens without completing them. The "hide"
  // timer was due at frame 30 and only 12 have passed, so it ends through its target and not by
  // firing.
  Node::Destroy(popup);
  App::Step(1);  // still there during this frame's walk
  EXPECT_FALSE(weak);
  App::Step(1);
  EXPECT_EQ(updates, seen + 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_EQ(Tweens::Complete("fly") + Tweens::Complete("fade"), 0);
  App::Step(60);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TweenControlTest, CompleteSkipsTweensWhoseTargetIsGone) {
  Node* n = Node::Create("n");
  Tweens::LocalMoveX(n, 1, 1).SetId("gone").OnComplete(Note("done"));
  Node::DestroyImmediate(n);
  // A tween with a dead target still counts as ended, but moving it to its end value would write
  // to a destroyed node, so the value and OnComplete are both skipped.
  EXPECT_EQ(Tweens::Complete("gone"), 1) << "it ends...";
  EXPECT_TRUE(calls.empty()) << "...without running anything";
  EXPECT_FALSE(Tweens::IsTweening("gone"));
}

TEST_F(TweenControlTest, ChangesMadeInsideCallbacksDuringTheWalk) {
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  int bUpdates = 0;
  // a ends first and kills b, which comes later in the walk: b is skipped from then on.
  Tweens::DelayedCall(0.1f, [&] {
    calls.push_back("a");
    // Kills a tween that the current walk has not reached yet, so the walk has to notice that and
    // skip it.
    Tweens::Kill(b);
    Tweens::LocalMoveX(a, 1, 0.1f).SetEase(Ease::Linear).OnComplete(Note("a again"));
  });
  Tweens::LocalMoveX(b, 1, 1).OnUpdate([&] { ++bUpdates; });
  // 0.1 s is 6 frames. The timer fires in the sixth, before b's turn, so b has had 5 updates. The
  // new move of a starts with frame 7 and is halfway after 3 more frames.
  App::Step(6);
  EXPECT_EQ(calls, (Calls{"a"}));
  EXPECT_EQ(bUpdates, 5) << "killed before its turn in the sixth frame";
  EXPECT_EQ(a->LocalPosition().x, 0) << "started in a callback: moves from the next frame on";
  App::Step(3);
  EXPECT_NEAR(a->LocalPosition().x, 0.5f, 1e-4f);
  App::Step(3);
  EXPECT_EQ(calls, (Calls{"a", "a again"}));
  EXPECT_EQ(bUpdates, 5);
}

TEST_F(TweenControlTest, CompletingItsOwnTagFromItsUpdateCompletesOnce) {
  Node* n = Node::Create("n");
  // Complete is called from inside the tween's own update, so the walk comes back to a tween that
  // has already ended and must not run OnComplete a second time, in this frame or the next.
  Tweens::LocalMoveX(n, 1, 1).SetId("self").OnUpdate([] { Tweens::Complete("self"); }).OnComplete(Note("done"));
  App::Step(2);
  EXPECT_EQ(calls, (Calls{"done"}));
  EXPECT_EQ(n->LocalPosition().x, 1);
}

TEST_F(TweenControlTest, KillingItselfFromItsUpdateStopsIt) {
  Node* n = Node::Create("n");
  Tween t = Tweens::LocalMoveX(n, 1, 1).SetEase(Ease::Linear).OnComplete(Note("done"));
  // The handle has to exist before its callback can capture it, hence the separate OnUpdate call.
  // The lambda holds a copy and is mutable because Kill is called on that copy. One frame of the
  // linear move has been applied by then: 1/60.
  t.OnUpdate([t]() mutable { t.Kill(); });
  App::Step(30);
  EXPECT_NEAR(n->LocalPosition().x, 1.0f / 60, 1e-5f);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenControlTest, OldHandlesDoNotReachTheTweenThatReusedTheirSlot) {
  Node* n = Node::Create("n");
  Tween old = Tweens::DelayedCall(0, Note("old"));
  App::Step(1);
  EXPECT_FALSE(old.IsActive());
  Tween fresh = Tweens::LocalMoveX(n, 1, 1).OnComplete(Note("fresh"));
  // The first tween is over, and the handle to it is stale. Kill, Complete and the setters called
  // through it must do nothing, or they would end the new tween or replace its tag and callback.
  old.Kill();
  old.Complete();
  old.SetId("x").OnComplete(Note("hijack"));
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_FALSE(Tweens::IsTweening("x"));
  App::Step(60);
  EXPECT_EQ(calls, (Calls{"old", "fresh"}));
}

TEST_F(TweenControlTest, AReusedSlotCarriesNothingOfItsLastTween) {
  Tweens::SetCapacity(1, 0);  // one slot: every tween below takes it in turn
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  AnimationCurve late;
  // This curve stays at 0 until 0.99, so if the ease leaked into the next tween, that one would
  // still be at its start when checked halfway.
  late.keys = {{0, 0}, {0.99f, 0}, {1, 1}};
  Owner* owner = a->AddComponent<Owner>();
  // Sets as many options as it can, each different from the default, so that a field not cleared
  // on reuse changes what the plain move below does.
  Tweens::ShakePosition(a, 1, 2, 5, 30, true, false)
      .SetEase(late)
      .SetDelay(0.5f)
      .SetUpdate(true)
      .SetId("old")
      .SetTarget(owner)
      .OnUpdate(Note("old update"))
      .OnComplete(Note("old done"))
      .Kill();
  App::Step(1);

  // A plain move of another node: default ease, no delay, scaled time, no id, its own node.
  Tweens::LocalMoveX(b, 1, 1);
  EXPECT_FALSE(Tweens::IsTweening("old"));
  EXPECT_FALSE(Tweens::IsTweening(owner));
  engine::Time::TimeScale = 0.5f;
  App::Step(60);  // half of its second at half speed
  // 60 frames at half speed are 0.5 s of tween time. A leftover delay or real-time flag would give
  // another position here. The 60 frames at full speed that follow cover the remaining 0.5 s with
  // time to spare.
  EXPECT_NEAR(b->LocalPosition().x, Evaluate(DEFAULT_EASE, 0.5f), 1e-4f);
  EXPECT_EQ(a->LocalPosition().x, 0);
  engine::Time::TimeScale = 1;
  App::Step(60);
  EXPECT_FLOAT_EQ(b->LocalPosition().x, 1);
  EXPECT_TRUE(calls.empty());

  // And a value tween from a known start after a getter-driven one.
  float got = 0;
  Tweens::To([] { return 5.0f; }, [&](float v) { got = v; }, 6, 0.1f).Kill();
  Tweens::Value(1.0f, 2.0f, 0.1f, [&](float v) { got = v; }).SetEase(Ease::Linear);
  App::Step(3);
  // Three of six frames take 1 to 1.5. If the old getter were still in use the start would be 5,
  // and halfway to 2 would read 3.5.
  EXPECT_NEAR(got, 1.5f, 1e-4f) << "its own start, not the last getter's";
}

TEST_F(TweenControlTest, ResetClearsEveryTweenAndTweensWorkAfterIt) {
  Node* n = Node::Create("n");
  Tweens::LocalMoveX(n, 1, 1).OnComplete(Note("lost"));
  Tweens::DelayedCall(0.1f, Note("lost")).SetUpdate(true);
  Tweens::NewSequence().AppendInterval(1).AppendCallback(Note("lost"));
  // The sequence counts as one, whatever it contains.
  EXPECT_EQ(Tweens::ActiveCount(), 3);
  App::Reset();
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  App::Step(120);
  EXPECT_TRUE(calls.empty());

  Tweens::DelayedCall(0.5f, Note("after reset"));
  App::Step(30);
  EXPECT_EQ(calls, (Calls{"after reset"}));
}

TEST_F(TweenControlTest, PoolSlotsAreReused) {
  Tweens::SetCapacity(8, 2);
  Node* n = Node::Create("n");
  int done = 0;
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 8; ++i) Tweens::LocalMoveX(n, float(i), 0.05f).OnComplete([&] { ++done; });
    Tweens::NewSequence().AppendInterval(0.05f).AppendCallback([&] { ++done; });
    // Eight moves and one sequence; the interval and the callback inside the sequence are not
    // counted. 0.05 s is 3 frames, so each round starts with an empty pool, and 50 rounds must
    // give 450 completions.
    EXPECT_EQ(Tweens::ActiveCount(), 9);
    App::Step(3);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
  EXPECT_EQ(done, 50 * 9);
}

// --- Sequences -----------------------------------------------------------------------------------

TEST_F(TweenControlTest, SequenceLaysPartsOutOnOneTimeline) {
  Node* n = Node::Create("n");
  float alpha = 0;
  Sequence s = Tweens::NewSequence();
  // Append puts a part at the current end, Join starts it together with the part appended last,
  // and Insert places it at a given time. The inserted fade ends at 0.5 s, inside the timeline, so
  // the duration stays 1.5 s.
  s.Append(Tweens::LocalMoveX(n, 1, 0.5f).SetEase(Ease::Linear))               // 0 .. 0.5
      .Join(Tweens::Scale(n, 2, 0.5f).SetEase(Ease::Linear))                    // 0 .. 0.5
      .AppendCallback(Note("moved"))                                             // 0.5
      .AppendInterval(0.5f)                                                      // 0.5 .. 1
      .Append(Tweens::LocalMoveX(n, 3, 0.5f).SetEase(Ease::Linear))             // 1 .. 1.5
      .Insert(0.25f, Tweens::Value(0, 1, 0.25f, [&](float a) { alpha = a; }))  // 0.25 .. 0.5
      .OnComplete(Note("sequence done"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);

  App::Step(15);
  EXPECT_NEAR(n->LocalPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(n->LocalScale().x, 1.5f, 1e-4f);
  EXPECT_NEAR(alpha, 0, 1e-4f) << "inserted at 0.25 s";
  App::Step(15);
  EXPECT_EQ(calls, (Calls{"moved"}));
  EXPECT_EQ(alpha, 1);
  App::Step(30);
  EXPECT_NEAR(n->LocalPosition().x, 1, 1e-4f) << "the interval holds";
  App::Step(15);
  // Frame 75 is 1.25 s, halfway through the second move. A part reads its start when its turn
  // comes: from 1 to 3 gives 2, while a start read when the sequence was built would give 1.5.
  EXPECT_NEAR(n->LocalPosition().x, 2, 1e-4f) << "the second move starts from where the first ended";
  App::Step(15);
  EXPECT_EQ(n->LocalPosition().x, 3);
  EXPECT_EQ(calls, (Calls{"moved", "sequence done"}));
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenControlTest, CompletingASequenceRunsTheRestInTimeOrder) {
  Node* n = Node::Create("n");
  Sequence s = Tweens::NewSequence();
  // Parts run by their time, not by the order of these calls: "early" is added last but sits at
  // 0.1 s, frame 6. "move done" and "moved" both fall on 0.5 s, and the part's own completion goes
  // first.
  s.Append(Tweens::LocalMoveY(n, 2, 0.5f).OnComplete(Note("move done")))
      .AppendCallback(Note("moved"))
      .AppendInterval(0.5f)
      .AppendCallback(Note("late"))
      .InsertCallback(0.1f, Note("early"))
      .SetId("seq")
      .OnComplete(Note("sequence done"));
  App::Step(12);  // 0.2 s: "early" has run
  EXPECT_EQ(calls, (Calls{"early"}));
  EXPECT_EQ(Tweens::Complete("seq"), 1);
  // Completing runs what lies after 0.2 s in one go and must not repeat "early".
  EXPECT_EQ(calls, (Calls{"early", "move done", "moved", "late", "sequence done"}));
  EXPECT_EQ(n->LocalPosition().y, 2);
  App::Step(120);
  EXPECT_EQ(calls.size(), 5u);
}

TEST_F(TweenControlTest, KilledSequenceStopsItsParts) {
  Node* n = Node::Create("n");
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::LocalMoveX(n, 1, 1).SetEase(Ease::Linear)).AppendCallback(Note("never")).SetTarget(n);
  App::Step(30);
  // The move also acts on n, but it belongs to the sequence, so one tween is ended and not two.
  EXPECT_EQ(Tweens::Kill(n), 1);
  float x = n->LocalPosition().x;
  EXPECT_NEAR(x, 0.5f, 1e-4f);
  App::Step(60);
  EXPECT_EQ(n->LocalPosition().x, x);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TweenControlTest, SequenceOnRealTimeAndPartsOwnDelays) {
  // A message tip: fade in, hold, fade out, hide; all on real time while the game is paused.
  Time::TimeScale = 0;
  float alpha = 0;
  Node* tip = Node::Create("tip");
  auto fade = [&](float to, float d) {
    return Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, to, d).SetEase(Ease::Linear);
  };
  Sequence s = Tweens::NewSequence();
  // The second fade's delay becomes part of the timeline: 0.5 + 1.0 + 0.5 = 2 s. It holds until
  // frame 90, is halfway at frame 105 and ends at frame 120.
  s.Append(fade(1, 0.5f)).Append(fade(0, 0.5f).SetDelay(1.0f)).AppendCallback([tip] { tip->SetActive(false); });
  // Real time is set on the sequence alone and its parts follow it; with the time scale at 0 they
  // would otherwise stand still.
  s.SetUpdate(true);
  EXPECT_FLOAT_EQ(s.Duration(), 2);
  App::Step(30);
  EXPECT_EQ(alpha, 1);
  App::Step(60);
  EXPECT_NEAR(alpha, 1, 1e-4f) << "the part's own delay holds";
  App::Step(15);
  EXPECT_NEAR(alpha, 0.5f, 1e-4f);
  App::Step(15);
  EXPECT_EQ(alpha, 0);
  EXPECT_FALSE(tip->ActiveSelf());
}

TEST_F(TweenControlTest, SequenceGoesOnWhenOnePartsNodeIsDestroyed) {
  Node* a = Node::Create("a");
  Node* b = Node::Create("b");
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::LocalMoveX(a, 1, 0.5f)).Join(Tweens::LocalMoveX(b, 1, 0.5f)).AppendCallback(Note("end"));
  App::Step(10);
  // The destroyed node's part must drop out without ending the sequence or touching the node. At
  // frame 30 the joined move has arrived and the callback after both has run.
  Node::DestroyImmediate(a);
  App::Step(20);
  EXPECT_EQ(b->LocalPosition().x, 1);
  EXPECT_EQ(calls, (Calls{"end"}));
}

TEST_F(TweenControlTest, NestedSequencesAndBadAdditions) {
  Node* n = Node::Create("n");
  Sequence inner = Tweens::NewSequence();
  inner.AppendInterval(0.25f).AppendCallback(Note("inner"));
  Sequence outer = Tweens::NewSequence();
  outer.Append(Tweens::LocalMoveX(n, 1, 0.25f)).Append(inner).AppendCallback(Note("outer"));
  EXPECT_FLOAT_EQ(outer.Duration(), 0.5f);
  EXPECT_EQ(Tweens::ActiveCount(), 1) << "parts are not counted on their own";

  // Adding a part twice, or a sequence into itself, is refused with a warning.
  int warnings = 0;
  // The sink adds 1 for each warning. It refers to a local counter, so the previous sink is put
  // back before the test returns.
  auto previous = Log::SetSink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
  Tween part = Tweens::LocalMoveY(n, 1, 0.25f);
  // This first addition is valid and extends outer from 0.5 to 0.75 s. The next is refused because
  // the part already has a sequence, and the last because outer already contains inner, which
  // would close a loop.
  outer.Append(part);
  inner.Append(part);
  inner.Append(outer);
  Log::SetSink(previous);
  EXPECT_EQ(warnings, 2);
  EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);
  App::Step(45);
  EXPECT_EQ(calls, (Calls{"inner", "outer"}));
  EXPECT_EQ(n->LocalPosition().y, 1);
}

}  // namespace
