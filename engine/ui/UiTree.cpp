/*
 * Walks the parent links to combine what a node inherits: matrices, group alpha and permission to
 * act. The point conversions chain two steps, between screen and canvas world through the
 * outermost canvas, and between world and node through the node's matrix or its inverse. Results
 * are not cached, so these walks are repeated on every call.
 */
#include "engine/ui/UiTree.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Affine UiLocalMatrix(const Node* n) {
  Vec3 e = n->LocalEuler();
  Vec3 s = n->LocalScale();
  // The cosine foreshortens the other axis: 60 degrees about x halves the height, and past 90
  // degrees the negative cosine mirrors it.
  if (e.x != 0) s.y *= std::cos(e.x * DEG2RAD);
  if (e.y != 0) s.x *= std::cos(e.y * DEG2RAD);
  return Affine::TRS(n->LocalPosition(), e.z, s);
}

Affine UiWorldMatrix(const Node* n) {
  if (!n) return {};
  Affine m = UiLocalMatrix(n);
  // Parents multiply on the left, so the node's own transform is applied to a point first.
  for (const Node* p = n->Parent(); p; p = p->Parent()) m = UiLocalMatrix(p) * m;
  return m;
}

bool UiGroupsInteractable(const Node* n) {
  for (const Node* p = n; p; p = p->Parent()) {
    if (!p->ActiveSelf()) return false;
    if (auto* g = p->GetComponent<CanvasGroup>(); g && g->Enabled()) {
      if (!g->interactable) return false;
      // Such a group cuts off the interactable flags above it, but an inactive ancestor still
      // blocks the node.
      if (g->ignoreParentGroups) {
        for (const Node* q = p->Parent(); q; q = q->Parent())
          if (!q->ActiveSelf()) return false;
        return true;
      }
    }
  }
  return true;
}

float UiGroupAlpha(const Node* n) {
  float a = 1;
  for (const Node* p = n; p; p = p->Parent()) {
    if (auto* g = p->GetComponent<CanvasGroup>(); g && g->Enabled()) {
      a *= g->alpha;
      if (g->ignoreParentGroups) break;
    }
  }
  return a;
}

namespace {
// Overwrites the result on the way up, so with nested canvases the outermost one wins.
Canvas* RootCanvasOf(const Node* n) {
  Canvas* found = nullptr;
  for (const Node* p = n; p; p = p->Parent())
    if (auto* c = p->GetComponent<Canvas>()) found = c;
  return found;
}
}  // namespace

bool UiScreenToLocal(const Node* n, Vec2 screen, Vec2& local) {
  Canvas* c = RootCanvasOf(n);
  if (!c) return false;
  Affine m = UiWorldMatrix(n);
  // A zero scale on the node or an ancestor leaves no inverse; local is then not written.
  if (std::fabs(m.Determinant()) < 1e-12f) return false;
  local = m.Inverse().Apply(c->ScreenToWorld(screen));
  return true;
}

Vec2 UiLocalToScreen(const Node* n, Vec2 local) {
  Canvas* c = RootCanvasOf(n);
  Vec2 w = UiWorldMatrix(n).Apply(local);
  return c ? c->WorldToScreen(w) : w;
}

Vec3 UiScreenToWorldPoint(const Node* n, Vec2 screen) {
  Canvas* c = RootCanvasOf(n);
  Vec2 w = c ? c->ScreenToWorld(screen) : screen;
  return {w.x, w.y, n ? n->Position().z : 0};
}

}  // namespace engine
