#pragma once
#include <vector>

#include "Object.h"

namespace engine {

class Component;
class Node;

// Internal bookkeeping of component lifecycles and of the per-frame dispatch lists.
struct Lifecycle {
  // Wakes (and enables) a component whose node is active in the hierarchy, unless a batch defers it.
  static void Wake(Component* c);
  static void Enable(Component* c);
  static void Disable(Component* c);
  static void RunStarts();
  static void DispatchFixedUpdate();
  static void DispatchUpdate();
  static void DispatchLateUpdate();
  static void QueueDestroy(Node* n);
  static void QueueDestroy(Component* c);
  static void ProcessDestroys();
  static void DestroyComponentNow(Component* c);
  // After a component's OnDestroy: what it owned ends.
  static void Destroyed(Component* c);
  static int LiveCount();
  static void Reset();

  // While a batch is open, waking is deferred; closing the last batch wakes the deferred
  // components in the order they were met (scene loads and clones build whole trees first).
  static void BeginBatch();
  static void EndBatch();
};

struct LifecycleBatch {
  LifecycleBatch() { Lifecycle::BeginBatch(); }
  ~LifecycleBatch() { Lifecycle::EndBatch(); }
  LifecycleBatch(const LifecycleBatch&) = delete;
  LifecycleBatch& operator=(const LifecycleBatch&) = delete;
};

}  // namespace engine
