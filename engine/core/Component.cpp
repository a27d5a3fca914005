#include "Component.h"

#include <cassert>

#include "Lifecycle.h"
#include "Node.h"
#include "Registry.h"
#include "Routine.h"

namespace engine {

Component::~Component() {
  // Still in the frame's update list: whatever freed it skipped OnDisable (a node deleted by hand,
  // not through Destroy), and the next update would call a freed object.
  assert(!live_ && "a component was freed while live: destroy it with Destroy or DestroyImmediate");
  EndOwned(false);
}

void Component::Own(Subscription s) { owned_.push_back({std::move(s), false}); }

void Component::OwnWhileEnabled(Subscription s) { owned_.push_back({std::move(s), true}); }

void Component::EndOwned(bool onlyWhileEnabled) {
  if (owned_.empty()) return;
  if (!onlyWhileEnabled) owned_.clear();
  else std::erase_if(owned_, [](const Owned& o) { return o.whileEnabled; });
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!node_ || !node_->ActiveInHierarchy() || destroying_) return;
  if (enabled) {
    if (!awoken_) Lifecycle::Wake(this);
    else if (!live_) Lifecycle::Enable(this);
  } else {
    Lifecycle::Disable(this);
  }
}

bool Component::IsActiveAndEnabled() const { return live_; }

const char* Component::TypeName() const { return ComponentRegistry::NameOf(typeid(*this)); }

void Component::StartRoutine(Routine routine) { Routines::Start(std::move(routine), this); }

void Component::StopAllRoutines() { Routines::StopAll(this); }

void Component::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  Node::StructureChanged();  // its node's GetComponent no longer finds it
  Lifecycle::QueueDestroy(c);
}

}  // namespace engine
