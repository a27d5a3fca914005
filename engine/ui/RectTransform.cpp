/*
 * Computes rectangles on demand from anchors, pivot and size delta, and keeps the node's local
 * position in step with them. Sizes are worked out by climbing through the cached links until a
 * canvas, or the top, ends the climb. Setters and hierarchy callbacks only set dirty flags;
 * SyncLayout later moves the node. lastRef_ and lastParent_ record what the local position was
 * last measured against, and they must change together with it, or the anchored position would
 * jump.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Fields(FieldVisitor& f) {
  // A copy takes the live anchored position, not the one authored before the node moved.
  if (placed_) anchoredPosition_ = GetAnchoredPosition();
  f("anchorMin", anchorMin_);
  f("anchorMax", anchorMax_);
  f("pivot", pivot_);
  f("anchoredPosition", anchoredPosition_);
  f("sizeDelta", sizeDelta_);
  MarkLayoutDirty();  // the loader may have written any of them
}

RectTransform* RectTransform::Of(const Node* n) { return n ? n->GetComponent<RectTransform>() : nullptr; }

// Rebuilds the links only when the structure version has moved on. The pointers hold for that
// version alone, so callers should fetch them again and not keep them.
const RectTransform::Links& RectTransform::Linked() const {
  if (links_.version == Node::StructureVersion()) return links_;
  Links l;
  l.version = Node::StructureVersion();
  const Node* n = GetNode();
  if (auto* c = n->GetComponent<Canvas>(); c && c->IsRoot()) l.ownRootCanvas = c;
  l.parentRect = RectTransform::Of(n->Parent());
  bool sizeFound = false;
  for (const Node* p = n->Parent(); p; p = p->Parent()) {
    auto* rt = p->GetComponent<RectTransform>();
    auto* c = p->GetComponent<Canvas>();
    if (!sizeFound && rt) l.aboveRect = rt;
    if (!sizeFound && !rt && c) l.sizeCanvas = c;
    // The nearest ancestor with a rectangle or a canvas decides the parent size. When it has both,
    // the rectangle is used, and its Size() already answers with the canvas size if that canvas is
    // a root.
    sizeFound = sizeFound || rt || c;
    // Overwritten on the way up, so the topmost canvas is what remains.
    if (c) l.rootCanvas = c;
  }
  // The nearest hit was a canvas without a rectangle. Dirty marks still need a rectangle further
  // up to climb to.
  if (!l.aboveRect)
    for (const Node* p = n->Parent(); p && !l.aboveRect; p = p->Parent()) l.aboveRect = p->GetComponent<RectTransform>();
  if (auto* c = n->GetComponent<Canvas>(); c && !l.rootCanvas) l.rootCanvas = c;
  links_ = l;
  return links_;
}

void RectTransform::MarkLayoutDirty() {
  dirty_ = true;
  if (!GetNode()) return;
  // Stops at the first ancestor already marked, relying on the path above it being marked too.
  // Many changes under one parent then cost a single climb.
  for (RectTransform* p = Linked().aboveRect; p && !p->childDirty_ && !p->dirty_; p = p->Linked().aboveRect)
    p->childDirty_ = true;
}

void RectTransform::MarkParentLayoutDirty() {
  if (GetNode())
    if (RectTransform* p = Linked().aboveRect) p->MarkLayoutDirty();
}

void RectTransform::Awake() {
  // Setting the anchored position earlier may already have placed the node.
  if (!placed_) Place();
}

void RectTransform::OnEnable() {
  MarkLayoutDirty();
  MarkParentLayoutDirty();
}
// The parent is marked because a group there may have to close the gap.
void RectTransform::OnDisable() { MarkParentLayoutDirty(); }
void RectTransform::OnTransformParentChanged() {
  MarkLayoutDirty();
  MarkParentLayoutDirty();
}
void RectTransform::OnTransformChildrenChanged() { MarkLayoutDirty(); }

namespace {
bool Same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void RectTransform::SetAnchorMin(Vec2 a) { SetAnchors(a, anchorMax_); }
void RectTransform::SetAnchorMax(Vec2 a) { SetAnchors(anchorMin_, a); }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  // Setting the same values again, even each frame, asks for no layout.
  if (Same(min, anchorMin_) && Same(max, anchorMax_)) return;
  anchorMin_ = min;
  anchorMax_ = max;
  MarkLayoutDirty();
  MarkParentLayoutDirty();
}
void RectTransform::SetPivot(Vec2 p) {
  if (Same(p, pivot_)) return;
  pivot_ = p;
  // Size() does not depend on the pivot, so the parent is not marked, unlike in the setters for
  // anchors and size.
  MarkLayoutDirty();
}
void RectTransform::SetSizeDelta(Vec2 d) {
  if (Same(d, sizeDelta_)) return;
  sizeDelta_ = d;
  MarkLayoutDirty();
  MarkParentLayoutDirty();
}

// Writes the local position from anchoredPosition_ and records the reference point and parent it
// used. The node's z is kept.
void RectTransform::Place() {
  Node* n = GetNode();
  lastRef_ = AnchorReference();
  lastParent_ = n->Parent();
  Vec3 p = n->LocalPosition();
  n->SetLocalPosition({lastRef_.x + anchoredPosition_.x, lastRef_.y + anchoredPosition_.y, p.z});
  placed_ = true;
}

Vec2 RectTransform::GetAnchoredPosition() const {
  if (!placed_) return anchoredPosition_;
  Vec3 p = GetNode()->LocalPosition();
  // Just re-parented, before the layout pass has seen it: measured from the new parent.
  Vec2 ref = GetNode()->Parent() != lastParent_ ? AnchorReference() : lastRef_;
  return {p.x - ref.x, p.y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vec2 a) {
  anchoredPosition_ = a;
  if (!placed_ || GetNode()->Parent() != lastParent_) {
    Place();
    return;
  }
  Node* n = GetNode();
  Vec3 p = n->LocalPosition();
  // Uses the same recorded point that GetAnchoredPosition() subtracts, so a value set is read back
  // even if the parent has resized since; SyncLayout() then makes up the difference.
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
    // Example: anchored to the right edge of a centred parent 200 wide, the reference x is 100. If
    // the parent grows to 300 it becomes 150, so a node at 90 moves to 140 and its anchored x
    // stays -10.
    n->SetLocalPosition({p.x + ref.x - lastRef_.x, p.y + ref.y - lastRef_.y, p.z});
    lastRef_ = ref;
  }
}

Vec2 RectTransform::ParentSize() const {
  const Links& l = Linked();
  if (l.ownRootCanvas) return l.ownRootCanvas->Size();
  // Must come before aboveRect, which in this case is a rectangle further up than the canvas.
  if (l.sizeCanvas) return l.sizeCanvas->Size();
  if (l.aboveRect) return l.aboveRect->Size();
  return {0, 0};
}

Vec2 RectTransform::Size() const {
  const Links& l = Linked();
  if (l.ownRootCanvas) return l.ownRootCanvas->Size();
  Vec2 ps = ParentSize();
  // Example: anchors 0 and 1 in a parent 200 wide with a size delta of -20 give a width of 180.
  // SetSize() solves the same sum for the delta.
  return {(anchorMax_.x - anchorMin_.x) * ps.x + sizeDelta_.x, (anchorMax_.y - anchorMin_.y) * ps.y + sizeDelta_.y};
}

void RectTransform::SetSize(Vec2 size) {
  Vec2 ps = ParentSize();
  SetSizeDelta({size.x - (anchorMax_.x - anchorMin_.x) * ps.x, size.y - (anchorMax_.y - anchorMin_.y) * ps.y});
}

Rect RectTransform::GetRect() const {
  Vec2 s = Size();
  // A root canvas is centred on its node whatever pivot was authored.
  Vec2 pv = Linked().ownRootCanvas ? Vec2{0.5f, 0.5f} : pivot_;
  return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  Rect pr{};
  if (RectTransform* prt = Linked().parentRect) {
    pr = prt->GetRect();
  } else {
    // With no rectangle on the direct parent, the area is taken as centred on the parent's origin.
    Vec2 ps = ParentSize();
    pr = {-ps.x * 0.5f, -ps.y * 0.5f, ps.x, ps.y};
  }
  float minX = pr.x + anchorMin_.x * pr.w, maxX = pr.x + anchorMax_.x * pr.w;
  float minY = pr.y + anchorMin_.y * pr.h, maxY = pr.y + anchorMax_.y * pr.h;
  // The pivot picks the point between the anchors: stretched over -100 to 100 with a pivot of
  // 0.25, the reference x is -50.
  return {Lerp(minX, maxX, pivot_.x), Lerp(minY, maxY, pivot_.y)};
}

Canvas* RectTransform::GetCanvas() const { return Linked().rootCanvas; }

}  // namespace engine
