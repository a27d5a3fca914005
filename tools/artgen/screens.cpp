// The store, task, rank and guide screens: the focus frame of a chosen row, the place medals and
// the own-entry star of the rankings, and the guide's pointing hand.
#include "parts.hpp"

namespace artgen {

namespace {

using B = std::array<int, 4>;  // left, bottom, right, top

// A medal on a ribbon; the place is a label drawn over it.
void medal(cairo_t* cr, Col face) {
  const double c = 64;
  // Ribbon tails behind the disc.
  for (int side : {-1, 1}) {
    shape(cr, [&](cairo_t* k) {
      cairo_move_to(k, c + side * 8, 60);
      cairo_line_to(k, c + side * 34, 120);
      cairo_line_to(k, c + side * 22, 112);
      cairo_line_to(k, c + side * 14, 122);
      cairo_line_to(k, c + side * -6, 64);
      cairo_close_path(k);
    }, Look{side < 0 ? hex(0x3f9cff) : hex(0xff5a6a), {}, 4, kInk, 0, 225, false});
  }
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c, 54, 44, 44); }, Look{face, darker(face, 0.3), 5});
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c, 54, 31, 31); }, Look{lighter(face, 0.25), {}, 3, darker(face, 0.35), 0, 225, false});
}

// A hand pointing down with its index finger (the guide's pointer).
void pointingHand(cairo_t* cr) {
  const Look skin{hex(0xffe0c2), hex(0xf2b98e), 5};
  // Finger first, then the fist over its base.
  shape(cr, [](cairo_t* k) { roundRectPath(k, 52, 96, 28, 92, 14); }, skin);
  shape(cr, [](cairo_t* k) { roundRectPath(k, 30, 40, 92, 76, 30); }, skin);
  // Knuckle creases.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  set(cr, alpha(kInk, 0.55));
  cairo_set_line_width(cr, 4);
  for (double x : {84.0, 104.0}) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, 96);
    cairo_line_to(cr, x, 112);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  // Cuff.
  shape(cr, [](cairo_t* k) { roundRectPath(k, 34, 12, 84, 34, 12); }, Look{hex(0x3f9cff), hex(0x2b73d6), 5});
}

}  // namespace

void addScreenArt(Sheet& ui) {
  // A glowing gold frame around the focused row of the store (nine-slice, empty inside).
  ui.add("focus_frame", 160, 160, 0.5, 0.5, [](cairo_t* cr) {
    for (int i = 4; i >= 1; --i) {
      cairo_new_path(cr);
      roundRectPath(cr, 10 - i * 2.0, 10 - i * 2.0, 140 + i * 4.0, 140 + i * 4.0, 36 + i * 2.0);
      cairo_set_source_rgba(cr, 1, 0.85, 0.25, 0.12);
      cairo_set_line_width(cr, 6);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    roundRectPath(cr, 12, 12, 136, 136, 34);
    set(cr, kInk);
    cairo_set_line_width(cr, 12);
    cairo_stroke_preserve(cr);
    set(cr, hex(0xffc93a));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    cairo_new_path(cr);
    roundRectPath(cr, 20, 18, 120, 30, 15);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.0);
    cairo_fill(cr);
  }, SpriteOpts{B{48, 48, 48, 48}});

  ui.add("rank_1", 128, 128, 0.5, 0.5, [](cairo_t* cr) { medal(cr, hex(0xffc93a)); });
  ui.add("rank_2", 128, 128, 0.5, 0.5, [](cairo_t* cr) { medal(cr, hex(0xc9d2e0)); });
  ui.add("rank_3", 128, 128, 0.5, 0.5, [](cairo_t* cr) { medal(cr, hex(0xe09a5a)); });

  // The player's own online entry: a gold star on a green disc.
  ui.add("rank_self", 96, 96, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { ellipsePath(k, 48, 48, 40, 40); }, Look{hex(0x4fcf4a), hex(0x2fa444), 4.5});
    shape(cr, [](cairo_t* k) { starPath(k, 48, 50, 28, 12, 5, -90, 0.25); }, Look{hex(0xffd23f), hex(0xffa21f), 3.5});
  });

  ui.add("guide_hand", 160, 200, 0.5, 0.5, pointingHand);
}

}  // namespace artgen
