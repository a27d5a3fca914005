#include "src/core/InstanceManager.h"

#include "engine/assets/AssetLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"

namespace {

const char* FamilyName(ResourceType type) {
  switch (type) {
    case ResourceType::Player: return "Player";
    case ResourceType::Enemy: return "Enemy";
    case ResourceType::Effect: return "Effect";
  }
  return "?";
}

}  // namespace

void InstanceManager::Fields(engine::FieldVisitor& f) {
  f("resourcePlayer", resourcePlayer);
  f("resourceEnemy", resourceEnemy);
  f("resourceEffect", resourceEffect);
}

void InstanceManager::Awake() {
  // The first scene may be loaded again: its second pool stays inert and the first one serves.
  if (Instance && Instance != this) return;
  Instance = this;
  live_ = true;
  // Copies in use went away with their scene; recycled ones are dropped here, so lists never
  // name a destroyed object.
  Own(engine::SceneManager::OnSceneUnloaded([this](engine::Scene&) { Clear(); }));
  GetNode()->DontDestroyOnLoad();
  engine::Tweens::SetCapacity(200, 200);
}

void InstanceManager::OnDestroy() {
  if (!live_) return;
  live_ = false;
  // The copies under our node go with it; the others belong to their scene.
  pool.clear();
  if (Instance == this) Instance = nullptr;
}

engine::Node* InstanceManager::GetRes(ResourceType type, const std::string& name) {
  if (engine::Node* free = Find(name)) return free;
  const std::vector<engine::Prefab*>* family = nullptr;
  switch (type) {
    case ResourceType::Player: family = &resourcePlayer; break;
    case ResourceType::Enemy: family = &resourceEnemy; break;
    case ResourceType::Effect: family = &resourceEffect; break;
  }
  // The last prototype of that name wins, as the authored list reads top to bottom.
  const engine::Node* prototype = nullptr;
  if (family)
    for (const engine::Prefab* p : *family)
      if (p && p->root && p->root->Name() == name) prototype = p->root.get();
  if (!prototype) {
    // Callers only ask for authored names; one that is missing is a data fault worth one clear
    // line. Nothing is made, and the callers leave the spot empty.
    engine::Log::Error("InstanceManager: no %s prototype named \"%s\"", FamilyName(type), name.c_str());
    return nullptr;
  }
  return AddPool(name, prototype);
}

engine::Node* InstanceManager::Find(const std::string& name) {
  auto it = pool.find(name);
  if (it == pool.end()) return nullptr;
  std::vector<engine::Weak<engine::Node>>& nodes = it->second;
  for (size_t i = 0; i < nodes.size();) {
    engine::Node* n = nodes[i];
    if (!n) {
      nodes.erase(nodes.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (!n->ActiveSelf() && !n->IsDestroying()) return n;
    ++i;
  }
  return nullptr;
}

engine::Node* InstanceManager::AddPool(const std::string& name, const engine::Node* prototype) {
  engine::Node* copy = engine::Node::Clone(prototype);
  copy->SetName(name);
  pool[name].emplace_back(copy);
  return copy;
}

void InstanceManager::Recycle(engine::Node* tf, float delay) {
  if (!tf) return;
  if (delay == 0) {
    PutBack(tf);
    return;
  }
  // Real time, so that a return still happens while the game stands at time scale 0. The timer
  // belongs to the pool, not to the object: its own tweens being killed must not cancel it.
  engine::Weak<engine::Node> weak(tf);
  engine::Tweens::DelayedCall(delay, [this, weak] {
    if (engine::Node* n = weak.Get()) PutBack(n);
  })
      .SetUpdate(true)
      .SetTarget(this);
}

void InstanceManager::PutBack(engine::Node* tf) {
  if (tf->IsDestroying()) return;
  tf->SetParent(GetNode(), true);
  tf->SetActive(false);
}

void InstanceManager::Clear() {
  engine::Node* self = GetNode();
  for (int i = self->ChildCount() - 1; i >= 0; --i) engine::Node::Destroy(self->Child(i));
  pool.clear();
}
