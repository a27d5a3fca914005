// Input prompts: the gamepad's face buttons, its d-pad, stick and start button, and a key cap whose
// key name is a label drawn over it.
#include "parts.hpp"

namespace artgen {

namespace {

using B = std::array<int, 4>;  // left, bottom, right, top

void faceButton(cairo_t* cr, Col col, const char* letter) {
  shape(cr, [](cairo_t* k) { ellipsePath(k, 48, 48, 40, 40); }, Look{hex(0x3a3346), hex(0x2a2434), 4.5});
  shape(cr, [](cairo_t* k) { ellipsePath(k, 48, 46, 31, 31); }, Look{col, darker(col, 0.3), 3});
  cairo_save(cr);
  cairo_new_path(cr);
  textPath(cr, letter, "DejaVu Sans", true, 36, 48, 59);
  set(cr, hex(0xffffff));
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void addPromptArt(Sheet& ui) {
  ui.add("pad_a", 96, 96, 0.5, 0.5, [](cairo_t* cr) { faceButton(cr, hex(0x4fcf4a), "A"); });
  ui.add("pad_b", 96, 96, 0.5, 0.5, [](cairo_t* cr) { faceButton(cr, hex(0xff5a5a), "B"); });
  ui.add("pad_x", 96, 96, 0.5, 0.5, [](cairo_t* cr) { faceButton(cr, hex(0x3f9cff), "X"); });
  ui.add("pad_y", 96, 96, 0.5, 0.5, [](cairo_t* cr) { faceButton(cr, hex(0xffc93a), "Y"); });
  // The d-pad, every arm lit: moving on the poles and through menus.
  ui.add("pad_dpad", 96, 96, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) {
      roundRectPath(k, 34, 8, 28, 80, 7);
      roundRectPath(k, 8, 34, 80, 28, 7);
    }, Look{hex(0x4a4258), hex(0x2f2a3a), 4.5});
    set(cr, hex(0xffffff));
    for (int i = 0; i < 4; ++i) {
      cairo_save(cr);
      cairo_translate(cr, 48, 48);
      cairo_rotate(cr, i * kPi / 2);
      cairo_new_path(cr);
      cairo_move_to(cr, 0, -34);
      cairo_line_to(cr, 7, -24);
      cairo_line_to(cr, -7, -24);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  });
  ui.add("pad_stick", 96, 96, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { ellipsePath(k, 48, 48, 40, 40); }, Look{hex(0x3a3346), hex(0x2a2434), 4.5});
    shape(cr, [](cairo_t* k) { ellipsePath(k, 48, 46, 26, 26); }, Look{hex(0x6a6178), hex(0x4a4258), 3.5});
    gloss(cr, 40, 36, 10, 5, -30, 0.5);
  });
  // Start (the menu button of today's pads): three lines on a pill.
  ui.add("pad_start", 96, 96, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { roundRectPath(k, 10, 26, 76, 44, 22); }, Look{hex(0x3a3346), hex(0x2a2434), 4.5});
    set(cr, hex(0xffffff));
    for (int i = 0; i < 3; ++i) {
      cairo_new_path(cr);
      roundRectPath(cr, 34, 36 + i * 9.0, 28, 5, 2.5);
      cairo_fill(cr);
    }
  });
  // A key cap, stretched to the width of its name (nine-slice).
  ui.add("key_cap", 96, 96, 0.5, 0.5, [](cairo_t* cr) {
    shape(cr, [](cairo_t* k) { roundRectPath(k, 6, 6, 84, 84, 18); }, Look{hex(0xd9d3e2), hex(0xb7afc4), 4.5});
    shape(cr, [](cairo_t* k) { roundRectPath(k, 14, 10, 68, 66, 14); }, Look{hex(0xfbf8ff), {}, 2.5, hex(0xb7afc4), 0, 225, false});
  }, SpriteOpts{B{30, 30, 30, 30}});
}

}  // namespace artgen
