// Nine-slice widgets, round buttons, banners and full-screen helpers for the 1080 x 1920 UI.
#include <algorithm>

#include "parts.hpp"

namespace artgen {

namespace {

using B = std::array<int, 4>;  // left, bottom, right, top

// Chunky button face: outline, darker lip underneath, gradient face, top gloss.
void buttonFace(cairo_t* cr, double x, double y, double w, double h, double r, Col col) {
  // The full shape is filled dark and the face is drawn shorter by this lip, which leaves a dark
  // strip at the bottom. For h = 128 the strip is about 11.5 high.
  const double lip = h * 0.09;
  auto whole = [&](cairo_t* k) { roundRectPath(k, x, y, w, h, r); };
  outlineOnly(cr, whole, 5);
  set(cr, darker(col, 0.38));
  cairo_new_path(cr);
  whole(cr);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_new_path(cr);
  roundRectPath(cr, x, y, w, h - lip, r);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h - lip);
  const Col top = lighter(col, 0.22), bot = darker(col, 0.08);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bot.r, bot.g, bot.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // Setting the source took its own reference to the pattern, so this drops ours. Leaving it out
  // would leak one pattern per button.
  cairo_pattern_destroy(g);
  // Gloss band on the upper half.
  cairo_new_path(cr);
  // The corner radius is half the band's height, which makes its ends round. The width loses 0.9
  // r, so w must be larger than that.
  roundRectPath(cr, x + r * 0.45, y + h * 0.08, w - r * 0.9, (h - lip) * 0.32, (h - lip) * 0.16);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
}

void roundButton(cairo_t* cr, double size, Col col) {
  // The 8 pixel margin leaves room for the outline inside the square canvas, so size 180 gives r =
  // 82. The size has to exceed 16 for a circle to remain.
  const double r = size / 2 - 8;
  const double c = size / 2;
  auto whole = [&](cairo_t* k) { ellipsePath(k, c, c, r, r); };
  outlineOnly(cr, whole, 5);
  set(cr, darker(col, 0.38));
  cairo_new_path(cr);
  whole(cr);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_new_path(cr);
  // The face touches the top of the dark circle but stops at 0.86 r below the centre, so the lip
  // shows at the bottom. With r = 82 it is about 11 pixels deep.
  ellipsePath(cr, c, c - r * 0.07, r * 0.985, r * 0.93);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, c - r, 0, c + r);
  const Col top = lighter(col, 0.25), bot = darker(col, 0.08);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bot.r, bot.g, bot.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
  gloss(cr, c - r * 0.1, c - r * 0.6, r * 0.55, r * 0.22, 0, 0.35);
}

// White glyph with a dark outline, drawn by a path callback.
void glyph(cairo_t* cr, const PathFn& path, double line = 5) {
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  path(cr);
  set(cr, kInk);
  // A stroke is centred on its path, so twice the width puts one full line outside. The white fill
  // that follows covers the inner half.
  cairo_set_line_width(cr, line * 2);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

// For open lines, where glyph is for closed shapes. The path is stroked twice and never filled, so
// a tick or a cross keeps its form.
void strokeGlyph(cairo_t* cr, const PathFn& path, double width) {
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  path(cr);
  set(cr, kInk);
  // The 10 extra pixels leave a dark border of 5 on both sides once the white stroke is on top.
  // The path must be preserved for that second stroke.
  cairo_set_line_width(cr, width + 10);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void arrowGlyph(cairo_t* cr, double c, double s, double rotDeg) {
  cairo_save(cr);
  // c serves as both x and y, so the canvas is taken to be square. The arrow sits 4 above the
  // centre, following the button's raised face.
  cairo_translate(cr, c, c - 4);
  // The arrow is modelled pointing up, so 0 is up, 90 right, 180 down and -90 left. Rotating the
  // context lets all four directions share one path.
  cairo_rotate(cr, rotDeg * kPi / 180);
  glyph(cr, [&](cairo_t* k) {
    cairo_move_to(k, 0, -s * 0.5);
    cairo_line_to(k, s * 0.48, 0);
    cairo_line_to(k, s * 0.18, 0);
    cairo_line_to(k, s * 0.18, s * 0.45);
    cairo_line_to(k, -s * 0.18, s * 0.45);
    cairo_line_to(k, -s * 0.18, 0);
    cairo_line_to(k, -s * 0.48, 0);
    cairo_close_path(k);
  });
  cairo_restore(cr);
}

void heart(cairo_t* cr, double c, double s, Col col, bool empty) {
  auto path = [&](cairo_t* k) {
    cairo_new_sub_path(k);
    // c is the centre on both axes. With c = 48 and s = 84 the point lies at y = 83.3 and the
    // notch at 24.5, inside the 96 pixel canvas.
    cairo_move_to(k, c, c + s * 0.42);
    cairo_curve_to(k, c - s * 0.7, c - s * 0.05, c - s * 0.42, c - s * 0.62, c, c - s * 0.28);
    cairo_curve_to(k, c + s * 0.42, c - s * 0.62, c + s * 0.7, c - s * 0.05, c, c + s * 0.42);
    cairo_close_path(k);
  };
  // The empty heart uses the same path, so swapping the two pictures does not shift the shape. It
  // ignores col and returns before the gloss.
  if (empty) {
    shape(cr, path, Look{hex(0xffffff, 0.3), hex(0xffffff, 0.3), 4, hex(0x5a5470, 0.9), 0, 225, false});
    return;
  }
  shape(cr, path, Look{col, darker(col, 0.3), 4.5});
  gloss(cr, c - s * 0.2, c - s * 0.22, s * 0.1, s * 0.06, -40, 0.8);
}

void ribbon(cairo_t* cr, double w, double h, Col col, double tail) {
  // Folded ends behind, main band in front.
  for (int side = 0; side < 2; ++side) {
    // x0 is the hidden inner edge of a tail. With w = 560 and tail = 40 the left tail spans 4 to
    // 64 while the band starts at 52, so 12 pixels are tucked under it. The right side mirrors
    // this.
    const double x0 = side ? w - tail * 1.6 : tail * 1.6;
    const double dir = side ? 1 : -1;
    auto end = [&](cairo_t* k) {
      cairo_new_sub_path(k);
      cairo_move_to(k, x0, h * 0.3);
      cairo_line_to(k, x0 + dir * tail * 1.5, h * 0.3);
      // This point is pulled back towards the band, which cuts the notch into the tail's end.
      cairo_line_to(k, x0 + dir * tail * 1.1, h * 0.58);
      cairo_line_to(k, x0 + dir * tail * 1.5, h * 0.88);
      cairo_line_to(k, x0, h * 0.88);
      cairo_close_path(k);
    };
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    shape(cr, end, Look{darker(col, 0.25), {}, 5, kInk, 0, 225, false});
    cairo_restore(cr);
  }
  // The band covers 0.12 h to 0.76 h and the tails 0.3 h to 0.88 h, so the tails hang out below it
  // and look folded behind.
  auto band = [&](cairo_t* k) { roundRectPath(k, tail * 1.3, h * 0.12, w - tail * 2.6, h * 0.64, 18); };
  shape(cr, band, Look{col, darker(col, 0.2), 5, kInk, 0.12, 270, false});
  cairo_save(cr);
  cairo_new_path(cr);
  roundRectPath(cr, tail * 1.3 + 12, h * 0.12 + 10, w - tail * 2.6 - 24, h * 0.64 - 20, 12);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_set_line_width(cr, 3);
  // cairo copies the dash lengths during the call, so the temporary array may die at the end of
  // the statement. The restore below takes the dashes off again.
  cairo_set_dash(cr, std::array<double, 2>{10, 8}.data(), 2, 0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void logo(cairo_t* cr) {
  // The count of 10 is repeated in the colours, the widths and both letter loops, and the 9 gaps
  // follow from it. A word of another length needs all of them changed.
  const char* letters = "polestrike";
  const Col cols[] = {hex(0x7ddc4a), hex(0xffc93a), hex(0xff8a3a), hex(0x4fc3ff), hex(0xff6a8a),
                      hex(0x7ddc4a), hex(0xffc93a), hex(0xff8a3a), hex(0x4fc3ff), hex(0xff6a8a)};
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  const double size = 150;
  // Font and size have to be set before measuring, because the extents are those of the current
  // font.
  cairo_set_font_size(cr, size);
  // Measure the word to centre it.
  double widths[10];
  double total = 0;
  for (int i = 0; i < 10; ++i) {
    const char s[2] = {letters[i], 0};
    cairo_text_extents_t te;
    cairo_text_extents(cr, s, &te);
    widths[i] = te.x_advance;
    total += te.x_advance;
  }
  const double spacing = -4;
  // Ten letters have nine gaps, so the negative spacing shortens the word by 36 before it is
  // centred.
  total += spacing * 9;
  // Bamboo leaves tucked behind the word.
  drawBambooLeaf(cr, {120, 80}, 120, 40, -150, hex(0x6cc04a), 5);
  drawBambooLeaf(cr, {780, 80}, 120, 40, -30, hex(0x7ccf52), 5);
  drawBambooLeaf(cr, {790, 90}, 90, 30, 10, hex(0x5fb043), 5);
  // Each pass finishes one layer for the whole word: shadow, then borders, then coloured faces.
  // Drawing letter by letter would let the thick border of one letter cover the face of the one
  // before it.
  for (int pass = 0; pass < 3; ++pass) {
    // 450 is half the logo's 900 pixel canvas. x starts over in each pass so that the layers land
    // on the same spots.
    double x = 450 - total / 2;
    for (int i = 0; i < 10; ++i) {
      const char s[2] = {letters[i], 0};
      // Bob and tilt depend on i alone, up to 12 pixels and 6 degrees either way, so a letter
      // moves identically in all three passes.
      const double bob = std::sin(i * 1.3) * 12;
      const double rot = std::sin(i * 2.1 + 0.5) * 6;
      cairo_save(cr);
      // The origin goes to the middle of the letter's baseline, so the tilt turns the letter
      // around that point. The text then starts half a width to the left.
      cairo_translate(cr, x + widths[i] / 2, 175 + bob);
      cairo_rotate(cr, rot * kPi / 180);
      cairo_new_path(cr);
      cairo_move_to(cr, -widths[i] / 2, 0);
      cairo_text_path(cr, s);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      if (pass == 0) {
        // Deep shadow / extrusion.
        cairo_translate(cr, 0, 10);
        // cairo transforms points when they are added, so the path built above did not follow the
        // shift by 10. It has to be built again to move the shadow.
        cairo_new_path(cr);
        cairo_move_to(cr, -widths[i] / 2, 0);
        cairo_text_path(cr, s);
        set(cr, kInk);
        cairo_set_line_width(cr, 26);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
      } else if (pass == 1) {
        set(cr, kInk);
        // The dark stroke reaches 11 beyond the letter and the white one 5, which leaves a dark
        // ring 6 wide around a white one. The last pass fills the letter itself.
        cairo_set_line_width(cr, 22);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
      } else {
        const Col c = cols[i];
        // The gradient runs from 112.5 above the baseline down to it. Parts below, such as the
        // tail of the p, keep the end colour because gradients pad by default.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -size * 0.75, 0, 0);
        const Col l = lighter(c, 0.3), d = darker(c, 0.15);
        cairo_pattern_add_color_stop_rgb(g, 0, l.r, l.g, l.b);
        cairo_pattern_add_color_stop_rgb(g, 1, d.r, d.g, d.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_clip(cr);
        cairo_new_path(cr);
        // The clip limits this band to the letter. It spans 150 to 102 above the baseline, so just
        // the tops of tall letters catch the light.
        cairo_rectangle(cr, -widths[i], -size, widths[i] * 2, size * 0.32);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
        cairo_fill(cr);
      }
      cairo_restore(cr);
      x += widths[i] + spacing;
    }
  }
  // A little sparkle on the i.
  shape(cr, [](cairo_t* k) { starPath(k, 820, 58, 26, 8, 4, -90, 0.2); }, Look{hex(0xffffff), {}, 3.5});
}

// The tile size of 512 is written into this function and must match the canvas registered for it.
void leafPattern(cairo_t* cr) {
  set(cr, hex(0x2f7a3a));
  cairo_paint(cr);
  // The seed is constant, and the draws below run in a fixed order because braces evaluate left to
  // right: position, length, angle, colour. An extra draw would change the leaves after it.
  Rng rng(2024);
  struct L {
    P at;
    double len, ang;
    Col c;
  };
  std::vector<L> leaves;
  const Col greens[] = {hex(0x4f9e4a), hex(0x6cc04a), hex(0x7ccf52), hex(0x3f8a40), hex(0x8ad85a)};
  // A leaf is at most 160 long, well under the tile size, so one neighbouring copy in each
  // direction is enough. All nine copies of a leaf are drawn before the next leaf, which keeps the
  // stacking equal on opposite edges.
  for (int i = 0; i < 46; ++i)
    leaves.push_back({{rng.uniform(0, 512), rng.uniform(0, 512)}, rng.uniform(90, 160), rng.uniform(0, 360),
                      greens[rng.next() % 5]});
  // Draw each leaf at every wrap offset so the picture tiles seamlessly.
  for (const L& l : leaves)
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        drawBambooLeaf(cr, l.at + P{dx * 512.0, dy * 512.0}, l.len, l.len * 0.28, l.ang, l.c, 3);
}

// The message overlay and the result screen: badges, the shop hint's bubble, record tags, the
// settings button and the glows behind rewards and records.
void addOverlayUi(Sheet& ui) {
  // Red notice dot with an exclamation mark (store and task badges).
  ui.add("badge_new", 72, 72, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { ellipsePath(k, 36, 36, 30, 30); }, Look{hex(0xff4f5a), hex(0xd8323f), 4.5});
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_new_path(cr);
    // Bar and dot share the badge's centre line at x = 36 and are filled together as one path.
    roundRectPath(cr, 31, 15, 10, 26, 5);
    ellipsePath(cr, 36, 50, 5.5, 5.5);
    cairo_fill(cr);
    cairo_restore(cr);
  });
  // Record tag: a red pill with a light rim; the word on it is a label.
  ui.add("tag_red", 200, 84, 0.5, 0.5, [](cairo_t* cr) {
    // A radius of half the height makes a pill. Its round ends finish at 5 + 37 = 42, exactly the
    // left and right slice borders, so stretching leaves them round.
    shape(cr, [](cairo_t* k) { roundRectPath(k, 5, 5, 190, 74, 37); }, Look{hex(0xff4f5a), hex(0xe0343f), 4.5, kInk, 0.1, 270, false});
    cairo_new_path(cr);
    roundRectPath(cr, 22, 13, 156, 16, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
  }, SpriteOpts{B{42, 40, 42, 40}});
  // Speech bubble pointing down at what it is about (the shop hint).
  ui.add("bubble", 420, 180, 0.5, 0.5, [](cairo_t* cr) {
    // Body and pointer form one path, so the outline runs around both with no seam. The arcs go
    // clockwise and cairo adds the straight edges between them.
    auto path = [](cairo_t* k) {
      cairo_new_sub_path(k);
      const double x = 8, y = 8, w = 404, h = 130, r = 40;
      cairo_arc(k, x + r, y + r, r, kPi, 1.5 * kPi);
      cairo_arc(k, x + w - r, y + r, r, 1.5 * kPi, 2 * kPi);
      cairo_arc(k, x + w - r, y + h - r, r, 0, 0.5 * kPi);
      // The pointer drops from the body's bottom edge at 138 to its tip at 172, centred on x =
      // 210, the middle of the canvas.
      cairo_line_to(k, 236, y + h);
      cairo_line_to(k, 210, 172);
      cairo_line_to(k, 184, y + h);
      cairo_arc(k, x + r, y + h - r, r, 0.5 * kPi, kPi);
      cairo_close_path(k);
    };
    shape(cr, path, Look{hex(0xffffff), hex(0xeef1f8), 4.5, kInk, 0.06, 270, false});
  });
  ui.add("btn_setting", 160, 160, 0.5, 0.5, [](cairo_t* cr) {
    roundButton(cr, 160, hex(0x3f9cff));
    drawGear(cr, P{80, 76}, 38, hex(0xffffff));
  });
  ui.add("glow", 256, 256, 0.5, 0.5, [](cairo_t* cr) { glow(cr, 128, 128, 126, hex(0xfff2a8), 0.9); });
  // Sun rays behind a record: alternating soft wedges that fade towards the rim.
  ui.add("rays", 512, 512, 0.5, 0.5, [](cairo_t* cr) {
    cairo_save(cr);
    cairo_new_path(cr);
    const int rays = 14;
    for (int i = 0; i < rays; ++i) {
      // A wedge fills half of its step: with 14 rays the step is about 25.7 degrees and the wedge
      // 12.9, so gaps and rays are equally wide.
      const double a0 = (i * 360.0 / rays) * kPi / 180, a1 = a0 + (180.0 / rays) * kPi / 180;
      cairo_move_to(cr, 256, 256);
      cairo_arc(cr, 256, 256, 254, a0, a1);
      cairo_close_path(cr);
    }
    // All wedges become one clip, so a single paint colours them with the same gradient.
    cairo_clip(cr);
    // The outer radius equals that of the wedges and the last stop is fully transparent, so the
    // rays fade out without a hard rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(256, 256, 20, 256, 256, 254);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.93, 0.55, 0.85);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 1, 0.85, 0.35, 0.45);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.3, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  });
}

}  // namespace

// Gives other files access to the button face, which is local to this file.
void drawRoundButton(cairo_t* cr, double size, Col col) { roundButton(cr, size, col); }

// Each picture is registered with a name, a canvas size and a callback that draws in that canvas's
// coordinates. Stretchable ones add slice borders, which have to contain the corners or these
// distort when the widget is resized.
void addUi(Sheet& ui) {
  ui.add("white", 16, 16, 0.5, 0.5, [](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }, SpriteOpts{B{4, 4, 4, 4}, true, false});

  ui.add("panel", 160, 160, 0.5, 0.5, [](cairo_t* cr) {
    // Soft shadow lip below a white card.
    cairo_new_path(cr);
    // The shadow ends at 154 and the card at 146, so 8 pixels show below it. The card's corners
    // end at 46, inside the border of 52.
    roundRectPath(cr, 6, 12, 148, 142, 40);
    cairo_set_source_rgba(cr, 0.1, 0.08, 0.2, 0.25);
    cairo_fill(cr);
    shape(cr, [](cairo_t* k) { roundRectPath(k, 6, 6, 148, 140, 40); }, Look{hex(0xffffff), {}, 4, hex(0x6a6488), 0});
    cairo_new_path(cr);
    roundRectPath(cr, 16, 16, 128, 120, 30);
    set(cr, hex(0xeef3fb));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }, SpriteOpts{B{52, 52, 52, 52}});
  ui.add("panel_dark", 160, 160, 0.5, 0.5, [](cairo_t* cr) {
    cairo_new_path(cr);
    roundRectPath(cr, 6, 6, 148, 148, 40);
    cairo_set_source_rgba(cr, 0.08, 0.06, 0.18, 0.68);
    // The path is kept for the light rim, which is centred on the edge and so lies half over the
    // dark fill.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }, SpriteOpts{B{50, 50, 50, 50}});

  const std::pair<const char*, Col> buttons[] = {{"button_green", hex(0x4fcf4a)},  {"button_blue", hex(0x3f9cff)},
                                                 {"button_orange", hex(0xff9a2a)}, {"button_grey", hex(0xa4a8b8)},
                                                 {"button_red", hex(0xff4f5a)}};
  for (const auto& [name, col] : buttons) {
    // Lambdas cannot capture a structured binding before C++20, so the callback uses this copy. It
    // holds the copy by reference and has to run before the loop moves on.
    const Col c = col;
    ui.add(name, 360, 140, 0.5, 0.5, [&](cairo_t* cr) { buttonFace(cr, 6, 6, 348, 128, 50, c); },
           SpriteOpts{B{64, 60, 64, 56}});
  }

  auto toggle = [](cairo_t* cr, bool on) {
    const Col track = on ? hex(0x4fcf4a) : hex(0xb8bccb);
    shape(cr, [](cairo_t* k) { roundRectPath(k, 6, 8, 168, 84, 42); }, Look{track, darker(track, 0.25), 5, kInk, 0.08, 270, false});
    cairo_new_path(cr);
    roundRectPath(cr, 14, 16, 152, 30, 15);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_fill(cr);
    // Both knob positions are 42 from an end of the track, which is the track's own radius: 6 + 42
    // = 48 and 174 - 42 = 132.
    const double kx = on ? 132 : 48;
    shape(cr, [&](cairo_t* k) { ellipsePath(k, kx, 48, 34, 34); }, Look{hex(0xffffff), hex(0xdfe3ee), 4.5});
    if (on) {
      // The tick is centred on x = 48, the place the knob leaves free when it is on the right.
      strokeGlyph(cr, [](cairo_t* k) {
        cairo_move_to(k, 34, 50);
        cairo_line_to(k, 44, 60);
        cairo_line_to(k, 62, 38);
      }, 6);
    }
  };
  ui.add("toggle_on", 180, 100, 0.5, 0.5, [&](cairo_t* cr) { toggle(cr, true); });
  ui.add("toggle_off", 180, 100, 0.5, 0.5, [&](cairo_t* cr) { toggle(cr, false); });

  ui.add("slider_track", 200, 40, 0.5, 0.5, [](cairo_t* cr) {
    // The round ends finish at 4 + 16 = 20, the slice border. Two such borders use up the full
    // height of 40, so this picture is meant to stretch in width.
    shape(cr, [](cairo_t* k) { roundRectPath(k, 4, 4, 192, 32, 16); }, Look{hex(0x3a3452), {}, 4, kInk, 0});
    cairo_new_path(cr);
    roundRectPath(cr, 8, 8, 184, 10, 5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
  }, SpriteOpts{B{20, 20, 20, 20}});
  ui.add("slider_fill", 200, 40, 0.5, 0.5, [](cairo_t* cr) {
    // Same rectangle and radius as the track, so the fill covers it exactly when laid on top.
    shape(cr, [](cairo_t* k) { roundRectPath(k, 4, 4, 192, 32, 16); }, Look{hex(0xffb02a), hex(0xff8a1f), 4, kInk, 0.15, 270, false});
    cairo_new_path(cr);
    roundRectPath(cr, 14, 9, 172, 7, 3.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
  }, SpriteOpts{B{20, 20, 20, 20}});
  ui.add("slider_knob", 80, 80, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { ellipsePath(k, 40, 40, 32, 32); }, Look{hex(0xffffff), hex(0xdde2ee), 5});
    shape(cr, [](cairo_t* k) { ellipsePath(k, 40, 40, 13, 13); }, Look{hex(0xff9a2a), {}, 0, kInk, 0});
  });
  ui.add("bar_bg", 200, 48, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { roundRectPath(k, 4, 4, 192, 40, 20); }, Look{hex(0x2e2844, 0.85), {}, 4, kInk, 0});
    cairo_new_path(cr);
    roundRectPath(cr, 10, 8, 180, 12, 6);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
  }, SpriteOpts{B{24, 24, 24, 24}});
  ui.add("bar_fill", 200, 48, 0.5, 0.5, [](cairo_t* cr) {
    cairo_new_path(cr);
    // Inset 4 further than the bar's background on every side, so the background shows as a frame
    // around it.
    roundRectPath(cr, 8, 8, 184, 32, 16);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 8, 0, 40);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.78, 1.0, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.3, 0.75, 0.22);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    roundRectPath(cr, 18, 12, 164, 8, 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
  }, SpriteOpts{B{22, 22, 22, 22}});
  ui.add("row_bg", 300, 120, 0.5, 0.5, [](cairo_t* cr) {
    cairo_new_path(cr);
    // The shadow shows for 8 pixels below the card. The bottom border of 44 is larger than the
    // others and takes in both the shadow and the card's lower corners.
    roundRectPath(cr, 4, 10, 292, 106, 28);
    cairo_set_source_rgba(cr, 0.3, 0.25, 0.5, 0.22);
    cairo_fill(cr);
    shape(cr, [](cairo_t* k) { roundRectPath(k, 4, 4, 292, 104, 28); }, Look{hex(0xfff8ea), {}, 3.5, hex(0xc9b48a), 0});
  }, SpriteOpts{B{40, 44, 40, 40}});
  ui.add("input_bg", 300, 100, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { roundRectPath(k, 4, 4, 292, 92, 24); }, Look{hex(0xffffff), {}, 4, hex(0x8a86a8), 0});
    cairo_new_path(cr);
    // The faint shade along the inner top edge makes the field look sunken.
    roundRectPath(cr, 10, 9, 280, 14, 7);
    cairo_set_source_rgba(cr, 0.2, 0.2, 0.4, 0.1);
    cairo_fill(cr);
  }, SpriteOpts{B{36, 36, 36, 36}});
  auto tab = [](cairo_t* cr, bool on) {
    const Col c = on ? hex(0xffc93a) : hex(0x8a84a8);
    auto path = [](cairo_t* k) {
      cairo_new_sub_path(k);
      // The sides run down to y = 112, the bottom of the canvas, so the tab can stand flush on
      // whatever is below it. Just the top corners are rounded, which is why the bottom border can
      // be as small as 16.
      cairo_move_to(k, 4, 112);
      cairo_line_to(k, 4, 40);
      cairo_arc(k, 40, 40, 36, kPi, 1.5 * kPi);
      cairo_arc(k, 200, 40, 36, 1.5 * kPi, 2 * kPi);
      cairo_line_to(k, 236, 112);
      cairo_close_path(k);
    };
    shape(cr, path, Look{c, darker(c, 0.2), 4, kInk, 0.1, 270, false});
    cairo_new_path(cr);
    roundRectPath(cr, 24, 12, 192, 18, 9);
    cairo_set_source_rgba(cr, 1, 1, 1, on ? 0.4 : 0.2);
    cairo_fill(cr);
  };
  ui.add("tab_on", 240, 112, 0.5, 0.5, [&](cairo_t* cr) { tab(cr, true); }, SpriteOpts{B{48, 16, 48, 48}});
  ui.add("tab_off", 240, 112, 0.5, 0.5, [&](cairo_t* cr) { tab(cr, false); }, SpriteOpts{B{48, 16, 48, 48}});

  // Round icon buttons.
  auto round = [&](const std::string& name, int size, Col col, const std::function<void(cairo_t*, double)>& g) {
    // The face is drawn first, then g puts its symbol on top and receives the centre, used for
    // both axes. The callback refers to the parameters of this call, so it has to run before the
    // call returns.
    ui.add(name, size, size, 0.5, 0.5, [&](cairo_t* cr) {
      roundButton(cr, size, col);
      g(cr, size / 2.0);
    });
  };
  const Col blue = hex(0x3f9cff), green = hex(0x4fcf4a), orange = hex(0xff9a2a);
  round("btn_pause", 180, orange, [](cairo_t* cr, double c) {
    glyph(cr, [&](cairo_t* k) {
      roundRectPath(k, c - 30, c - 38, 20, 70, 7);
      roundRectPath(k, c + 10, c - 38, 20, 70, 7);
    });
  });
  round("btn_close", 180, hex(0xff4f5a), [](cairo_t* cr, double c) {
    // The second move starts a new line in the same path, so both bars get their dark border first
    // and no border cuts across the white crossing.
    strokeGlyph(cr, [&](cairo_t* k) {
      cairo_move_to(k, c - 28, c - 32);
      cairo_line_to(k, c + 28, c + 24);
      cairo_move_to(k, c + 28, c - 32);
      cairo_line_to(k, c - 28, c + 24);
    }, 18);
  });
  round("btn_back", 180, blue, [](cairo_t* cr, double c) {
    strokeGlyph(cr, [&](cairo_t* k) {
      cairo_move_to(k, c + 10, c - 38);
      cairo_line_to(k, c - 24, c - 4);
      cairo_line_to(k, c + 10, c + 30);
    }, 18);
  });
  round("btn_arrow_up", 180, blue, [](cairo_t* cr, double c) { arrowGlyph(cr, c, 80, 0); });
  round("btn_arrow_down", 180, blue, [](cairo_t* cr, double c) { arrowGlyph(cr, c, 80, 180); });
  round("btn_arrow_left", 180, blue, [](cairo_t* cr, double c) { arrowGlyph(cr, c, 80, -90); });
  round("btn_arrow_right", 180, blue, [](cairo_t* cr, double c) { arrowGlyph(cr, c, 80, 90); });
  round("btn_share", 160, green, [](cairo_t* cr, double c) {
    // The three nodes of the symbol. The links are stroked first and the discs drawn over them,
    // which hides the line ends.
    const P a{c + 22, c - 28}, b{c - 24, c - 4}, d{c + 22, c + 20};
    strokeGlyph(cr, [&](cairo_t* k) {
      cairo_move_to(k, a.x, a.y);
      cairo_line_to(k, b.x, b.y);
      cairo_line_to(k, d.x, d.y);
    }, 8);
    for (P p : {a, b, d}) glyph(cr, [&](cairo_t* k) { ellipsePath(k, p.x, p.y, 14, 14); });
  });
  round("btn_rank", 160, hex(0x9a6ae8), [](cairo_t* cr, double c) {
    // Trophy cup.
    shape(cr, [&](cairo_t* k) { roundRectPath(k, c - 24, c + 18, 48, 14, 4); }, Look{hex(0xffc93a), hex(0xe8982a), 4});
    // Base, stem and cup overlap by 4 pixels each: the stem runs from c + 4 to c + 22, the base
    // starts at c + 18 and the cup ends at c + 8.
    shape(cr, [&](cairo_t* k) { roundRectPath(k, c - 7, c + 4, 14, 18, 3); }, Look{hex(0xffc93a), hex(0xe8982a), 4});
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c - 30, c - 18, 12, 0, 2 * kPi);
    // Keeps cairo from joining the two handle rings with a line. The cup is drawn afterwards and
    // hides their inner parts.
    cairo_new_sub_path(cr);
    cairo_arc(cr, c + 30, c - 18, 12, 0, 2 * kPi);
    set(cr, kInk);
    cairo_set_line_width(cr, 12);
    cairo_stroke_preserve(cr);
    set(cr, hex(0xffc93a));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_restore(cr);
    shape(cr, [&](cairo_t* k) {
      cairo_new_sub_path(k);
      cairo_move_to(k, c - 32, c - 36);
      cairo_line_to(k, c + 32, c - 36);
      cairo_curve_to(k, c + 32, c - 4, c + 16, c + 8, c, c + 8);
      cairo_curve_to(k, c - 16, c + 8, c - 32, c - 4, c - 32, c - 36);
      cairo_close_path(k);
    }, Look{hex(0xffd84a), hex(0xf0a02a), 4.5});
    shape(cr, [&](cairo_t* k) { starPath(k, c, c - 18, 11, 5, 5, -90, 0.3); }, Look{hex(0xfff6c0), {}, 0, kInk, 0});
  });
  round("btn_store", 160, orange, [](cairo_t* cr, double c) {
    // Shopping bag.
    cairo_save(cr);
    cairo_new_path(cr);
    // From pi to two pi is the upper half of the circle, as y points down. The bag drawn next
    // covers the open ends of this handle.
    cairo_arc(cr, c, c - 16, 16, kPi, 2 * kPi);
    set(cr, kInk);
    cairo_set_line_width(cr, 14);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_restore(cr);
    glyph(cr, [&](cairo_t* k) { roundRectPath(k, c - 32, c - 18, 64, 54, 10); });
    shape(cr, [&](cairo_t* k) { starPath(k, c, c + 8, 13, 6, 5, -90, 0.3); }, Look{hex(0xffc93a), {}, 0, kInk, 0});
  });
  round("btn_task", 160, hex(0x2fc0b0), [](cairo_t* cr, double c) {
    glyph(cr, [&](cairo_t* k) { roundRectPath(k, c - 28, c - 36, 56, 70, 9); });
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < 3; ++i) {
      set(cr, i < 2 ? hex(0x2fbf4a) : hex(0xc0c4d0));
      cairo_set_line_width(cr, 6);
      cairo_new_path(cr);
      cairo_move_to(cr, c - 16, c - 18 + i * 20);
      cairo_line_to(cr, c + 16, c - 18 + i * 20);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  });
  round("btn_play", 240, green, [](cairo_t* cr, double c) {
    glyph(cr, [&](cairo_t* k) {
      // The triangle reaches further right than left, -28 to +46, which puts its centre of mass
      // near c instead of its bounding box.
      cairo_move_to(k, c - 28, c - 46);
      cairo_line_to(k, c + 46, c - 4);
      cairo_line_to(k, c - 28, c + 38);
      cairo_close_path(k);
    }, 6);
  });

  addOverlayUi(ui);

  ui.add("hp_full", 96, 96, 0.5, 0.5, [](cairo_t* cr) { heart(cr, 48, 84, hex(0xff4f6a), false); });
  ui.add("hp_empty", 96, 96, 0.5, 0.5, [](cairo_t* cr) { heart(cr, 48, 84, hex(0xff4f6a), true); });

  // The side borders of 150 contain the tails, which end at 64 from either edge, so widening the
  // panel stretches the band and not the notches.
  ui.add("combo_panel", 560, 170, 0.5, 0.5, [](cairo_t* cr) { ribbon(cr, 560, 170, hex(0xff7a3a), 40); },
         SpriteOpts{B{150, 40, 150, 40}});
  ui.add("timeup", 800, 220, 0.5, 0.5, [](cairo_t* cr) {
    // The words are a label over the ribbon, in the player's language.
    ribbon(cr, 800, 220, hex(0xe8404a), 56);
    for (P p : {P{118, 36}, P{690, 40}, P{700, 180}})
      shape(cr, [&](cairo_t* k) { starPath(k, p.x, p.y, 20, 8, 5, -90, 0.3); }, Look{hex(0xffd83a), hex(0xf2a51d), 3});
  });
  ui.add("logo", 900, 300, 0.5, 0.5, logo);
  ui.add("vignette", 540, 960, 0.5, 0.5, [](cairo_t* cr) {
    cairo_save(cr);
    // Squeezing x turns the circular gradient into an ellipse that fits the tall canvas: 960 units
    // become 540 pixels, and the centre at 480 lands on pixel 270.
    cairo_scale(cr, 540.0 / 960.0, 1.0);
    // Within radius 300 the picture is clear. The middle of an edge is 480 away and gets alpha
    // 0.225, while a corner at about 679 gets about 0.69.
    cairo_pattern_t* g = cairo_pattern_create_radial(480, 480, 300, 480, 480, 700);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.02, 0.1, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.6, 0.05, 0.02, 0.1, 0.3);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.02, 0.1, 0.75);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  });
  ui.add("shine", 256, 256, 0.5, 0.5, [](cairo_t* cr) {
    cairo_translate(cr, 128, 128);
    cairo_rotate(cr, -35 * kPi / 180);
    // Two parallel streaks given as centre, width and peak opacity, measured across the tilted
    // axis. They cover -52 to -8 and 26 to 42.
    for (const auto& [x, w, a] : {std::tuple{-30.0, 44.0, 0.7}, std::tuple{34.0, 16.0, 0.5}}) {
      cairo_pattern_t* g = cairo_pattern_create_linear(x - w / 2, 0, x + w / 2, 0);
      cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
      cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, a);
      cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
      cairo_set_source(cr, g);
      // The streak reaches 200 both ways, more than the canvas's half diagonal of about 181, so
      // its ends stay out of view at any tilt.
      cairo_rectangle(cr, x - w / 2, -200, w, 400);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
    }
  });
  ui.add("transition", 512, 512, 0.5, 0.5, leafPattern, SpriteOpts{{}, true, false});
}

}  // namespace artgen
