/*
 * Turns touches and the wheel into calls on the UI components under them. Process brings the
 * layouts up to date, then feeds each touch to PointerDown, PointerMove or PointerUp. These
 * raycast through the canvases, topmost first, and climb from the hit node to the nearest
 * component that handles the event. A record per pointer id, in shared state, remembers from press
 * to release which components were chosen. Components and nodes are held weakly and checked again
 * before the pointer calls, so one that vanishes in between just misses its event.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiFocus.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

// When all 16 records are in use, a new id gets none and its events are dropped.
constexpr int MAX_POINTERS = 16;

// One finger from its first event to its release. `press`, `click` and `drag` are chosen at the
// press and can be three different components; `hover` follows the latest raycast.
struct Pointer {
  bool used = false;
  int id = 0;
  bool down = false;
  Vec2 position, pressPosition;
  Weak<Node> hover;
  Weak<Component> press, click, drag;
  bool dragging = false;
  bool eligibleForClick = false;
  bool beganOverUi = false;
};

struct State {
  Pointer pointers[MAX_POINTERS];
  Weak<Node> selected;
  bool enabled = true;
};
State& S() {
  static State s;
  return s;
}

Pointer* Find(int id, bool create) {
  State& s = S();
  for (auto& p : s.pointers)
    if (p.used && p.id == id) return &p;
  if (!create) return nullptr;
  for (auto& p : s.pointers)
    if (!p.used) {
      // Clears what the slot's previous pointer left behind.
      p = Pointer{};
      p.used = true;
      p.id = id;
      return &p;
    }
  return nullptr;
}

// The first component up from `n` (within its canvas) that handles one of `mask`.
Component* FindHandler(Node* n, int mask) {
  for (Node* p = n; p; p = p->Parent()) {
    for (auto& c : p->Components()) {
      if (!c->Enabled() || Node::IsDestroying(c.get())) continue;
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->PointerEvents() & mask)) return c.get();
    }
    // Checked after the node's components, so handlers on the root canvas node itself still count.
    if (p->GetComponent<Canvas>() && p->GetComponent<Canvas>()->IsRoot()) break;
  }
  return nullptr;
}

// Gives null when the component is gone, disabled or inactive by now; callers then skip the call.
PointerHandler* H(const Weak<Component>& w) {
  Component* c = w.Get();
  if (!c || !c->IsActiveAndEnabled()) return nullptr;
  return dynamic_cast<PointerHandler*>(c);
}

// Topmost hit below `n`: children last to first, then the node's own drawables.
Node* HitNode(Node* n, const Affine& m, Vec2 world) {
  if (!n->ActiveSelf()) return nullptr;
  const RectMask* mask = nullptr;
  bool targets = false;
  for (auto& c : n->Components()) {
    if (!c->Enabled()) continue;
    Component* p = c.get();
    if (auto* d = dynamic_cast<UiDrawable*>(p)) {
      targets = targets || d->IsRaycastTarget();
    } else if (auto* g = dynamic_cast<CanvasGroup*>(p)) {
      // Returns before the children are visited, so the search goes on with whatever lies behind
      // the whole subtree.
      if (!g->blocksRaycasts) return nullptr;
    } else if (auto* rm = dynamic_cast<RectMask*>(p)) {
      mask = rm;
    }
  }
  // The inverse is only worth making where something can be hit or clipped.
  bool haveLocal = false;
  Vec2 local{};
  auto localPoint = [&] {
    // A node scaled to zero has no inverse; haveLocal then stays false and its drawables cannot be
    // hit.
    if (!haveLocal && std::fabs(m.Determinant()) > 1e-12f) {
      local = m.Inverse().Apply(world);
      haveLocal = true;
    }
    return haveLocal;
  };
  bool childrenReachable = true;
  if (mask) {
    auto* rt = n->GetComponent<RectTransform>();
    Rect r = rt ? rt->GetRect() : Rect{};
    r = {r.x - mask->padding, r.y - mask->padding, r.w + 2 * mask->padding, r.h + 2 * mask->padding};
    // Limits the children only: a drawable on the masked node itself is still tested below.
    childrenReachable = localPoint() && r.Contains(local);
  }
  if (childrenReachable)
    for (int i = n->ChildCount() - 1; i >= 0; --i) {
      Node* ch = n->Child(i);
      if (!ch->ActiveSelf()) continue;
      if (Node* hit = HitNode(ch, m * UiLocalMatrix(ch), world)) return hit;
    }
  // Besides testing, localPoint() fills `local` for the loop below.
  if (!targets || !localPoint()) return nullptr;
  for (auto& c : n->Components()) {
    if (!c->Enabled()) continue;
    if (auto* d = dynamic_cast<UiDrawable*>(c.get()); d && d->IsRaycastTarget() && d->HitLocal(local)) return n;
  }
  return nullptr;
}

PointerEvent EventFor(const Pointer& p, Node* hit) {
  PointerEvent e;
  e.pointerId = p.id;
  e.position = p.position;
  e.pressPosition = p.pressPosition;
  e.hitNode = hit;
  return e;
}

void Select(Node* n) {
  State& s = S();
  Node* old = s.selected.Get();
  if (old == n) return;
  // Stored before the callbacks, so a handler that asks for the selection sees the new node. The
  // old node hears OnDeselect before the new one hears OnSelect.
  s.selected = Weak<Node>(n);
  if (old)
    for (auto& c : old->Components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->PointerEvents() & PointerHandler::SELECT)) h->OnDeselect();
  if (n)
    for (auto& c : n->Components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->PointerEvents() & PointerHandler::SELECT)) h->OnSelect();
}

}  // namespace

Node* EventSystem::CurrentSelected() {
  Node* n = S().selected.Get();
  // An inactive selection reads as null but stays stored, and shows again once the node is active.
  return n && n->ActiveInHierarchy() ? n : nullptr;
}

void EventSystem::SetSelected(Node* node) { Select(node); }

Node* EventSystem::Raycast(Vec2 screen) {
  for (Canvas* c : Canvas::RootsTopmostFirst()) {
    if (!c->IsActiveAndEnabled()) continue;
    Node* root = c->GetNode();
    // Each canvas converts the point itself, because overlay and camera canvases use different
    // world spaces.
    if (Node* hit = HitNode(root, UiWorldMatrix(root), c->ScreenToWorld(screen))) return hit;
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUI(int pointerId) {
  for (auto& p : S().pointers) {
    if (!p.used || (pointerId >= 0 && p.id != pointerId)) continue;
    if (p.hover.Get()) return true;
  }
  return false;
}

bool EventSystem::PressBeganOverUI(int pointerId) {
  Pointer* p = Find(pointerId, false);
  return p && p->down && p->beganOverUi;
}

float EventSystem::DragThreshold() {
  // About 10 pixels on a 960-pixel-high window, growing with the screen.
  return std::max(6.0f, Canvas::ScreenSize().y * 0.0105f);
}

void EventSystem::PointerDown(int id, Vec2 screen) {
  Pointer* p = Find(id, true);
  if (!p) return;
  // A second press without a release cancels the first: its handler gets OnPointerUp but no click.
  // PointerUp frees the record, hence the second Find.
  if (p->down) PointerUp(id, p->position, true);
  p = Find(id, true);
  Node* hit = Raycast(screen);
  p->down = true;
  p->position = p->pressPosition = screen;
  p->hover = Weak<Node>(hit);
  p->beganOverUi = hit != nullptr;
  p->dragging = false;
  p->eligibleForClick = true;

  Component* sel = hit ? FindHandler(hit, PointerHandler::SELECT) : nullptr;
  if (sel && !dynamic_cast<PointerHandler*>(sel)->CanSelect()) sel = nullptr;
  Select(sel ? sel->GetNode() : nullptr);

  // Accepts either event, so an inner component that handles only DOWN can take the press while an
  // outer one takes the click.
  Component* press = hit ? FindHandler(hit, PointerHandler::DOWN | PointerHandler::CLICK) : nullptr;
  p->press = Weak<Component>(press);
  p->click = Weak<Component>(hit ? FindHandler(hit, PointerHandler::CLICK) : nullptr);
  p->drag = Weak<Component>(hit ? FindHandler(hit, PointerHandler::DRAG) : nullptr);
  if (PointerHandler* h = H(p->press)) h->OnPointerDown(EventFor(*p, hit));
}

void EventSystem::PointerMove(int id, Vec2 screen) {
  Pointer* p = Find(id, true);
  if (!p) return;
  // Measured from the last position, while the drag threshold below uses the press position.
  Vec2 delta = screen - p->position;
  p->position = screen;
  Node* hit = Raycast(screen);
  p->hover = Weak<Node>(hit);
  if (!p->down) return;
  PointerEvent e = EventFor(*p, hit);
  e.delta = delta;
  // With a threshold of 20.16, moving 12 across and 16 up (20 pixels) is still a press; 15 and 20
  // (25 pixels) starts a drag.
  if (!p->dragging && p->drag.Get() && (screen - p->pressPosition).Length() >= DragThreshold()) {
    p->dragging = true;
    if (PointerHandler* d = H(p->drag)) d->OnBeginDrag(e);
    // A drag taken by something other than the pressed element cancels the press.
    if (p->press.Get() && p->press.Get() != p->drag.Get()) {
      if (PointerHandler* h = H(p->press)) h->OnPointerUp(e);
      p->press.Reset();
      p->eligibleForClick = false;
    }
  }
  // The move that starts a drag sends OnBeginDrag and the first OnDrag with the same event.
  if (p->dragging)
    if (PointerHandler* d = H(p->drag)) d->OnDrag(e);
}

void EventSystem::PointerUp(int id, Vec2 screen, bool canceled) {
  Pointer* p = Find(id, false);
  if (!p) return;
  p->position = screen;
  Node* hit = Raycast(screen);
  PointerEvent e = EventFor(*p, hit);
  // Copied out so that the record can be emptied before any handler runs; a handler that calls
  // back in here then finds the pointer already released.
  Weak<Component> press = p->press, click = p->click, drag = p->drag;
  bool wasDragging = p->dragging, eligible = p->eligibleForClick && !canceled;
  p->down = false;
  p->dragging = false;
  p->press.Reset();
  p->click.Reset();
  p->drag.Reset();
  // A lifted finger is gone: it hovers over nothing any more.
  p->used = false;
  p->hover.Reset();
  if (PointerHandler* h = H(press)) h->OnPointerUp(e);
  // Compares handlers, not nodes: pressing a button's label and releasing on its icon still clicks
  // when both lead to the same component.
  if (eligible && click.Get() && hit && FindHandler(hit, PointerHandler::CLICK) == click.Get())
    if (PointerHandler* h = H(click)) h->OnPointerClick(e);
  if (wasDragging)
    if (PointerHandler* d = H(drag)) d->OnEndDrag(e);
}

void EventSystem::Scroll(Vec2 screen, float steps) {
  Node* hit = Raycast(screen);
  if (!hit) return;
  if (Component* c = FindHandler(hit, PointerHandler::SCROLL)) {
    PointerEvent e;
    e.position = screen;
    e.scroll = steps;
    e.hitNode = hit;
    dynamic_cast<PointerHandler*>(c)->OnScroll(e);
  }
}

bool EventSystem::Click(Node* node) {
  if (!node || !node->ActiveInHierarchy()) return false;
  Component* c = FindHandler(node, PointerHandler::CLICK);
  if (!c) return false;
  auto* h = dynamic_cast<PointerHandler*>(c);
  // Only a Selectable is asked; other click handlers are called without this test.
  if (auto* s = dynamic_cast<Selectable*>(c); s && !s->IsInteractable()) return false;
  PointerEvent e;
  e.pointerId = -1;
  e.position = e.pressPosition = UiLocalToScreen(node, {0, 0});
  e.hitNode = node;
  // Unlike a real press, this leaves the current selection alone when the target cannot be
  // selected.
  if (h->CanSelect()) Select(c->GetNode());
  h->OnPointerDown(e);
  h->OnPointerUp(e);
  h->OnPointerClick(e);
  return true;
}

void EventSystem::Process() {
  if (!S().enabled) return;
  // Comes first so that the racasts below test this frame's rectangles.
  Canvas::UpdateAllLayouts();
  int n = Input::TouchCount();
  for (int i = 0; i < n; ++i) {
    Touch t = Input::GetTouch(i);
    switch (t.phase) {
      case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved:
      // A still finger is processed too, since the UI can move beneath it; a drag in progress gets
      // OnDrag with a zero delta.
      case TouchPhase::Stationary: PointerMove(t.fingerId, t.position); break;
      case TouchPhase::Ended: PointerUp(t.fingerId, t.position); break;
      case TouchPhase::Canceled: PointerUp(t.fingerId, t.position, true); break;
    }
  }
  if (float w = Input::MouseWheel(); w != 0) Scroll(Input::MousePosition(), w);
  // While a key is being chosen (the keys come to the chooser), the pad's back gives up choosing.
  if (InputMap::JustPressed("ui_back")) {
    if (Input::CapturingKey()) Input::CaptureNextKey(nullptr);
    else UiNavigation::Back();
  }
  UiFocus::Process();
}

// Stops Process only; direct calls such as PointerDown still dispatch.
void EventSystem::SetEnabled(bool on) { S().enabled = on; }
bool EventSystem::Enabled() { return S().enabled; }

// Forgets presses, drags and the selection silently: no OnPointerUp, OnEndDrag or OnDeselect is
// sent.
void EventSystem::Reset() {
  State& s = S();
  for (auto& p : s.pointers) p = Pointer{};
  s.selected.Reset();
  s.enabled = true;
}

}  // namespace engine
