// HUD, store and state icons (128 x 128 unless noted).
#include <algorithm>

#include "parts.hpp"

namespace artgen {

namespace {

// Every icon here is registered on an S by S canvas, so C = 64 is its centre. Many coordinates
// below are plain pixel numbers chosen for 128, so changing S alone would move only the parts
// written in terms of C.
constexpr int S = 128;
constexpr double C = S / 2.0;

// Round coloured badge behind state icons.
void badge(cairo_t* cr, Col col) {
  shape(cr, [](cairo_t* k) { ellipsePath(k, C, C + 2, 56, 56); }, Look{col, darker(col, 0.3), 5, kInk, 0.1, 225, false});
  // The save and restore pair keeps the line width and translucent white of the ring from leaking
  // into the symbol that callers draw on top of the badge.
  cairo_save(cr);
  cairo_new_path(cr);
  ellipsePath(cr, C, C + 2, 50, 50);
  cairo_set_line_width(cr, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Both knobs are painted before the clock face so that the face overlaps their inner ends.
void stopwatch(cairo_t* cr) {
  shape(cr, [](cairo_t* k) { roundRectPath(k, C - 10, 8, 20, 18, 5); }, Look{hex(0xff6a5a), {}, 4});
  cairo_save(cr);
  cairo_translate(cr, C, C + 8);
  // With y pointing down, a positive angle turns clockwise, so the knob centred at (0, -51) lands
  // about 33 right of and 39 above the face centre, near (97, 33).
  cairo_rotate(cr, 40 * kPi / 180);
  shape(cr, [](cairo_t* k) { roundRectPath(k, -7, -58, 14, 14, 4); }, Look{hex(0xff6a5a), {}, 3.5});
  cairo_restore(cr);
  drawClockFace(cr, {C, C + 8}, 48, hex(0x3fa8ff), 60);
}

void bambooToken(cairo_t* cr, double s) {
  cairo_save(cr);
  // Cairo applies the latest transform first: the segment is turned about its own middle, scaled,
  // then moved to the canvas centre. Drawing around (0, 0) is what keeps it centred for any s.
  cairo_translate(cr, C, C);
  cairo_scale(cr, s, s);
  cairo_rotate(cr, 28 * kPi / 180);
  const double w = 30, h = 104;
  // One path serves both the outline and the clip, so the gradient fill ends exactly where the
  // outline's shape does.
  auto body = [&](cairo_t* k) { roundRectPath(k, -w / 2, -h / 2, w, h, 10); };
  outlineOnly(cr, body, 4.5);
  // A clip can only shrink, and the restore is what lifts it. Without this inner pair the joints
  // below, which stick out 3 units on each side, would be cut off.
  cairo_save(cr);
  cairo_new_path(cr);
  body(cr);
  cairo_clip(cr);
  // The gradient is fixed in the rotated space, so the shading runs across the segment's width
  // whatever its tilt. The lightest stop, 0.3, falls at x = -15 + 0.3 * 30 = -6, left of the
  // middle.
  cairo_pattern_t* g = cairo_pattern_create_linear(-w / 2, 0, w / 2, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.5, 0.82, 0.3);
  cairo_pattern_add_color_stop_rgb(g, 0.3, 0.75, 0.95, 0.45);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.3, 0.6, 0.22);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so this one has to be dropped or it leaks.
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  for (double y : {-18.0, 20.0}) {
    shape(cr, [&](cairo_t* k) { roundRectPath(k, -w / 2 - 3, y - 5, w + 6, 10, 5); },
          Look{hex(0x8ccf4e), hex(0x5e9e35), 3.5, kInk, 0.25, 270, false});
  }
  cairo_restore(cr);
  // The transform is gone by now, so the leaf's offset and size are multiplied by s by hand to
  // stay in proportion with the segment.
  drawBambooLeaf(cr, {C + 6 * s, C - 4 * s}, 50 * s, 18 * s, -30, hex(0x7ccf52), 3.5);
}

void checklist(cairo_t* cr) {
  shape(cr, [](cairo_t* k) { roundRectPath(k, 22, 16, 84, 102, 12); }, Look{hex(0xfff6e0), hex(0xf0dcb0), 4.5});
  shape(cr, [](cairo_t* k) { roundRectPath(k, 44, 8, 40, 18, 7); }, Look{hex(0x8a6ad8), {}, 4});
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < 3; ++i) {
    // Rows sit at y = 44, 68 and 92, inside the paper, which spans 16 to 118.
    const double y = 44 + i * 24;
    set(cr, hex(0xd8c8a4));
    cairo_set_line_width(cr, 7);
    cairo_new_path(cr);
    cairo_move_to(cr, 60, y);
    cairo_line_to(cr, 92, y);
    cairo_stroke(cr);
    // The first two rows get a tick and the last an empty box, so the list reads as partly done.
    // Both marks stay left of the text bar, which starts at x = 60.
    if (i < 2) {
      set(cr, hex(0x3fbf4a));
      cairo_set_line_width(cr, 6);
      cairo_new_path(cr);
      cairo_move_to(cr, 34, y);
      cairo_line_to(cr, 40, y + 6);
      cairo_line_to(cr, 51, y - 7);
      cairo_stroke(cr);
    } else {
      cairo_new_path(cr);
      roundRectPath(cr, 33, y - 7, 14, 14, 3);
      set(cr, hex(0xc8b894));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

// Painted back to front: the fuse starts inside the neck, the body then covers the neck's lower
// edge, and the spark goes last over the fuse tip at (106, 22).
void bombIcon(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  cairo_move_to(cr, 82, 34);
  cairo_curve_to(cr, 90, 20, 100, 18, 106, 22);
  set(cr, kInk);
  cairo_set_line_width(cr, 10);
  // Preserving the path lets the same curve be stroked again more narrowly, which leaves (10 - 4)
  // / 2 = 3 pixels of ink on each side.
  cairo_stroke_preserve(cr);
  set(cr, hex(0xc9a26a));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_restore(cr);
  shape(cr, [](cairo_t* k) { roundRectPath(k, 68, 28, 24, 20, 5); }, Look{hex(0x6a6a80), {}, 4});
  shape(cr, [](cairo_t* k) { ellipsePath(k, 58, 74, 40, 40); }, Look{hex(0x4a4a64), hex(0x2e2e42), 5});
  gloss(cr, 44, 58, 12, 7, -40, 0.55);
  glow(cr, 108, 20, 18, hex(0xffd23f), 0.9);
  shape(cr, [](cairo_t* k) { starPath(k, 108, 20, 12, 5, 6, -90); }, Look{hex(0xfff07a), hex(0xffb02a), 2.5});
}

void padlock(cairo_t* cr) {
  cairo_save(cr);
  cairo_new_path(cr);
  // Angles grow clockwise on screen, so pi to 2 pi passes over the top, from (38, 54) up to y = 28
  // and down to (90, 54). The ends and their round caps are hidden by the lock body, which starts
  // at y = 54 and must be drawn later.
  cairo_arc(cr, C, 54, 26, kPi, 2 * kPi);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  set(cr, kInk);
  cairo_set_line_width(cr, 20);
  cairo_stroke_preserve(cr);
  set(cr, hex(0xb8c0d0));
  cairo_set_line_width(cr, 11);
  cairo_stroke(cr);
  cairo_restore(cr);
  shape(cr, [](cairo_t* k) { roundRectPath(k, 26, 54, 76, 62, 14); }, Look{hex(0xffc93a), hex(0xe8982a), 5});
  shape(cr, [](cairo_t* k) {
    ellipsePath(k, C, 78, 9, 9);
    roundRectPath(k, C - 4, 80, 8, 18, 3);
  }, Look{hex(0x5a3a2a), {}, 0, kInk, 0});
}

void checkMark(cairo_t* cr) {
  shape(cr, [](cairo_t* k) { ellipsePath(k, C, C, 54, 54); }, Look{hex(0x4fd35a), hex(0x2fa444), 5});
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  cairo_move_to(cr, 38, 66);
  cairo_line_to(cr, 56, 84);
  cairo_line_to(cr, 92, 44);
  set(cr, kInk);
  cairo_set_line_width(cr, 22);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 13);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// All sizes and offsets scale with s around the canvas centre. The pale inner star halves both
// radii of the outer one, so the two keep the same proportions.
void critStar(cairo_t* cr, double s) {
  glow(cr, C, C, 62 * s, hex(0xffa02a), 0.6);
  shape(cr, [&](cairo_t* k) { starPath(k, C, C + 3 * s, 56 * s, 26 * s, 5, -90, 0.3); },
        Look{hex(0xffc43a), hex(0xff8a1f), 5 * s});
  shape(cr, [&](cairo_t* k) { starPath(k, C, C + 5 * s, 28 * s, 13 * s, 5, -90, 0.3); },
        Look{hex(0xfff4a0), {}, 0, kInk, 0});
}

// Miniature map preview in a rounded frame.
void mapThumb(cairo_t* cr, Col top, Col bottom, Col hill, Col stalk, int kind) {
  // The frame is outlined first and then reused as the clip, so the hills and stalks can run over
  // the full 0 to 128 range and still end at the rounded edge.
  auto frame = [](cairo_t* k) { roundRectPath(k, 10, 10, 108, 108, 20); };
  outlineOnly(cr, frame, 5);
  cairo_save(cr);
  cairo_new_path(cr);
  frame(cr);
  cairo_clip(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 10, 0, 118);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  if (kind == 0)
    shape(cr, [](cairo_t* k) { ellipsePath(k, 88, 34, 14, 14); }, Look{hex(0xfff3a0), {}, 0, kInk, 0});
  // This disc reaches down to y = 104 while the hill's top edge is near y = 90 at the centre, so
  // the hill painted afterwards hides its lower part, like a setting sun.
  if (kind == 1)
    shape(cr, [](cairo_t* k) { ellipsePath(k, C, 78, 26, 26); }, Look{hex(0xffe89a), {}, 0, kInk, 0});
  // The kind only chooses what hangs in the sky; the colours come from the caller. A value other
  // than 0, 1 or 2 leaves a plain gradient.
  if (kind == 2) {
    shape(cr, [](cairo_t* k) { ellipsePath(k, 86, 34, 14, 14); }, Look{hex(0xfff8dc), {}, 0, kInk, 0});
    for (P p : {P{30, 30}, P{50, 20}, P{64, 44}, P{28, 58}}) {
      // An arc is joined by a line to any existing current point, so each dot starts from an empty
      // path.
      cairo_new_path(cr);
      cairo_arc(cr, p.x, p.y, 2, 0, 2 * kPi);
      cairo_set_source_rgb(cr, 1, 1, 0.9);
      cairo_fill(cr);
    }
  }
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 128);
  cairo_curve_to(cr, 20, 78, 60, 96, 80, 86);
  cairo_curve_to(cr, 100, 78, 120, 84, 128, 88);
  cairo_line_to(cr, 128, 128);
  cairo_close_path(cr);
  set(cr, hill);
  cairo_fill(cr);
  // Stalks come after the hill to stand in front of it. Their joints are 16 wide against 12, so
  // they stick out 2 pixels on each side.
  for (double x : {24.0, 100.0}) {
    set(cr, stalk);
    cairo_rectangle(cr, x - 6, 0, 12, 128);
    cairo_fill(cr);
    for (double y : {30.0, 70.0, 104.0}) {
      cairo_rectangle(cr, x - 8, y, 16, 4);
      set(cr, darker(stalk, 0.2));
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
  cairo_save(cr);
  cairo_new_path(cr);
  // Inset by 4 from the frame, with the corner radius reduced by the same 4 (20 to 16), so the
  // highlight keeps an even distance around the corners.
  roundRectPath(cr, 14, 14, 100, 100, 16);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

void addIcons(Sheet& ui) {
  // The painters passed in below capture nothing, so they do not depend on locals of this function
  // whenever the sheet runs them.
  auto icon = [&](const std::string& name, const std::function<void(cairo_t*)>& draw) {
    ui.add(name, S, S, 0.5, 0.5, draw);
  };
  icon("图标_时间", stopwatch);
  icon("图标_竹子", [](cairo_t* cr) { bambooToken(cr, 1.0); });
  icon("图标_礼物", [](cairo_t* cr) { drawGiftBox(cr, {C, C + 10}, 96, hex(0xff5a6a), hex(0xffd23f)); });
  icon("图标_钻石", [](cairo_t* cr) { drawDiamond(cr, {C, C + 2}, 54, hex(0x3fdcf0)); });
  icon("图标_设置", [](cairo_t* cr) { drawGear(cr, {C, C}, 54, hex(0x9aaccc)); });
  icon("任务_图标", checklist);

  icon("state_fire", [](cairo_t* cr) {
    // In the state icons the badge has to come first, because the symbol is painted over it.
    badge(cr, hex(0xff7a3a));
    drawFlame(cr, {C, C + 34}, 66, 50, 0.15, hex(0xffd23f), hex(0xfff6c0), 4);
  });
  icon("state_shield", [](cairo_t* cr) {
    badge(cr, hex(0x3f8cff));
    drawShieldCrest(cr, {C, C + 2}, 70, hex(0x9fe0ff));
  });
  icon("state_diamond", [](cairo_t* cr) {
    badge(cr, hex(0x7a5ae8));
    drawDiamond(cr, {C, C + 4}, 36, hex(0x3fdcf0));
  });
  icon("state_shine", [](cairo_t* cr) {
    badge(cr, hex(0xffb02a));
    shape(cr, [](cairo_t* k) { starPath(k, C, C + 2, 38, 10, 4, -90, 0.2); }, Look{hex(0xfffbe0), hex(0xffe680), 3.5});
    shape(cr, [](cairo_t* k) { starPath(k, C + 26, C - 22, 12, 3, 4, -90); }, Look{hex(0xffffff), {}, 2.5});
  });
  icon("state_speedup", [](cairo_t* cr) {
    badge(cr, hex(0x3fbf4a));
    // The two chevrons are 28 apart, as in state_speeddown. The paler one is the upper here and
    // the lower there, so the fade follows the flipped direction.
    drawChevron(cr, {C, C - 10}, 56, 28, true, hex(0xeaffc0), 3.5);
    drawChevron(cr, {C, C + 18}, 56, 28, true, hex(0xb6f27a), 3.5);
  });
  icon("state_speeddown", [](cairo_t* cr) {
    badge(cr, hex(0xe84a4a));
    drawChevron(cr, {C, C - 12}, 56, 28, false, hex(0xffb0a0), 3.5);
    drawChevron(cr, {C, C + 16}, 56, 28, false, hex(0xffe0d0), 3.5);
  });

  icon("good_diamondmax", [](cairo_t* cr) {
    drawDiamond(cr, {C - 6, C + 6}, 48, hex(0x3fdcf0));
    // Green "+" bubble: a bigger diamond purse.
    shape(cr, [](cairo_t* k) { ellipsePath(k, 98, 30, 22, 22); }, Look{hex(0x4fd35a), hex(0x2fa444), 4});
    // Two 26 by 8 bars cross at the bubble's centre (98, 30); moving the bubble means changing
    // both.
    shape(cr, [](cairo_t* k) {
      roundRectPath(k, 98 - 13, 30 - 4, 26, 8, 3);
      roundRectPath(k, 98 - 4, 30 - 13, 8, 26, 3);
    }, Look{hex(0xffffff), {}, 0, kInk, 0});
  });
  icon("good_crit", [](cairo_t* cr) {
    critStar(cr, 1.0);
    drawLightning(cr, {C + 2, C + 4}, 54, hex(0xff5a3a));
  });
  icon("good_combo", [](cairo_t* cr) {
    // Three stacked hit bursts: hits that chain.
    for (int i = 0; i < 3; ++i) {
      // Centres step up to the right through (34, 88), (64, 64) and (94, 40) while the first
      // radius grows 24, 28, 32. Later bursts overlap earlier ones, so the biggest and brightest
      // ends in front.
      const P c{34.0 + i * 30, 88.0 - i * 24};
      shape(cr, [&](cairo_t* k) { starPath(k, c.x, c.y, 24 + i * 4, 12 + i * 2, 8, -90 + i * 10, 0.2); },
            Look{i == 2 ? hex(0xffd23f) : hex(0xffa23a), hex(0xff7a1f), 4});
    }
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    textPath(cr, "x3", "DejaVu Sans", true, 34, 92, 100);
    set(cr, kInk);
    cairo_set_line_width(cr, 8);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The fill that follows covers the inner half of this 8 pixel stroke, leaving about 4 pixels
    // of ink outside the letters.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
  });
  icon("good_bomb", bombIcon);
  icon("good_map_forest", [](cairo_t* cr) { mapThumb(cr, hex(0x7fd0ff), hex(0xe6fbe8), hex(0x68b866), hex(0x7cc262), 0); });
  icon("good_map_sunset", [](cairo_t* cr) { mapThumb(cr, hex(0x8a4aa8), hex(0xffb36b), hex(0x6e3a6e), hex(0x4a2a58), 1); });
  icon("good_map_night", [](cairo_t* cr) { mapThumb(cr, hex(0x0d1b4a), hex(0x2c4f8a), hex(0x142a52), hex(0x18305a), 2); });
  icon("good_trail_none", [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { ellipsePath(k, C, C, 48, 48); }, Look{hex(0xeef0f6), hex(0xd0d4e0), 5});
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_arc(cr, C, C, 30, 0, 2 * kPi);
    // Moving first starts a separate sub-path; otherwise a line would run from the arc's end to
    // the slash. The offset 21 is about 30 * sin 45°, so the slash ends on the ring.
    cairo_move_to(cr, C - 21, C + 21);
    cairo_line_to(cr, C + 21, C - 21);
    set(cr, hex(0xe85a5a));
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    cairo_restore(cr);
  });
  icon("good_trail_leaf", [](cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
      // Dividing by 2.0 gives 0, 0.5 and 1; integer division would give 0, 0, 1 and spoil the even
      // growth in size and blend of colour.
      const double t = i / 2.0;
      drawBambooLeaf(cr, {10.0 + i * 26, 108.0 - i * 30}, 36 + t * 20, 17 + t * 7, -42 + i * 6,
                     mix(hex(0xb6e88a), hex(0x6cc04a), t), 3.5);
    }
  });
  icon("good_trail_star", [](cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
      // Radii grow 12, 20, 28 as the centres climb from (28, 96) to (92, 36), so the trail swells
      // towards its leading star, which alone gets the stronger yellow.
      const double r = 12 + i * 8;
      const P c{28.0 + i * 32, 96.0 - i * 30};
      shape(cr, [&](cairo_t* k) { starPath(k, c.x, c.y, r, r * 0.46, 5, -90 + i * 12, 0.3); },
            Look{i == 2 ? hex(0xffd83a) : hex(0xffe88a), hex(0xf2a51d), 3.5});
    }
  });
  icon("crit_star", [](cairo_t* cr) { critStar(cr, 1.0); });
  icon("lock", padlock);
  icon("check", checkMark);
}

}  // namespace artgen
