/*
 * Keeps the scene tree and turns changes to it into component callbacks. Each attached node is
 * held by a unique_ptr in its parent's children or its scene's roots; moving it takes that pointer
 * out, relinks parent_ or scene_, and then sends the change notices. RefreshActive carries the
 * active state down the subtree and wakes, enables or disables components through Lifecycle. World
 * transforms are computed from the local values up the parent chain on each call. Edits to the
 * structure raise a version number that caches can compare.
 */
#include "Node.h"

#include <algorithm>

#include "Component.h"
#include "Lifecycle.h"
#include "Routine.h"
#include "Scene.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Children and components go without callbacks here; DestroyImmediate ran them when needed.
  children_.clear();
  // Cleared after the children, so the subtree goes before this node's own components. Member
  // destruction alone would do the reverse, since components_ is declared later.
  components_.clear();
}

Node* Node::Create(std::string name, Node* parent) {
  std::unique_ptr<Node> n(new Node(std::move(name)));
  Node* raw = n.get();
  if (parent) {
    raw->AttachTo(parent, std::move(n));
  } else {
    SceneManager::Active().AddRoot(std::move(n));
  }
  return raw;
}

// With neither parent nor scene, activeInHierarchy_ stays false, and that keeps added components
// from waking.
std::unique_ptr<Node> Node::CreateDetached(std::string name) {
  return std::unique_ptr<Node>(new Node(std::move(name)));
}

bool Node::IsDestroying(const Component* c) { return c->destroying_; }

// The flag is set at once, so a repeated call queues nothing; the node itself stays in the tree
// until the queue is processed.
void Node::Destroy(Node* node) {
  if (!node || node->destroying_) return;
  node->destroying_ = true;
  Lifecycle::QueueDestroy(node);
}

void Node::DestroyImmediate(Node* node) {
  if (!node) return;
  node->destroying_ = true;
  // Leave the active hierarchy first (OnDisable), then OnDestroy for every woken component.
  if (node->activeInHierarchy_) {
    node->activeSelf_ = false;
    node->RefreshActive(false);
  }
  std::vector<Component*> woken;
  std::vector<Node*> stack{node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->destroying_ = true;
    for (auto& c : n->components_) {
      c->destroying_ = true;
      if (c->awoken_) woken.push_back(c.get());
    }
    // Pushed in reverse so that the stack pops siblings in order: parents come before children,
    // and first children before later ones.
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(it->get());
  }
  // An OnDestroy may delete other components on the list, or its own. Weak handles turn those into
  // null, which is why the handle is read again after the callback.
  std::vector<Weak<Component>> weak(woken.begin(), woken.end());
  for (auto& w : weak)
    if (Component* c = w.Get()) {
      c->OnDestroy();
      if (w.Get()) Lifecycle::Destroyed(c);
    }
  // A node without an owner in the tree is not freed here; whoever holds its unique_ptr still does
  // that. The parent is read before detaching clears it.
  if (node->parent_ || node->scene_) {
    Node* parent = node->parent_;
    std::unique_ptr<Node> self = node->DetachFromParent();
    self.reset();
    if (parent && !parent->destroying_) parent->NotifyChildrenChanged();
  }
}

Scene* Node::GetScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // Only roots carry scene_, hence the climb; the result is null inside a detached tree.
  return n->scene_;
}

Node* Node::Root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent when it is in a scene, so a detached node changes
  // only its own flag.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ != nullptr);
  RefreshActive(parentActive);
}

void Node::RefreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  // An unchanged state ends the walk: a child switched off by itself is already inactive when its
  // parent goes off, and so is everything below it.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Callbacks may change the tree; re-read sizes and states at every step.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (now != activeInHierarchy_) return;  // a callback flipped us back; it handled the rest
    if (now) {
      // The first activation wakes the component; later ones only enable it, and only if it is
      // switched on, not yet live and not being destroyed.
      if (!c->awoken_) Lifecycle::Wake(c);
      else if (c->enabled_ && !c->live_ && !c->destroying_) Lifecycle::Enable(c);
    } else {
      Lifecycle::Disable(c);
      // At once, not at the next walk: the node may be active again before then (a pool handing
      // it straight out again), and what it was doing must not go on.
      Routines::StopAll(c);
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) {
    if (now != activeInHierarchy_) return;
    children_[i]->RefreshActive(activeInHierarchy_);
  }
}

void Node::NotifyParentChanged() {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnTransformParentChanged();
}

void Node::NotifyChildrenChanged() {
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->OnTransformChildrenChanged();
}

// Hands ownership to the caller, or returns null if no list holds the node. The active state is
// left as it was, so the caller must bring it up to date.
std::unique_ptr<Node> Node::DetachFromParent() {
  StructureChanged();
  std::vector<std::unique_ptr<Node>>* list = nullptr;
  if (parent_) list = &parent_->children_;
  else if (scene_) list = &scene_->roots_;
  if (!list) return nullptr;
  auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
  if (it == list->end()) return nullptr;
  // The pointer is moved out before erase, which would otherwise delete the node.
  std::unique_ptr<Node> self = std::move(*it);
  list->erase(it);
  parent_ = nullptr;
  scene_ = nullptr;
  return self;
}

void Node::AttachTo(Node* parent, std::unique_ptr<Node> self, int index) {
  StructureChanged();
  parent_ = parent;
  scene_ = nullptr;
  auto& list = parent->children_;
  // A negative index or one beyond the end appends.
  if (index < 0 || size_t(index) > list.size()) list.push_back(std::move(self));
  else list.insert(list.begin() + index, std::move(self));
  NotifyParentChanged();
  parent->NotifyChildrenChanged();
  RefreshActive(parent->activeInHierarchy_);
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  if (parent == parent_ && (parent || scene_)) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // World values and the target scene are read while the old parent is still linked, because both
  // are found by climbing that chain.
  Vec3 wp{}, ws{};
  float wr = 0;
  if (worldPositionStays) {
    wp = Position();
    wr = Rotation();
    ws = LossyScale();
  }
  Scene* target = parent ? nullptr : (GetScene() ? GetScene() : &SceneManager::Active());
  Node* oldParent = parent_;
  std::unique_ptr<Node> self = DetachFromParent();
  if (!self) return;  // a detached template cannot be re-parented this way
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(self));
  } else {
    scene_ = target;
    target->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    // These setters convert through the new parent, so they must run after it is linked.
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
    // A world scale of 6 under a parent scale of 3 gives a local 2; under a parent scale of 0 the
    // world value is kept.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  NotifyParentChanged();
  if (oldParent) oldParent->NotifyChildrenChanged();
  if (parent) parent->NotifyChildrenChanged();
  RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

int Node::SiblingIndex() const {
  const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return 0;
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].get() == this) return int(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return;
  int cur = SiblingIndex();
  // The index is the final position, after removal: moving A to 2 in A, B, C leaves B, C and then
  // appends A.
  index = std::clamp(index, 0, int(list->size()) - 1);
  if (cur == index) return;
  std::unique_ptr<Node> self = std::move((*list)[size_t(cur)]);
  list->erase(list->begin() + cur);
  list->insert(list->begin() + index, std::move(self));
  if (parent_) parent_->NotifyChildrenChanged();
}

void Node::SetAsLastSibling() {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (list) SetSiblingIndex(int(list->size()) - 1);
}

Node* Node::FindChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this node. A missing
// part gives null.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty()) cur = cur->FindChild(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Node*>(cur);
}

Node* Node::FindDeep(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->FindDeep(name)) return n;
  }
  return nullptr;
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

Affine Node::WorldMatrix() const {
  Affine local = Affine::TRS(localPosition_, localEuler_.z, localScale_);
  return parent_ ? parent_->WorldMatrix() * local : local;
}

Vec3 Node::Position() const {
  Vec2 p = parent_ ? parent_->WorldMatrix().Apply(localPosition_.XY()) : localPosition_.XY();
  float z = localPosition_.z;
  // Each ancestor scales z, then adds its own: local 2 under a parent with scale 3 and position 1
  // gives 7.
  for (const Node* n = parent_; n; n = n->parent_) z = z * n->localScale_.z + n->localPosition_.z;
  return {p.x, p.y, z};
}

void Node::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  Vec2 l = parent_->WorldMatrix().Inverse().Apply(world.XY());
  Vec3 pz = parent_->Position();
  float sz = parent_->LossyScale().z;
  localPosition_ = {l.x, l.y, sz == 0 ? world.z : (world.z - pz.z) / sz};
}

// A plain sum that is not wrapped, so 200 under 200 gives 400.
float Node::Rotation() const {
  float r = localEuler_.z;
  for (const Node* n = parent_; n; n = n->parent_) r += n->localEuler_.z;
  return r;
}

void Node::SetRotation(float worldZ) { localEuler_.z = worldZ - (parent_ ? parent_->Rotation() : 0.0f); }

Vec3 Node::LossyScale() const {
  Vec3 s = localScale_;
  for (const Node* n = parent_; n; n = n->parent_) s = {s.x * n->localScale_.x, s.y * n->localScale_.y, s.z * n->localScale_.z};
  return s;
}

Vec3 Node::TransformPoint(Vec3 local) const {
  Vec2 p = WorldMatrix().Apply(local.XY());
  return {p.x, p.y, Position().z + local.z * LossyScale().z};
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
  Vec2 p = WorldMatrix().Inverse().Apply(world.XY());
  float sz = LossyScale().z;
  return {p.x, p.y, sz == 0 ? 0 : (world.z - Position().z) / sz};
}

Vec3 Node::Up() const {
  float r = Rotation() * DEG2RAD;
  return {-std::sin(r), std::cos(r), 0};
}

Vec3 Node::Right() const {
  float r = Rotation() * DEG2RAD;
  return {std::cos(r), std::sin(r), 0};
}

void Node::Translate(Vec3 delta, bool selfSpace) {
  if (selfSpace) {
    Vec3 r = Right(), u = Up();
    // Moves along the rotated axes in world units, ignoring scale: at 90 degrees, a delta of (1,
    // 0, 0) adds 1 to world y.
    delta = r * delta.x + u * delta.y + Vec3{0, 0, delta.z};
  }
  SetPosition(Position() + delta);
}

Component* Node::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before Wake, so that the component can already reach its node in its first callbacks. On
  // an inactive node, waking is left to RefreshActive.
  raw->node_ = this;
  StructureChanged();
  components_.push_back(std::move(c));
  if (activeInHierarchy_) Lifecycle::Wake(raw);
  return raw;
}

void Node::DontDestroyOnLoad() {
  Node* root = Root();
  if (!root->scene_ || root->scene_ == &SceneManager::Persistent()) return;
  std::unique_ptr<Node> self = root->DetachFromParent();
  // Moves the whole tree, set after detaching because that clears scene_. Active flags are not
  // refreshed, so the move triggers no enable or disable.
  root->scene_ = &SceneManager::Persistent();
  SceneManager::Persistent().roots_.push_back(std::move(self));
}

}  // namespace engine
