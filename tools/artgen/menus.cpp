// The menu, first-run and settings screens: settings row icons, the control-scheme previews, the
// new player's focus frame and pointing hand, and the store-page buttons.
#include <algorithm>

#include "parts.hpp"

namespace artgen {

namespace {

using B = std::array<int, 4>;  // left, bottom, right, top

const Col kWhite = hex(0xffffff);

// A round coloured badge with an inner rim, behind the row icons (96 x 96).
void rowBadge(cairo_t* cr, Col col) {
  shape(cr, [](cairo_t* k) { ellipsePath(k, 48, 49, 42, 42); }, Look{col, darker(col, 0.3), 4.5, kInk, 0.1, 225, false});
  cairo_save(cr);
  cairo_new_path(cr);
  // The 3-wide rim covers radii 34.5 to 37.5, well inside the badge's edge at 42.
  ellipsePath(cr, 48, 49, 36, 36);
  cairo_set_line_width(cr, 3);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_stroke(cr);
  cairo_restore(cr);
  gloss(cr, 40, 26, 20, 8, 0, 0.3);
}

// White glyph with the dark outline, as on the round buttons.
void whiteGlyph(cairo_t* cr, const PathFn& path, double line = 4) {
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  path(cr);
  set(cr, kInk);
  // A stroke is centred on its path and the fill below covers the inner half, so twice the width
  // leaves an outline of line outside the shape: 4 strokes 8 and shows 4. The path is preserved
  // for that fill, and round joins keep star tips from growing spikes.
  cairo_set_line_width(cr, line * 2);
  cairo_stroke_preserve(cr);
  set(cr, kWhite);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The counterpart of whiteGlyph for open lines, which a fill would close into a solid shape. It
// strokes the same path twice, dark and then white, and the extra 7 leaves 3.5 of ink on each
// side.
void whiteStroke(cairo_t* cr, const PathFn& path, double width) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  path(cr);
  set(cr, kInk);
  cairo_set_line_width(cr, width + 7);
  cairo_stroke_preserve(cr);
  set(cr, kWhite);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void musicGlyph(cairo_t* cr) {
  whiteStroke(cr, [](cairo_t* k) {
    cairo_move_to(k, 40, 64);
    cairo_line_to(k, 40, 28);
    cairo_line_to(k, 66, 22);
    cairo_line_to(k, 66, 58);
  }, 6);
  // The note heads come after the stems, so they cover the stems' lower ends and their round caps.
  whiteGlyph(cr, [](cairo_t* k) {
    ellipsePath(k, 33, 65, 10, 8, -20);
    cairo_new_sub_path(k);
    ellipsePath(k, 59, 59, 10, 8, -20);
  });
}

void soundGlyph(cairo_t* cr) {
  whiteGlyph(cr, [](cairo_t* k) {
    cairo_move_to(k, 24, 40);
    cairo_line_to(k, 36, 40);
    cairo_line_to(k, 52, 26);
    cairo_line_to(k, 52, 72);
    cairo_line_to(k, 36, 58);
    cairo_line_to(k, 24, 58);
    cairo_close_path(k);
  });
  whiteStroke(cr, [](cairo_t* k) {
    cairo_arc(k, 52, 49, 12, -0.9, 0.9);
    // Without a new sub-path, cairo_arc would draw a straight line from the end of the first wave
    // to the start of the second.
    cairo_new_sub_path(k);
    cairo_arc(k, 52, 49, 22, -0.85, 0.85);
  }, 5);
}

void vfxGlyph(cairo_t* cr) {
  whiteGlyph(cr, [](cairo_t* k) { starPath(k, 44, 52, 24, 8, 4, -90, 0.2); });
  // The small stars take a thinner outline, as the default of 4 would weigh too much on a radius
  // of 12 or 8.
  whiteGlyph(cr, [](cairo_t* k) { starPath(k, 68, 30, 12, 4, 4, -90, 0.2); }, 3);
  whiteGlyph(cr, [](cairo_t* k) { starPath(k, 70, 68, 8, 3, 4, -90, 0.2); }, 3);
}

void vibrateGlyph(cairo_t* cr) {
  whiteGlyph(cr, [](cairo_t* k) { roundRectPath(k, 36, 24, 26, 50, 6); });
  cairo_save(cr);
  cairo_new_path(cr);
  roundRectPath(cr, 41, 31, 16, 32, 2);
  set(cr, hex(0xff6f9a));
  cairo_fill(cr);
  cairo_restore(cr);
  for (int side : {-1, 1}) {
    // The zigzags mirror each other about x 49, the middle of the phone body: side is -1 or 1 and
    // flips each offset, giving 25 on the left and 73 on the right.
    const double x = 49 + side * 24;
    whiteStroke(cr, [&](cairo_t* k) {
      cairo_move_to(k, x, 32);
      cairo_line_to(k, x + side * 5, 40);
      cairo_line_to(k, x - side * 1, 48);
      cairo_line_to(k, x + side * 5, 56);
      cairo_line_to(k, x, 64);
    }, 3.5);
  }
}

void globeGlyph(cairo_t* cr) {
  whiteGlyph(cr, [](cairo_t* k) { ellipsePath(k, 48, 49, 27, 27); });
  cairo_save(cr);
  set(cr, hex(0x3f9cff));
  cairo_set_line_width(cr, 3.5);
  cairo_new_path(cr);
  ellipsePath(cr, 48, 49, 11, 27);
  cairo_move_to(cr, 21, 49);
  cairo_line_to(cr, 75, 49);
  // Near these two heights, 13 from the centre, the globe of radius 27 is about 23.7 wide to each
  // side, so lines reaching 22 stay inside it.
  cairo_move_to(cr, 26, 36);
  cairo_line_to(cr, 70, 36);
  cairo_move_to(cr, 26, 62);
  cairo_line_to(cr, 70, 62);
  cairo_move_to(cr, 48, 22);
  cairo_line_to(cr, 48, 76);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void controlsGlyph(cairo_t* cr) {
  whiteGlyph(cr, [](cairo_t* k) { roundRectPath(k, 16, 34, 64, 32, 16); });
  cairo_save(cr);
  set(cr, hex(0x2fa84a));
  // Both bars of the cross share one path and one fill; they are centred on (36, 50).
  cairo_new_path(cr);
  roundRectPath(cr, 27, 47, 18, 6, 2);
  roundRectPath(cr, 33, 41, 6, 18, 2);
  cairo_fill(cr);
  set(cr, hex(0xff5a6a));
  cairo_new_path(cr);
  ellipsePath(cr, 62, 45, 4.5, 4.5);
  cairo_fill(cr);
  set(cr, hex(0xffc93a));
  cairo_new_path(cr);
  ellipsePath(cr, 68, 55, 4.5, 4.5);
  cairo_fill(cr);
  cairo_restore(cr);
}

void sensitivityGlyph(cairo_t* cr) {
  whiteStroke(cr, [](cairo_t* k) {
    cairo_move_to(k, 22, 50);
    cairo_line_to(k, 74, 50);
  }, 6);
  for (int side : {-1, 1}) {
    // The arrow tips lie at 18 and 78, and their bases 13 further in, on the track. The knob is
    // drawn last so that it sits on top of the track.
    const double x = 48 + side * 30;
    whiteGlyph(cr, [&](cairo_t* k) {
      cairo_move_to(k, x, 50);
      cairo_line_to(k, x - side * 13, 39);
      cairo_line_to(k, x - side * 13, 61);
      cairo_close_path(k);
    }, 3);
  }
  whiteGlyph(cr, [](cairo_t* k) { ellipsePath(k, 48, 50, 9, 9); }, 3);
}

void helpGlyph(cairo_t* cr) {
  whiteStroke(cr, [](cairo_t* k) {
    // The angles are radians and grow clockwise on screen: the hook starts just below the left
    // side, passes over the top and ends at the lower right, where the curve takes it down to the
    // stem.
    cairo_arc(k, 48, 38, 13, -3.3, 0.5);
    cairo_curve_to(k, 56, 47, 48, 50, 48, 58);
  }, 7);
  whiteGlyph(cr, [](cairo_t* k) { ellipsePath(k, 48, 71, 5, 5); }, 3);
}

void homeGlyph(cairo_t* cr) {
  whiteGlyph(cr, [](cairo_t* k) {
    cairo_move_to(k, 48, 22);
    cairo_line_to(k, 74, 46);
    cairo_line_to(k, 66, 46);
    cairo_line_to(k, 66, 72);
    cairo_line_to(k, 30, 72);
    cairo_line_to(k, 30, 46);
    cairo_line_to(k, 22, 46);
    cairo_close_path(k);
  });
  cairo_save(cr);
  cairo_new_path(cr);
  // The door ends at 54 + 18 = 72, level with the foot of the walls.
  roundRectPath(cr, 42, 54, 12, 18, 3);
  set(cr, hex(0xff9a2a));
  cairo_fill(cr);
  cairo_restore(cr);
}

void statsGlyph(cairo_t* cr) {
  for (int i = 0; i < 3; ++i) {
    // The bars are 18, 32 and 46 high and share a foot at 70, because each top is set to 70 - h.
    const double h = 18 + i * 14, x = 28 + i * 15;
    whiteGlyph(cr, [&](cairo_t* k) { roundRectPath(k, x, 70 - h, 11, h, 3); }, 3);
  }
  // The base line comes last, so its dark edge covers the outlines at the foot of the bars.
  whiteStroke(cr, [](cairo_t* k) {
    cairo_move_to(k, 24, 74);
    cairo_line_to(k, 72, 74);
  }, 4);
}

// A pointing hand, the finger up and to the left.
void pointingHand(cairo_t* cr, double s) {
  cairo_save(cr);
  // Scaling the context scales line widths too, so the outline and creases keep their proportions:
  // at 0.62 a crease of 3 becomes about 1.9.
  cairo_scale(cr, s, s);
  const Col skin = hex(0xffe0c4), shade = hex(0xf2b48e);
  auto finger = [](cairo_t* k) { roundRectPath(k, 46, 10, 28, 74, 14); };
  auto palm = [](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, 46, 60);
    cairo_line_to(k, 118, 60);
    cairo_curve_to(k, 132, 60, 134, 84, 130, 102);
    cairo_curve_to(k, 126, 130, 110, 146, 84, 146);
    cairo_curve_to(k, 58, 146, 42, 128, 40, 104);
    cairo_curve_to(k, 38, 86, 40, 66, 46, 60);
    cairo_close_path(k);
  };
  // Both outlines go down before either fill. Outlining each part as it is filled would leave a
  // dark line across the place where the finger joins the palm.
  outlineOnly(cr, finger, 6);
  outlineOnly(cr, palm, 6);
  fillShaded(cr, palm, Look{skin, shade, 5});
  fillShaded(cr, finger, Look{skin, shade, 5});
  cairo_set_source_rgba(cr, 0.55, 0.3, 0.25, 0.55);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The creases split the part of the palm to the right of the finger, which ends at x 74, into
  // folded fingers.
  for (double x : {78.0, 98.0, 116.0}) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, 66);
    cairo_line_to(cr, x, 84);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  roundRectPath(cr, 52, 16, 16, 14, 6);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A phone seen from the front, with the three poles and the panda: the stage of the previews.
void phone(cairo_t* cr, double w, double h) {
  shape(cr, [&](cairo_t* k) { roundRectPath(k, 6, 6, w - 12, h - 12, 34); }, Look{hex(0x3a3452), {}, 5, kInk, 0});
  cairo_save(cr);
  cairo_new_path(cr);
  roundRectPath(cr, 22, 30, w - 44, h - 60, 14);
  // One path serves as both clip and fill: the clip stays on for the poles, and the preserved path
  // is filled with the gradient.
  cairo_clip_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 30, 0, h - 30);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.62, 0.86, 0.98);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.88, 0.6);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // cairo_set_source took its own reference, so dropping ours here frees nothing that is still in
  // use.
  cairo_pattern_destroy(g);
  for (int i = 0; i < 3; ++i) {
    const double x = w / 2 + (i - 1) * (w - 44) * 0.3;
    cairo_new_path(cr);
    // The poles run 6 past the screen at both ends, so the clip cuts off their rounded ends. On a
    // 300-wide phone their centres fall at about 73, 150 and 227.
    roundRectPath(cr, x - 7, 24, 14, h - 48, 6);
    cairo_set_source_rgb(cr, 0.45, 0.72, 0.3);
    cairo_fill_preserve(cr);
    set(cr, alpha(kInk, 0.6));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
  // The restore also drops the clip. The slot below sits on the bezel, above the screen's top at
  // 30, and would otherwise not show.
  cairo_restore(cr);
  cairo_new_path(cr);
  roundRectPath(cr, w / 2 - 26, 14, 52, 8, 4);
  set(cr, hex(0x1e1a2e));
  cairo_fill(cr);
}

void miniPanda(cairo_t* cr, P c, double r) { drawHead(cr, species(1), c, r, Eyes::Open, Mouth::Smile, 0); }

// A small round arrow button of the HUD's layouts, pointing up (0), right (90), down or left.
void miniButton(cairo_t* cr, P c, double r, double rotDeg) {
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, c.y, r, r); }, Look{hex(0x3f9cff), {}, 3, kInk, 0.1, 225, false});
  cairo_save(cr);
  cairo_translate(cr, c.x, c.y);
  cairo_rotate(cr, rotDeg * kPi / 180);
  cairo_new_path(cr);
  // The arrow is drawn pointing up and the rotation above turns it, so -90 points left and 180
  // down. The shaft starts slightly inside the head, and as both are filled in one go no seam
  // appears.
  cairo_move_to(cr, 0, -r * 0.55);
  cairo_line_to(cr, r * 0.5, r * 0.1);
  cairo_line_to(cr, -r * 0.5, r * 0.1);
  cairo_close_path(cr);
  cairo_rectangle(cr, -r * 0.18, r * 0.05, r * 0.36, r * 0.45);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The size of every scheme preview in pixels. The sprites are registered with it and the positions
// inside are worked out from it, so a change carries through to both.
constexpr int PW = 300, PH = 440;

// Where a HUD layout's buttons sit: x across the 1080-wide screen, y above its bottom.
struct LayoutButton {
  double x, y, rot;
};

void schemePreview(cairo_t* cr, const std::vector<LayoutButton>& buttons) {
  phone(cr, PW, PH);
  // 18 left of the middle pole's centre, so the head overlaps the pole as if the panda were
  // clinging to it.
  miniPanda(cr, {PW / 2.0 - 18, PH * 0.42}, 20);
  const double inner = PW - 44;
  for (const auto& b : buttons) {
    // Maps the HUD's 1080 units onto the 256 pixels between the bezels: 120 lands at about 50 and
    // 960 at about 250.
    const double x = 22 + b.x / 1080.0 * inner;
    // Flips y, as the layout counts upwards from the bottom and cairo downwards from the top. The
    // factor 1.35 lifts the buttons above true scale: 140 becomes about 37 pixels instead of 28,
    // so y is about 373.
    const double y = PH - 30 - b.y / 1920.0 * (PH - 60) * 1.35;
    miniButton(cr, {x, y}, 17, b.rot);
  }
}

void swipePreview(cairo_t* cr) {
  phone(cr, PW, PH);
  miniPanda(cr, {PW / 2.0 - 18, PH * 0.36}, 20);
  // The swipe: a trail with arrows both ways, and the finger on it.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  cairo_move_to(cr, 70, PH * 0.62);
  cairo_curve_to(cr, 120, PH * 0.58, 180, PH * 0.58, 230, PH * 0.62);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  cairo_restore(cr);
  for (int side : {-1, 1}) {
    // The arrows lie at 58 and 242, with bases at 64 and 236 that meet the round ends of the
    // trail, which runs from 70 to 230.
    const double x = PW / 2.0 + side * 92;
    whiteGlyph(cr, [&](cairo_t* k) {
      cairo_move_to(k, x + side * 16, PH * 0.62);
      cairo_line_to(k, x - side * 6, PH * 0.62 - 16);
      cairo_line_to(k, x - side * 6, PH * 0.62 + 16);
      cairo_close_path(k);
    }, 3);
  }
  cairo_save(cr);
  // Places the fingertip at about (153, 270), just under the middle of the trail. The hand is
  // drawn last so that it lies over the trail.
  cairo_translate(cr, PW / 2.0 - 34, PH * 0.6);
  pointingHand(cr, 0.62);
  cairo_restore(cr);
}

}  // namespace

void addMenuArt(Sheet& ui) {
  const std::pair<const char*, Col> rows[] = {
      {"icon_music", hex(0x2fc0b0)},    {"icon_sound", hex(0xff9a2a)},    {"icon_clock", hex(0x3f9cff)},
      {"icon_vfx", hex(0x9a6ae8)},      {"icon_vibrate", hex(0xff6f9a)},  {"icon_language", hex(0x3f9cff)},
      {"icon_controls", hex(0x4fcf4a)}, {"icon_sensitivity", hex(0xffb02a)}, {"icon_help", hex(0x2fc0b0)},
      {"icon_home", hex(0xff7a3a)},     {"icon_stats", hex(0x8a84a8)}};
  for (const auto& [name, col] : rows) {
    // Plain copies, because lambdas cannot capture structured bindings before C++20. They last for
    // one pass of the loop, so the lambda below has to run within it.
    const std::string n = name;
    const Col c = col;
    ui.add(n, 96, 96, 0.5, 0.5, [&](cairo_t* cr) {
      rowBadge(cr, c);
      // The name picks the glyph, so a new row needs a matching line here as well; without one it
      // would come out as a bare badge.
      if (n == "icon_music") musicGlyph(cr);
      if (n == "icon_sound") soundGlyph(cr);
      if (n == "icon_clock") drawClockFace(cr, {48, 50}, 28, hex(0xffffff), 60);
      if (n == "icon_vfx") vfxGlyph(cr);
      if (n == "icon_vibrate") vibrateGlyph(cr);
      if (n == "icon_language") globeGlyph(cr);
      if (n == "icon_controls") controlsGlyph(cr);
      if (n == "icon_sensitivity") sensitivityGlyph(cr);
      if (n == "icon_help") helpGlyph(cr);
      if (n == "icon_home") homeGlyph(cr);
      if (n == "icon_stats") statsGlyph(cr);
    });
  }

  // The control schemes, as the HUD lays out their buttons (x on the 1080-wide screen, y up).
  ui.add("scheme_1", PW, PH, 0.5, 0.5, swipePreview);
  ui.add("scheme_2", PW, PH, 0.5, 0.5, [](cairo_t* cr) {
    // In order left, right, up and down: steering under one thumb, climbing under the other.
    schemePreview(cr, {{120, 140, -90}, {310, 140, 90}, {770, 140, 0}, {960, 140, 180}});
  });
  ui.add("scheme_3", PW, PH, 0.5, 0.5, [](cairo_t* cr) {
    // A cross around (240, 195), with up and down 105 away from the centre and left and right 140.
    schemePreview(cr, {{240, 300, 0}, {240, 90, 180}, {100, 195, -90}, {380, 195, 90}});
  });
  ui.add("scheme_4", PW, PH, 0.5, 0.5, [](cairo_t* cr) {
    // All four sit in one row, left and right at the outer ends and up and down between them.
    schemePreview(cr, {{120, 140, -90}, {440, 140, 0}, {640, 140, 180}, {960, 140, 90}});
  });

  // The frame that draws a new player's eye to the first run: a warm glow round a rounded box.
  ui.add("menu_focus", 240, 240, 0.5, 0.5, [](cairo_t* cr) {
    // Each ring steps 2.5 inwards while its stroke is 5 wide, so neighbours overlap and the glow
    // has no gaps. Alpha climbs from 0.05 to 0.325, and the last ring, at 37.5, almost touches the
    // box at 40.
    for (int i = 0; i < 12; ++i) {
      cairo_new_path(cr);
      roundRectPath(cr, 10 + i * 2.5, 10 + i * 2.5, 220 - i * 5, 220 - i * 5, 80 - i * 2.5);
      cairo_set_source_rgba(cr, 1, 0.86, 0.3, 0.05 + i * 0.025);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // The corner curves end at 40 + 52 = 92, inside the border of 96 set below, so stretching the
    // frame leaves them undistorted.
    roundRectPath(cr, 40, 40, 160, 160, 52);
    set(cr, hex(0xffe45a));
    cairo_set_line_width(cr, 9);
    // Keeps the path so that the thin white line runs along the middle of the gold one.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }, SpriteOpts{B{96, 96, 96, 96}});
  ui.add("hand_point", 160, 160, 0.5, 0.5, [](cairo_t* cr) { pointingHand(cr, 1.0); });

  // The store-page buttons, as the other round buttons.
  ui.add("btn_rate", 160, 160, 0.5, 0.5, [](cairo_t* cr) {
    drawRoundButton(cr, 160, hex(0xff6f9a));
    shape(cr, [](cairo_t* k) { starPath(k, 80, 82, 40, 18, 5, -90, 0.25); }, Look{hex(0xffd84a), hex(0xf2a51d), 5});
  });
  ui.add("btn_more", 160, 160, 0.5, 0.5, [](cairo_t* cr) {
    drawRoundButton(cr, 160, hex(0x3f9cff));
    for (int i = 0; i < 4; ++i) {
      // Integer division gives the row and the remainder the column, so the tiles centre on 56 and
      // 88 both ways, with 8 between them before the outlines.
      const double x = 56 + (i % 2) * 32, y = 56 + (i / 2) * 32;
      whiteGlyph(cr, [&](cairo_t* k) { roundRectPath(k, x - 12, y - 12, 24, 24, 7); }, 3);
    }
  });
}

}  // namespace artgen
