#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Fields(FieldVisitor& f) {
  // A copy takes the live anchored position, not the one authored before the node moved.
  if (placed_) anchoredPosition = GetAnchoredPosition();
  f("anchorMin", anchorMin);
  f("anchorMax", anchorMax);
  f("pivot", pivot);
  f("anchoredPosition", anchoredPosition);
  f("sizeDelta", sizeDelta);
}

RectTransform* RectTransform::Of(const Node* n) { return n ? n->GetComponent<RectTransform>() : nullptr; }

void RectTransform::Awake() {
  if (!placed_) Place();
}

void RectTransform::Place() {
  Node* n = GetNode();
  lastRef_ = AnchorReference();
  lastParent_ = n->Parent();
  Vec3 p = n->LocalPosition();
  n->SetLocalPosition({lastRef_.x + anchoredPosition.x, lastRef_.y + anchoredPosition.y, p.z});
  placed_ = true;
}

Vec2 RectTransform::GetAnchoredPosition() const {
  if (!placed_) return anchoredPosition;
  Vec3 p = GetNode()->LocalPosition();
  // Just re-parented, before the layout pass has seen it: measured from the new parent.
  Vec2 ref = GetNode()->Parent() != lastParent_ ? AnchorReference() : lastRef_;
  return {p.x - ref.x, p.y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vec2 a) {
  anchoredPosition = a;
  if (!placed_ || GetNode()->Parent() != lastParent_) {
    Place();
    return;
  }
  Node* n = GetNode();
  Vec3 p = n->LocalPosition();
  n->SetLocalPosition({lastRef_.x + a.x, lastRef_.y + a.y, p.z});
}

void RectTransform::SyncLayout() {
  Node* n = GetNode();
  if (!placed_) {
    Place();
    return;
  }
  Vec2 ref = AnchorReference();
  if (n->Parent() != lastParent_) {
    // Re-parented: the node keeps where it was put; only the reference point is new.
    lastParent_ = n->Parent();
    lastRef_ = ref;
    return;
  }
  if (ref.x != lastRef_.x || ref.y != lastRef_.y) {
    Vec3 p = n->LocalPosition();
    n->SetLocalPosition({p.x + ref.x - lastRef_.x, p.y + ref.y - lastRef_.y, p.z});
    lastRef_ = ref;
  }
}

Vec2 RectTransform::ParentSize() const {
  const Node* n = GetNode();
  if (auto* c = n->GetComponent<Canvas>(); c && c->IsRoot()) return c->Size();
  for (const Node* p = n->Parent(); p; p = p->Parent()) {
    if (auto* rt = p->GetComponent<RectTransform>()) return rt->Size();
    if (auto* c = p->GetComponent<Canvas>()) return c->Size();
  }
  return {0, 0};
}

Vec2 RectTransform::Size() const {
  const Node* n = GetNode();
  if (auto* c = n->GetComponent<Canvas>(); c && c->IsRoot()) return c->Size();
  Vec2 ps = ParentSize();
  return {(anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x, (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
}

void RectTransform::SetSize(Vec2 size) {
  Vec2 ps = ParentSize();
  sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * ps.x, size.y - (anchorMax.y - anchorMin.y) * ps.y};
}

Rect RectTransform::GetRect() const {
  Vec2 s = Size();
  Vec2 pv = pivot;
  if (auto* c = GetNode()->GetComponent<Canvas>(); c && c->IsRoot()) pv = {0.5f, 0.5f};
  return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  const Node* parent = GetNode()->Parent();
  Rect pr{};
  if (auto* prt = RectTransform::Of(parent)) {
    pr = prt->GetRect();
  } else {
    Vec2 ps = ParentSize();
    pr = {-ps.x * 0.5f, -ps.y * 0.5f, ps.x, ps.y};
  }
  float minX = pr.x + anchorMin.x * pr.w, maxX = pr.x + anchorMax.x * pr.w;
  float minY = pr.y + anchorMin.y * pr.h, maxY = pr.y + anchorMax.y * pr.h;
  return {Lerp(minX, maxX, pivot.x), Lerp(minY, maxY, pivot.y)};
}

Canvas* RectTransform::GetCanvas() const {
  Canvas* found = nullptr;
  for (const Node* p = GetNode(); p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>()) found = c;
  return found;
}

}  // namespace engine
