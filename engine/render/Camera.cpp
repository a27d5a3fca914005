/*
 * Keeps the enabled cameras in one shared list and converts points between world units and stage
 * pixels. Enabling adds a camera to the list and disabling removes it; the list is sorted only
 * when asked for. The conversions share one scale, taken from the stage height, and drawing
 * coordinates are screen points with y flipped.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/render/Graphics.h"

namespace engine {
namespace {

struct Cameras {
  std::vector<Camera*> list;
  std::uint64_t nextSeq = 1;
};
Cameras& C() {
  static Cameras c;
  return c;
}

}  // namespace

void Camera::Fields(FieldVisitor& f) {
  f("orthographicSize", orthographicSize);
  f("backgroundColor", backgroundColor);
  f("clear", clear);
  f("depth", depth);
  f("cullingMask", cullingMask);
}

void Camera::OnEnable() {
  // A new number on each enable puts a re-enabled camera after others of equal depth.
  seq_ = C().nextSeq++;
  C().list.push_back(this);
}

void Camera::OnDisable() { std::erase(C().list, this); }

bool Camera::Culls(int layer) const {
  // Shifting a 32-bit value by a negative count or by 32 or more is undefined.
  if (layer < 0 || layer > 31) return false;
  return (std::uint32_t(cullingMask) >> layer) & 1u;
}

int Camera::PixelWidth() const { return std::max(Graphics::Width(), 1); }
int Camera::PixelHeight() const { return std::max(Graphics::Height(), 1); }
float Camera::Aspect() const { return float(PixelWidth()) / float(PixelHeight()); }
float Camera::PixelsPerUnit() const {
  // Keeps the divisor positive; size 5 on 1080 rows gives 1080 / 10 = 108 pixels per unit.
  float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  return float(PixelHeight()) / (2 * size);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 c = GetNode()->Position();
  float k = PixelsPerUnit();
  return {(world.x - c.x) * k + PixelWidth() * 0.5f, (world.y - c.y) * k + PixelHeight() * 0.5f, world.z - c.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec3 c = GetNode()->Position();
  float k = PixelsPerUnit();
  return {(screen.x - PixelWidth() * 0.5f) / k + c.x, (screen.y - PixelHeight() * 0.5f) / k + c.y, c.z + screen.z};
}

Vec2 Camera::WorldToDraw(Vec2 world) const { return WorldToDrawSteady(world + shakeOffset); }

Vec2 Camera::WorldToDrawSteady(Vec2 world) const {
  Vec3 s = WorldToScreenPoint(Vec3(world));
  return {s.x, float(PixelHeight()) - s.y};
}

const std::vector<Camera*>& Camera::AllCameras() {
  auto& l = C().list;
  // Sorts the shared list itself, so enabling or disabling cameras while looping over the result
  // invalidates the loop's iterators.
  std::sort(l.begin(), l.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->seq_ < b->seq_;
  });
  return l;
}

Camera* Camera::Main() {
  auto& l = AllCameras();
  return l.empty() ? nullptr : l.front();
}

}  // namespace engine
