/*
 * Scrolls a content rectangle inside a viewport by moving the content's node. No scroll position
 * is stored: bounds, normalized positions and limits are worked out from the two rectangles
 * whenever they are needed. Dragging, the wheel, the scroll bars and ScrollIntoView each turn
 * their input into a delta in the viewport's space, hand it to MoveContent and then bring the
 * scroll bars up to date. LateUpdate adds the spring back to the edge and the glide, and during a
 * drag it measures the velocity that the glide starts from.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

// Turns the distance past an edge into the smaller distance shown, with the same sign. It grows
// ever more slowly and stays below viewSize: in a view of 200, 100 past the edge gives (1 - 1 /
// 1.275) * 200, about 43.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  float s = overStretch < 0 ? -1.0f : 1.0f;
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * s;
}

float Axis(Vec2 v, int a) { return a == 0 ? v.x : v.y; }
void SetAxis(Vec2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; }

}  // namespace

void ScrollView::Fields(FieldVisitor& f) {
  f("content", content);
  f("viewport", viewport);
  f("horizontal", horizontal);
  f("vertical", vertical);
  f("movementType", movementType);
  f("elasticity", elasticity);
  f("inertia", inertia);
  f("decelerationRate", decelerationRate);
  f("scrollSensitivity", scrollSensitivity);
  f("verticalScrollbar", verticalScrollbar);
  f("horizontalScrollbar", horizontalScrollbar);
}

void ScrollView::Awake() {
  RectTransform* v = View();
  if (v && !v->GetComponent<RectMask>()) v->GetNode()->AddComponent<RectMask>();
}

void ScrollView::OnEnable() {
  if (verticalScrollbar)
    OwnWhileEnabled(verticalScrollbar->OnValueChanged([this](float v) {
      // SyncScrollbars holds syncing_ while it writes to the bars, so a change it causes can't
      // come back here and move the content.
      if (!syncing_) SetNormalized(1, v);
    }));
  if (horizontalScrollbar)
    OwnWhileEnabled(horizontalScrollbar->OnValueChanged([this](float v) {
      if (!syncing_) SetNormalized(0, v);
    }));
}

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

RectTransform* ScrollView::View() const { return viewport ? viewport : GetComponent<RectTransform>(); }

ScrollView::Bounds ScrollView::ViewBounds() const {
  RectTransform* v = View();
  if (!v) return {};
  Rect r = v->GetRect();
  return {{r.x, r.y}, {r.x + r.w, r.y + r.h}};
}

ScrollView::Bounds ScrollView::ContentBounds() const {
  RectTransform* v = View();
  // Without content the view stands in for it, so nothing counts as hidden.
  if (!content || !v) return ViewBounds();
  Rect r = content->GetRect();
  Affine m = UiWorldMatrix(v->GetNode()).Inverse() * UiWorldMatrix(content->GetNode());
  // All four corners are needed: under rotation any of them can be the outermost, and the result
  // is the upright box around them.
  Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}), m.Apply({r.x, r.y + r.h})};
  Bounds b{p[0], p[0]};
  for (auto& q : p) {
    b.min = {std::min(b.min.x, q.x), std::min(b.min.y, q.y)};
    b.max = {std::max(b.max.x, q.x), std::max(b.max.y, q.y)};
  }
  return b;
}

// How far the content, moved by `delta`, must go back to sit inside the view. Content smaller
// than the view keeps to the side of its pivot.
Vec2 ScrollView::Offset(Vec2 delta) const {
  Vec2 off{};
  if (movementType == Movement::Unrestricted || !content) return off;
  Bounds view = ViewBounds(), c = ContentBounds();
  Vec2 pivot = content->Pivot();
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    float mn = Axis(c.min, a) + Axis(delta, a), mx = Axis(c.max, a) + Axis(delta, a);
    float vmin = Axis(view.min, a), vmax = Axis(view.max, a);
    float extra = (vmax - vmin) - (mx - mn);
    // Small content is padded to the view's size, split by the pivot, which gives it one resting
    // place. In a view of 0..100, content at 40..100 with pivot y 1 gets mn = 40 - 40 = 0 and mx =
    // 100: no offset, so it rests at the top.
    if (extra > 0) {
      mn -= extra * Axis(pivot, a);
      mx += extra * (1 - Axis(pivot, a));
    }
    if (a == 1) {
      if (mx < vmax) off.y = vmax - mx;
      else if (mn > vmin) off.y = vmin - mn;
    } else {
      if (mn > vmin) off.x = vmin - mn;
      else if (mx < vmax) off.x = vmax - mx;
    }
  }
  return off;
}

void ScrollView::MoveContent(Vec2 delta) {
  if (!content || (delta.x == 0 && delta.y == 0)) return;
  Node* cn = content->GetNode();
  RectTransform* v = View();
  Vec2 d = delta;
  if (cn->Parent() && v && cn->Parent() != v->GetNode()) {
    // The delta is in the viewport's space; the node moves in its parent's.
    Affine m = UiWorldMatrix(cn->Parent()).Inverse() * UiWorldMatrix(v->GetNode());
    d = m.ApplyVector(delta);
  }
  Vec3 p = cn->LocalPosition();
  cn->SetLocalPosition({p.x + d.x, p.y + d.y, p.z});
}

// Not clamped: content pulled past an edge gives a result below 0 or above 1. Content of 300 in a
// view of 100 hides 200; with its lower edge 150 below the view's, the result is 150 / 200 = 0.75.
float ScrollView::Normalized(int a) {
  Bounds view = ViewBounds(), c = ContentBounds();
  float hidden = (Axis(c.max, a) - Axis(c.min, a)) - (Axis(view.max, a) - Axis(view.min, a));
  float vmin = Axis(view.min, a), cmin = Axis(c.min, a);
  if (hidden <= 0) return vmin > cmin ? 1.0f : 0.0f;
  return (vmin - cmin) / hidden;
}

void ScrollView::SetNormalized(int a, float v) {
  Bounds view = ViewBounds(), c = ContentBounds();
  float hidden = (Axis(c.max, a) - Axis(c.min, a)) - (Axis(view.max, a) - Axis(view.min, a));
  // The inverse of Normalized. When nothing is hidden, v has no effect and the lower edges are
  // lined up; Offset is not asked here, so LateUpdate does any correction.
  float target = Axis(view.min, a) - v * std::max(hidden, 0.0f);
  Vec2 d{};
  SetAxis(d, a, target - Axis(c.min, a));
  MoveContent(d);
  velocity_ = {};
  SyncScrollbars();
}

float ScrollView::GetVerticalNormalizedPosition() { return Normalized(1); }
void ScrollView::SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
float ScrollView::GetHorizontalNormalizedPosition() { return Normalized(0); }
void ScrollView::SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }

// Only converts the point; there is no test here against the view's rectangle.
bool ScrollView::PointerInView(Vec2 screen, Vec2& local) const {
  RectTransform* v = View();
  return v && UiScreenToLocal(v->GetNode(), screen, local);
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
  Vec2 local;
  // From where the press began, so the content stays under the finger.
  if (!content || !PointerInView(e.pressPosition, local)) return;
  dragging_ = true;
  velocity_ = {};
  dragStartPointer_ = local;
  Bounds c = ContentBounds();
  dragStartContent_ = c.min;
}

void ScrollView::OnDrag(const PointerEvent& e) {
  Vec2 local;
  if (!dragging_ || !content || !PointerInView(e.position, local)) return;
  Vec2 moved = local - dragStartPointer_;
  if (!horizontal) moved.x = 0;
  if (!vertical) moved.y = 0;
  Bounds c = ContentBounds();
  // Measured from the start of the drag, not from the last event, so the resistance at the edge
  // doesn't build up and the content meets the pointer again on the way back.
  Vec2 delta = dragStartContent_ + moved - c.min;
  Vec2 off = Offset(delta);
  // First stop at the edge, then let Elastic give part of the excess back. In a view 200 wide, a
  // pull of 130 with 30 left to the edge has off = -100: delta becomes 30, then 30 + 43 = 73.
  if (movementType != Movement::Unrestricted) delta = delta + off;
  if (movementType == Movement::Elastic) {
    // Past the edge the content follows the pointer less and less.
    Bounds view = ViewBounds();
    if (off.x != 0) delta.x -= RubberDelta(off.x, view.max.x - view.min.x);
    if (off.y != 0) delta.y -= RubberDelta(off.y, view.max.y - view.min.y);
  }
  MoveContent(delta);
  SyncScrollbars();
}

// velocity_ is left as LateUpdate last measured it, and the glide takes over from there.
void ScrollView::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollView::ScrollIntoView(Node* node) {
  RectTransform* v = View();
  auto* rt = RectTransform::Of(node);
  if (!content || !v || !rt) return;
  const Rect r = rt->GetRect();
  const Affine m = UiWorldMatrix(v->GetNode()).Inverse() * UiWorldMatrix(node);
  const Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.w, r.y + r.h});
  const Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  const Bounds view = ViewBounds();
  Vec2 delta{};
  // A node that sticks out on both sides is lined up by its top edge, or by its right edge on the
  // other axis, because that side is tested first.
  if (vertical) {
    if (hi.y > view.max.y) delta.y = view.max.y - hi.y;
    else if (lo.y < view.min.y) delta.y = view.min.y - lo.y;
  }
  if (horizontal) {
    if (hi.x > view.max.x) delta.x = view.max.x - hi.x;
    else if (lo.x < view.min.x) delta.x = view.min.x - lo.x;
  }
  if (movementType != Movement::Unrestricted) delta = delta + Offset(delta);
  MoveContent(delta);
  velocity_ = {};
  SyncScrollbars();
}

void ScrollView::OnScroll(const PointerEvent& e) {
  if (!content) return;
  Vec2 delta{};
  // Wheel up brings the top of the content into view.
  if (vertical) delta.y = -e.scroll * scrollSensitivity;
  else if (horizontal) delta.x = e.scroll * scrollSensitivity;
  Vec2 off = Offset(delta);
  // The whole offset is added, so the wheel stops dead at the edge even with Elastic: a step of 60
  // with 20 left moves 20.
  if (movementType != Movement::Unrestricted) delta = delta + off;
  MoveContent(delta);
  velocity_ = {};
  SyncScrollbars();
}

void ScrollView::LateUpdate() {
  if (!content) return;
  float dt = Time::UnscaledDeltaTime;
  if (!dragging_ && dt > 0) {
    Vec2 off = Offset({0, 0});
    Vec2 move{};
    for (int a = 0; a < 2; ++a) {
      float o = Axis(off, a);
      float vel = Axis(velocity_, a);
      // The exponential makes the spring independent of the frame rate: two half steps leave the
      // same remainder as one whole step. With elasticity 0.1 and dt 1/60, k is about 0.28. The
      // lower limit keeps an elasticity of 0 from dividing by zero.
      if (movementType == Movement::Elastic && o != 0) {
        // Spring back to the edge.
        float k = 1 - std::exp(-dt / std::max(elasticity * 0.5f, 1e-3f));
        SetAxis(move, a, o * k);
        SetAxis(velocity_, a, 0);
      } else if (inertia && vel != 0) {
        vel *= std::pow(decelerationRate, dt);
        // The decay alone would never reach zero, so the last crawl is cut off here.
        if (std::fabs(vel) < 1) vel = 0;
        SetAxis(velocity_, a, vel);
        SetAxis(move, a, vel * dt);
      }
    }
    if (movementType == Movement::Clamped) {
      Vec2 o2 = Offset(move);
      move = move + o2;
    }
    MoveContent(move);
  }
  Bounds now = ContentBounds();
  if (dragging_ && inertia && dt > 0 && havePrev_) {
    Vec2 v = (now.min - prevContent_) / dt;
    // Blended, so a single jerky event doesn't decide the throw: at dt 1/60 a sixth of the new
    // speed is taken, from 0.1 s upwards all of it. A finger resting before it lets go bleeds the
    // speed away.
    velocity_ = Lerp(velocity_, v, std::min(dt * 10, 1.0f));
  }
  // Recorded outside drags too, so the first frame of a drag compares with a recent position;
  // havePrev_ keeps the initial zero from being read as one.
  prevContent_ = now.min;
  havePrev_ = true;
  SyncScrollbars();
}

void ScrollView::SyncScrollbars() {
  syncing_ = true;
  Bounds view = ViewBounds(), c = ContentBounds();
  if (verticalScrollbar) {
    float ch = c.max.y - c.min.y, vh = view.max.y - view.min.y;
    verticalScrollbar->SetSize(ch > 0 ? Clamp01(vh / ch) : 1);
    // The clamp holds the handle at the end of its bar while elastic content is past the edge.
    verticalScrollbar->SetValueWithoutNotify(Clamp01(Normalized(1)));
  }
  if (horizontalScrollbar) {
    float cw = c.max.x - c.min.x, vw = view.max.x - view.min.x;
    horizontalScrollbar->SetSize(cw > 0 ? Clamp01(vw / cw) : 1);
    horizontalScrollbar->SetValueWithoutNotify(Clamp01(Normalized(0)));
  }
  syncing_ = false;
}

}  // namespace engine
