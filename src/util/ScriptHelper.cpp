/*
 * Helpers for scene nodes: showing and hiding children, growing a child list from a template,
 * reparenting, turning and trimming names. The child-list functions treat the active flag as "in
 * use": ShowChild clones what is missing and activates the first `count`, and the lookups scan the
 * same flags in child order. SetActive, ReActive and Refresh accept null, while the child walkers
 * need a real node.
 */
#include "src/util/ScriptHelper.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"

using engine::Node;

namespace {

bool Excepted(const Node* child, const std::string& except) {
  // An empty `except` spares no child, not even one whose name is empty.
  return !except.empty() && child->Name() == except;
}

// Not owned by the component: a routine owned by it would stop when its node is hidden, leaving
// the fitter disabled for good.
engine::Routine EnableAfter(engine::Weak<engine::Component> one, double seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  // The component may have been destroyed during the wait.
  if (engine::Component* c = one.Get()) c->SetEnabled(true);
}

}  // namespace

void ScriptHelper::SetActive(Node* tf, bool b) {
  if (tf) tf->SetActive(b);
}

void ScriptHelper::ReActive(Node* tf) {
  if (!tf) return;
  tf->SetActive(false);
  tf->SetActive(true);
}

// Enable and disable handlers may change the children; walk by index and re-read the count.
void ScriptHelper::CloseAll(Node* tf, const std::string& except) {
  for (int i = 0; i < tf->ChildCount(); ++i)
    if (!Excepted(tf->Child(i), except)) tf->Child(i)->SetActive(false);
}

void ScriptHelper::OpenAll(Node* tf, const std::string& except) {
  for (int i = 0; i < tf->ChildCount(); ++i)
    if (!Excepted(tf->Child(i), except)) tf->Child(i)->SetActive(true);
}

void ScriptHelper::Clear(Node* tf, const std::string& except) {
  // Destruction waits for the end of the frame, so the indices do not shift during this forward
  // walk.
  for (int i = 0; i < tf->ChildCount(); ++i)
    if (!Excepted(tf->Child(i), except)) Node::Destroy(tf->Child(i));
}

void ScriptHelper::ShowChild(Node* tf, int count, bool destroy) {
  // Without a first child there is no template, so nothing is made whatever `count` says.
  if (tf->ChildCount() == 0) return;
  ShowChild(tf, tf->Child(0), count, destroy);
}

void ScriptHelper::ShowChild(Node* tf, Node* child, int count, bool destroy) {
  if (!child) return;
  while (tf->ChildCount() < count) AddChild(tf, child);
  // With three children and a count of 5, two copies were added above and all five are shown; with
  // a count of 2 the third is hidden.
  for (int i = 0; i < tf->ChildCount(); ++i) tf->Child(i)->SetActive(i < count);
  // Goes backwards because immediate destruction shifts the later indices. A count of 0 removes
  // every child, including a template among them.
  if (destroy)
    for (int i = tf->ChildCount() - 1; i >= 0; --i)
      if (!tf->Child(i)->ActiveSelf()) Node::DestroyImmediate(tf->Child(i));
}

Node* ScriptHelper::AddChild(Node* tf, const Node* templ) {
  Node* copy = Node::Clone(templ, tf);
  copy->SetAsLastSibling();
  copy->SetLocalPosition({0, 0, 0});
  copy->SetLocalScale(templ->LocalScale());
  copy->SetLocalEuler(templ->LocalEuler());
  copy->SetName(templ->Name());
  // The copy is shown even when its template is hidden.
  copy->SetActive(true);
  return copy;
}

Node* ScriptHelper::AddChild(Node* tf, int index) {
  // The index is really the number of children to show; 0 means one more than exist, which also
  // shows the hidden ones. If there is no child to copy, the result is null.
  if (index == 0) index = tf->ChildCount() + 1;
  ShowChild(tf, index, false);
  return GetChildLast(tf);
}

Node* ScriptHelper::GetChildLast(Node* tf) {
  for (int i = tf->ChildCount() - 1; i >= 0; --i)
    if (tf->Child(i)->ActiveSelf()) return tf->Child(i);
  return nullptr;
}

Node* ScriptHelper::GetChildDisable(Node* tf) {
  for (int i = 0; i < tf->ChildCount(); ++i)
    if (!tf->Child(i)->ActiveSelf()) return tf->Child(i);
  return nullptr;
}

int ScriptHelper::GetChildActiveCount(Node* tf) {
  int n = 0;
  for (int i = 0; i < tf->ChildCount(); ++i)
    if (tf->Child(i)->ActiveSelf()) ++n;
  return n;
}

Node* ScriptHelper::GetChildActive(Node* tf, int index) {
  // Only active children use up the index: with flags on, off, on, index 1 gives the third child.
  for (int i = 0; i < tf->ChildCount(); ++i)
    if (tf->Child(i)->ActiveSelf() && index-- == 0) return tf->Child(i);
  return nullptr;
}

void ScriptHelper::SetParent(Node* obj, Node* p, int size) {
  obj->SetParent(p, false);
  obj->SetLocalEuler({0, 0, 0});
  obj->SetLocalPosition({0, 0, 0});
  float s = static_cast<float>(size);
  obj->SetLocalScale({s, s, s});
}

// A node without a parent gives null here, whereas GetLastParentCycle returns the node itself.
Node* ScriptHelper::GetLastParent(Node* tf) { return tf->Parent() ? tf->Root() : nullptr; }

Node* ScriptHelper::GetLastParentCycle(Node* tf) {
  while (tf->Parent()) tf = tf->Parent();
  return tf;
}

void ScriptHelper::SetLayer(Node* tf, int layer) {
  tf->SetLayer(layer);
  for (int i = 0; i < tf->ChildCount(); ++i) SetLayer(tf->Child(i), layer);
}

// In the plane, a node looks at a point when its right axis (+x) points at it.
void ScriptHelper::LookAtSmooth(Node* tf, const Node* target, float smooth) {
  engine::Vec3 d = target->Position() - tf->Position();
  // Coinciding points give no direction, so the rotation is left alone.
  if (d.x == 0 && d.y == 0) return;
  float look = std::atan2(d.y, d.x) * engine::RAD2DEG;
  float from = tf->Rotation();
  // Turns the short way round: from 350 to 10 degrees the difference is +20, so smooth 0.5 sets
  // 360. A smooth of 1 or more turns all the way.
  tf->SetRotation(from + engine::DeltaAngle(from, look) * engine::Clamp01(smooth));
}

void ScriptHelper::Refresh(engine::Component* one) {
  if (!one) return;
  // The component ends up enabled even if it was disabled before the call.
  one->SetEnabled(false);
  engine::Routines::Start(EnableAfter(engine::Weak<engine::Component>(one), engine::Time::FixedDeltaTime));
}

// Characters, not bytes: names are often Chinese text.
std::string ScriptHelper::RemoveLast(const std::string& s) {
  // The start of the last character, and how many there are.
  size_t last = 0, count = 0;
  for (size_t i = 0; i < s.size(); i += engine::NextUtf8(s, i).length) {
    last = i;
    ++count;
  }
  // For two ASCII letters and a three-byte character, `last` is 2 and the two letters remain. A
  // single character is returned unchanged, so a non-empty name never becomes empty.
  return count <= 1 ? s : s.substr(0, last);
}
