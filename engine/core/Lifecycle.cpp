/*
 * Runs components through waking, enabling, starting, updating and destroying, with the state kept
 * in file-level lists. Wake leads to Enable, which puts the component in the live list and queues
 * its Start; RunStarts then marks it started, and only from then on do the update walks call it.
 * Destroys are queued and carried out by ProcessDestroys. The queues hold weak references, since
 * an entry can be freed before its turn.
 */
#include "Lifecycle.h"

#include <algorithm>

#include "SafeList.h"

#include "Component.h"
#include "Node.h"

namespace engine {
namespace {

// Components that are live (active and enabled), in the order they became live.
SafeList<Component*> gLive;
std::vector<Weak<Component>> gPendingStart;
std::vector<Weak<Component>> gDeferredWake;
int gBatch = 0;
std::vector<Weak<Node>> gDestroyNodes;
std::vector<Weak<Component>> gDestroyComponents;

}  // namespace

// Component befriends this struct by name, which lets the file-local helpers reach its private
// flags.
struct LifecycleAccess {
  static bool& Awoken(Component* c) { return c->awoken_; }
  static bool& Started(Component* c) { return c->started_; }
  static bool& Live(Component* c) { return c->live_; }
  static std::uint64_t& LiveId(Component* c) { return c->liveId_; }
  static bool Enabled(Component* c) { return c->enabled_; }
  static bool& Destroying(Component* c) { return c->destroying_; }
  static void EndOwned(Component* c, bool onlyWhileEnabled) { c->EndOwned(onlyWhileEnabled); }
};

namespace {
using Access = LifecycleAccess;

template <class F>
void Walk(F&& call) {
  gLive.ForEach([&](Component* c) {
    // Checked at each call: an earlier component in the same walk may have disabled this one, and
    // one enabled since the last RunStarts has not started yet.
    if (Access::Started(c) && Access::Live(c)) call(c);
  });
}

}  // namespace

void Lifecycle::Wake(Component* c) {
  Node* n = c->GetNode();
  if (!n || !n->ActiveInHierarchy() || Access::Destroying(c)) return;
  if (gBatch > 0) {
    // EndBatch calls Wake again, so all the conditions are tested afresh by then.
    gDeferredWake.emplace_back(c);
    return;
  }
  if (!Access::Awoken(c)) {
    // Set before the call, so a Wake from inside Awake cannot run it twice.
    Access::Awoken(c) = true;
    c->Awake();
  }
  // Awake may have switched the node or component off, destroyed it, or already enabled it.
  if (n->ActiveInHierarchy() && Access::Enabled(c) && !Access::Live(c) && !Access::Destroying(c)) Enable(c);
}

void Lifecycle::Enable(Component* c) {
  // Set before OnEnable, so that a SetEnabled(false) inside it finds a live component and disables
  // it properly.
  Access::Live(c) = true;
  Access::LiveId(c) = gLive.Add(c);
  if (!Access::Started(c)) gPendingStart.emplace_back(c);
  c->OnEnable();
}

void Lifecycle::Disable(Component* c) {
  if (!Access::Live(c)) return;
  // Cleared first, so a nested Disable from OnDisable returns at once.
  Access::Live(c) = false;
  gLive.Remove(Access::LiveId(c));
  Access::LiveId(c) = 0;
  c->OnDisable();
  Access::EndOwned(c, true);
}

void Lifecycle::RunStarts() {
  // A Start may enable more components; those start in the same call. A component that is not
  // live any more is dropped here and queued again when it is next enabled.
  while (!gPendingStart.empty()) {
    // Swapped out because a Start may add to the queue, which would invalidate the loop over it.
    std::vector<Weak<Component>> pending;
    pending.swap(gPendingStart);
    for (auto& w : pending) {
      Component* c = w.Get();
      if (!c || Access::Started(c) || !Access::Live(c)) continue;
      Access::Started(c) = true;
      c->Start();
    }
  }
}

void Lifecycle::DispatchFixedUpdate() {
  Walk([](Component* c) { c->FixedUpdate(); });
}
void Lifecycle::DispatchUpdate() {
  Walk([](Component* c) { c->Update(); });
}
void Lifecycle::DispatchLateUpdate() {
  Walk([](Component* c) { c->LateUpdate(); });
}

void Lifecycle::QueueDestroy(Node* n) { gDestroyNodes.emplace_back(n); }
void Lifecycle::QueueDestroy(Component* c) { gDestroyComponents.emplace_back(c); }

void Lifecycle::ProcessDestroys() {
  // OnDisable and OnDestroy can queue more destroys; the loop goes on until both queues are empty.
  while (!gDestroyNodes.empty() || !gDestroyComponents.empty()) {
    std::vector<Weak<Component>> comps;
    comps.swap(gDestroyComponents);
    for (auto& w : comps)
      if (Component* c = w.Get()) DestroyComponentNow(c);
    std::vector<Weak<Node>> nodes;
    nodes.swap(gDestroyNodes);
    for (auto& w : nodes)
      if (Node* n = w.Get()) Node::DestroyImmediate(n);
  }
}

void Lifecycle::DestroyComponentNow(Component* c) {
  Node* n = c->GetNode();
  Access::Destroying(c) = true;
  Node::StructureChanged();
  // OnDisable comes before OnDestroy, and ~Component asserts that the component is no longer live.
  Disable(c);
  if (Access::Awoken(c)) c->OnDestroy();
  Access::EndOwned(c, false);
  if (!n) return;
  auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(n->Components());
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  // Erasing the owning pointer frees `c`, so nothing may touch it after this.
  if (it != list.end()) list.erase(it);
}

int Lifecycle::LiveCount() { return gLive.Count(); }

void Lifecycle::Destroyed(Component* c) { Access::EndOwned(c, false); }

void Lifecycle::BeginBatch() { ++gBatch; }

void Lifecycle::EndBatch() {
  // Batches nest; only the outermost end wakes the waiting components.
  if (--gBatch > 0) return;
  while (!gDeferredWake.empty()) {
    std::vector<Weak<Component>> list;
    list.swap(gDeferredWake);
    for (auto& w : list)
      if (Component* c = w.Get()) Wake(c);
  }
}

void Lifecycle::Reset() {
  // Just empties the lists: no OnDisable or OnDestroy is called from here.
  gLive.Clear();
  gPendingStart.clear();
  gDeferredWake.clear();
  gBatch = 0;
  gDestroyNodes.clear();
  gDestroyComponents.clear();
}

}  // namespace engine
