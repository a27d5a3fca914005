/*
 * Copies a node subtree in two passes. The first builds new nodes and components of the same types
 * and notes which copy belongs to which original. The second runs each original's Fields through a
 * Recorder and the copy's Fields through a Player, which swaps references by those notes. The
 * order matters, since a field may point at a node that comes later in the tree. CloneDetached
 * stops there, and Clone also hangs the result under a parent or in the active scene.
 */
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "Component.h"
#include "Lifecycle.h"
#include "Node.h"
#include "Registry.h"
#include "Scene.h"

namespace engine {
namespace {

using Value = std::variant<bool, int, float, std::string, Vec2, Vec3, Color, AnimationCurve, std::vector<int>,
                           std::vector<float>, std::vector<std::string>, Node*, std::vector<Node*>, Component*,
                           std::vector<Component*>, Asset*, std::vector<Asset*>>;

// Reads a component's fields in declaration order.
class Recorder final : public FieldVisitor {
 public:
  std::vector<Value> values;
  void Visit(const char*, bool& v) override { values.emplace_back(v); }
  void Visit(const char*, int& v) override { values.emplace_back(v); }
  void Visit(const char*, float& v) override { values.emplace_back(v); }
  void Visit(const char*, std::string& v) override { values.emplace_back(v); }
  void Visit(const char*, Vec2& v) override { values.emplace_back(v); }
  void Visit(const char*, Vec3& v) override { values.emplace_back(v); }
  void Visit(const char*, Color& v) override { values.emplace_back(v); }
  void Visit(const char*, AnimationCurve& v) override { values.emplace_back(v); }
  void Visit(const char*, std::vector<int>& v) override { values.emplace_back(v); }
  void Visit(const char*, std::vector<float>& v) override { values.emplace_back(v); }
  void Visit(const char*, std::vector<std::string>& v) override { values.emplace_back(v); }
  void VisitNode(const char*, Node*& v) override { values.emplace_back(v); }
  void VisitNodes(const char*, std::vector<Node*>& v) override { values.emplace_back(v); }
  // Stored as the base pointer, whatever the field's own type; the Player's slot casts it back
  // when it is set.
  void VisitComponent(const char*, ComponentSlot& s) override { values.emplace_back(s.Get()); }
  void VisitComponents(const char*, ComponentListSlot& s) override {
    std::vector<Component*> list;
    for (size_t i = 0; i < s.Size(); ++i) list.push_back(s.Get(i));
    values.emplace_back(std::move(list));
  }
  void VisitAsset(const char*, AssetSlot& s) override { values.emplace_back(s.Get()); }
  void VisitAssets(const char*, AssetListSlot& s) override {
    std::vector<Asset*> list;
    for (size_t i = 0; i < s.Size(); ++i) list.push_back(s.Get(i));
    values.emplace_back(std::move(list));
  }
};

// Writes recorded values into the copy, pointing references inside the subtree at the copies.
class Player final : public FieldVisitor {
 public:
  // Keeps references only, so the recorded values and both maps must outlive the Player.
  Player(const std::vector<Value>& v, const std::unordered_map<const Node*, Node*>& nodes,
         const std::unordered_map<const Component*, Component*>& comps)
      : values_(v), nodes_(nodes), comps_(comps) {}

  void Visit(const char*, bool& v) override { v = Next<bool>(); }
  void Visit(const char*, int& v) override { v = Next<int>(); }
  void Visit(const char*, float& v) override { v = Next<float>(); }
  void Visit(const char*, std::string& v) override { v = Next<std::string>(); }
  void Visit(const char*, Vec2& v) override { v = Next<Vec2>(); }
  void Visit(const char*, Vec3& v) override { v = Next<Vec3>(); }
  void Visit(const char*, Color& v) override { v = Next<Color>(); }
  void Visit(const char*, AnimationCurve& v) override { v = Next<AnimationCurve>(); }
  void Visit(const char*, std::vector<int>& v) override { v = Next<std::vector<int>>(); }
  void Visit(const char*, std::vector<float>& v) override { v = Next<std::vector<float>>(); }
  void Visit(const char*, std::vector<std::string>& v) override { v = Next<std::vector<std::string>>(); }
  void VisitNode(const char*, Node*& v) override { v = Map(Next<Node*>()); }
  void VisitNodes(const char*, std::vector<Node*>& v) override {
    // The copy's constructor may have put entries in the list already; they must not mix with the
    // recorded ones.
    v.clear();
    for (Node* n : Next<std::vector<Node*>>()) v.push_back(Map(n));
  }
  void VisitComponent(const char*, ComponentSlot& s) override { s.Set(Map(Next<Component*>())); }
  void VisitComponents(const char*, ComponentListSlot& s) override {
    s.Clear();
    for (Component* c : Next<std::vector<Component*>>()) s.Push(Map(c));
  }
  void VisitAsset(const char*, AssetSlot& s) override { s.Set(Next<Asset*>()); }
  void VisitAssets(const char*, AssetListSlot& s) override {
    s.Clear();
    for (Asset* a : Next<std::vector<Asset*>>()) s.Push(a);
  }

 private:
  // Values carry no names: the n-th visit gets the n-th value. Fields must therefore visit the
  // same fields in the same order on every instance of a type. Asking for more values than were
  // recorded throws here, and a value of another type makes std::get throw.
  template <class T>
  T Next() {
    if (index_ >= values_.size()) throw std::logic_error("component fields differ between two instances of a type");
    return std::get<T>(values_[index_++]);
  }
  // A node outside the copied subtree is not in the map and stays as it is. Null is never a key,
  // so it stays null.
  Node* Map(Node* n) const {
    auto it = nodes_.find(n);
    return it == nodes_.end() ? n : it->second;
  }
  Component* Map(Component* c) const {
    auto it = comps_.find(c);
    return it == comps_.end() ? c : it->second;
  }
  const std::vector<Value>& values_;
  const std::unordered_map<const Node*, Node*>& nodes_;
  const std::unordered_map<const Component*, Component*>& comps_;
  size_t index_ = 0;
};

struct Pair {
  const Component* from;
  Component* to;
};

// Walks the tree parent first, filling the maps and the list of component pairs as it goes.
// Authored fields are left out here because the maps are complete only when the outermost call
// returns.
std::unique_ptr<Node> CopyTree(const Node* src, std::unordered_map<const Node*, Node*>& nodes,
                               std::unordered_map<const Component*, Component*>& comps, std::vector<Pair>& pairs) {
  std::unique_ptr<Node> copy = Node::CreateDetached(src->Name());
  copy->SetLayer(src->Layer());
  copy->SetActive(src->ActiveSelf());
  copy->SetLocalPosition(src->LocalPosition());
  copy->SetLocalEuler(src->LocalEuler());
  copy->SetLocalScale(src->LocalScale());
  nodes[src] = copy.get();
  for (auto& c : src->Components()) {
    // typeid on a reference to a polymorphic object gives its real type, which the registry needs
    // to create the same one.
    const Component& original = *c;
    std::unique_ptr<Component> nc = ComponentRegistry::Create(typeid(original));
    if (!nc) throw std::logic_error(std::string("cannot copy a component of an unregistered type on node ") + src->Name());
    // The new component has no node yet, so SetEnabled only stores the flag and starts no
    // lifecycle call.
    nc->SetEnabled(c->Enabled());
    Component* raw = copy->AddComponent(std::move(nc));
    comps[c.get()] = raw;
    pairs.push_back({c.get(), raw});
  }
  for (int i = 0; i < src->ChildCount(); ++i) {
    // Children are adopted in source order, so the copy has the same child indices.
    copy->AdoptDetached(CopyTree(src->Child(i), nodes, comps, pairs));
  }
  return copy;
}

}  // namespace

std::unique_ptr<Node> Node::CloneDetached(const Node* source) {
  if (!source) return nullptr;
  std::unordered_map<const Node*, Node*> nodes;
  std::unordered_map<const Component*, Component*> comps;
  std::vector<Pair> pairs;
  std::unique_ptr<Node> copy = CopyTree(source, nodes, comps, pairs);
  // Example: A has a child B, and a component on A refers to B and to an outside node C. The maps
  // hold A to A' and B to B', so the component on A' ends up with B' and still with C.
  for (auto& p : pairs) {
    Recorder rec;
    // Fields is not const because the same walk also writes; the Recorder just reads the values.
    const_cast<Component*>(p.from)->Fields(rec);
    Player play(rec.values, nodes, comps);
    p.to->Fields(play);
  }
  return copy;
}

Node* Node::Clone(const Node* source, Node* parent) {
  if (!source) return nullptr;
  // Stays in scope until after the copy is attached. Lifecycle::Wake puts components off while a
  // batch is open, so no Awake runs on a half-attached tree.
  LifecycleBatch batch;
  std::unique_ptr<Node> copy = CloneDetached(source);
  // Taken before the move, as `copy` is empty afterwards and the attach call and the return still
  // need the node.
  Node* raw = copy.get();
  if (parent) {
    raw->AttachTo(parent, std::move(copy));
  } else {
    SceneManager::Active().AddRoot(std::move(copy));
  }
  return raw;
}

// Links the child and nothing more: no wake and no OnTransformChildrenChanged. The scene is
// cleared since a detached tree belongs to none.
void Node::AdoptDetached(std::unique_ptr<Node> child) {
  child->parent_ = this;
  child->scene_ = nullptr;
  children_.push_back(std::move(child));
}

}  // namespace engine
