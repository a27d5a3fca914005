#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Sprite;

// A component a clip can drive: sprite-frame keys and alpha keys go to every component of the
// clip's target node that implements this (SpriteRenderer; UI images and groups may too).
class AnimationTarget {
 public:
  virtual ~AnimationTarget() = default;
  virtual void SetAnimatedSprite(Sprite*) {}
  virtual void SetAnimatedAlpha(float) {}
};

// Components on the animator's node that implement this hear its clip events and state entries.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& name) = 0;
  // A state was entered (by a transition or Play); `speed` is the state's speed times the animator's.
  virtual void OnAnimatorStateEnter(const std::string& /*state*/, float /*speed*/) {}
};

// Keys over time for one target node. Authored as a data asset ("type": "AnimationClip"):
//   { "name": "Player_Hurt", "length": 0.4, "loop": false, "target": "Body",
//     "sprites": ["Hurt_0", "Hurt_1"], "spriteTimes": [0, 0.2],
//     "positionY": [[0, 0], [0.2, 0.3], [0.4, 0]], "alpha": [[0, 1], [0.4, 0.5]],
//     "events": ["HurtEnd"], "eventTimes": [0.4], "with": ["Player_HurtFlash"] }
// `target` is a path below the animator's node ("" = the node itself). Sprite keys hold until the
// next key; curves ([time, value(, inTangent, outTangent)]) are Hermite unless `linear` is set.
// An empty curve leaves its channel alone. Clips listed in `with` play alongside at the same time
// (other targets of the same state).
class AnimationClip : public Asset {
 public:
  float length = 1;
  bool loop = false;
  bool linear = false;
  std::string target;
  std::vector<Sprite*> sprites;
  std::vector<float> spriteTimes;
  AnimationCurve positionX, positionY, scaleX, scaleY, rotation, alpha;
  std::vector<std::string> events;
  std::vector<float> eventTimes;
  std::vector<AnimationClip*> with;

  void Fields(FieldVisitor& f) override;
  // The authoring mistakes in this clip, or "" (lists of different lengths, times outside the
  // clip, a clip playing alongside itself...).
  std::string Problems() const;
};

// States, parameters and transitions. Authored as a data asset ("type": "AnimatorController"):
//   { "name": "Player", "states": ["Idle", "Down", "Hurt"],
//     "clips": ["Player_Idle", "Player_Down", "Player_Hurt"], "speeds": [1, 1, 1.5],
//     "triggers": ["Up", "Hurt"], "bools": ["Down"],
//     "transitions": ["Any -> Hurt: Hurt", "Idle -> Down: Down", "Down -> Idle: !Down",
//                     "Hurt -> Idle"] }
// `clips` and `speeds` pair with `states` (a missing or null clip is an empty state, a missing
// speed is 1); the first state is where the animator starts unless `entry` names another.
// A transition is "From -> To" or "From -> To: condition, condition...", From being a state or
// "Any". Conditions: a trigger name (consumed when the transition is taken), a bool name (true),
// "!" and a bool name (false), "end" (the state has played its clip's length). A transition
// without conditions waits for the end. Transitions from "Any" are tested first, then those of
// the current state, in the order written; at most one is taken per frame.
class AnimatorController : public Asset {
 public:
  std::vector<std::string> states;
  std::vector<AnimationClip*> clips;
  std::vector<float> speeds;
  std::vector<std::string> triggers;
  std::vector<std::string> bools;
  std::vector<std::string> transitions;
  std::string entry;

  void Fields(FieldVisitor& f) override;
  // The authoring mistakes of the controller and its clips, or "" when it is sound. Start-up
  // checks every controller with this after loading the data.
  std::string Problems() const;

  struct Condition {
    enum class Kind { Trigger, BoolTrue, BoolFalse, End } kind;
    int param = -1;  // index into triggers or bools
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<Condition> conditions;
  };
  struct Compiled {
    std::string error;
    int entry = 0;
    std::vector<Transition> transitions;
  };
  // Parsed once, on first use (edit the fields before the first use, or call Recompile()).
  const Compiled& Get() const;
  void Recompile() { compiled_.reset(); }
  int StateIndex(const std::string& name) const;
  float StateSpeed(int state) const;
  AnimationClip* StateClip(int state) const;

 private:
  mutable std::unique_ptr<Compiled> compiled_;
};

// Plays a controller's states on its node and the nodes below. Time advances after the frame's
// updates (LateUpdate), on game time unless `unscaledTime` is set. Enabling the node starts over
// in the entry state with parameters cleared.
class Animator : public Component {
 public:
  AnimatorController* controller = nullptr;
  float speed = 1;
  bool unscaledTime = false;

  void Fields(FieldVisitor& f) override;
  void OnEnable() override;
  void LateUpdate() override;

  // Enters a state from its start; false (and a warning) when the state does not exist.
  bool Play(const std::string& state);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;

  const std::string& CurrentState() const;  // "" without a controller
  bool IsInState(const std::string& name) const { return CurrentState() == name; }
  float StateTime() const { return time_; }  // seconds played in the current state (not wrapped)
  float NormalizedTime() const;              // StateTime over the clip length

  // Clip events by name. A listener added during a dispatch hears from the next event on; one
  // removed during a dispatch is not called again.
  int AddEventListener(std::function<void(const std::string&)> fn);
  void RemoveEventListener(int id);

  // Advances by `dt` seconds of animator time at once (the frame step calls this).
  void Advance(float dt);

 private:
  struct Listener {
    int id;
    std::function<void(const std::string&)> fn;
  };
  void Restart();
  void Enter(int state);
  bool TakeTransition();
  bool ConditionsHold(const AnimatorController::Transition& t, std::vector<int>& consumed) const;
  void Sample(const AnimationClip& clip, float t, int depth);
  void CollectEvents(const AnimationClip& clip, float from, float to, bool inclusiveStart, int depth);
  void Dispatch();
  int ParamIndex(const std::vector<std::string>& names, const std::string& name) const;

  const AnimatorController* started_ = nullptr;  // the controller the state below belongs to
  int state_ = -1;
  float time_ = 0;
  bool fresh_ = true;  // entered, not advanced yet: samples at 0 and fires events at 0
  std::vector<bool> triggers_, bools_;
  // Events of this step (their time and name, the name kept by its clip), and the buffers a
  // dispatch walks, kept from step to step so that a step with events allocates nothing.
  std::vector<std::pair<float, const std::string*>> pending_, dispatching_;
  std::vector<int> listenerIds_;
  std::vector<int> consumed_;  // the triggers a transition takes
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
  bool warnedBroken_ = false;
};

// Registers the data asset types of this module ("AnimationClip", "AnimatorController") with the
// data loader's registry, without this module depending on the loader:
//   RegisterRenderAssetTypes<AssetTypeRegistry>();
template <class Registry>
void RegisterRenderAssetTypes() {
  Registry::template Register<AnimationClip>("AnimationClip");
  Registry::template Register<AnimatorController>("AnimatorController");
}

}  // namespace engine
