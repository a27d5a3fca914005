/*
 * Supplies the value types and helpers for 2D transforms, colours and curves. Angles are passed in
 * degrees and become radians only inside TRS. Matrices act on column vectors, so in a product the
 * right factor is applied first; points go through Apply, directions through ApplyVector.
 * Operators return new values, apart from the compound assignments, which change their left side.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

constexpr float PI = 3.14159265358979f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  // Compares the floats exactly, without a tolerance, so two results computed by different routes
  // may differ in the last bit.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 passed where a Vec3 is expected converts silently and gets z = 0.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 XY() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
};

// The Lerp functions do not clamp t: values outside 0..1 extrapolate, so Lerp(0, 10, 1.5) gives
// 15.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float from, float to) {
  // fmod keeps the sign of its first operand, so d lies in (-360, 360) and one correction is
  // enough. From 350 to 10, d is -340 and becomes 20; a difference of exactly -180 becomes 180.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Straight (not premultiplied) RGBA, each 0..1.
struct Color {
  // A default colour is opaque white, which leaves another colour unchanged when multiplied with
  // it.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color From255(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // All four edges count as inside, so a point on the border shared by two touching rectangles is
  // in both.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  constexpr bool operator==(const Rect&) const = default;
};

// 2D affine transform (rotation about z, scale, translation); z is carried through unchanged.
struct Affine {
  // | a c tx |
  // | b d ty |
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  // Scales first, then rotates, then translates. With position (5, 0), 90 degrees and scale (2,
  // 1), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
  static Affine TRS(Vec3 pos, float rotZDeg, Vec3 scale) {
    float r = rotZDeg * DEG2RAD, cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos.x, pos.y};
  }
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  float Determinant() const { return a * d - b * c; }
  // A matrix with determinant 0, such as one with a zero scale, has no inverse; the identity is
  // returned instead of dividing by zero.
  Affine Inverse() const {
    float det = Determinant();
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

// An authored curve of keyframes with tangents, evaluated as cubic Hermite segments.
struct Keyframe {
  // Tangents are slopes, in value per unit of time; Evaluate multiplies them by the segment
  // length.
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};
struct AnimationCurve {
  std::vector<Keyframe> keys;
  // Needs keys sorted by time. No keys give 0, and times outside the range hold the first or last
  // value. Between (0, 0) and (2, 4) with flat tangents, t = 0.5 gives s = 0.25, h01 = 0.15625 and
  // the result 0.625.
  float Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
      const Keyframe& k0 = keys[i];
      const Keyframe& k1 = keys[i + 1];
      // With two keys at the same time, t equal to that time stops at the earlier segment and
      // yields the first key's value; anything later skips on to the segment after the second.
      if (t > k1.time) continue;
      float dt = k1.time - k0.time;
      if (dt <= 0) return k1.value;
      float s = (t - k0.time) / dt, s2 = s * s, s3 = s2 * s;
      float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
            h11 = s3 - s2;
      return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
    }
    return keys.back().value;
  }
  // With both slopes at 1 the cubic terms cancel, so Evaluate returns t itself between 0 and 1.
  static AnimationCurve Linear01() { return {{{0, 0, 1, 1}, {1, 1, 1, 1}}}; }
};

}  // namespace engine
