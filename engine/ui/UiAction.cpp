/*
 * Turns authored step strings into a routine that carries them out one after another. Awake parses
 * them once, and a single bad step leaves the whole action inert. View triggers are hooked up in
 * Awake, click and event triggers on each enable, and they all end in Run. Run hands the routine
 * its own copies of the steps and of the node's path, so nothing in the routine refers back to the
 * component.
 */
#include "engine/ui/UiAction.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"

namespace engine {
namespace {

// Climbs from the node to its root, putting each name in front: "Result" under "Canvas" gives
// "Canvas/Result". A null node gives an empty string.
std::string PathOf(const Node* n) {
  std::string p;
  for (; n; n = n->Parent()) p = n->Name() + (p.empty() ? "" : "/" + p);
  return p;
}

// Null means the problem is already logged, with a missing node told apart from a node without a
// View. RunSteps then skips that step and goes on with the next.
View* ViewAt(const std::string& path, const std::string& who) {
  Node* n = UiAction::FindPath(path);
  if (!n) {
    Log::Error("UiAction on %s: no node at \"%s\"", who.c_str(), path.c_str());
    return nullptr;
  }
  View* v = n->GetComponent<View>();
  if (!v) Log::Error("UiAction on %s: \"%s\" has no View", who.c_str(), path.c_str());
  return v;
}

// Both parameters are taken by value so that they live in the coroutine's frame. References could
// dangle once a wait suspends it and the component is destroyed.
Routine RunSteps(std::vector<UiAction::Step> steps, std::string who) {
  using K = UiAction::Step::Kind;
  for (const UiAction::Step& s : steps) {
    switch (s.kind) {
      case K::Show:
        if (View* v = ViewAt(s.arg, who)) v->Show(s.instant);
        break;
      case K::Hide:
        if (View* v = ViewAt(s.arg, who)) v->Hide(s.instant);
        break;
      case K::Load:
        // With three scenes in the build, 0 to 2 load and 3 is only logged; the steps after it
        // still run.
        if (int(s.number) < 0 || int(s.number) >= SceneManager::BuildCount())
          Log::Error("UiAction on %s: no scene of build index %d", who.c_str(), int(s.number));
        else
          SceneManager::LoadScene(int(s.number));
        break;
      case K::Event: UiEvents::Send(s.arg); break;
      case K::Back: UiNavigation::Back(); break;
      // The only step that suspends the routine; the others run back to back.
      case K::Wait: co_await WaitForSecondsRealtime{double(s.number)}; break;
    }
  }
}

}  // namespace

void UiAction::Fields(FieldVisitor& f) {
  f("trigger", trigger);
  f("eventName", eventName);
  f("steps", steps);
}

// The output is cleared first and filled as steps pass, so after a failure it holds the steps
// before the bad one. Callers must go by the return value.
bool UiAction::ParseSteps(const std::vector<std::string>& in, std::vector<Step>& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    std::istringstream words(in[i]);
    std::string verb, arg, extra;
    words >> verb >> arg;
    // "show Canvas/Result instant" splits into the verb, the path and " instant", whose leading
    // spaces are then stripped. A path therefore can't contain a space.
    std::getline(words, extra);
    while (!extra.empty() && extra.front() == ' ') extra.erase(extra.begin());
    Step s;
    auto fail = [&](const char* why) {
      error = "step " + std::to_string(i + 1) + " \"" + in[i] + "\": " + why;
      return false;
    };
    if (verb == "show" || verb == "hide") {
      if (arg.empty()) return fail("needs a view path");
      if (!extra.empty() && extra != "instant") return fail("only \"instant\" may follow the path");
      s.kind = verb == "show" ? Step::Kind::Show : Step::Kind::Hide;
      s.arg = arg;
      s.instant = extra == "instant";
    } else if (verb == "load" || verb == "wait") {
      char* end = nullptr;
      float v = arg.empty() ? 0 : std::strtof(arg.c_str(), &end);
      // Parsing must stop at the end of the word: "2s" leaves the "s" over and is refused.
      if (arg.empty() || !end || *end || !extra.empty() || v < 0) return fail("needs one number, 0 or more");
      // 2.5 becomes 2 through int and no longer matches, while 2 does.
      if (verb == "load" && float(int(v)) != v) return fail("a build index is a whole number");
      s.kind = verb == "load" ? Step::Kind::Load : Step::Kind::Wait;
      s.number = v;
    } else if (verb == "event") {
      if (arg.empty()) return fail("needs an event name");
      s.kind = Step::Kind::Event;
      // Event names may hold spaces: "event Open Shop" sends "Open Shop".
      s.arg = extra.empty() ? arg : arg + " " + extra;
    } else if (verb == "back") {
      if (!arg.empty()) return fail("takes nothing more");
      s.kind = Step::Kind::Back;
    } else {
      return fail("unknown step (show, hide, load, event, back, wait)");
    }
    out.push_back(std::move(s));
  }
  return true;
}

Node* UiAction::FindPath(const std::string& path) {
  if (Node* n = SceneManager::Active().Find(path)) return n;
  return SceneManager::Persistent().Find(path);
}

void UiAction::Awake() {
  std::string error;
  valid_ = ParseSteps(steps, parsed_, error);
  if (!valid_) Log::Error("UiAction on %s: %s", PathOf(GetNode()).c_str(), error.c_str());
  if (trigger >= Trigger::ShowStarted) {
    // View triggers listen for the component's whole life: a view that finished hiding has
    // already switched its node (and this component) off.
    View* v = GetComponent<View>();
    if (!v) {
      Log::Error("UiAction on %s: a view trigger needs a View on the same node", PathOf(GetNode()).c_str());
      return;
    }
    // Maps by position: ShowFinished is 3, less 2 gives event 1. View::Event must keep the order
    // of the four view triggers.
    View::Event e = View::Event(int(trigger) - int(Trigger::ShowStarted));
    Own(v->Subscribe(e, [this] { Run(); }));
  }
}

void UiAction::OnEnable() {
  if (trigger == Trigger::Click) {
    if (auto* b = GetComponent<Button>())
      OwnWhileEnabled(b->OnAuthoredClick([this] { Run(); }));
    else
      Log::Error("UiAction on %s: a click trigger needs a Button on the same node", PathOf(GetNode()).c_str());
  } else if (trigger == Trigger::UiEvent) {
    OwnWhileEnabled(UiEvents::Subscribe(eventName, [this] { Run(); }));
  }
}

// Starts a new routine on each call, so a trigger that fires during an earlier run's wait leaves
// both running side by side. The null second argument ties the routine to no node.
void UiAction::Run() {
  if (!valid_ || parsed_.empty()) return;
  Routines::Start(RunSteps(parsed_, PathOf(GetNode())), nullptr);
}

}  // namespace engine
