#include "Component.h"

#include "Lifecycle.h"
#include "Registry.h"
#include "Routine.h"

namespace engine {

Component::~Component() = default;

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
  Lifecycle::QueueDestroy(c);
}

}  // namespace engine
