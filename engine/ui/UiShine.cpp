/*
 * Moves a bright quad across a rectangle over time and draws it clipped to that rectangle. Two
 * clocks advance in Update: one measures the current sweep, the other the time since that sweep
 * began, so repeats are spaced from start to start. Draw reads this state without changing it and
 * needs a RectTransform on the same node.
 */
#include "engine/ui/UiShine.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteDraw.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiShine::Fields(FieldVisitor& f) {
  f("sprite", sprite);
  f("color", color);
  f("duration", duration);
  f("interval", interval);
  f("playOnEnable", playOnEnable);
  f("unscaledTime", unscaledTime);
}

void UiShine::OnEnable() {
  if (playOnEnable) Play();
}

void UiShine::Play() {
  playing_ = true;
  // Decided once per Play: raising interval from 0 afterwards has no effect until Play is called
  // again.
  repeating_ = interval > 0;
  time_ = 0;
  sinceStart_ = 0;
}

void UiShine::Stop() {
  playing_ = false;
  repeating_ = false;
  time_ = 0;
}

void UiShine::Update() {
  if (!playing_ && !repeating_) return;
  const float dt = unscaledTime ? Time::UnscaledDeltaTime : Time::DeltaTime;
  sinceStart_ += dt;
  if (playing_) {
    time_ += dt;
    if (time_ >= duration) playing_ = false;
  }
  // With duration 0.7 and interval 2 the band rests for 1.3 seconds between sweeps. An interval
  // below the duration restarts the band before it has crossed.
  if (repeating_ && sinceStart_ >= interval) {
    playing_ = true;
    time_ = 0;
    sinceStart_ = 0;
  }
}

void UiShine::Draw(UiDrawContext& ctx) {
  if (!playing_) return;
  auto* rt = GetNode()->GetComponent<RectTransform>();
  if (!rt) return;
  // A sprite without a texture draws nothing at all; the plain stripe is for a null sprite.
  if (sprite && !sprite->texture) return;
  const Rect r = rt->GetRect();
  // A square band as tall as the rectangle and then some, entering from the left edge and
  // leaving past the right one.
  const float side = r.h * 1.4f;
  const float t = std::clamp(Progress(), 0.0f, 1.0f);
  // For r.x 0, width 200 and height 50, side is 70 and the centre runs from -35 to 235, so the
  // band lies just outside the rectangle at both ends.
  const float cx = r.x - side * 0.5f + (r.w + side) * t;
  const float cy = r.y + r.h * 0.5f;
  const Vec2 pos[4] = {{cx - side / 2, cy - side / 2}, {cx + side / 2, cy - side / 2}, {cx + side / 2, cy + side / 2},
                       {cx - side / 2, cy + side / 2}};
  Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  if (sprite) {
    const SpriteUV s = UVOf(*sprite);
    uv[0] = {s.u0, s.vBottom};
    uv[1] = {s.u1, s.vBottom};
    uv[2] = {s.u1, s.vTop};
    uv[3] = {s.u0, s.vTop};
  }
  Color c = color;
  c.a *= ctx.Alpha();
  ctx.PushClip(ctx.LocalToDrawBounds(ctx.Matrix(), r));
  if (sprite) {
    ctx.AddQuad(sprite->texture.get(), pos, uv, c);
  } else {
    // A plain narrow stripe.
    const Vec2 stripe[4] = {{cx - side / 8, r.y}, {cx + side / 8, r.y}, {cx + side / 8, r.y + r.h}, {cx - side / 8, r.y + r.h}};
    ctx.AddQuad(nullptr, stripe, uv, c);
  }
  ctx.PopClip();
}

}  // namespace engine
