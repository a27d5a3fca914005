/*
 * Runs an animation state machine on a node and applies the clip of its current state. A
 * controller's text lists are parsed once into transitions that hold indices instead of names, and
 * the Animator works from that form. One Advance takes at most one transition, moves the time,
 * collects the events the step passed, writes the pose to the target node, and then sends the
 * events out. The setters and Play start the machine over first when the controller was swapped.
 * Callbacks may destroy the animator or step it again, so code that goes on after them checks a
 * weak reference first.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

// Clips may name each other through `with`; cycles are refused by Problems(), this bounds the rest.
constexpr int MAX_WITH_DEPTH = 4;
// Events of a looping clip in one step are bounded, whatever the frame time.
constexpr int MAX_LOOPS_PER_STEP = 256;
// Times summed from frame steps land a hair off the authored key times; a key this close counts
// as reached.
constexpr float TIME_EPS = 1e-5f;

std::string Trim(std::string s) {
  auto sp = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && sp(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && sp(s[i])) ++i;
  return s.substr(i);
}

int IndexOf(const std::vector<std::string>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return int(i);
  return -1;
}

// Joins the keys with straight lines when `linear` is set and otherwise leaves the work to the
// curve. Keys must be in time order. Outside them the first or last value holds; keys 10 at time 0
// and 20 at time 1 give 15 at 0.5.
float Evaluate(const AnimationCurve& c, float t, bool linear) {
  if (!linear || c.keys.size() < 2) return c.Evaluate(t);
  if (t <= c.keys.front().time) return c.keys.front().value;
  if (t >= c.keys.back().time) return c.keys.back().value;
  for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
    const Keyframe& a = c.keys[i];
    const Keyframe& b = c.keys[i + 1];
    if (t > b.time) continue;
    float span = b.time - a.time;
    return span <= 0 ? b.value : Lerp(a.value, b.value, (t - a.time) / span);
  }
  return c.keys.back().value;
}

// Whether a key at `at` lies in the step (from, to], or [from, to] for the first step of a state.
bool Hits(float at, float from, float to, bool inclusiveStart) {
  // A step that ends up to TIME_EPS before a key already fires it, so the next step must not. With
  // a key at 0.5, a step ending at 0.499995 counts it; the next starts at 0.499995, and 0.49999 is
  // not above that, so the key is not hit twice.
  return (inclusiveStart ? at >= from : at - TIME_EPS > from) && at - TIME_EPS <= to;
}

bool InRange(const std::vector<float>& times, float length) {
  for (float t : times)
    if (t < 0 || t > length + 1e-5f) return false;
  return true;
}

// Going too deep counts as reaching the target. That ends the recursion even in a cycle the target
// is not part of, such as A with B and B with B, and it refuses overlong chains too.
bool Reaches(const AnimationClip* clip, const AnimationClip* target, int depth) {
  if (depth > MAX_WITH_DEPTH + 1) return true;
  for (const AnimationClip* w : clip->with) {
    if (!w) continue;
    if (w == target || Reaches(w, target, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// ---- AnimationClip ----

void AnimationClip::Fields(FieldVisitor& f) {
  f("length", length);
  f("loop", loop);
  f("linear", linear);
  f("target", target);
  f("sprites", sprites);
  f("spriteTimes", spriteTimes);
  f("positionX", positionX);
  f("positionY", positionY);
  f("scaleX", scaleX);
  f("scaleY", scaleY);
  f("rotation", rotation);
  f("alpha", alpha);
  f("events", events);
  f("eventTimes", eventTimes);
  f("with", with);
}

// Returns the first problem found, or an empty string when there is none.
std::string AnimationClip::Problems() const {
  std::string where = "AnimationClip \"" + Name + "\": ";
  // Written as a negated comparison so that a NaN length is refused as well.
  if (!(length >= 0)) return where + "length must not be negative";
  if (loop && length <= 0) return where + "a looping clip needs a length above 0";
  if (spriteTimes.size() != sprites.size())
    return where + "sprites and spriteTimes differ in length (" + std::to_string(sprites.size()) + " and " +
           std::to_string(spriteTimes.size()) + ")";
  for (size_t i = 0; i < sprites.size(); ++i)
    if (!sprites[i]) return where + "sprites[" + std::to_string(i) + "] is empty";
  // Sample takes the last sprite whose time has come, which is the right one only in time order.
  // Event times need no order, since Dispatch sorts what it sends.
  if (!std::is_sorted(spriteTimes.begin(), spriteTimes.end())) return where + "spriteTimes must be in time order";
  if (!InRange(spriteTimes, length)) return where + "spriteTimes must lie within 0 and the length";
  if (eventTimes.size() != events.size())
    return where + "events and eventTimes differ in length (" + std::to_string(events.size()) + " and " +
           std::to_string(eventTimes.size()) + ")";
  if (!InRange(eventTimes, length)) return where + "eventTimes must lie within 0 and the length";
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].empty()) return where + "events[" + std::to_string(i) + "] has no name";
  if (Reaches(this, this, 0)) return where + "plays alongside itself through \"with\"";
  for (const AnimationClip* w : with)
    if (!w) return where + "an entry of \"with\" is empty";
  return {};
}

// ---- AnimatorController ----

void AnimatorController::Fields(FieldVisitor& f) {
  f("states", states);
  f("clips", clips);
  f("speeds", speeds);
  f("triggers", triggers);
  f("bools", bools);
  f("transitions", transitions);
  f("entry", entry);
  // The visitor may have replaced any of the lists, so the parsed form is dropped and the next Get
  // builds it again. References returned by an earlier Get end here.
  compiled_.reset();
}

int AnimatorController::StateIndex(const std::string& name) const { return IndexOf(states, name); }
float AnimatorController::StateSpeed(int s) const {
  return s >= 0 && size_t(s) < speeds.size() ? speeds[size_t(s)] : 1.0f;
}
AnimationClip* AnimatorController::StateClip(int s) const {
  return s >= 0 && size_t(s) < clips.size() ? clips[size_t(s)] : nullptr;
}

// Parses on first use and keeps the result, errors included, so a broken controller is not parsed
// again on each call. Callers must look at `error` before they use the indices, because a name
// that was not found is stored as -1.
const AnimatorController::Compiled& AnimatorController::Get() const {
  if (compiled_) return *compiled_;
  compiled_ = std::make_unique<Compiled>();
  Compiled& c = *compiled_;
  std::string where = "AnimatorController \"" + Name + "\": ";
  auto fail = [&](std::string msg) {
    // Only the first error is kept. Parsing goes on after it, so later messages, often
    // consequences of the first, are ignored.
    if (c.error.empty()) c.error = where + msg;
  };

  if (states.empty()) fail("no states");
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].empty()) fail("states[" + std::to_string(i) + "] has no name");
    if (states[i] == "Any") fail("\"Any\" cannot name a state");
    // IndexOf gives the first match, so a name whose index is not its own has appeared before.
    if (IndexOf(states, states[i]) != int(i)) fail("two states are named \"" + states[i] + "\"");
  }
  if (clips.size() > states.size()) fail("more clips than states");
  if (speeds.size() > states.size()) fail("more speeds than states");
  for (size_t i = 0; i < speeds.size(); ++i)
    if (!(speeds[i] >= 0)) fail("speeds[" + std::to_string(i) + "] must not be negative");
  // Triggers and bools share one set of names because a condition gives only the bare name. "end",
  // "Any" and a leading '!' are kept out since they have meanings of their own in transition
  // texts.
  std::vector<std::string> params = triggers;
  params.insert(params.end(), bools.begin(), bools.end());
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string& p = params[i];
    if (p.empty() || p == "end" || p == "Any" || p[0] == '!') fail("\"" + p + "\" cannot name a parameter");
    if (IndexOf(params, p) != int(i)) fail("two parameters are named \"" + p + "\"");
  }
  if (!entry.empty()) {
    c.entry = StateIndex(entry);
    if (c.entry < 0) fail("entry names no state \"" + entry + "\"");
  }
  // An entry that was not found falls back to state 0. With no states that index is invalid, but
  // the error is set by then and Restart stops before Enter.
  if (c.entry < 0) c.entry = 0;

  // "Idle -> Run: go, !hurt" becomes the indices of Idle and Run with two conditions: the trigger
  // or bool `go`, and the bool `hurt` being false.
  for (size_t i = 0; i < transitions.size(); ++i) {
    const std::string& text = transitions[i];
    std::string at = "transitions[" + std::to_string(i) + "] \"" + text + "\": ";
    size_t arrow = text.find("->");
    if (arrow == std::string::npos) {
      fail(at + "expected \"From -> To\" or \"From -> To: conditions\"");
      continue;
    }
    std::string from = Trim(text.substr(0, arrow));
    std::string rest = text.substr(arrow + 2);
    size_t colon = rest.find(':');
    std::string to = Trim(rest.substr(0, colon));
    Transition t;
    // -1 stands for any state here. A misspelled name gives -1 too, but then the error is set and
    // Restart never runs the controller.
    t.from = from == "Any" ? -1 : StateIndex(from);
    if (from != "Any" && t.from < 0) fail(at + "no state \"" + from + "\"");
    t.to = StateIndex(to);
    if (t.to < 0) fail(at + "no state \"" + to + "\"");
    std::vector<std::string> conds;
    if (colon != std::string::npos) {
      std::string list = rest.substr(colon + 1);
      size_t start = 0;
      // `<=` lets a trailing comma through to one last, empty piece: "go," gives "go" and "", and
      // the empty one is reported below instead of being passed over.
      while (start <= list.size()) {
        size_t comma = list.find(',', start);
        conds.push_back(Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (conds.size() == 1 && conds[0].empty()) fail(at + "nothing after ':'");
    }
    for (const std::string& k : conds) {
      Condition cond{Condition::Kind::End, -1};
      if (k.empty()) {
        fail(at + "an empty condition");
      } else if (k == "end") {
        cond.kind = Condition::Kind::End;
      } else if (k[0] == '!') {
        std::string name = Trim(k.substr(1));
        cond.kind = Condition::Kind::BoolFalse;
        cond.param = IndexOf(bools, name);
        if (cond.param < 0) fail(at + "\"!" + name + "\" needs a bool named \"" + name + "\"");
      } else if ((cond.param = IndexOf(triggers, k)) >= 0) {
        cond.kind = Condition::Kind::Trigger;
      } else if ((cond.param = IndexOf(bools, k)) >= 0) {
        cond.kind = Condition::Kind::BoolTrue;
      } else {
        fail(at + "no trigger or bool named \"" + k + "\"");
      }
      t.conditions.push_back(cond);
    }
    // A transition without conditions waits for the end of the clip: "Jump -> Idle" means the same
    // as "Jump -> Idle: end".
    if (conds.empty()) t.conditions.push_back({Condition::Kind::End, -1});
    c.transitions.push_back(std::move(t));
  }
  return c;
}

std::string AnimatorController::Problems() const {
  const Compiled& c = Get();
  if (!c.error.empty()) return c.error;
  // Get has already refused more clips than states, so states[i] exists for each clip.
  for (size_t i = 0; i < clips.size(); ++i) {
    if (!clips[i]) continue;
    std::string p = clips[i]->Problems();
    if (!p.empty()) return "AnimatorController \"" + Name + "\", state \"" + states[i] + "\": " + p;
    for (const AnimationClip* w : clips[i]->with) {
      if (!w) continue;
      p = w->Problems();
      if (!p.empty()) return "AnimatorController \"" + Name + "\", state \"" + states[i] + "\": " + p;
    }
  }
  return {};
}

// ---- Animator ----

void Animator::Fields(FieldVisitor& f) {
  f("controller", controller);
  f("speed", speed);
  f("unscaledTime", unscaledTime);
}

// Enabling starts over: back to the entry state with all triggers and bools false.
void Animator::OnEnable() { Restart(); }

void Animator::LateUpdate() { Advance(unscaledTime ? Time::UnscaledDeltaTime : Time::DeltaTime); }

void Animator::Restart() {
  // Noted before anything can fail, so a missing or broken controller is not tried again on each
  // call, only when another one is set. state_ stays -1 in that case, and the other methods take
  // that as not running.
  started_ = controller;
  state_ = -1;
  triggers_.clear();
  bools_.clear();
  if (!controller) return;
  const auto& c = controller->Get();
  if (!c.error.empty()) {
    if (!warnedBroken_) Log::Error("%s", c.error.c_str());
    warnedBroken_ = true;
    return;
  }
  triggers_.assign(controller->triggers.size(), false);
  bools_.assign(controller->bools.size(), false);
  Enter(c.entry);
}

// Makes `state` current from time 0, also when it already was, and tells the receivers on this
// node. The fields are set before the calls, so a receiver that asks for the current state gets
// the new one. After the calls the animator may be gone or in yet another state.
void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  fresh_ = true;
  const std::string& name = controller->states[size_t(state)];
  float s = speed * controller->StateSpeed(state);
  Weak<Animator> self(this);
  for (auto* r : GetNode()->GetComponents<AnimationEventReceiver>()) {
    r->OnAnimatorStateEnter(name, s);
    if (!self) return;
  }
}

// Jumps to a state without looking at transitions; triggers and bools keep their values. An
// unknown name is logged and leaves the current state running.
bool Animator::Play(const std::string& state) {
  if (started_ != controller) Restart();
  if (!controller || state_ < 0) return false;
  int s = controller->StateIndex(state);
  if (s < 0) {
    Log::Warning("animator on \"%s\": no state \"%s\"", GetNode()->Name().c_str(), state.c_str());
    return false;
  }
  Enter(s);
  return true;
}

// Logs unknown names for the setters. The getters use IndexOf directly and answer false without a
// message.
int Animator::ParamIndex(const std::vector<std::string>& names, const std::string& name) const {
  int i = IndexOf(names, name);
  if (i < 0) Log::Warning("animator on \"%s\": no parameter \"%s\"", GetNode()->Name().c_str(), name.c_str());
  return i;
}

// A trigger stays set until a transition uses it, ResetTrigger clears it or the animator restarts.
// The restart for a swapped controller has to come first, as it clears the flags and sizes them
// for the new lists.
void Animator::SetTrigger(const std::string& name) {
  if (started_ != controller) Restart();
  if (!controller || state_ < 0) return;
  if (int i = ParamIndex(controller->triggers, name); i >= 0) triggers_[size_t(i)] = true;
}

void Animator::ResetTrigger(const std::string& name) {
  if (started_ != controller) Restart();
  if (!controller || state_ < 0) return;
  if (int i = ParamIndex(controller->triggers, name); i >= 0) triggers_[size_t(i)] = false;
}

bool Animator::GetTrigger(const std::string& name) const {
  if (!controller || started_ != controller || state_ < 0) return false;
  int i = IndexOf(controller->triggers, name);
  return i >= 0 && triggers_[size_t(i)];
}

void Animator::SetBool(const std::string& name, bool value) {
  if (started_ != controller) Restart();
  if (!controller || state_ < 0) return;
  if (int i = ParamIndex(controller->bools, name); i >= 0) bools_[size_t(i)] = value;
}

bool Animator::GetBool(const std::string& name) const {
  // A const getter cannot restart, so after a swap it answers false: the flags still belong to the
  // old controller and their indices would not fit the new lists.
  if (!controller || started_ != controller || state_ < 0) return false;
  int i = IndexOf(controller->bools, name);
  return i >= 0 && bools_[size_t(i)];
}

const std::string& Animator::CurrentState() const {
  static const std::string NONE;
  if (!controller || started_ != controller || state_ < 0) return NONE;
  return controller->states[size_t(state_)];
}

float Animator::NormalizedTime() const {
  if (!controller || state_ < 0) return 0;
  const AnimationClip* clip = controller->StateClip(state_);
  // The time is not wrapped, so the result passes 1: a looping clip of length 2 at time 5 gives
  // 2.5. A state without a clip, or with one of length 0, counts as finished.
  return clip && clip->length > 0 ? time_ / clip->length : 1.0f;
}

// Ids count up and are not used again, so removing an old id cannot hit a newer listener.
int Animator::AddEventListener(std::function<void(const std::string&)> fn) {
  int id = nextListener_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void Animator::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// Only gathers the triggers in `consumed`; TakeTransition clears them once every condition holds.
// With "go, end", `go` therefore stays set while the clip is still playing.
bool Animator::ConditionsHold(const AnimatorController::Transition& t, std::vector<int>& consumed) const {
  using Kind = AnimatorController::Condition::Kind;
  consumed.clear();
  for (const auto& c : t.conditions) {
    switch (c.kind) {
      case Kind::Trigger:
        if (!triggers_[size_t(c.param)]) return false;
        consumed.push_back(c.param);
        break;
      case Kind::BoolTrue:
        if (!bools_[size_t(c.param)]) return false;
        break;
      case Kind::BoolFalse:
        if (bools_[size_t(c.param)]) return false;
        break;
      case Kind::End: {
        const AnimationClip* clip = controller->StateClip(state_);
        // A clip with a length ends when its time is reached, a looping one after its first pass.
        // Without a length there is nothing to wait for, but the state must have had one Advance,
        // or it would be left before it was ever shown.
        if (clip && clip->length > 0 ? time_ < clip->length - TIME_EPS : fresh_) return false;
        break;
      }
    }
  }
  return true;
}

bool Animator::TakeTransition() {
  const auto& c = controller->Get();
  std::vector<int>& consumed = consumed_;  // kept from call to call; not read after Enter
  // The first pass looks at transitions from any state, the second at those from the current one.
  // Within a pass the list order decides, and the first that holds is taken.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : c.transitions) {
      if ((pass == 0) != (t.from < 0)) continue;
      if (pass == 1 && t.from != state_) continue;
      if (!ConditionsHold(t, consumed)) continue;
      // From any state, re-entering the current state needs a trigger: a bool that stays true
      // would otherwise restart the state every frame.
      if (t.from < 0 && t.to == state_ && consumed.empty()) continue;
      // Cleared before Enter, so a trigger that a receiver sets during Enter is kept for the next
      // step.
      for (int i : consumed) triggers_[size_t(i)] = false;
      Enter(t.to);
      return true;
    }
  }
  return false;
}

void Animator::Advance(float dt) {
  if (started_ != controller) Restart();
  if (!controller || state_ < 0) return;
  Weak<Animator> self(this);
  TakeTransition();
  // A receiver told of the new state may have destroyed the animator or restarted it, so both are
  // checked before the clip is looked up.
  if (!self || state_ < 0) return;
  const AnimationClip* clip = controller->StateClip(state_);
  // The first step of a state has no length, whatever dt is: it shows the pose at time 0 and fires
  // the events there. A negative product holds the time still instead of running it back.
  float step = fresh_ ? 0.0f : std::max(0.0f, dt * speed * controller->StateSpeed(state_));
  float from = time_;
  time_ += step;
  pending_.clear();
  if (clip) {
    CollectEvents(*clip, from, time_, fresh_, 0);
    Sample(*clip, time_, 0);
  }
  // Must come before Dispatch: a listener may call Play, and the fresh_ which Enter then sets has
  // to last until the next Advance.
  fresh_ = false;
  Dispatch();
}

// Adds the events that the step from `from` to `to` passed, for this clip and those in its `with`.
// The entries point at the clip's own strings, so its event list must stay unchanged until
// Dispatch is done.
void Animator::CollectEvents(const AnimationClip& clip, float from, float to, bool inclusiveStart, int depth) {
  if (depth > MAX_WITH_DEPTH) return;
  float len = clip.length;
  size_t n = std::min(clip.events.size(), clip.eventTimes.size());
  for (size_t i = 0; i < n; ++i) {
    // InRange lets a time lie a hair past the length; the clamp brings it back so that the end of
    // the clip can reach it.
    float e = Clamp(clip.eventTimes[i], 0, std::max(len, 0.0f));
    if (!clip.loop || len <= 0) {
      if (Hits(e, from, to, inclusiveStart)) pending_.push_back({e, &clip.events[i]});
      continue;
    }
    // Starts in the pass that `from` lies in and tries the event once per pass. With length 1, an
    // event at 0.25 and a step from 0.9 to 2.3, the tries are 0.25 (before the step), 1.25 and
    // 2.25 (both added), then 3.25, which ends the loop.
    int k = int(std::floor(from / len));
    for (int loops = 0; loops < MAX_LOOPS_PER_STEP; ++loops, ++k) {
      float at = float(k) * len + e;
      if (at - TIME_EPS > to) break;
      if (Hits(at, from, to, inclusiveStart)) pending_.push_back({at, &clip.events[i]});
    }
  }
  for (const AnimationClip* w : clip.with)
    if (w) CollectEvents(*w, from, to, inclusiveStart, depth + 1);
}

void Animator::Sample(const AnimationClip& clip, float t, int depth) {
  if (depth > MAX_WITH_DEPTH) return;
  float len = clip.length;
  // A looping clip wraps, any other holds its end: with length 1, time 2.3 is read at 0.3 or at 1.
  float lt = clip.loop && len > 0 ? std::fmod(t, len) : std::min(t, std::max(len, 0.0f));
  Node* target = clip.target.empty() ? GetNode() : GetNode()->Find(clip.target);
  if (target) {
    bool hasSprite = !clip.sprites.empty();
    bool hasAlpha = !clip.alpha.keys.empty();
    if (hasSprite || hasAlpha) {
      Sprite* sprite = nullptr;
      if (hasSprite) {
        // Index 0 also serves before the first sprite time. With times 0, 0.1 and 0.2, a clip time
        // of 0.15 picks index 1.
        size_t idx = 0;
        for (size_t i = 0; i < clip.sprites.size() && i < clip.spriteTimes.size(); ++i)
          if (clip.spriteTimes[i] <= lt + TIME_EPS) idx = i;
        sprite = clip.sprites[idx];
      }
      float a = hasAlpha ? Evaluate(clip.alpha, lt, clip.linear) : 1.0f;
      for (auto& comp : target->Components()) {
        auto* at = dynamic_cast<AnimationTarget*>(comp.get());
        if (!at) continue;
        if (hasSprite && sprite) at->SetAnimatedSprite(sprite);
        if (hasAlpha) at->SetAnimatedAlpha(a);
      }
    }
    if (!clip.positionX.keys.empty() || !clip.positionY.keys.empty()) {
      // Read first and written back whole, so an axis without keys keeps the value the node has.
      Vec3 p = target->LocalPosition();
      if (!clip.positionX.keys.empty()) p.x = Evaluate(clip.positionX, lt, clip.linear);
      if (!clip.positionY.keys.empty()) p.y = Evaluate(clip.positionY, lt, clip.linear);
      target->SetLocalPosition(p);
    }
    if (!clip.scaleX.keys.empty() || !clip.scaleY.keys.empty()) {
      Vec3 s = target->LocalScale();
      if (!clip.scaleX.keys.empty()) s.x = Evaluate(clip.scaleX, lt, clip.linear);
      if (!clip.scaleY.keys.empty()) s.y = Evaluate(clip.scaleY, lt, clip.linear);
      target->SetLocalScale(s);
    }
    if (!clip.rotation.keys.empty()) target->SetLocalRotation(Evaluate(clip.rotation, lt, clip.linear));
  }
  // Companions get the unwrapped time and apply their own length and loop: at 1.5, a looping clip
  // of length 1 is at 0.5 while its companion of length 2 is at 1.5. They come last, so they win
  // where both write the same value, and they play even when this clip's target was not found.
  for (const AnimationClip* w : clip.with)
    if (w) Sample(*w, t, depth + 1);
}

// Sends the collected events in time order, each to the listeners and then to the receivers on
// this node. The pose of the step is already applied when they run.
void Animator::Dispatch() {
  if (pending_.empty()) return;
  // Walked from a buffer of its own: a listener may step this animator again.
  std::vector<std::pair<float, const std::string*>> events = std::move(dispatching_);
  events.clear();
  events.swap(pending_);
  // By time, in the order they came at equal times (an insertion sort: a step holds a few).
  for (size_t i = 1; i < events.size(); ++i)
    for (size_t j = i; j > 0 && events[j].first < events[j - 1].first; --j) std::swap(events[j], events[j - 1]);
  Weak<Animator> self(this);
  std::vector<int> ids = std::move(listenerIds_);
  for (const auto& [at, name] : events) {
    // Listeners added by a listener hear from the next event on; removed ones are skipped at once.
    ids.clear();
    for (auto& l : listeners_) ids.push_back(l.id);
    for (int id : ids) {
      auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
      if (it == listeners_.end()) continue;
      auto fn = it->fn;  // the listener may remove itself while running
      fn(*name);
      if (!self) return;
    }
    // By index, the list read again each time: a receiver may add or destroy components.
    const auto& components = GetNode()->Components();
    for (size_t i = 0; i < components.size(); ++i)
      if (auto* r = dynamic_cast<AnimationEventReceiver*>(components[i].get())) {
        r->OnAnimationEvent(*name);
        if (!self) return;
      }
  }
  // The buffers go back so that the next step can use their memory again. This is reached only
  // while the animator is alive; the early returns above touch no member.
  dispatching_ = std::move(events);
  listenerIds_ = std::move(ids);
}

}  // namespace engine
