/*
 * Turns an image's rectangle, sprite and fill settings into quads, triangles or meshes for the
 * UiDrawContext. Draw picks the path by type: simple and filled shapes compute their uv here from
 * the area they cover, while sliced and tiled ones with a sprite are built by the sprite mesh
 * helpers in a shared scratch mesh. Fill shapes take their uv from the full area, so a partial
 * fill crops the picture instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteDraw.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// One mesh shared by all images; the next call empties it, so its contents must be copied out
// first, as AddMesh does.
SpriteMesh& Scratch() {
  static SpriteMesh m;
  m.Clear();
  return m;
}

struct UvBox {
  float u0 = 0, u1 = 1, vBottom = 1, vTop = 0;
};

UvBox UvFor(const Sprite* s) {
  if (!s) return {};
  SpriteUV uv = UVOf(*s);
  return {uv.u0, uv.u1, uv.vBottom, uv.vTop};
}

// The uv of a local point, mapping `area` onto the sprite frame.
Vec2 UvAt(const UvBox& uv, Rect area, Vec2 p) {
  float fx = area.w != 0 ? (p.x - area.x) / area.w : 0;
  float fy = area.h != 0 ? (p.y - area.y) / area.h : 0;
  return {Lerp(uv.u0, uv.u1, fx), Lerp(uv.vBottom, uv.vTop, fy)};
}

// Largest centred rectangle with the sprite's proportions. A 200x100 sprite in a 100x100 area has
// ratio 2 against 1, so the height becomes 100 / 2 = 50 and y moves by 25. Empty sizes return the
// area unchanged, which also avoids dividing by zero.
Rect FitAspect(Rect area, const Sprite* s) {
  if (!s || s->rect.w <= 0 || s->rect.h <= 0 || area.w <= 0 || area.h <= 0) return area;
  float sa = float(s->rect.w) / float(s->rect.h);
  float aa = area.w / area.h;
  if (sa > aa) {
    float h = area.w / sa;
    return {area.x, area.y + (area.h - h) * 0.5f, area.w, h};
  }
  float w = area.h * sa;
  return {area.x + (area.w - w) * 0.5f, area.y, w, area.h};
}

void AddArea(UiDrawContext& ctx, SDL_Texture* tex, const UvBox& uv, Rect full, Rect part, Color c) {
  if (part.w <= 0 || part.h <= 0) return;
  const Vec2 p[4] = {{part.x, part.y}, {part.x + part.w, part.y}, {part.x + part.w, part.y + part.h}, {part.x, part.y + part.h}};
  const Vec2 t[4] = {UvAt(uv, full, p[0]), UvAt(uv, full, p[1]), UvAt(uv, full, p[2]), UvAt(uv, full, p[3])};
  ctx.AddQuad(tex, p, t, c);
}

// Where a ray from the centre at `deg` leaves the rectangle.
Vec2 EdgePoint(Rect a, float deg) {
  float hw = a.w * 0.5f, hh = a.h * 0.5f;
  float cx = a.x + hw, cy = a.y + hh;
  float r = deg * DEG2RAD, dx = std::cos(r), dy = std::sin(r);
  // A ray parallel to a pair of sides doesn't meet them, so that distance is made huge and the
  // other one wins.
  float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
  float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {cx + dx * t, cy + dy * t};
}

}  // namespace

void Image::Fields(FieldVisitor& f) {
  Graphic::Fields(f);
  f("sprite", sprite);
  // Not "type": that key of an authored component names the component's own type.
  f("imageType", type);
  f("fillMethod", fillMethod);
  f("fillOrigin", fillOrigin);
  f("fillAmount", fillAmount);
  f("fillClockwise", fillClockwise);
  f("preserveAspect", preserveAspect);
  f("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
}

void Image::SetTexture(TexturePtr texture, int width, int height) {
  if (!texture) {
    // Must run before the reset: afterwards the owned pointer is null and sprite would be left
    // pointing at a freed object. A sprite set from elsewhere is kept.
    if (sprite == ownSprite_.get()) sprite = nullptr;
    ownSprite_.reset();
    return;
  }
  if (!ownSprite_) ownSprite_ = std::make_unique<Sprite>();
  ownSprite_->texture = std::move(texture);
  ownSprite_->atlasWidth = width;
  ownSprite_->atlasHeight = height;
  ownSprite_->rect = {0, 0, width, height};
  sprite = ownSprite_.get();
}

void Image::SetNativeSize() {
  auto* rt = GetRectTransform();
  if (!rt || !sprite) return;
  // A 64 pixel sprite at 50 pixels per unit gets k = 2 and so 128 canvas units.
  float k = 100.0f / std::max(sprite->pixelsPerUnit, 1e-3f);
  rt->SetSize({sprite->rect.w * k, sprite->rect.h * k});
}

int Image::RadialFill(Rect a, float amount, int origin, bool clockwise, FillTriangle out[8]) {
  amount = Clamp01(amount);
  if (amount <= 0 || a.w <= 0 || a.h <= 0) return 0;
  // Start directions in degrees, counter-clockwise from the right: bottom, right, top, left.
  static const float START[4] = {-90, 0, 90, 180};
  float a0 = START[std::clamp(origin, 0, 3)];
  float sweep = amount * 360.0f * (clockwise ? -1.0f : 1.0f);
  float a1 = a0 + sweep;
  float lo = std::min(a0, a1), hi = std::max(a0, a1);
  // Angles to visit: the start, the corners crossed, the end, in the direction of the sweep.
  float angles[8];
  int n = 0;
  angles[n++] = a0;
  // Corner directions depend on the proportions; on a square they are 45, 135, -135 and -45. A
  // clockwise quarter from the bottom sweeps -90 to -180 and crosses -135, giving two triangles.
  float cornerBase[4] = {std::atan2(a.h, a.w) * RAD2DEG, 180 - std::atan2(a.h, a.w) * RAD2DEG,
                         -180 + std::atan2(a.h, a.w) * RAD2DEG, -std::atan2(a.h, a.w) * RAD2DEG};
  float corners[6];
  int nc = 0;
  // Corners in [lo, hi]: walk the four corner angles over the turns that can meet the range.
  for (int turn = -2; turn <= 2 && nc < 6; ++turn)
    for (float cb : cornerBase) {
      float c = cb + 360.0f * float(turn);
      // Corners that coincide with the start or end are skipped, as they would add an empty
      // triangle.
      if (c > lo + 1e-4f && c < hi - 1e-4f && nc < 6) corners[nc++] = c;
    }
  // A handful of values: insertion sort, in the direction of the sweep.
  for (int i = 1; i < nc; ++i)
    for (int j = i; j > 0 && (clockwise ? corners[j] > corners[j - 1] : corners[j] < corners[j - 1]); --j)
      std::swap(corners[j], corners[j - 1]);
  for (int i = 0; i < nc; ++i) angles[n++] = corners[i];
  angles[n++] = a1;
  Vec2 centre{a.x + a.w * 0.5f, a.y + a.h * 0.5f};
  int count = 0;
  for (int i = 0; i + 1 < n && count < 8; ++i) {
    Vec2 p0 = EdgePoint(a, angles[i]), p1 = EdgePoint(a, angles[i + 1]);
    // Counter-clockwise winding for every triangle.
    if (clockwise)
      out[count++] = {{centre, p1, p0}};
    else
      out[count++] = {{centre, p0, p1}};
  }
  return count;
}

void Image::Draw(UiDrawContext& ctx) {
  auto* rt = GetRectTransform();
  if (!rt) return;
  // A sprite whose texture is absent draws nothing; an image without a sprite goes on as plain
  // colour.
  if (sprite && !sprite->texture) return;
  SDL_Texture* tex = sprite ? sprite->texture.get() : nullptr;
  Color c = DrawColor(ctx.Alpha());
  if (c.a <= 0) return;
  Rect area = rt->GetRect();
  UvBox uv = UvFor(sprite);
  // Canvas units per sprite pixel: 100 pixels per unit with a multiplier of 2 gives 0.5, so a 64
  // pixel tile is passed on as 32 units.
  float borderScale = sprite ? 100.0f / std::max(sprite->pixelsPerUnit, 1e-3f) / std::max(pixelsPerUnitMultiplier, 1e-3f)
                             : 1.0f;
  switch (type) {
    case Type::Sliced:
    case Type::Tiled:
      if (sprite) {
        SpriteMesh& m = Scratch();
        if (type == Type::Sliced)
          AppendSliced(m, *sprite, area, borderScale, c);
        else
          AppendTiled(m, *sprite, area, {sprite->rect.w * borderScale, sprite->rect.h * borderScale}, c);
        ctx.AddMesh(tex, m.vertices, m.indices);
        return;
      }
      AddArea(ctx, tex, uv, area, area, c);
      return;
    case Type::Filled: {
      if (preserveAspect) area = FitAspect(area, sprite);
      float amount = Clamp01(fillAmount);
      if (amount <= 0) return;
      if (fillMethod == FillMethod::Horizontal) {
        float w = area.w * amount;
        // Origin 1 keeps the far edge: a quarter of width 200 is 50, starting at x + 150.
        Rect part = fillOrigin == 1 ? Rect{area.x + area.w - w, area.y, w, area.h} : Rect{area.x, area.y, w, area.h};
        AddArea(ctx, tex, uv, area, part, c);
      } else if (fillMethod == FillMethod::Vertical) {
        float h = area.h * amount;
        Rect part = fillOrigin == 1 ? Rect{area.x, area.y + area.h - h, area.w, h} : Rect{area.x, area.y, area.w, h};
        AddArea(ctx, tex, uv, area, part, c);
      } else {
        FillTriangle tris[8];
        int n = RadialFill(area, amount, fillOrigin, fillClockwise, tris);
        for (int i = 0; i < n; ++i) {
          const Vec2 t[3] = {UvAt(uv, area, tris[i].p[0]), UvAt(uv, area, tris[i].p[1]), UvAt(uv, area, tris[i].p[2])};
          ctx.AddTriangle(tex, tris[i].p, t, c);
        }
      }
      return;
    }
    case Type::Simple:
    default:
      if (preserveAspect) area = FitAspect(area, sprite);
      AddArea(ctx, tex, uv, area, area, c);
      return;
  }
}

}  // namespace engine
