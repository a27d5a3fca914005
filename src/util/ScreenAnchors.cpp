/*
 * Fits objects to the real screen size, which each class reads from a camera in pixels.
 * FixationFull measures the top corners when enabled and applies them every LateUpdate,
 * ScreenRatio adjusts its camera when enabled, and SpriteSite places its node once and then
 * disables itself. The three do not call each other.
 */
#include "src/util/ScreenAnchors.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "src/core/GameData.h"

void FixationFull::Fields(engine::FieldVisitor& f) {
  f("fixList", fixList);
}

namespace {

bool Near(engine::Vec2 a, engine::Vec2 b) {
  // Compares squared distances, so anchors within 0.00001 of each other count as equal.
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < 1e-10f;
}

}  // namespace

void FixationFull::OnEnable() {
  engine::Camera* cam = GameData::mainCamera.Get();
  // On a first enable without a camera, count stays 0 and LateUpdate touches nothing.
  if (!cam) return;
  float plane = 0;
  if (engine::Node* parent = GetNode()->Parent())
    if (auto* canvas = parent->GetComponent<engine::Canvas>()) plane = canvas->planeDistance;
  const float w = float(cam->PixelWidth()), h = float(cam->PixelHeight());
  // Measured only here, so a later change of screen size or camera takes effect at the next
  // enable.
  leftUp = cam->ScreenToWorldPoint({0, h, plane});
  rightUp = cam->ScreenToWorldPoint({w, h, plane});
  count = int(fixList.size());
}

void FixationFull::LateUpdate() {
  const engine::Vec3 s = GetNode()->LocalScale();
  // A zero scale has no inverse; the elements then keep the scale they last had.
  const bool scaled = s.x != 0 && s.y != 0 && s.z != 0;
  engine::Node* parent = GetNode()->Parent();
  // The list may have shrunk since count was taken, so both limits are tested.
  for (int i = 0; i < count && i < int(fixList.size()); ++i) {
    engine::RectTransform* rt = fixList[size_t(i)].Get();
    if (!rt) continue;
    engine::Node* n = rt->GetNode();
    n->SetRotation(0);
    if (scaled) n->SetLocalScale({1 / s.x, 1 / s.y, 1 / s.z});
    const engine::Vec2 a = rt->AnchorMin();
    if (Near(a, {0, 0})) {
      if (parent) n->SetPosition(parent->Position());
    } else if (Near(a, {0, 1})) {
      n->SetPosition(leftUp);
    } else if (Near(a, {1, 1})) {
      n->SetPosition(rightUp);
    }
  }
}

void ScreenRatio::Awake() { nowCamera = GetComponent<engine::Camera>(); }

float ScreenRatio::SizeFor(float size169, int width, int height) {
  if (width <= 0 || height <= 0) return size169;
  // Size 5 on 1080 x 2400 pixels gives 5 x 2.222 / 1.778 = 6.25. On 1200 x 1600 the result would
  // be 3.75, so 5 is returned.
  const float k = size169 * (float(height) / float(width)) / 1.7777778f;
  return k > size169 ? k : size169;
}

void ScreenRatio::OnEnable() {
  if (!nowCamera) return;
  const float k = SizeFor(size169, nowCamera->PixelWidth(), nowCamera->PixelHeight());
  // The camera is written to only when its size must grow; on wider screens it keeps the size it
  // has.
  if (k > size169) nowCamera->orthographicSize = k;
}

engine::Vec2 SpriteSite::ScreenPoint(SpriteAnchor anchor, int width, int height) {
  const float w = float(width), h = float(height);
  // Halved as integers, so the middle of an odd width falls on a whole pixel: 1081 gives 540.
  const float hw = float(width / 2), hh = float(height / 2);
  switch (anchor) {
    case SpriteAnchor::Top: return {hw, h};
    case SpriteAnchor::TopLeft: return {0, h};
    case SpriteAnchor::TopRight: return {w, h};
    case SpriteAnchor::Left: return {0, hh};
    case SpriteAnchor::Right: return {w, hh};
    case SpriteAnchor::Bottom: return {hw, 0};
    case SpriteAnchor::BottomRight: return {w, 0};
    case SpriteAnchor::BottomLeft: break;
  }
  return {0, 0};
}

void SpriteSite::LateUpdate() {
  if (!camera_.Get()) camera_ = GameData::MainCamera();
  engine::Camera* cam = camera_.Get();
  if (!cam) return;
  const engine::Vec2 p = ScreenPoint(anchor, cam->PixelWidth(), cam->PixelHeight());
  engine::Node* n = GetNode();
  // The sprite keeps its depth, which decides what it is drawn over.
  const float z = n->Position().z;
  engine::Vec3 w = cam->ScreenToWorldPoint({p.x, p.y, 0});
  n->SetPosition({w.x, w.y, z});
  // Reached only after the node was placed; while there is no camera, the early return above makes
  // the next frame try again.
  SetEnabled(false);
}
