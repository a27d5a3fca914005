/*
 * Draws a clockwise wipe and a fading flash over the whole screen, both kept in one static Wipe.
 * The first Play call hooks it up as an overlay drawer and a LateUpdate step. From then on Advance
 * moves the clocks, and DrawScreen turns elapsed time into a covered share drawn as a fan, a full
 * rectangle or nothing. Wipe and flash run independently, so starting one leaves the other alone.
 */
#include "ScreenTransition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

struct Wipe final : ScreenDrawer {
  // Angular wipe.
  bool active = false;
  bool backwards = false;
  bool unscaled = true;
  float duration = 0.5f;
  float elapsed = 0;
  bool covered = false;  // a finished forwards wipe keeps the screen covered
  Color color;
  // Borrowed, and read whenever a wipe is drawn, so it must outlive the wipe and the covered time
  // after it.
  const Sprite* picture = nullptr;
  std::function<void()> done;
  // Flash.
  bool flash = false;
  bool flashUnscaled = true;
  float flashDuration = 0.5f, flashElapsed = 0;
  Color flashColor;
  // Scratch buffers, reused from frame to frame.
  std::vector<Vertex2D> verts;
  std::vector<int> indices;
  std::vector<float> angles;
  bool hooked = false;

  // Drawers are sorted ascending, so this lands on top of overlays with lower orders.
  int DrawOrder() const override { return 1 << 30; }
  int DrawLayer() const override { return 0; }
  Camera* DrawCamera() const override { return nullptr; }

  // With a duration of 0.5 and 0.125 elapsed, a forwards wipe gives 0.25 and a backwards one 0.75.
  // A duration of zero or less counts as finished, which also avoids the division.
  float Coverage() const {
    if (!active) return covered ? 1.0f : 0.0f;
    float t = duration > 0 ? Clamp01(elapsed / duration) : 1.0f;
    return backwards ? 1 - t : t;
  }

  void Advance() {
    if (active) {
      elapsed += unscaled ? Time::UnscaledDeltaTime : Time::DeltaTime;
      if (elapsed >= duration) {
        active = false;
        covered = !backwards;
        // The state is settled and the callback moved out before it runs, so it can start another
        // wipe: clearing `done` afterwards would erase the new wipe's callback.
        auto fn = std::move(done);
        done = nullptr;
        if (fn) fn();
      }
    }
    if (flash) {
      flashElapsed += flashUnscaled ? Time::UnscaledDeltaTime : Time::DeltaTime;
      if (flashElapsed >= flashDuration) flash = false;
    }
  }

  // The point of the screen's border seen from the centre at angle a (radians, 0 = straight up,
  // clockwise), in drawing coordinates.
  static Vec2 Border(float a, float w, float h) {
    // Follows the ray until it meets the nearer of the side and the top or bottom edge. On a
    // 200x100 screen, a quarter turn gives t = 100 and the point (200, 50).
    float dx = std::sin(a), dy = -std::cos(a);
    float tx = dx != 0 ? (w / 2) / std::fabs(dx) : 1e9f;
    float ty = dy != 0 ? (h / 2) / std::fabs(dy) : 1e9f;
    float t = std::min(tx, ty);
    return {w / 2 + dx * t, h / 2 + dy * t};
  }

  // The picture is stretched over the whole screen.
  Vec2 Uv(Vec2 p, float w, float h) const {
    if (!picture || picture->atlasWidth <= 0 || picture->atlasHeight <= 0) return {0, 0};
    const SDL_Rect& r = picture->rect;
    return {(float(r.x) + p.x / w * float(r.w)) / float(picture->atlasWidth),
            (float(r.y) + p.y / h * float(r.h)) / float(picture->atlasHeight)};
  }

  void DrawFan(float cover, float w, float h) {
    // A fan from the centre through border points every few degrees up to the wipe's angle, with
    // the screen corners it has passed among them, so that no chord cuts a corner off.
    const int STEPS = 96;
    float end = cover * 2 * PI;
    angles.clear();
    // A cover of 0.25 makes 24 steps, so 25 angles from 0 to a quarter turn.
    int n = std::max(1, int(std::ceil(cover * STEPS)));
    for (int i = 0; i <= n; ++i) angles.push_back(end * float(i) / float(n));
    const Vec2 corners[4] = {{w, 0}, {w, h}, {0, h}, {0, 0}};
    for (Vec2 k : corners) {
      // The inverse of Border's angle. atan2 is negative on the left half, so a square screen's
      // top-left corner goes from -45 to 315 degrees.
      float a = std::atan2(k.x - w / 2, -(k.y - h / 2));
      if (a < 0) a += 2 * PI;
      if (a < end) angles.push_back(a);
    }
    // The triangles below join neighbouring points, so the corners have to be sorted into place.
    std::sort(angles.begin(), angles.end());
    verts.clear();
    indices.clear();
    Vec2 c{w / 2, h / 2};
    verts.push_back({c, Uv(c, w, h), color});
    for (float a : angles) {
      Vec2 p = Border(a, w, h);
      verts.push_back({p, Uv(p, w, h), color});
    }
    for (int i = 1; i + 1 < int(verts.size()); ++i) {
      indices.push_back(0);
      indices.push_back(i);
      indices.push_back(i + 1);
    }
    // Solid colour first, so that a picture with transparent parts still hides the scene.
    Graphics::DrawTriangles(nullptr, verts.data(), int(verts.size()), indices.data(), int(indices.size()));
    if (picture && picture->texture)
      Graphics::DrawTriangles(picture->texture.get(), verts.data(), int(verts.size()), indices.data(),
                              int(indices.size()));
  }

  void DrawScreen(Camera*) override {
    float w = float(Graphics::Width()), h = float(Graphics::Height());
    float cover = Coverage();
    if (cover >= 1) {
      Graphics::FillRect({0, 0, w, h}, color);
      if (picture && picture->texture) {
        Vec2 pos[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        Vec2 uv[4] = {Uv(pos[0], w, h), Uv(pos[1], w, h), Uv(pos[2], w, h), Uv(pos[3], w, h)};
        Color cols[4] = {color, color, color, color};
        Graphics::DrawQuad(picture->texture.get(), pos, uv, cols);
      }
    } else if (cover > 0) {
      DrawFan(cover, w, h);
    }
    if (flash) {
      Color c = flashColor;
      // Fades linearly on a copy: a starting alpha of 0.8 is 0.6 after a quarter of the duration.
      c.a *= 1 - Clamp01(flashElapsed / flashDuration);
      if (c.a > 0) Graphics::FillRect({0, 0, w, h}, c);
    }
  }
};

Wipe& W() {
  static Wipe w;
  return w;
}

// Runs its body once, since a second LateUpdate hook would advance the clocks twice a frame. The
// static Wipe keeps the registered pointer valid.
void Hook() {
  Wipe& w = W();
  if (w.hooked) return;
  w.hooked = true;
  RenderSystem::AddScreenDrawer(&w);
  App::AddHook(FramePhase::LateUpdate, 100, [] { W().Advance(); });
  App::AddResetHandler([] { ScreenTransition::Stop(); });
}

}  // namespace

// Replaces a wipe still running, whose callback is then dropped without being called.
void ScreenTransition::PlayAngular(Color color, const Sprite* picture, bool backwards, bool unscaledTime,
                                   float duration, std::function<void()> done) {
  Hook();
  Wipe& w = W();
  w.active = true;
  w.covered = false;
  w.backwards = backwards;
  w.unscaled = unscaledTime;
  w.duration = duration;
  w.elapsed = 0;
  w.color = color;
  w.picture = picture;
  w.done = std::move(done);
}

void ScreenTransition::PlayFlash(Color color, bool unscaledTime, float duration) {
  Hook();
  Wipe& w = W();
  w.flash = true;
  w.flashUnscaled = unscaledTime;
  w.flashDuration = duration;
  w.flashElapsed = 0;
  w.flashColor = color;
}

// False while a finished forwards wipe still covers the screen; Coverage returns 1 then.
bool ScreenTransition::IsPlaying() { return W().active || W().flash; }
float ScreenTransition::Coverage() { return W().Coverage(); }

// Uncovers the screen at once and discards the pending callback without calling it. The hooks stay
// for the next Play call.
void ScreenTransition::Stop() {
  Wipe& w = W();
  w.active = w.flash = w.covered = false;
  w.done = nullptr;
}

}  // namespace engine
