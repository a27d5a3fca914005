#pragma once
// Shared drawing kit for the sprite generator: colours, paths and the cartoon "shape" look
// (dark outline, two-tone shading, soft highlight).
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

constexpr double kPi = 3.14159265358979323846;

struct Col {
  double r = 0, g = 0, b = 0, a = 1;
};

Col hex(uint32_t rgb, double a = 1.0);
Col mix(Col a, Col b, double t);
Col darker(Col c, double f = 0.25);   // towards a plum-tinted dark, keeps saturation
Col lighter(Col c, double f = 0.3);   // towards white
Col alpha(Col c, double a);
void set(cairo_t* cr, Col c);

// The common outline colour (a very dark plum reads softer than black).
inline const Col kInk = {0.16, 0.11, 0.2, 1.0};
constexpr double kLine = 4.0;

struct P {
  double x = 0, y = 0;
};
inline P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
inline P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
inline P operator*(P a, double s) { return {a.x * s, a.y * s}; }
inline P lerp(P a, P b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
inline double len(P a) { return std::hypot(a.x, a.y); }
inline P polar(double r, double deg) { return {r * std::cos(deg * kPi / 180), r * std::sin(deg * kPi / 180)}; }

using PathFn = std::function<void(cairo_t*)>;

// Paths (only build the path; callers fill/stroke).
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double rotDeg = 0);
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rotDeg = -90,
              double roundness = 0);
// Closed Catmull-Rom spline through the points: organic blobs.
void blobPath(cairo_t* cr, const std::vector<P>& pts, double tension = 1.0);
// Open smooth curve through the points.
void curvePath(cairo_t* cr, const std::vector<P>& pts);

// Fill + dark outline + two-tone shade (shade on the side away from the top-left light).
struct Look {
  Col fill;
  std::optional<Col> shade;  // default: darker(fill)
  double line = kLine;
  Col ink = kInk;
  double shadeOffset = 0.12;  // fraction of the shape's size the lit part is shifted by
  double shadeAngle = 225;    // direction the light comes from (degrees, screen space: 225 = up-left)
  bool highlight = true;
  Look(Col f, std::optional<Col> s = {}, double l = kLine, Col i = kInk, double off = 0.12, double ang = 225,
       bool hi = true)
      : fill(f), shade(s), line(l), ink(i), shadeOffset(off), shadeAngle(ang), highlight(hi) {}
};
void shape(cairo_t* cr, const PathFn& path, const Look& look);
// Only the outline pass / fill pass, for building silhouettes out of several parts.
void outlineOnly(cairo_t* cr, const PathFn& path, double line = kLine, Col ink = kInk);
void fillShaded(cairo_t* cr, const PathFn& path, const Look& look);
// A thick limb: outlined round-capped stroke along a smooth curve.
void limb(cairo_t* cr, const std::vector<P>& pts, double width, Col fill, double line = kLine, Col ink = kInk);
// Soft white gloss spot.
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double rotDeg = -30, double a = 0.6);
// Radial glow, transparent at the rim.
void glow(cairo_t* cr, double cx, double cy, double r, Col c, double innerAlpha = 0.8);

// Text drawn as an outlined path, centred at (cx, cy) baseline-adjusted.
void textPath(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, double cx,
              double cy);

// Deterministic pseudo random numbers (the same art every run).
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed ? seed : 1) {}
  uint32_t next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  double uniform(double lo = 0, double hi = 1) { return lo + (hi - lo) * (next() % 1000003) / 1000003.0; }

 private:
  uint32_t s_;
};

struct SpriteOpts {
  std::optional<std::array<int, 4>> border;  // left, bottom, right, top
  bool extrude = false;
  bool trim = false;
};

// One atlas' worth of loose sprites: <root>/<atlas>/<name>.png plus frames.json.
class Sheet {
 public:
  Sheet(std::filesystem::path root, std::string atlas, int pixelsPerUnit, bool trimByDefault);
  ~Sheet();
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  // Draws a w x h sprite. The callback gets a context with origin at the top-left, in pixels.
  void add(const std::string& name, int w, int h, double pivotX, double pivotY,
           const std::function<void(cairo_t*)>& draw, SpriteOpts opts = {});
  // A sprite whose origin is moved to the pivot (handy for pole-clinging bodies).
  void addAtPivot(const std::string& name, int w, int h, double pivotX, double pivotY,
                  const std::function<void(cairo_t*)>& draw, SpriteOpts opts = {});
  void finish();
  int count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    std::string name;
    std::string file;
    double px, py;
    SpriteOpts opts;
  };
  std::filesystem::path dir_;
  std::string atlas_;
  int ppu_;
  bool trim_;
  std::vector<Entry> entries_;
};

}  // namespace artgen
