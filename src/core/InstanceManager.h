#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "src/core/GameTypes.h"

namespace engine {
class Prefab;
}

// The name-keyed object pool: hands out copies of authored prototypes (player characters, enemies,
// effects) and takes them back. A copy is free exactly when it is inactive. Lives in the first
// scene and survives scene loads; emptied at every scene unload.
class InstanceManager : public engine::Component {
 public:
  static inline InstanceManager* Instance = nullptr;

  std::vector<engine::Prefab*> resourcePlayer;
  std::vector<engine::Prefab*> resourceEnemy;
  std::vector<engine::Prefab*> resourceEffect;
  // Every copy made so far under each name, in creation order, free or in use; a copy destroyed
  // by other means (its scene, a stray Destroy) reads as null and is dropped.
  static inline std::map<std::string, std::vector<engine::Weak<engine::Node>>> pool;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  // A free copy named `name` (returned as it is: inactive, wherever it was left), or a new copy of
  // the last prototype of that name in the family's list, made at the active scene's root. A name
  // no prototype carries logs one error naming the family and the name and gives null; callers
  // then place nothing.
  engine::Node* GetRes(ResourceType type, const std::string& name);
  // The first inactive copy named `name`, in creation order, or null.
  engine::Node* Find(const std::string& name);
  engine::Node* AddPool(const std::string& name, const engine::Node* prototype);
  // Returns `tf` to the pool now (delay 0) or after `delay` seconds of real time.
  void Recycle(engine::Node* tf, float delay);
  void Clear();

 private:
  void PutBack(engine::Node* tf);
  bool live_ = false;  // this is the pool in use (a second copy of the first scene stays inert)
};
