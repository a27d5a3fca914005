#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Math.h"
#include "Object.h"

namespace engine {

class Component;
class Scene;

// A scene-graph node: name, active flag, layer, transform, ordered children and components.
// A node is owned by its parent, or by its scene when it is a root. Detached nodes (prefab
// templates) are owned by whoever created them and never run any lifecycle.
class Node : public Object {
 public:
  // A new node at the root of the active scene, or under `parent`.
  static Node* Create(std::string name, Node* parent = nullptr);
  // A node outside every scene (a template); its components neither wake nor update.
  static std::unique_ptr<Node> CreateDetached(std::string name);
  // Copies a whole subtree with its components (authored fields only); references inside the
  // subtree point at the copies. The copy goes under `parent`, or to the active scene's root.
  static Node* Clone(const Node* source, Node* parent = nullptr);
  // The same copy, left outside every scene (building templates and scenes from data).
  static std::unique_ptr<Node> CloneDetached(const Node* source);
  // Destroys a node and its subtree at the end of the frame.
  static void Destroy(Node* node);
  // Destroys at once (running OnDisable/OnDestroy); not to be called on a node whose own
  // callbacks are on the stack.
  static void DestroyImmediate(Node* node);

  ~Node() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Active flags.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroying() const { return destroying_; }

  // Hierarchy.
  Node* Parent() const { return parent_; }
  Scene* GetScene() const;
  void SetParent(Node* parent, bool worldPositionStays = true);
  int ChildCount() const { return int(children_.size()); }
  Node* Child(int i) const { return children_[size_t(i)].get(); }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  Node* FindChild(std::string_view name) const;  // direct child
  Node* Find(std::string_view path) const;       // "a/b/c" below this node
  Node* FindDeep(std::string_view name) const;   // first match, depth first
  bool IsChildOf(const Node* ancestor) const;    // true for the node itself too
  Node* Root();

  // Transform. Rotation is about z in degrees; x and y rotations are kept but not drawn.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 LocalEuler() const { return localEuler_; }
  void SetLocalEuler(Vec3 e) { localEuler_ = e; }
  float LocalRotation() const { return localEuler_.z; }
  void SetLocalRotation(float zDegrees) { localEuler_.z = zDegrees; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Affine WorldMatrix() const;
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  float Rotation() const;                 // world z rotation
  void SetRotation(float worldZDegrees);
  Vec3 LossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 Up() const;     // local +y in world space, normalised
  Vec3 Right() const;  // local +x in world space, normalised
  void Translate(Vec3 delta, bool selfSpace = true);

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroying(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroying(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeSelf_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (includeInactive || ch->activeSelf_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_)
      if (includeInactive || ch->activeSelf_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }

  // The nodes kept across scene loads live in the persistent scene.
  void DontDestroyOnLoad();
  static bool IsDestroying(const Component* c);
  // Goes up whenever any node's parent, children or components change anywhere (caches of what
  // lies above a node, such as its canvas, hold while it stays the same).
  static std::uint64_t StructureVersion() { return structureVersion_; }
  static void StructureChanged() { ++structureVersion_; }
  // Puts a detached node under this one without any lifecycle (building templates and copies).
  void AdoptDetached(std::unique_ptr<Node> child);

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Component;
  friend struct Lifecycle;
  explicit Node(std::string name);

  void RefreshActive(bool parentActive);
  void NotifyParentChanged();
  void NotifyChildrenChanged();
  static inline std::uint64_t structureVersion_ = 1;
  std::unique_ptr<Node> DetachFromParent();
  void AttachTo(Node* parent, std::unique_ptr<Node> self, int index = -1);

  std::string name_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots only
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace engine

#include "Component.h"
