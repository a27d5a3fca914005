/*
 * Animates menu images by writing their transforms on every Update from accumulated frame time.
 * IdleBob notes its rest pose in Start and works out each frame from that pose, so rounding errors
 * do not build up. DriftingLeaves creates its leaf nodes in Awake and afterwards only moves and
 * turns them. RegisterMenuLifeTypes enters both in the component registry under their names.
 */
#include "src/app/MenuLife.h"

#include <cmath>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

// A fixed spread of values in [0, 1) from an index, so the menu draws none of the game's random
// numbers and looks the same at every start.
float Spread(int i, int salt) {
  // Unsigned arithmetic wraps, so the mixing is well defined. The low 24 bits divided by 2^24 fit
  // a float exactly and stay below 1. A different salt gives the same leaf an unrelated value for
  // each property.
  std::uint32_t h = std::uint32_t(i) * 2654435761u ^ std::uint32_t(salt) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

}  // namespace

// ---- IdleBob

void IdleBob::Fields(engine::FieldVisitor& f) {
  f("phase", phase);
  f("breath", breath);
  f("period", period);
  f("hopEvery", hopEvery);
  f("hopHeight", hopHeight);
}

void IdleBob::Start() {
  rt_ = engine::RectTransform::Of(GetNode());
  if (rt_) restAt_ = rt_->GetAnchoredPosition();
  restScale_ = GetNode()->LocalScale();
  // Starting the clock at phase shifts both breath and hop: 0.9 with a period of 1.8 is half a
  // breath ahead.
  t_ = phase;
}

void IdleBob::Update() {
  if (!rt_) return;
  t_ += engine::Time::DeltaTime;
  // The lower bound keeps a period of zero from dividing by zero.
  float b = std::sin(2 * engine::PI * t_ / std::max(period, 0.1f));
  // Width moves against height by half as much: at the peak, a breath of 0.035 gives 1.035 high
  // and 0.9825 wide.
  float sx = 1 - 0.5f * breath * b, sy = 1 + breath * b;
  float lift = 0;
  if (hopEvery > 0) {
    // The hop fills the first HOP_TIME seconds of each interval, and the rest of it is spent
    // standing.
    float in = std::fmod(t_, hopEvery);
    if (in < HOP_TIME) {
      float q = in / HOP_TIME;
      lift = hopHeight * std::sin(engine::PI * q);
      // Crouched at take-off and landing, long in the air.
      float s = std::sin(engine::PI * q);
      // At either end s is 0, giving 0.92 of the height and 1.05 of the width; at the top s is 1,
      // giving 1.08 and 0.95.
      sy *= 1 + 0.08f * (2 * s - 1);
      sx *= 1 - 0.05f * (2 * s - 1);
    }
  }
  rt_->SetAnchoredPosition({restAt_.x, restAt_.y + lift});
  GetNode()->SetLocalScale({restScale_.x * sx, restScale_.y * sy, restScale_.z});
}

// ---- DriftingLeaves

void DriftingLeaves::Fields(engine::FieldVisitor& f) {
  f("sprite", sprite);
  f("count", count);
  f("size", size);
  f("fallSpeed", fallSpeed);
  f("sway", sway);
  f("alpha", alpha);
}

void DriftingLeaves::Awake() {
  engine::Sprite* s = engine::AssetDatabase::Find<engine::Sprite>(sprite);
  leaves_.clear();
  // A negative count would turn into a huge size_t, so it is clamped here; the loop below then
  // makes no leaves.
  leaves_.reserve(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    engine::Node* n = engine::Node::Create("Leaf", GetNode());
    auto* rt = n->AddComponent<engine::RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // Sizes run from 0.6 to just under 1.3 of size, so 64 gives about 38 to 83 units.
    float k = 0.6f + 0.7f * Spread(i, 1);
    rt->SetSizeDelta({size * k, size * k});
    auto* image = n->AddComponent<engine::Image>();
    image->SetSprite(s);
    image->raycastTarget = false;
    image->color.a = alpha * (0.6f + 0.4f * Spread(i, 2));
    Leaf leaf;
    leaf.rt = rt;
    leaf.x = Spread(i, 3) - 0.5f;  // of the width
    leaf.y = Spread(i, 4);          // of the height, from the top
    leaf.speed = 0.6f + 0.8f * Spread(i, 5);
    leaf.swayPhase = 2 * engine::PI * Spread(i, 6);
    leaf.spin = 40 + 80 * Spread(i, 7);
    leaf.turn = 360 * Spread(i, 8);
    leaves_.push_back(leaf);
  }
}

void DriftingLeaves::Update() {
  auto* own = engine::RectTransform::Of(GetNode());
  if (!own) return;
  const float dt = engine::Time::DeltaTime;
  t_ += dt;
  engine::Rect area = own->GetRect();
  const float w = std::max(area.w, 1.0f), h = std::max(area.h, 1.0f);
  const float margin = size * 2;
  for (Leaf& leaf : leaves_) {
    // y is a fraction of the path, which is the height plus a margin at both ends. With a height
    // of 1920 and a size of 64 the path is 2176 units, about 24 seconds at 90 units a second.
    leaf.y += fallSpeed * leaf.speed * dt / (h + 2 * margin);
    // Subtracting 1 instead of resetting to 0 keeps the overshoot, so the spacing between leaves
    // is preserved.
    if (leaf.y > 1) leaf.y -= 1;
    leaf.turn += leaf.spin * dt;
    float x = leaf.x * w + sway * std::sin(t_ * 0.9f * leaf.speed + leaf.swayPhase);
    // y = 0 lies one margin above the top edge and y = 1 one margin below the bottom. The margin
    // exceeds the largest leaf, so the jump back happens out of sight.
    float y = h * 0.5f + margin - leaf.y * (h + 2 * margin);
    leaf.rt->SetAnchoredPosition({x, y});
    leaf.rt->GetNode()->SetLocalRotation(std::fmod(leaf.turn, 360.0f) + 25 * std::sin(t_ + leaf.swayPhase));
  }
}

void RegisterMenuLifeTypes() {
  engine::ComponentRegistry::Register<IdleBob>("IdleBob");
  engine::ComponentRegistry::Register<DriftingLeaves>("DriftingLeaves");
}
