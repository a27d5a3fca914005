// Bamboo poles and every short-lived effect; effects are centred on their pivot.
#include <algorithm>

#include "parts.hpp"

namespace artgen {

namespace {

// Paints the bamboo pole pieces and the short effects into one Sheet, each sprite inside a drawing
// callback. addPole and addEffects choose names, canvas sizes and pivots, then call the file-local
// painters. The effect painters work with (0, 0) at the canvas centre, while the pole and thread
// callbacks start from the top-left corner. Animated effects keep no state between frames: the
// frame number alone sets radius, line width, rotation and opacity. Later fills cover earlier
// ones, so the order of the drawing calls is part of the picture.
constexpr double kPoleW = 64;  // 0.32 world units at 200 px per unit

// One vertical run of bamboo between x0 and x1 (no outline at top/bottom so it tiles).
void bambooBody(cairo_t* cr, double x0, double x1, double y0, double y1) {
  // The gradient runs along x only, so the colours are the same at any height and stacked segments
  // join without a seam.
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
  cairo_pattern_add_color_stop_rgb(g, 0.0, 0.55, 0.82, 0.32);
  cairo_pattern_add_color_stop_rgb(g, 0.22, 0.72, 0.92, 0.42);
  cairo_pattern_add_color_stop_rgb(g, 0.45, 0.52, 0.8, 0.3);
  cairo_pattern_add_color_stop_rgb(g, 1.0, 0.3, 0.58, 0.22);
  cairo_set_source(cr, g);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Glossy stripe and a faint fibre line.
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_rectangle(cr, x0 + (x1 - x0) * 0.16, y0, (x1 - x0) * 0.08, y1 - y0);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0.2, 0.45, 0.15, 0.35);
  cairo_rectangle(cr, x0 + (x1 - x0) * 0.68, y0, 2, y1 - y0);
  cairo_fill(cr);
  set(cr, kInk);
  // The ink edges are filled rectangles inside x0 and x1, so they do not widen the pole, and no
  // line closes the two ends.
  cairo_rectangle(cr, x0, y0, 3.5, y1 - y0);
  cairo_rectangle(cr, x1 - 3.5, y0, 3.5, y1 - y0);
  cairo_fill(cr);
}

// w is the full ring width and y its middle. The corner radius is half of the 12 pixel height,
// which gives round ends. The light angle of 270 points straight up the screen instead of up-left.
void bambooNode(cairo_t* cr, double cx, double y, double w) {
  auto ring = [&](cairo_t* k) { roundRectPath(k, cx - w / 2, y - 6, w, 12, 6); };
  shape(cr, ring, Look{hex(0x8ccf4e), hex(0x5e9e35), 3, kInk, 0.25, 270, false});
  cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
  cairo_rectangle(cr, cx - w / 2 + 6, y - 3, w * 0.3, 2.5);
  cairo_fill(cr);
}

// A ray is a triangle with its base at r0 and its tip at r1. width is half of the base, because
// the perpendicular offset is applied to both sides. rot is in degrees, and n = 0 draws nothing.
void burstRays(cairo_t* cr, int n, double r0, double r1, double width, Col c, double rot) {
  cairo_save(cr);
  set(cr, c);
  for (int i = 0; i < n; ++i) {
    const double a = rot + i * 360.0 / n;
    const P p0 = polar(r0, a), p1 = polar(r1, a), s1 = polar(width, a + 90);
    cairo_new_path(cr);
    cairo_move_to(cr, p0.x + s1.x, p0.y + s1.y);
    cairo_line_to(cr, p1.x, p1.y);
    cairo_line_to(cr, p0.x - s1.x, p0.y - s1.y);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Four-frame strike burst: flash, star, ring, sparks.
void strike(cairo_t* cr, int f, Col core, Col mid, Col rim) {
  // f runs from 0 to 3, which takes the opacity through 1, 0.75, 0.5 and 0.25.
  const double t = f / 3.0;
  const double a = 1.0 - t * 0.75;
  glow(cr, 0, 0, 60 + 30 * t, alpha(mid, 1), 0.7 * a);
  if (f <= 2) {
    const double r = 34 + f * 22;
    shape(cr, [&](cairo_t* k) { starPath(k, 0, 0, r, r * 0.42, 8, -90 + f * 10, 0.2); },
          Look{alpha(mid, a), alpha(rim, a), f == 0 ? 3.0 : 0.0, alpha(kInk, 0.8), 0.08, 225, false});
    // Eight points lie 45 degrees apart, so turning the small star by 23 degrees against the big
    // one puts its tips between the big tips.
    shape(cr, [&](cairo_t* k) { starPath(k, 0, 0, r * 0.6, r * 0.28, 8, -67 + f * 10, 0.2); },
          Look{alpha(core, 1), {}, 0, kInk, 0, 225, false});
  }
  if (f >= 1) {
    cairo_new_path(cr);
    // The ring grows to radius 94 in frame 3 while its line thins to 2.5, so it still fits the 200
    // pixel canvas.
    cairo_arc(cr, 0, 0, 40 + f * 18, 0, 2 * kPi);
    cairo_set_line_width(cr, 10 - f * 2.5);
    set(cr, alpha(core, a));
    cairo_stroke(cr);
  }
  burstRays(cr, 8, 44 + f * 14, 60 + f * 16, 5 - f, alpha(core, a), 22.5 + f * 8);
  if (f == 3) {
    for (int i = 0; i < 8; ++i) {
      const P p = polar(78, i * 45 + 10);
      glow(cr, p.x, p.y, 10, core, 0.9);
    }
  }
}

void puff(cairo_t* cr, P c, double r, Col fill, Col shade, double line, double a) {
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, c.y, r, r * 0.92); },
        Look{alpha(fill, a), alpha(shade, a), line, alpha(kInk, a), 0.16, 225, false});
}

// Frame 0 is only a flash, frames 1 to 3 stack fire on smoke, and frame 4 leaves pale, half faded
// smoke.
void bomb(cairo_t* cr, int f) {
  // The seed is the same for every frame, so the nine blobs keep their places and the cloud grows
  // instead of jumping about. An extra draw from rng in the loop below would change the blobs
  // after it.
  Rng rng(101);
  struct Blob {
    P at;
    double r;
  };
  std::vector<Blob> blobs;
  for (int i = 0; i < 9; ++i) blobs.push_back({polar(rng.uniform(20, 60), i * 40 + rng.uniform(-10, 10)), rng.uniform(30, 44)});
  if (f == 0) {
    glow(cr, 0, 0, 120, hex(0xffe9a0), 0.95);
    shape(cr, [](cairo_t* k) { starPath(k, 0, 0, 84, 40, 10, -90, 0.3); }, Look{hex(0xfff6c8), hex(0xffd060), 3, kInk, 0.1, 225, false});
    return;
  }
  // The three layers scale the same blob positions by different amounts. In frame 1 spread is
  // 0.75, so a blob 40 pixels out has its smoke 37.5, its orange fire 27 and its yellow core 18
  // pixels from the centre, before the smoke is lifted.
  const double spread = 0.55 + f * 0.2;
  if (f <= 2) glow(cr, 0, 0, 130, hex(0xff9a3a), f == 1 ? 0.8 : 0.5);
  // Smoke behind, fire in front, drifting up and fading.
  const double smokeA = f == 4 ? 0.45 : 1.0;
  for (const Blob& b : blobs) {
    const P at = b.at * (spread * 1.25) + P{0, -f * 6.0};
    const double r = b.r * (0.7 + f * 0.16) * (f == 4 ? 0.85 : 1.0);
    puff(cr, at, r, hex(f >= 3 ? 0xb9b3c6 : 0x8d859e), hex(f >= 3 ? 0x958ea6 : 0x6c6480), f >= 3 ? 3 : 3.5, smokeA);
  }
  if (f <= 3) {
    const double fireScale = f == 1 ? 1.0 : f == 2 ? 0.8 : 0.4;
    // Frame 3 skips every second blob, leaving five small flames as the fire dies down.
    for (size_t i = 0; i < blobs.size(); i += (f == 3 ? 2 : 1)) {
      const P at = blobs[i].at * (spread * 0.9);
      puff(cr, at, blobs[i].r * 0.8 * fireScale, hex(0xff8a2a), hex(0xe8521f), 3, 1);
    }
    for (size_t i = 0; i < blobs.size(); i += 2) {
      const P at = blobs[i].at * (spread * 0.6);
      puff(cr, at, blobs[i].r * 0.55 * fireScale, hex(0xffd23f), hex(0xffa82a), 0, 1);
    }
    if (f == 1) glow(cr, 0, 0, 50, hex(0xfffbe0), 0.9);
  }
}

void shield(cairo_t* cr) {
  // A radius of 124 leaves 8 pixels of margin on the 264 pixel canvas that addEffects asks for, so
  // change the two together.
  const double r = 124;
  // The inner circle sits off-centre to the upper left and the opacity climbs from 0.10 to 0.9 at
  // the rim, which makes a flat disc read as a bubble.
  cairo_pattern_t* g = cairo_pattern_create_radial(-20, -30, 10, 0, 0, r);
  cairo_pattern_add_color_stop_rgba(g, 0.0, 0.75, 0.92, 1.0, 0.10);
  cairo_pattern_add_color_stop_rgba(g, 0.7, 0.35, 0.7, 1.0, 0.22);
  cairo_pattern_add_color_stop_rgba(g, 0.93, 0.3, 0.65, 1.0, 0.55);
  cairo_pattern_add_color_stop_rgba(g, 1.0, 0.6, 0.85, 1.0, 0.9);
  cairo_set_source(cr, g);
  cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_set_line_width(cr, 5);
  cairo_set_source_rgba(cr, 0.85, 0.96, 1.0, 0.95);
  cairo_arc(cr, 0, 0, r - 2, 0, 2 * kPi);
  cairo_stroke(cr);
  // Hex sheen and glints.
  cairo_save(cr);
  // The hexagon grid overshoots the ball on all sides, and this clip keeps it inside. The restore
  // after the loops lifts the clip for the glints.
  cairo_arc(cr, 0, 0, r - 4, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 0.8, 0.95, 1.0, 0.18);
  cairo_set_line_width(cr, 2);
  for (int row = -5; row <= 5; ++row)
    for (int col = -5; col <= 5; ++col) {
      // Odd rows shift by half a column. Negative rows work too, since -5 % 2 is -1 in C++ and
      // still counts as true.
      const P c{col * 42.0 + (row % 2 ? 21 : 0), row * 36.0};
      cairo_new_path(cr);
      for (int i = 0; i < 6; ++i) {
        const P v = c + polar(22, 30 + i * 60);
        if (i == 0)
          cairo_move_to(cr, v.x, v.y);
        else
          cairo_line_to(cr, v.x, v.y);
      }
      cairo_close_path(cr);
      cairo_stroke(cr);
    }
  cairo_restore(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_set_line_width(cr, 10);
  cairo_new_path(cr);
  // With y pointing down, angles grow clockwise: 1.08 pi to 1.42 pi is the upper left, and the
  // last arc, 0.15 pi to 0.45 pi, is the lower right.
  cairo_arc(cr, 0, 0, r - 22, kPi * 1.08, kPi * 1.42);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 7);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, r - 22, kPi * 1.5, kPi * 1.56);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
  cairo_set_line_width(cr, 6);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, r - 18, kPi * 0.15, kPi * 0.45);
  cairo_stroke(cr);
}

void fireBall(cairo_t* cr, int f) {
  glow(cr, 0, 0, 46, hex(0xff8a2a), 0.6);
  // A new seed per frame changes the flame sizes, so the fire flickers.
  Rng rng(7 + f);
  for (int i = 0; i < 5; ++i) {
    cairo_save(cr);
    // Flames are 72 degrees apart and turn 18 degrees per frame, so four frames make one full step
    // and the loop closes at the same angles.
    cairo_rotate(cr, (i * 72 + f * 18) * kPi / 180);
    drawFlame(cr, {0, -8}, 22 + rng.uniform(0, 8), 20, 0.5, hex(0xff5a1f), hex(0xffc93a), 2.5);
    cairo_restore(cr);
  }
  shape(cr, [](cairo_t* k) { ellipsePath(k, 0, 0, 17, 17); }, Look{hex(0xffd23f), hex(0xff8a2a), 3, kInk, 0.15});
  glow(cr, -3, -3, 12, hex(0xfffbe0), 0.95);
}

// Rows 0 to 2 run from top to bottom. Over frames 0 to 2, up lights rows 2, 1, 0 and down lights
// rows 0, 1, 2.
void chevrons(cairo_t* cr, int f, bool up, Col col) {
  for (int i = 0; i < 3; ++i) {
    // The lit chevron travels in the direction of the change.
    const int lit = up ? 2 - f : f;
    const double a = i == lit ? 1.0 : 0.7;
    const double y = (i - 1) * 38.0;
    const Col c = i == lit ? lighter(col, 0.3) : darker(col, 0.1);
    // The chevron is painted into a group and blended once, otherwise overlapping layers inside it
    // would show through each other at 0.7 opacity.
    cairo_push_group(cr);
    drawChevron(cr, {0, y}, 84, 40, up, c, 3.5);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, a);
  }
}

void sparkleStar(cairo_t* cr, P c, double r, double a) {
  cairo_save(cr);
  cairo_new_path(cr);
  starPath(cr, c.x, c.y, r, r * 0.22, 4, -90);
  cairo_set_source_rgba(cr, 1, 0.97, 0.75, a);
  cairo_fill(cr);
  glow(cr, c.x, c.y, r * 0.8, hex(0xfff4b0), 0.7 * a);
  cairo_restore(cr);
}

void levelUp(cairo_t* cr, int f) {
  const double t = f / 3.0;
  glow(cr, 0, 0, 100 + 20 * t, hex(0xffd23f), 0.8 * (1 - t * 0.6));
  // Twelve rays are 30 degrees apart and turn 7.5 degrees per frame, so four frames advance by
  // exactly one ray.
  burstRays(cr, 12, 30 + 20 * t, 90 + 25 * t, 9 - f * 1.5, alpha(hex(0xffe680), 1 - t * 0.5), f * 7.5);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 40 + f * 22, 0, 2 * kPi);
  cairo_set_line_width(cr, 9 - f * 1.8);
  cairo_set_source_rgba(cr, 1, 0.85, 0.3, 1 - t * 0.6);
  cairo_stroke(cr);
  for (int i = 0; i < 6; ++i) {
    const P p = polar(50 + f * 18, i * 60 + f * 12 - 90);
    shape(cr, [&](cairo_t* k) { starPath(k, p.x, p.y, 13 - f, 6 - f * 0.5, 5, -90 + f * 20, 0.3); },
          Look{hex(0xffd83a), hex(0xf2a51d), 2.5, kInk, 0.1, 225, false});
  }
  if (f == 0) shape(cr, [](cairo_t* k) { starPath(k, 0, 0, 34, 16, 5, -90, 0.3); }, Look{hex(0xfff3a0), hex(0xffc83a), 3.5});
}

}  // namespace

void addPole(Sheet& game) {
  // Tileable segment: no outline crosses the top or bottom edge; the node sits mid-way.
  game.add("pole", static_cast<int>(kPoleW), 200, 0.5, 0.5, [](cairo_t* cr) {
    bambooBody(cr, 4, kPoleW - 4, 0, 200);
    bambooNode(cr, kPoleW / 2, 120, kPoleW);
  }, SpriteOpts{{}, true, false});
  // Cut top of the pole with a tuft of leaves; pivot on the pole's top edge.
  game.add("pole_top", 200, 200, 0.5, 0.2, [](cairo_t* cr) {
    const double cx = 100, top = 100;
    // These three leaves come before the pole body, which covers their roots; the small leaf at
    // the end goes on top.
    drawBambooLeaf(cr, {cx - 4, top + 30}, 88, 24, -150, hex(0x6cc04a), 3);
    drawBambooLeaf(cr, {cx + 4, top + 34}, 92, 24, -28, hex(0x7ccf52), 3);
    drawBambooLeaf(cr, {cx, top + 36}, 70, 20, -105, hex(0x5fb043), 3);
    // The body runs to the canvas bottom without a closing line and is 56 wide like the pole
    // segment, so the two can meet.
    bambooBody(cr, cx - 28, cx + 28, top, 200);
    bambooNode(cr, cx, top + 56, kPoleW);
    // Slanted cut face.
    auto cut = [&](cairo_t* k) { ellipsePath(k, cx, top, 28, 9, -8); };
    shape(cr, cut, Look{hex(0xe8e0a0), hex(0xc9bd6e), 3.5, kInk, 0.2, 90, false});
    fillShaded(cr, [&](cairo_t* k) { ellipsePath(k, cx, top, 17, 5, -8); }, Look{hex(0xb8a85a), {}, 0, kInk, 0});
    drawBambooLeaf(cr, {cx + 20, top + 40}, 64, 18, 20, hex(0x8ad85a), 3);
  });
  // Leaf sprig that sticks out of a pole's side; pivot at the stem base.
  game.add("pole_leaf", 150, 110, 0.08, 0.3, [](cairo_t* cr) {
    // Pivot y counts from the bottom edge: 0.08 of 150 is x = 12, and 0.3 of 110 is 33 up, so y =
    // 77. Move this point and the pivot together.
    const P base{12, 77};
    cairo_save(cr);
    set(cr, kInk);
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, base.x, base.y);
    cairo_curve_to(cr, 30, 70, 50, 60, 66, 52);
    // The path is kept for the second, narrower stroke, which leaves 1.75 pixels of ink on each
    // side.
    cairo_stroke_preserve(cr);
    set(cr, hex(0x6aa83c));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    drawBambooLeaf(cr, {64, 52}, 80, 24, -22, hex(0x7ccf52), 3);
    drawBambooLeaf(cr, {62, 54}, 70, 20, 28, hex(0x62b446), 3);
    drawBambooLeaf(cr, {40, 64}, 60, 18, -62, hex(0x8ad85a), 3);
  });
}

void addEffects(Sheet& game) {
  // The callbacks capture loop variables by reference, which works because Sheet has no member
  // that could keep them for later.
  auto fx = [&](const std::string& name, int size, const std::function<void(cairo_t*)>& draw) {
    game.addAtPivot(name, size, size, 0.5, 0.5, draw);
  };
  for (int f = 0; f < 4; ++f) {
    const std::string i = std::to_string(f);
    fx("Hit1_" + i, 200, [&](cairo_t* cr) { strike(cr, f, hex(0xffffff), hex(0xfff08a), hex(0xffd23a)); });
    fx("Hit2_" + i, 200, [&](cairo_t* cr) { strike(cr, f, hex(0xfff0c0), hex(0xffa23a), hex(0xff6a1f)); });
    fx("Hurt_" + i, 200, [&](cairo_t* cr) {
      const double s = 0.6 + f * 0.22, a = f == 3 ? 0.5 : 1.0;
      glow(cr, 0, 0, 80 * s + 10, hex(0xff3a3a), 0.5 * a);
      shape(cr, [&](cairo_t* k) { starPath(k, 0, 0, 70 * s, 38 * s, 9, -80 + f * 6, 0.1); },
            Look{alpha(hex(0xff4a4a), a), alpha(hex(0xd21f3a), a), 3.5, alpha(kInk, a), 0.1, 225, false});
      // Turned 20 degrees against the outer star, half of the 40 degree gap between its nine
      // points.
      shape(cr, [&](cairo_t* k) { starPath(k, 0, 0, 40 * s, 22 * s, 9, -60 + f * 6, 0.1); },
            Look{alpha(hex(0xffd0c0), a), {}, 0, kInk, 0, 225, false});
      if (f >= 1) {
        for (int k = 0; k < 6; ++k) {
          const P p = polar(60 + f * 12, k * 60 + 15);
          shape(cr, [&](cairo_t* kk) { starPath(kk, p.x, p.y, 9, 4, 4, k * 20.0); },
                Look{alpha(hex(0xff6a5a), a), {}, 2.5, alpha(kInk, a), 0, 225, false});
        }
      }
    });
    fx("FireBall_" + i, 100, [&](cairo_t* cr) { fireBall(cr, f); });
    fx("levelup_" + i, 260, [&](cairo_t* cr) { levelUp(cr, f); });
  }
  for (int f = 0; f < 5; ++f) fx("Bomb_" + std::to_string(f), 300, [&](cairo_t* cr) { bomb(cr, f); });
  fx("Shield", 264, shield);
  for (int f = 0; f < 3; ++f) {
    const std::string i = std::to_string(f);
    fx("Flash_" + i, 200, [&](cairo_t* cr) {
      const double a = 1.0 - f * 0.3;
      glow(cr, 0, 0, 96, hex(0xffffff), 0.9 * a);
      cairo_new_path(cr);
      starPath(cr, 0, 0, 90 - f * 14, 8, 4, -90 + f * 15);
      cairo_set_source_rgba(cr, 1, 1, 1, a);
      cairo_fill(cr);
      cairo_new_path(cr);
      starPath(cr, 0, 0, 50 - f * 8, 6, 4, -45 + f * 15);
      cairo_set_source_rgba(cr, 1, 1, 0.9, a * 0.8);
      cairo_fill(cr);
    });
    game.addAtPivot("SpeedUp_" + i, 120, 170, 0.5, 0.5, [&](cairo_t* cr) { chevrons(cr, f, true, hex(0x5fdc4a)); });
    game.addAtPivot("SpeedDown_" + i, 120, 170, 0.5, 0.5, [&](cairo_t* cr) { chevrons(cr, f, false, hex(0xff5050)); });
    fx("Time_" + i, 160, [&](cairo_t* cr) {
      glow(cr, 0, 0, 70, hex(0x9fe8ff), 0.6);
      drawClockFace(cr, {0, 0}, 38, hex(0x3fb0ff), f * 120.0);
      for (int k = 0; k < 4; ++k) {
        // Four sparkles turn 30 degrees per frame, so three frames add up to the 90 degrees
        // between neighbours.
        const P p = polar(58, k * 90 + f * 30 + 45);
        sparkleStar(cr, p, k % 2 ? 10 : 15 - f * 2, 1.0 - 0.2 * ((k + f) % 3));
      }
    });
  }
  game.addAtPivot("Warn", 130, 130, 0.5, 0.5, [](cairo_t* cr) {
    auto tri = [](cairo_t* k) {
      cairo_new_sub_path(k);
      cairo_move_to(k, 0, -52);
      cairo_line_to(k, 56, 44);
      cairo_line_to(k, -56, 44);
      cairo_close_path(k);
    };
    glow(cr, 0, 6, 66, hex(0xffb02a), 0.55);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    outlineOnly(cr, tri, 9);
    // The yellow stroke reaches 6 pixels beyond the triangle and rounds its corners, so the ink
    // pass above uses a larger width, 9, to show around it.
    cairo_set_line_width(cr, 12);
    cairo_new_path(cr);
    tri(cr);
    set(cr, hex(0xffc83a));
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    gloss(cr, -8, -18, 8, 14, 30, 0.45);
    shape(cr, [](cairo_t* k) { roundRectPath(k, -7, -26, 14, 42, 7); }, Look{hex(0x3a2a3a), {}, 0, kInk, 0});
    shape(cr, [](cairo_t* k) { ellipsePath(k, 0, 30, 8, 8); }, Look{hex(0x3a2a3a), {}, 0, kInk, 0});
  });
  // Spider thread: a thin silvery line that tiles vertically, hanging from its top.
  game.add("Net", 8, 200, 0.5, 1.0, [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    // Both strips span the full height, so copies stacked end to end join up.
    cairo_rectangle(cr, 1, 0, 6, 200);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.97, 0.98, 1.0, 0.95);
    cairo_rectangle(cr, 3, 0, 2, 200);
    cairo_fill(cr);
    for (double y : {46.0, 132.0}) {
      cairo_new_path(cr);
      ellipsePath(cr, 4, y, 3, 4);
      cairo_set_source_rgba(cr, 0.85, 0.95, 1.0, 0.95);
      cairo_fill(cr);
    }
  }, SpriteOpts{{}, true, false});
  fx("touch", 140, [](cairo_t* cr) {
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 52, 0, 2 * kPi);
    // Both rings have radius 52: the 14 wide blue one shows 4 pixels on either side of the 6 wide
    // white one.
    cairo_set_line_width(cr, 14);
    cairo_set_source_rgba(cr, 0.3, 0.8, 1.0, 0.35);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 52, 0, 2 * kPi);
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_stroke(cr);
    glow(cr, 0, 0, 30, hex(0xffffff), 0.5);
  });
  fx("trail_leaf", 56, [](cairo_t* cr) { drawBambooLeaf(cr, {-22, 10}, 46, 16, -25, hex(0x7ccf52), 2.5); });
  fx("trail_star", 48, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { starPath(k, 0, 1, 20, 9, 5, -90, 0.3); }, Look{hex(0xffd83a), hex(0xf2a51d), 2.5});
  });
  fx("spark", 28, [](cairo_t* cr) {
    glow(cr, 0, 0, 13, hex(0xfff6d0), 1.0);
    cairo_arc(cr, 0, 0, 4, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
  });
}

}  // namespace artgen
