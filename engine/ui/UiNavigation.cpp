/*
 * Tracks which views, pop-ups and screen roots are up, and passes named events to listeners. Views
 * and pop-ups report themselves as shown or hidden; the lists keep that order, and lookups read
 * from the end, where the latest one is. Back uses the same lists to choose what to close and
 * falls back to an event of the current root. All of it lives in one process-wide state, cleared
 * by two separate resets.
 */
#include "engine/ui/UiNavigation.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/SafeList.h"
#include "engine/ui/View.h"

namespace engine {
namespace {

// Views and pop-ups are held weakly, so one destroyed without reporting itself hidden just reads
// as null. Roots are plain pointers, kept valid by UiRoot's OnEnable and OnDisable.
struct State {
  std::vector<Weak<View>> views;       // shown views, in the order they were shown
  std::vector<Weak<PopupView>> popups; // shown pop-ups, the top last
  std::vector<UiRoot*> roots;
  bool backEnabled = true;
  // Listeners of one name (`name` set) or of all of them.
  struct Listener {
    std::string name;
    std::function<void(const std::string&)> fn;
  };
  SafeList<Listener> listeners;
  std::vector<std::string> history;
};
State& S() {
  static State s;
  return s;
}

// Also clears out handles whose object is gone, wherever they sit in the list.
template <class T>
void Drop(std::vector<Weak<T>>& list, const T* item) {
  std::erase_if(list, [item](const Weak<T>& w) { return !w.Get() || w.Get() == item; });
}

}  // namespace

// Dropping before appending prevents duplicates and moves a view shown again to the end: A, B, A
// leaves B, A.
void UiNavigation::ViewShown(View* v) {
  Drop(S().views, v);
  S().views.emplace_back(v);
}
void UiNavigation::ViewHidden(View* v) { Drop(S().views, v); }
void UiNavigation::PopupShown(PopupView* p) {
  Drop(S().popups, p);
  S().popups.emplace_back(p);
}
void UiNavigation::PopupHidden(PopupView* p) { Drop(S().popups, p); }

PopupView* UiNavigation::TopPopup() {
  auto& l = S().popups;
  while (!l.empty() && !l.back().Get()) l.pop_back();
  return l.empty() ? nullptr : l.back().Get();
}

// Skips views that are listed but no longer shown, and pop-ups, which are views too but have their
// own list.
View* UiNavigation::TopView() {
  auto& l = S().views;
  for (auto it = l.rbegin(); it != l.rend(); ++it)
    if (View* v = it->Get(); v && v->IsShown() && !dynamic_cast<PopupView*>(v)) return v;
  return nullptr;
}

int UiNavigation::PopupCount() {
  // Called for its side effect: it trims dead handles off the end before the count.
  TopPopup();
  return int(S().popups.size());
}

// Closes at most one thing per call. A pop-up goes first, whatever its closeOnBack says; then the
// latest shown view with closeOnBack set, passing over those without it; only then is the root's
// event sent.
void UiNavigation::Back() {
  State& s = S();
  if (!s.backEnabled) return;
  if (PopupView* p = TopPopup()) {
    p->Hide();
    return;
  }
  for (auto it = s.views.rbegin(); it != s.views.rend(); ++it) {
    View* v = it->Get();
    if (!v || !v->IsShown() || !v->closeOnBack || dynamic_cast<PopupView*>(v)) continue;
    v->Hide();
    // Leaving at once matters: hiding can change the list this iterator walks.
    return;
  }
  if (UiRoot* root = UiRoot::Current(); root && !root->backEvent.empty()) UiEvents::Send(root->backEvent);
}

void UiNavigation::SetBackEnabled(bool on) { S().backEnabled = on; }
bool UiNavigation::BackEnabled() { return S().backEnabled; }

// Listeners and event history stay; UiEvents::Reset clears those.
void UiNavigation::Reset() {
  State& s = S();
  s.views.clear();
  s.popups.clear();
  s.roots.clear();
  s.backEnabled = true;
}

// ---- UiEvents

void UiEvents::Send(const std::string& name) {
  State& s = S();
  // Recorded before delivery, so a listener already finds the event in History. The 1001st entry
  // drops the oldest 500, leaving 501.
  s.history.push_back(name);
  // A long headless run must not grow the record without end.
  if (s.history.size() > 1000) s.history.erase(s.history.begin(), s.history.begin() + 500);
  s.listeners.ForEach([&](const State::Listener& l) {
    if (l.fn && (l.name.empty() || l.name == name)) l.fn(name);
  });
}

namespace {
// Wraps a callback without arguments so that both kinds of listener share one signature.
State::Listener Named(const std::string& name, std::function<void()> fn) {
  return {name, [fn = std::move(fn)](const std::string&) { fn(); }};
}
}  // namespace

Subscription UiEvents::Subscribe(const std::string& name, std::function<void()> fn) {
  return S().listeners.Subscribe(Named(name, std::move(fn)));
}

Subscription UiEvents::Subscribe(std::function<void(const std::string&)> fn) {
  return S().listeners.Subscribe({std::string(), std::move(fn)});
}

int UiEvents::AddListener(std::function<void(const std::string&)> fn) {
  return int(S().listeners.Add({std::string(), std::move(fn)}));
}

int UiEvents::AddListener(const std::string& name, std::function<void()> fn) {
  return int(S().listeners.Add(Named(name, std::move(fn))));
}

void UiEvents::RemoveListener(int id) { S().listeners.Remove(std::uint64_t(id)); }

// Counts only listeners registered for exactly this name; those hearing every event are left out,
// and an empty name gives 0.
int UiEvents::ListenerCount(const std::string& name) {
  int n = 0;
  if (!name.empty()) S().listeners.Each([&](const State::Listener& l) { n += l.name == name; });
  return n;
}
const std::vector<std::string>& UiEvents::History() { return S().history; }

void UiEvents::Reset() {
  S().listeners.Clear();
  S().history.clear();
}

// ---- UiRoot

void UiRoot::OnEnable() { S().roots.push_back(this); }
void UiRoot::OnDisable() { std::erase(S().roots, this); }
// The root enabled last wins; when it is disabled, the one enabled before it takes over again.
UiRoot* UiRoot::Current() { return S().roots.empty() ? nullptr : S().roots.back(); }

}  // namespace engine
