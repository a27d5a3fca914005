/*
 * Keeps the enabled root canvases in one shared list, fits each to the window, lays out its
 * subtree and draws it. Enabling a root adds it to the list and registers it for drawing; nested
 * canvases do neither and take their scale from the root. UpdateLayout places the root first, then
 * visits either the whole tree or just the marked branches. DrawScreen repeats that layout before
 * walking the nodes, so changes made since the last layout are drawn in the same frame. The sorted
 * list also gives pointer hits their order.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

struct State {
  std::vector<Canvas*> roots;
  std::uint64_t nextSeq = 1;
  Vec2 fallbackScreen{1080, 1920};
  UiDrawContext ctx;
};
State& S() {
  static State s;
  return s;
}

// Pass 0 applies the controllers of priority 0 and pass 1 those of priority 1; a controller with
// another LayoutPriority is not applied.
void RunLayoutControllers(Node* n) {
  // Fitters size the node before groups place its children.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& c : n->Components())
      if (c->Enabled())
        if (auto* l = dynamic_cast<UiLayoutController*>(c.get()); l && l->LayoutPriority() == pass) l->ApplyLayout();
}

// Lays out the node and everything below it.
void LayoutAll(Node* n) {
  if (!n->ActiveSelf()) return;  // laid out when it shows again (it is marked then)
  if (auto* rt = n->GetComponent<RectTransform>()) {
    // Cleared before the steps below, so that this call cannot wipe a mark they set.
    rt->ClearLayoutDirty();
    rt->SyncLayout();
  }
  RunLayoutControllers(n);
  // Children come last because the controllers above may have placed or sized them.
  for (int i = 0; i < n->ChildCount(); ++i) LayoutAll(n->Child(i));
}

// Lays out what was marked below the node: the marked rectangles with everything below them.
void LayoutMarked(Node* n) {
  for (int i = 0; i < n->ChildCount(); ++i) {
    Node* ch = n->Child(i);
    if (!ch->ActiveSelf()) continue;
    auto* rt = ch->GetComponent<RectTransform>();
    if (!rt) {
      // A node without a RectTransform carries no marks, so the search has to go through it each
      // time.
      LayoutMarked(ch);
    } else if (rt->LayoutDirty()) {
      LayoutAll(ch);
    } else if (rt->ChildLayoutDirty()) {
      rt->ClearChildLayoutDirty();
      LayoutMarked(ch);
    }
  }
}

// `m` takes the node's local points to world space and `alpha` is the product of the groups above.
// Within a node the DrawsFirst drawables come first, then the others, then the children, so
// children cover their parent.
void DrawNode(UiDrawContext& ctx, Node* n, const Affine& m, float alpha) {
  if (!n->ActiveSelf()) return;
  const auto& comps = n->Components();
  const RectMask* mask = nullptr;
  for (auto& c : comps) {
    if (!c->Enabled()) continue;
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) {
      alpha *= g->alpha;
    } else if (auto* rm = dynamic_cast<RectMask*>(c.get())) {
      mask = rm;
    }
  }
  // Ends the whole subtree, not just this node: a group of 0.5 under one of 0.001 arrives at
  // 0.0005 and nothing below it is visited.
  if (alpha <= 0.001f) return;
  ctx.SetElement(m, alpha);
  int later = 0;
  for (auto& c : comps)
    if (c->Enabled())
      if (auto* d = dynamic_cast<UiDrawable*>(c.get())) {
        if (!d->DrawsFirst()) {
          ++later;
          continue;
        }
        d->Draw(ctx);
        // Set again after each Draw, so the next drawable starts from this node's matrix and alpha
        // whatever the last one left in the context.
        ctx.SetElement(m, alpha);
      }
  if (later)
    for (auto& c : comps)
      if (c->Enabled())
        if (auto* d = dynamic_cast<UiDrawable*>(c.get()); d && !d->DrawsFirst()) {
          d->Draw(ctx);
          ctx.SetElement(m, alpha);
        }
  if (n->ChildCount() == 0) return;
  if (mask) {
    auto* rt = n->GetComponent<RectTransform>();
    Rect r = rt ? rt->GetRect() : Rect{};
    // Padding 5 turns a 100-wide rectangle at x 0 into a 110-wide one at x -5. The node's own
    // drawables are already drawn, so the clip touches only its children.
    r = {r.x - mask->padding, r.y - mask->padding, r.w + 2 * mask->padding, r.h + 2 * mask->padding};
    ctx.PushClip(ctx.LocalToDrawBounds(m, r));
  }
  for (int i = 0; i < n->ChildCount(); ++i) {
    Node* ch = n->Child(i);
    if (!ch->ActiveSelf()) continue;
    DrawNode(ctx, ch, m * UiLocalMatrix(ch), alpha);
  }
  // Must match the PushClip above; a return added between them would leave the clip on for later
  // nodes.
  if (mask) ctx.PopClip();
}

// Compares overlay against camera, then camera depth, then sortOrder, then enable order; each step
// decides only when those before it are equal.
bool Above(const Canvas* a, const Canvas* b, std::uint64_t sa, std::uint64_t sb) {
  Camera* ca = a->WorldCamera();
  Camera* cb = b->WorldCamera();
  if ((ca == nullptr) != (cb == nullptr)) return ca == nullptr;
  if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
  if (a->sortOrder != b->sortOrder) return a->sortOrder > b->sortOrder;
  return sa > sb;
}

}  // namespace

void Canvas::Fields(FieldVisitor& f) {
  f("renderMode", renderMode);
  f("camera", camera);
  f("sortOrder", sortOrder);
  f("referenceResolution", referenceResolution);
  f("scaleMode", scaleMode);
  f("matchWidthOrHeight", matchWidthOrHeight);
  f("planeDistance", planeDistance);
}

bool Canvas::IsRoot() const {
  for (const Node* p = GetNode()->Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::OnEnable() {
  if (!IsRoot()) return;
  // A fresh number on each enable puts a re-enabled canvas above its equals.
  seq_ = S().nextSeq++;
  S().roots.push_back(this);
  RenderSystem::AddScreenDrawer(this);
  registered_ = true;
  layoutAll_ = true;
  UpdateLayout();
}

void Canvas::OnDisable() {
  // Asks what OnEnable did instead of IsRoot, whose answer may have changed if the node got
  // another parent since.
  if (!registered_) return;
  std::erase(S().roots, this);
  RenderSystem::RemoveScreenDrawer(this);
  registered_ = false;
}

Vec2 Canvas::ScreenSize() {
  if (Graphics::IsReady()) return {float(std::max(Graphics::Width(), 1)), float(std::max(Graphics::Height(), 1))};
  return S().fallbackScreen;
}

void Canvas::SetFallbackScreenSize(Vec2 size) { S().fallbackScreen = size; }

// With the 1080 x 1920 reference and a 540 x 1200 window, sx is 0.5 and sy 0.625: Expand gives
// 0.5, so Size is 1080 x 2400, and Shrink gives 0.625, so Size is 864 x 1920.
float Canvas::ScaleFactor() const {
  if (!IsRoot()) {
    Canvas* root = GetNode()->GetComponent<RectTransform>() ? GetNode()->GetComponent<RectTransform>()->GetCanvas()
                                                            : nullptr;
    // The test against `this` keeps the call from recursing into itself.
    if (root && root != this) return root->ScaleFactor();
  }
  Vec2 screen = ScreenSize();
  float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
  float sx = screen.x / rw, sy = screen.y / rh;
  switch (scaleMode) {
    case ScaleMode::Expand: return std::min(sx, sy);
    case ScaleMode::Shrink: return std::max(sx, sy);
    case ScaleMode::MatchWidthOrHeight:
    default: {
      float m = Clamp01(matchWidthOrHeight);
      // Blending logarithms treats doubling and halving alike: sx 2 and sy 0.5 at m 0.5 give 1,
      // where a plain average would give 1.25.
      return std::exp2(Lerp(std::log2(sx), std::log2(sy), m));
    }
  }
}

Vec2 Canvas::Size() const {
  Vec2 screen = ScreenSize();
  float s = ScaleFactor();
  return {screen.x / s, screen.y / s};
}

// When Camera::Main() gives null, the canvas is placed and converted like an overlay even in
// Camera mode.
Camera* Canvas::WorldCamera() const {
  if (renderMode != RenderMode::Camera) return nullptr;
  if (camera && camera->IsActiveAndEnabled()) return camera;
  return Camera::Main();
}

int Canvas::DrawLayer() const { return GetNode()->Layer(); }
Camera* Canvas::DrawCamera() const { return WorldCamera(); }

Vec2 Canvas::ScreenToWorld(Vec2 screen) const {
  if (Camera* cam = WorldCamera()) {
    Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return {w.x, w.y};
  }
  return screen;
}

Vec2 Canvas::WorldToScreen(Vec2 world) const {
  if (Camera* cam = WorldCamera()) {
    Vec3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  return world;
}

Vec2 Canvas::WorldToDraw(Vec2 world) const {
  if (Camera* cam = WorldCamera()) return cam->WorldToDrawSteady(world);
  return {world.x, ScreenSize().y - world.y};
}

void Canvas::UpdateLayout() {
  Node* n = GetNode();
  if (IsRoot()) {
    float s = ScaleFactor();
    Vec3 p = n->LocalPosition();
    if (Camera* cam = WorldCamera()) {
      Vec3 c = cam->GetNode()->Position();
      // World units per canvas unit: a scale of 0.5 at 100 pixels per unit gives 0.005.
      float k = s / cam->PixelsPerUnit();
      n->SetPosition({c.x, c.y, c.z + planeDistance});
      n->SetLocalScale({k, k, 1});
    } else {
      Vec2 screen = ScreenSize();
      if (n->Parent())
        n->SetPosition({screen.x * 0.5f, screen.y * 0.5f, p.z});
      else
        n->SetLocalPosition({screen.x * 0.5f, screen.y * 0.5f, p.z});
      n->SetLocalScale({s, s, 1});
    }
    n->SetLocalEuler({0, 0, 0});
    // A new window size or scale moves everything anchored to the canvas.
    const Vec2 size = Size();
    // The scale is compared too, because doubling the window under Expand leaves Size as it was.
    // The initial -1 values make the first call differ.
    if (size.x != laidOutSize_.x || size.y != laidOutSize_.y || s != laidOutScale_) {
      laidOutSize_ = size;
      laidOutScale_ = s;
      if (auto* rt = n->GetComponent<RectTransform>()) rt->MarkLayoutDirty();
      else layoutAll_ = true;
    }
  }
  // Has to run before the flags are read below, so that its marks are handled in this call.
  ContentSizeFitter::MarkChangedTexts();
  auto* rt = n->GetComponent<RectTransform>();
  if (layoutAll_ || (rt && rt->LayoutDirty())) {
    layoutAll_ = false;
    LayoutAll(n);
  } else if (!rt || rt->ChildLayoutDirty()) {
    if (rt) rt->ClearChildLayoutDirty();
    LayoutMarked(n);
  }
}

void Canvas::DrawScreen(Camera*) {
  UpdateLayout();
  UiDrawContext& ctx = S().ctx;
  ctx.Begin(this);
  DrawNode(ctx, GetNode(), UiWorldMatrix(GetNode()), 1.0f);
  ctx.End();
}

// Sorts the shared list in place and returns it by reference. Enabling or disabling a root changes
// that same vector, so don't do either while looping over the result.
const std::vector<Canvas*>& Canvas::RootsTopmostFirst() {
  auto& l = S().roots;
  // A few canvases: an insertion sort, stable and without the scratch buffer of stable_sort.
  for (size_t i = 1; i < l.size(); ++i)
    for (size_t j = i; j > 0 && Above(l[j], l[j - 1], l[j]->seq_, l[j - 1]->seq_); --j) std::swap(l[j], l[j - 1]);
  return l;
}

void Canvas::UpdateAllLayouts() {
  for (Canvas* c : RootsTopmostFirst()) c->UpdateLayout();
}

}  // namespace engine
