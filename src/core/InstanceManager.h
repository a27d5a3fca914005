#pragma once
#include <map>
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
  // Every copy made so far under each name, in creation order, free or in use.
  static inline std::map<std::string, std::vector<engine::Node*>> pool;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  engine::Node* GetRes(ResourceType type, const std::string& name);
  engine::Node* Find(const std::string& name);
  engine::Node* AddPool(const std::string& name, const engine::Node* prototype);
  void Recycle(engine::Node* tf, float delay);
  void Clear();
};
