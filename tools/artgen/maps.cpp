// Backgrounds. Each map is a full opaque picture for the 5.6 x 10 unit field (plus overscan),
// and a "_far" layer of distant bamboo that tiles vertically for parallax scrolling on top.
#include <algorithm>

#include "parts.hpp"

namespace artgen {

namespace {

// Paints the scrolling map backgrounds and the menu's backdrop with cairo, back to front, from one
// Theme palette per time of day. addMaps hands each palette to scene, which lays sky, sun or moon,
// hills, bamboo and ground over one another, and to farLayer, which leaves the gaps between its
// stalks clear. Both seed one Rng and draw from it in a fixed order, so adding, dropping or moving
// a draw changes the picture from that point on.
struct Theme {
  Col skyTop, skyBottom;
  Col hills[3];        // far to near
  Col stalk, stalkEdge;  // background bamboo
  Col ground;
  int kind;  // 0 day, 1 sunset, 2 night
};

// Background stalks stay paler than the playable poles so the poles read in front.
const Theme kForest{hex(0x7fd0ff), hex(0xe6fbe8), {hex(0xb5e3b8), hex(0x8fd08c), hex(0x68b866)},
                    hex(0x9fd49a), hex(0xc4ecb4), hex(0x4f9e4a), 0};
// Stalk and ground are darker than the nearest hill here, so the framing bamboo reads as a
// silhouette; the forest's stalks are lighter than its nearest hill instead.
const Theme kSunset{hex(0x6a4aa8), hex(0xffb36b), {hex(0xd9788f), hex(0xa4557f), hex(0x6e3a6e)},
                    hex(0x4a2a58), hex(0x7a4a7a), hex(0x3a2248), 1};
const Theme kNight{hex(0x0d1b4a), hex(0x2c4f8a), {hex(0x27477e), hex(0x1d3766), hex(0x142a52)},
                   hex(0x10264a), hex(0x28508a), hex(0x0c1c3a), 2};

void sky(cairo_t* cr, double h, const Theme& t) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, t.skyTop.r, t.skyTop.g, t.skyTop.b);
  // Sunset gets a pink stop between its violet top and orange bottom, which would otherwise blend
  // straight into each other.
  if (t.kind == 1) cairo_pattern_add_color_stop_rgb(g, 0.45, 0.95, 0.45, 0.55);
  // The bottom colour is reached at 80 percent and held from there, as the hills cover the lowest
  // part anyway.
  cairo_pattern_add_color_stop_rgb(g, 0.8, t.skyBottom.r, t.skyBottom.g, t.skyBottom.b);
  cairo_pattern_add_color_stop_rgb(g, 1, t.skyBottom.r, t.skyBottom.g, t.skyBottom.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

void cloud(cairo_t* cr, P c, double s, Col col) {
  cairo_new_path(cr);
  // The four ellipses share one path and one fill, so a see-through colour is laid down once;
  // filled one by one, their overlaps would show as denser patches.
  ellipsePath(cr, c.x, c.y, s, s * 0.42);
  ellipsePath(cr, c.x - s * 0.45, c.y + s * 0.05, s * 0.45, s * 0.32);
  ellipsePath(cr, c.x + s * 0.1, c.y - s * 0.25, s * 0.45, s * 0.42);
  ellipsePath(cr, c.x + s * 0.55, c.y + s * 0.05, s * 0.4, s * 0.3);
  set(cr, col);
  cairo_fill(cr);
}

// Rolling hill band whose top edge is at y (wavy), filled down to the bottom.
void hills(cairo_t* cr, double w, double h, double y, double amp, double waves, double phase, Col col) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, h);
  // The two sine weights add up to 1, so the edge stays within amp of y: with y 670 and amp 40 it
  // runs between 630 and 710. waves counts half periods across the width, so 2.2 gives a little
  // over one full swell of the main sine.
  for (int i = 0; i <= 60; ++i) {
    const double x = w * i / 60.0;
    const double yy = y - amp * (0.6 * std::sin(x / w * waves * kPi + phase) + 0.4 * std::sin(x / w * waves * 2.3 * kPi + phase * 1.7));
    cairo_line_to(cr, x, yy);
  }
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
  set(cr, col);
  cairo_fill(cr);
}

// Background bamboo stalk from the bottom up past the top, slightly leaning.
void stalk(cairo_t* cr, double x, double bottom, double top, double width, double lean, Col col, Col edge,
           Rng& rng, bool leaves) {
  cairo_save(cr);
  // The origin moves to the foot, so the stalk leans about its foot and grows towards negative y.
  // A positive lean tips the top to the right.
  cairo_translate(cr, x, bottom);
  cairo_rotate(cr, lean * kPi / 180);
  const double len = bottom - top;
  set(cr, col);
  cairo_rectangle(cr, -width / 2, -len, width, len);
  cairo_fill(cr);
  set(cr, edge);
  cairo_rectangle(cr, -width / 2 + width * 0.15, -len, width * 0.14, len);
  cairo_fill(cr);
  const double seg = width * 4.2;
  // Joints climb from the foot one seg apart, and the random first step keeps neighbouring stalks
  // from lining up. A width of 10 gives a seg of 42 and a first joint 12.6 to 42 above the foot.
  for (double y = -seg * rng.uniform(0.3, 1.0); y > -len; y -= seg) {
    cairo_new_path(cr);
    roundRectPath(cr, -width * 0.62, y - width * 0.12, width * 1.24, width * 0.24, width * 0.12);
    set(cr, darker(col, 0.15));
    cairo_fill(cr);
    if (leaves && rng.uniform() < 0.45) {
      const bool right = rng.uniform() < 0.5;
      for (int k = 0; k < 3; ++k) {
        // The three blades fan out 28 degrees apart around -25 on the right, or around its mirror
        // image -155 on the left, each off by up to 8 degrees.
        const double ang = (right ? -25 : -155) + (k - 1) * 28 + rng.uniform(-8, 8);
        cairo_save(cr);
        cairo_translate(cr, 0, y);
        cairo_rotate(cr, ang * kPi / 180);
        const double l = width * rng.uniform(3.2, 4.4), lw = width * 0.9;
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, l * 0.3, -lw, l * 0.7, -lw * 0.5, l, 0);
        cairo_curve_to(cr, l * 0.7, lw * 0.4, l * 0.3, lw * 0.8, 0, 0);
        set(cr, k == 1 ? edge : col);
        cairo_fill(cr);
        cairo_restore(cr);
      }
    }
  }
  cairo_restore(cr);
}

void scene(cairo_t* cr, double w, double h, const Theme& t, uint32_t seed) {
  Rng rng(seed);
  sky(cr, h, t);
  // Sizes are written for a 600-wide picture and scaled by s: 1 for the maps, 1.8 for the
  // 1080-wide menu.
  const double s = w / 600.0;
  if (t.kind == 0) {
    // Sun with soft rays, clouds.
    glow(cr, w * 0.78, h * 0.12, 200 * s, hex(0xfffbe0), 0.9);
    cairo_save(cr);
    cairo_translate(cr, w * 0.78, h * 0.12);
    for (int i = 0; i < 12; ++i) {
      cairo_new_path(cr);
      cairo_move_to(cr, 0, 0);
      // Twelve wedges start 30 degrees apart and are 12 wide, leaving gaps of 18. They are drawn
      // before the sun, so its disc hides the point where they meet.
      const P a = polar(w * 1.5, i * 30 + 5), b = polar(w * 1.5, i * 30 + 17);
      cairo_line_to(cr, a.x, a.y);
      cairo_line_to(cr, b.x, b.y);
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, 1, 1, 0.9, 0.12);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    shape(cr, [&](cairo_t* k) { ellipsePath(k, w * 0.78, h * 0.12, 56 * s, 56 * s); },
          Look{hex(0xfff3a0), hex(0xffe070), 0, kInk, 0.1, 225, false});
    cloud(cr, {w * 0.22, h * 0.1}, 70 * s, hex(0xffffff, 0.9));
    cloud(cr, {w * 0.62, h * 0.26}, 52 * s, hex(0xffffff, 0.75));
    cloud(cr, {w * 0.12, h * 0.36}, 40 * s, hex(0xffffff, 0.6));
  } else if (t.kind == 1) {
    glow(cr, w * 0.5, h * 0.6, 320 * s, hex(0xffe08a), 0.8);
    shape(cr, [&](cairo_t* k) { ellipsePath(k, w * 0.5, h * 0.6, 90 * s, 90 * s); },
          Look{hex(0xffe89a), hex(0xffc070), 0, kInk, 0.1, 225, false});
    // Stripes across the sun, as in the old posters.
    for (int i = 0; i < 4; ++i) {
      // The stripes start 17 apart and grow from 4 to 8.5 high, so the gaps between them narrow
      // downwards from 13 to 10.
      cairo_rectangle(cr, w * 0.3, h * 0.6 + 20 * s + i * 17 * s, w * 0.4, (4 + i * 1.5) * s);
      set(cr, hex(0xffa870, 0.85));
      cairo_fill(cr);
    }
    cloud(cr, {w * 0.25, h * 0.22}, 70 * s, hex(0xffc0b0, 0.55));
    cloud(cr, {w * 0.75, h * 0.34}, 56 * s, hex(0xffd0a0, 0.5));
  } else {
    for (int i = 0; i < 120; ++i) {
      // Braces evaluate their values left to right, so x is always drawn before y. A call with
      // parentheses would leave that order to the compiler and could change the sky.
      const P p{rng.uniform(0, w), rng.uniform(0, h * 0.7)};
      const double r = rng.uniform(0.8, 2.6) * s;
      cairo_new_path(cr);
      cairo_arc(cr, p.x, p.y, r, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 1, 1, 0.95, rng.uniform(0.4, 1.0));
      cairo_fill(cr);
      // Radii run from 0.8 to 2.6, so about 22 percent of the stars, the largest, get a halo. The
      // halo takes no random draw and can be changed without moving other stars.
      if (r > 2.2 * s) glow(cr, p.x, p.y, r * 5, hex(0xdfe8ff), 0.4);
    }
    glow(cr, w * 0.72, h * 0.14, 200 * s, hex(0xcfe0ff), 0.55);
    shape(cr, [&](cairo_t* k) { ellipsePath(k, w * 0.72, h * 0.14, 60 * s, 60 * s); },
          Look{hex(0xfff8dc), hex(0xe8dcb0), 0, kInk, 0.1, 225, false});
    // The farthest crater centre lies about 30 from the moon's middle, so with its radius of 10 it
    // stays inside the disc of 60.
    for (P c : {P{-18, -10}, P{14, 18}, P{20, -22}}) {
      cairo_new_path(cr);
      ellipsePath(cr, w * 0.72 + c.x * s, h * 0.14 + c.y * s, 10 * s, 9 * s);
      set(cr, hex(0xe0d2a6, 0.8));
      cairo_fill(cr);
    }
  }
  // The bands go from far to near, each filled down to the bottom and so covering the foot of what
  // came before. The seed shifts the phases, which gives each map its own skyline.
  hills(cr, w, h, h * 0.62, 40 * s, 2.2, 0.5 + seed, t.hills[0]);
  // Distant bamboo grove between hill bands.
  for (int i = 0; i < 9; ++i) {
    // One stalk per ninth of the width, kept a tenth away from the edges of its share, so the
    // grove looks random without clumps or wide holes.
    const double x = w * (i + rng.uniform(0.1, 0.9)) / 9.0;
    stalk(cr, x, h, h * 0.3, 10 * s, rng.uniform(-3, 3), mix(t.hills[0], t.hills[1], 0.6),
          mix(t.hills[0], hex(0xffffff), t.kind == 2 ? 0.1 : 0.3), rng, true);
  }
  hills(cr, w, h, h * 0.74, 36 * s, 3.1, 2.0 + seed, t.hills[1]);
  hills(cr, w, h, h * 0.86, 26 * s, 2.4, 4.0 + seed, t.hills[2]);
  // Big stalks framing the sides, leaving the play column clear.
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 2; ++i) {
      const double x = side ? w - (20 + i * 55) * s : (20 + i * 55) * s;
      // Both ends lie off the canvas, so the cut ends stay hidden when the stalk leans. The sign
      // makes both sides lean inwards: at 4 degrees, a map stalk 1140 long shifts its top by about
      // 80.
      stalk(cr, x, h + 20, -40, (26 - i * 6) * s, (side ? -1 : 1) * rng.uniform(1, 4), t.stalk, t.stalkEdge, rng,
            true);
    }
  }
  // Ground and grass tufts.
  hills(cr, w, h, h * 0.95, 10 * s, 4, 1 + seed, t.ground);
  if (t.kind == 2) {
    // Drawn after the ground and the framing stalks, so the fireflies float in front of them.
    for (int i = 0; i < 26; ++i) {
      const P p{rng.uniform(0, w), rng.uniform(h * 0.35, h * 0.95)};
      glow(cr, p.x, p.y, rng.uniform(8, 16) * s, hex(0xe6ff7a), 0.8);
      cairo_new_path(cr);
      cairo_arc(cr, p.x, p.y, 2.2 * s, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 1, 1, 0.8, 1);
      cairo_fill(cr);
    }
  }
  // A gentle darkening towards the edges keeps the eye on the poles.
  cairo_pattern_t* v = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0.1, 0.18);
  // The tint is gone 20 percent in from each side: on a 600-wide map, x from 120 to 480 keeps its
  // colours. It has to come last to cover the whole scene.
  cairo_pattern_add_color_stop_rgba(v, 0.2, 0, 0, 0.1, 0);
  cairo_pattern_add_color_stop_rgba(v, 0.8, 0, 0, 0.1, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0.1, 0.18);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
}

// Tileable layer of distant stalks (transparent between them).
void farLayer(cairo_t* cr, double w, double h, const Theme& t, uint32_t seed) {
  Rng rng(seed);
  const Col c = alpha(mix(t.stalk, t.skyBottom, t.kind == 2 ? 0.35 : 0.45), 0.75);
  const Col e = alpha(lighter(c, 0.2), 0.75);
  for (int i = 0; i < 7; ++i) {
    // Each stalk keeps to its own seventh. On a 600-wide layer the margin is about 12.9, more than
    // the 10.4 that the widest joint reaches from its centre.
    const double x = w * (i + rng.uniform(0.15, 0.85)) / 7.0;
    const double width = rng.uniform(10, 16);
    // Straight stalks so the layer repeats seamlessly top to bottom.
    set(cr, c);
    cairo_rectangle(cr, x - width / 2, 0, width, h);
    cairo_fill(cr);
    set(cr, e);
    cairo_rectangle(cr, x - width * 0.3, 0, width * 0.15, h);
    cairo_fill(cr);
    // Rounds the spacing so that a whole number of joints fits the height, which keeps the rhythm
    // across the seam. With h 1080 and width 13, 16.6 becomes 17 joints, 63.5 apart. h must be at
    // least 2.5 times the width, or the rounding gives 0 and divides by it.
    const double seg = h / std::round(h / (width * 5));
    const double off = rng.uniform(0, seg);
    for (double y = off; y < h; y += seg) {
      cairo_new_path(cr);
      roundRectPath(cr, x - width * 0.65, y - 2.5, width * 1.3, 5, 2.5);
      set(cr, alpha(darker(c, 0.2), 0.8));
      cairo_fill(cr);
      // Leaves keep 40 away from the top and bottom, since one crossing the edge would be cut at
      // the seam. The longest is 57.6 and rises about 20.
      if (rng.uniform() < 0.5 && y > 40 && y < h - 40) {
        const bool right = rng.uniform() < 0.5;
        for (int k = 0; k < 2; ++k) {
          cairo_save(cr);
          cairo_translate(cr, x, y);
          cairo_rotate(cr, ((right ? -20 : -160) + k * (right ? 30 : -30)) * kPi / 180);
          const double l = width * 3.6, lw = width * 0.8;
          cairo_new_path(cr);
          cairo_move_to(cr, 0, 0);
          cairo_curve_to(cr, l * 0.3, -lw, l * 0.7, -lw * 0.5, l, 0);
          cairo_curve_to(cr, l * 0.7, lw * 0.4, l * 0.3, lw * 0.8, 0, 0);
          set(cr, k ? e : c);
          cairo_fill(cr);
          cairo_restore(cr);
        }
      }
    }
  }
}

}  // namespace

void addMaps(Sheet& maps, Sheet& ui) {
  // 6.0 x 10.8 units: the 5.6 x 10 view plus overscan for camera shake.
  const int W = 600, H = 1080;
  const std::pair<const char*, const Theme*> themes[] = {{"forest", &kForest}, {"sunset", &kSunset}, {"night", &kNight}};
  uint32_t seed = 11;
  for (const auto& [name, theme] : themes) {
    // A plain reference, because lambdas cannot capture a structured binding before C++20.
    const Theme& t = *theme;
    // t and seed are captured by reference and seed moves on below, so the drawing has to run
    // before this pass ends.
    maps.add(std::string("map_") + name, W, H, 0.5, 0.5, [&](cairo_t* cr) { scene(cr, W, H, t, seed); },
             SpriteOpts{{}, true, false});
    maps.add(std::string("map_") + name + "_far", W, H, 0.5, 0.5, [&](cairo_t* cr) { farLayer(cr, W, H, t, seed + 5); },
             SpriteOpts{{}, true, false});
    seed += 17;
  }
  ui.add("menu_bg", 1080, 1920, 0.5, 0.5, [](cairo_t* cr) {
    scene(cr, 1080, 1920, kForest, 77);
    // Warm light from the top for the title.
    cairo_pattern_t* g = cairo_pattern_create_radial(540, 420, 40, 540, 420, 700);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.9, 0.45);
    // Gradients keep their last stop beyond the outer circle, so an alpha of 0 here leaves the
    // rest of the backdrop untouched.
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.9, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
  });
}

}  // namespace artgen
