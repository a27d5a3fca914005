#pragma once
#include <coroutine>
#include <cstdint>
#include <string>
#include <vector>

#include "Fields.h"
#include "Object.h"
#include "Subscription.h"

namespace engine {

class Node;
class Collider2D;
class Routine;

// Behaviour attached to a node. Lifecycle, as the game relies on it:
//  - Awake once, when the component first sits in an active hierarchy (at once for an active node,
//    else at the node's first activation);
//  - OnEnable / OnDisable whenever "active in hierarchy and enabled" changes;
//  - Start once, before the component's first FixedUpdate or Update;
//  - Update, LateUpdate every frame and FixedUpdate every fixed step while enabled;
//  - OnDestroy when destroyed (only for components that woke).
class Component : public Object {
 public:
  Component() = default;
  // A component is destroyed through Destroy or with its node; one freed while it is still live
  // would be left in the frame's lists (a debug build stops there).
  ~Component() override;

  Node* GetNode() const { return node_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  // The registered type name ("" for types not registered with ComponentRegistry).
  const char* TypeName() const;

  template <class T>
  T* GetComponent() const;

  // Authored fields: what the loader fills and what a clone copies.
  virtual void Fields(FieldVisitor&) {}
  // Rules the field types cannot say (a value out of its range); the data loader stops loading
  // with the problem, naming the file, the node and the field.
  virtual AssetProblem Check() const { return {}; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  // A 2D trigger contact began between a collider of this node and `other`.
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  // The node was put under another parent; the node's children were added, removed or reordered.
  // Called at once, on components awake or not (layout keeps its caches with them).
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}

  // Starts a routine owned by this component: it runs at once up to its first wait and stops when
  // the component is destroyed or its node leaves the active hierarchy.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  // Destroys this component at the end of the frame.
  static void Destroy(Component* c);

  // Keeps a subscription (to the event bus, a UI event, a view, a button...) for as long as this
  // component lives: it ends right after OnDestroy. Subscribe in Awake, and there is nothing to
  // remove by hand.
  void Own(Subscription s);
  // The same until the component is next disabled: it ends right after that OnDisable.
  // Subscribe in OnEnable.
  void OwnWhileEnabled(Subscription s);

 private:
  friend class Node;
  friend struct Lifecycle;
  friend struct LifecycleAccess;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;          // OnEnable ran and OnDisable did not yet
  bool destroying_ = false;
  std::uint64_t liveId_ = 0;   // entry in the frame's update list while live
  struct Owned {
    Subscription subscription;
    bool whileEnabled;
  };
  std::vector<Owned> owned_;
  // Ends the owned subscriptions: those kept while enabled, or all of them.
  void EndOwned(bool onlyWhileEnabled);
};

}  // namespace engine

#include "Node.h"

template <class T>
T* engine::Component::GetComponent() const {
  return node_ ? node_->GetComponent<T>() : nullptr;
}
