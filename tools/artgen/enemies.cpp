// Critters that climb the poles. Same rules as the climbers: the sprite origin is the pole's
// centre line, the body hangs to its left and the legs grip the pole.
#include <algorithm>

#include "parts.hpp"

namespace artgen {

namespace {

// Paints the pole-climbing critters as two-frame sprites, plus a curled salamander, a clock hand
// and a four-frame rolling fireball. addEnemies drives it: a table pairs sprite names with
// painters, and colour variants share one painter. The painters use small helpers for eyes,
// mouths, legs and antennae, and layer the parts from back to front, so hidden joints depend on
// the order of calls. Climbers have the pole at x = 0 and the body at negative x, with y growing
// downwards. Gripping feet use absolute x values near 0, so body and legs can shift between frames
// without leaving the pole.
void cuteEye(cairo_t* cr, P c, double r, double squash = 1.0, bool sleepy = false) {
  // squash shrinks only the horizontal radius; callers pass less than 1 to make an eye look turned
  // away.
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, c.y, r * squash, r); },
        Look{hex(0xffffff), {}, 2.5, kInk, 0, 225, false});
  set(cr, kInk);
  cairo_new_path(cr);
  // The pupil sits right of the centre and slightly below it, so the gaze goes to the right, where
  // climbers have their pole.
  ellipsePath(cr, c.x + r * 0.25 * squash, c.y + r * 0.1, r * 0.58 * squash, r * 0.66);
  cairo_fill(cr);
  gloss(cr, c.x + r * 0.42 * squash, c.y - r * 0.18, r * 0.22, r * 0.22, 0, 0.95);
  if (sleepy) {
    // Heavy lid over the top half.
    cairo_save(cr);
    cairo_new_path(cr);
    ellipsePath(cr, c.x, c.y, r * squash, r);
    cairo_clip(cr);
    cairo_new_path(cr);
    // The lid rectangle is larger than the eye and gets its round edge from the clip. It ends 0.1
    // r above the eye's centre, the same height as the ink line drawn afterwards. For r = 8 it
    // covers -16 to -0.8.
    cairo_rectangle(cr, c.x - r * 2, c.y - r * 2, r * 4, r * 1.9);
    set(cr, hex(0x7fbf5a));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_save(cr);
    set(cr, kInk);
    cairo_set_line_width(cr, 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, c.x - r * squash, c.y - r * 0.1);
    cairo_line_to(cr, c.x + r * squash, c.y - r * 0.1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

// w is half the mouth width. The control points hang 0.7 w below the corners, so the curve itself
// dips by 0.525 w, about 4 pixels for w = 8.
void smile(cairo_t* cr, P c, double w, double lw = 3) {
  cairo_save(cr);
  set(cr, kInk);
  cairo_set_line_width(cr, lw);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  cairo_move_to(cr, c.x - w, c.y);
  cairo_curve_to(cr, c.x - w * 0.4, c.y + w * 0.7, c.x + w * 0.4, c.y + w * 0.7, c.x + w, c.y);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void blush(cairo_t* cr, P c, double r) {
  cairo_new_path(cr);
  ellipsePath(cr, c.x, c.y, r, r * 0.6);
  cairo_set_source_rgba(cr, 1, 0.4, 0.5, 0.45);
  cairo_fill(cr);
}

// Thin jointed bug leg ending on the pole.
void bugLeg(cairo_t* cr, P from, P knee, P foot, Col c, double w = 7) {
  // The foot pad is drawn after the limb to cover its round end, and both use the same outline
  // width of 3 so they look like one piece.
  limb(cr, {from, knee, foot}, w, c, 3);
  shape(cr, [&](cairo_t* k) { ellipsePath(k, foot.x, foot.y, w * 0.8, w * 0.65); }, Look{c, {}, 3, kInk, 0, 225, false});
}

void antenna(cairo_t* cr, P from, P tip, Col c) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  // The middle point is pushed 6 left and 4 up whatever the direction, so a pair of antennae bows
  // the same way.
  const P mid = lerp(from, tip, 0.5) + P{-6, -4};
  curvePath(cr, {from, mid, tip});
  set(cr, kInk);
  cairo_set_line_width(cr, 3.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  shape(cr, [&](cairo_t* k) { ellipsePath(k, tip.x, tip.y, 5, 5); }, Look{c, {}, 2.5, kInk, 0, 225, false});
}

// Beetle-like bug seen from above, head up, legs reaching to the pole on the right.
// Used by the beetle and both clock bugs; `back` paints on the shell.
void beetle(cairo_t* cr, int frame, Col shell, Col body, const std::function<void(cairo_t*, P, double)>& back) {
  // The frame only flips the sign of the leg and antenna offsets; shell and head stay where they
  // are.
  const double k = frame ? 1.0 : -1.0;
  const P c{-44, 8};
  // Far-side legs peek out on the left.
  for (int i = 0; i < 3; ++i) {
    // Far legs alternate by 3 pixels, and the near legs below use the opposite sign for the same
    // i, so facing legs step in turn.
    const double y = -20 + i * 26 + k * (i % 2 ? 3 : -3);
    bugLeg(cr, c + P{-20, y}, c + P{-46, y - 6}, c + P{-50, y + 12}, darker(body, 0.2), 6);
  }
  // Near legs to the pole.
  for (int i = 0; i < 3; ++i) {
    const double y = -26 + i * 28 + k * (i % 2 ? -5 : 5);
    // The foot is absolute while y is relative to the body, so c.y is added back. Frame 1, i = 0:
    // y = -26 + 5 = -21, and the foot lands at -21 + 8 + 2 = -11.
    bugLeg(cr, c + P{16, y}, c + P{34, y - 12}, P{2, y + c.y + 2}, body, 7);
  }
  // Head and antennae.
  const P h = c + P{8, -52};
  antenna(cr, h + P{-6, -12}, h + P{-20 + k * 2, -40}, shell);
  antenna(cr, h + P{8, -12}, h + P{16 + k * 3, -40}, shell);
  // The head comes before the shell, so the shell overlaps its lower edge.
  shape(cr, [&](cairo_t* kk) { ellipsePath(kk, h.x, h.y, 24, 20); }, Look{body});
  cuteEye(cr, h + P{-8, -3}, 7, 0.85);
  cuteEye(cr, h + P{10, -3}, 7, 0.85);
  smile(cr, h + P{1, 8}, 5, 2.5);
  // Shell: two wing cases.
  auto shellPath = [&](cairo_t* kk) { ellipsePath(kk, c.x, c.y, 40, 50, 6); };
  shape(cr, shellPath, Look{shell, darker(shell, 0.3), kLine, kInk, 0.14});
  cairo_save(cr);
  cairo_new_path(cr);
  shellPath(cr);
  cairo_clip(cr);
  // back paints under the clip, so its pattern cannot spill over the shell's edge. An empty
  // function is allowed; the seam and spots below are then drawn instead.
  if (back) back(cr, c, 40);
  cairo_restore(cr);
  if (!back) {
    cairo_save(cr);
    set(cr, kInk);
    cairo_set_line_width(cr, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, c.x + 5, c.y - 49);
    // The clip is already gone here, so the seam ends 49 pixels from the centre, just inside the
    // shell's half height of 50.
    cairo_curve_to(cr, c.x + 3, c.y - 10, c.x + 2, c.y + 20, c.x - 4, c.y + 49);
    cairo_stroke(cr);
    cairo_restore(cr);
    for (P s : {P{-18, -14}, P{-22, 20}, P{20, 6}}) {
      cairo_new_path(cr);
      ellipsePath(cr, c.x + s.x, c.y + s.y, 7, 6);
      set(cr, alpha(darker(shell, 0.45), 0.8));
      cairo_fill(cr);
    }
    gloss(cr, c.x - 16, c.y - 28, 11, 6, -50, 0.65);
  }
}

void caterpillar(cairo_t* cr, int frame) {
  const Col g = hex(0x8fdc3c), gs = hex(0x5aa72e), y = hex(0xffd84a);
  const double ph = frame * 1.4;
  // Runs from the head (i = 5, y = -50) down to the tail (i = 0, y = 70). Body segments are 24
  // apart but about 39 high, so they overlap.
  for (int i = 5; i >= 0; --i) {
    // Frame 1 shifts the phase by 1.4 radians, which ripples the body: the head moves from about x
    // = -32 to about x = -25.
    const double wave = std::sin(i * 1.2 + ph) * 6;
    const P s{-30 + wave, 70 - i * 24.0};
    const double r = i == 5 ? 28 : 21 - (i == 0 ? 3 : 0);
    // The foot keeps x = -2 while its segment sways, so it stays on the pole. Drawing the leg
    // first lets the segment cover the joint.
    if (i < 5) {
      // Stubby feet holding the pole.
      bugLeg(cr, s + P{8, 4}, s + P{18, 2}, P{-2, s.y + 8}, gs, 8);
    }
    if (i == 5) {
      antenna(cr, s + P{-8, -20}, s + P{-20, -48 + frame * 4.0}, y);
      antenna(cr, s + P{10, -20}, s + P{16, -50 + frame * 4.0}, y);
    }
    shape(cr, [&](cairo_t* k) { ellipsePath(k, s.x, s.y, r, r * 0.92); }, Look{i == 5 ? hex(0xa6e85a) : g, gs});
    if (i < 5) {
      cairo_new_path(cr);
      ellipsePath(cr, s.x - 6, s.y - 4, 6, 5);
      set(cr, y);
      cairo_fill(cr);
    } else {
      cuteEye(cr, s + P{0, -4}, 9);
      cuteEye(cr, s + P{18, -4}, 7, 0.7);
      smile(cr, s + P{8, 10}, 7);
      blush(cr, s + P{-10, 8}, 6);
    }
  }
}

void snail(cairo_t* cr, int frame) {
  const Col skin = hex(0xf6d78a), skinS = hex(0xd7a85c);
  const double st = frame ? 4 : 0;
  // Soft foot along the pole.
  auto foot = [&](cairo_t* k) {
    // Only the head end of the outline uses st, so the snail stretches upwards while its tail
    // stays. The eye stalks, smile and blush use the same st and must keep doing so to stay
    // attached.
    blobPath(k, {{-8, -64 - st}, {6, -40}, {8, 30}, {4, 78}, {-14, 80}, {-22, 40}, {-26, -30}, {-24, -60 - st}}, 1.0);
  };
  // Eye stalks first so the head covers their roots.
  for (int i = 0; i < 2; ++i) {
    const P base{-14.0 + i * 10, -58 - st};
    const P tip = base + P{-6.0 + i * 12 + (frame ? 4 : -2), -34.0 + i * 4};
    limb(cr, {base, lerp(base, tip, 0.5) + P{-3, 0}, tip}, 6, skin, 3);
    cuteEye(cr, tip, 8);
  }
  shape(cr, foot, Look{skin, skinS});
  smile(cr, {-4, -40 - st}, 6);
  blush(cr, {-14, -32 - st}, 5);
  // Spiral shell on the back.
  const P c{-48, 12};
  auto shell = [&](cairo_t* k) { ellipsePath(k, c.x, c.y, 44, 46); };
  shape(cr, shell, Look{hex(0xff8a7a), hex(0xd85d66), kLine, kInk, 0.14});
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  for (int i = 0; i <= 120; ++i) {
    const double t = i / 120.0;
    // The spiral starts at the top and winds through 4.6 pi, or 2.3 turns, towards the middle;
    // frame 1 turns it by 0.3 radians.
    const double a = -kPi / 2 + t * 4.6 * kPi + frame * 0.3;
    // The radius falls from 42 to 2. With half of the 4 pixel line added it reaches 44, the
    // shell's smaller radius, so it needs no clip.
    const double r = 40 * (1 - t) + 2;
    const P q = c + P{std::cos(a) * r, std::sin(a) * r};
    if (i == 0)
      cairo_move_to(cr, q.x, q.y);
    else
      cairo_line_to(cr, q.x, q.y);
  }
  set(cr, hex(0x9c3553));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_restore(cr);
  gloss(cr, c.x - 16, c.y - 26, 12, 6, -40, 0.6);
}

void hedgehog(cairo_t* cr, int frame) {
  const Col spike = hex(0x8a5a3c), spikeTip = hex(0xe9c79a), face = hex(0xf8dcb4), faceS = hex(0xdcb089);
  const P c{-46, 10};
  const double bristle = frame ? 6 : 0;
  // Spiky coat: a jagged ring around the back, longer spikes further from the pole.
  auto coat = [&](cairo_t* k) {
    // Even points are spike tips and odd ones valleys, so n = 30 gives 31 points, 16 of them tips.
    const int n = 30;
    cairo_new_sub_path(k);
    for (int i = 0; i <= n; ++i) {
      // The angle runs from -70 to -300 degrees: over the top, round the left and underneath. The
      // 130 degrees facing the pole are left out and closed by the two straight points after the
      // loop.
      const double a = (-70 - i * (230.0 / n)) * kPi / 180;
      // bristle lengthens the tips only. The valleys stay at 44, so the coat fluffs up in frame 1
      // without the whole body growing.
      const double r = i % 2 ? 44 : 64 + bristle + 6 * std::sin(i * 0.9);
      const P q = c + P{std::cos(a) * r, std::sin(a) * r * 1.08};
      if (i == 0)
        cairo_move_to(k, q.x, q.y);
      else
        cairo_line_to(k, q.x, q.y);
    }
    cairo_line_to(k, c.x + 30, c.y + 40);
    cairo_line_to(k, c.x + 30, c.y - 46);
    cairo_close_path(k);
  };
  // Paws on the pole.
  bugLeg(cr, c + P{20, -10}, c + P{36, -18}, {2, c.y - 14}, faceS, 10);
  bugLeg(cr, c + P{16, 40}, c + P{34, 44}, {2, c.y + 48}, faceS, 11);
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  shape(cr, coat, Look{spike, darker(spike, 0.35), kLine, kInk, 0.1, 225, false});
  cairo_restore(cr);
  // Pale spike tips.
  cairo_save(cr);
  cairo_new_path(cr);
  coat(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  ellipsePath(cr, c.x, c.y, 62 + bristle, 66 + bristle);
  // The stroke reaches 8 pixels to either side of a ring about 62 out, so within the coat it tints
  // only the outer part of the spikes. The ring grows with bristle to follow the tips.
  cairo_set_line_width(cr, 16);
  set(cr, alpha(spikeTip, 0.6));
  cairo_stroke(cr);
  cairo_restore(cr);
  // Round brown body under the coat, face and belly facing the pole.
  auto body = [&](cairo_t* k) { ellipsePath(k, c.x + 6, c.y, 40, 50); };
  shape(cr, body, Look{hex(0xa8724c), hex(0x875638)});
  cairo_save(cr);
  cairo_new_path(cr);
  body(cr);
  cairo_clip(cr);
  // The belly reaches c.x + 52 while the body ends near c.x + 46, so the clip trims it to the
  // body's edge.
  fillShaded(cr, [&](cairo_t* k) { ellipsePath(k, c.x + 34, c.y + 18, 18, 30); }, Look{face, faceS, 0, kInk, 0});
  cairo_restore(cr);
  const P f = c + P{24, -30};
  shape(cr, [&](cairo_t* k) { ellipsePath(k, f.x, f.y, 25, 22, -10); }, Look{face, faceS});
  shape(cr, [&](cairo_t* k) { ellipsePath(k, f.x + 22, f.y + 2, 14, 9, -15); }, Look{face, faceS});
  set(cr, kInk);
  cairo_new_path(cr);
  ellipsePath(cr, f.x + 35, f.y - 2, 6, 5);
  cairo_fill(cr);
  cuteEye(cr, f + P{2, -6}, 8);
  cuteEye(cr, f + P{16, -8}, 6, 0.6);
  blush(cr, f + P{0, 10}, 6);
  smile(cr, f + P{22, 11}, 4);
}

void firefly(cairo_t* cr, int frame) {
  const Col body = hex(0x3d3f6e), glowC = hex(0xfff36a);
  const P c{-40, 0};
  // Drawn first so the light lies behind the whole body. Frame 1 is larger and stronger, which
  // makes it pulse.
  glow(cr, c.x - 4, c.y + 36, frame ? 78 : 64, hex(0xf6ff8a), frame ? 0.75 : 0.55);
  // Legs.
  for (int i = 0; i < 3; ++i) {
    const double y = -18 + i * 16.0;
    bugLeg(cr, c + P{8, y}, c + P{24, y - 8}, {2, c.y + y + 4}, body, 5);
  }
  // Wings (translucent) behind the body.
  for (int i = 0; i < 2; ++i) {
    // A wing is drawn pointing up from its hinge and then turned, so -95 degrees lays it to the
    // left. Frame 1 turns it 15 degrees further, and the second wing sits another 25 degrees on.
    const double a = (frame ? -20 : -5) - i * 25;
    cairo_save(cr);
    cairo_translate(cr, c.x - 6, c.y - 14);
    cairo_rotate(cr, (a - 90) * kPi / 180);
    shape(cr, [](cairo_t* k) { ellipsePath(k, 0, -30, 16, 32); },
          Look{hex(0xdff4ff, 0.65), hex(0xb6ddff, 0.65), 3, kInk, 0.1, 225, false});
    cairo_restore(cr);
  }
  // Glowing tail, then body and head.
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x - 4, c.y + 36, 24, 30, 10); }, Look{glowC, hex(0xd8e040)});
  gloss(cr, c.x - 12, c.y + 24, 8, 6, -30, 0.9);
  // This ellipse covers the wing hinges, which lie inside it.
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, c.y - 6, 20, 24, 10); }, Look{body});
  const P h = c + P{8, -38};
  antenna(cr, h + P{-4, -10}, h + P{-14, -36 + frame * 3.0}, glowC);
  antenna(cr, h + P{8, -10}, h + P{18, -34 + frame * 3.0}, glowC);
  shape(cr, [&](cairo_t* k) { ellipsePath(k, h.x, h.y, 18, 16); }, Look{hex(0x4d5188)});
  cuteEye(cr, h + P{-2, -2}, 6.5);
  cuteEye(cr, h + P{10, -2}, 5.5, 0.7);
  smile(cr, h + P{5, 8}, 4, 2.5);
}

void rabbit(cairo_t* cr, int frame) {
  const Col fur = hex(0xffa36b), furS = hex(0xf07a4a), belly = hex(0xfff0dc), inner = hex(0xff7f95);
  const P b{-50, 30};
  // hop lifts the head, ears and both front paws by 6 pixels while the body and hind foot stay,
  // which reads as reaching up the pole.
  const double hop = frame ? -6 : 0;
  // Far limbs.
  limb(cr, {b + P{14, -28}, b + P{30, -50}, {4, -46 + hop}}, 14, furS);
  // Long ears swept back.
  for (int i = 0; i < 2; ++i) {
    cairo_save(cr);
    // The origin moves to the ear's root so that the rotation swings the ear from there. The head
    // is drawn later and covers the root.
    cairo_translate(cr, -40 + i * 12, -50 + hop);
    cairo_rotate(cr, (-28 + i * 18 + (frame ? 6 : 0)) * kPi / 180);
    shape(cr, [](cairo_t* k) { ellipsePath(k, 0, -34, 13, 36); }, Look{i ? fur : furS, {}, kLine});
    fillShaded(cr, [](cairo_t* k) { ellipsePath(k, 1, -32, 6, 26); }, Look{inner, {}, 0, kInk, 0, 225, false});
    cairo_restore(cr);
  }
  // Body.
  shape(cr, [&](cairo_t* k) { ellipsePath(k, b.x, b.y, 34, 42, 12); }, Look{fur, furS});
  fillShaded(cr, [&](cairo_t* k) { ellipsePath(k, b.x + 18, b.y + 8, 14, 28, 12); }, Look{belly, {}, 0, kInk, 0});
  shape(cr, [&](cairo_t* k) { ellipsePath(k, b.x - 34, b.y + 30, 12, 11); }, Look{belly});  // tail
  // Big hind foot on the pole.
  limb(cr, {b + P{0, 30}, b + P{28, 46}, {0, 72}}, 18, fur);
  shape(cr, [&](cairo_t* k) { ellipsePath(k, -4, 74, 18, 9, -70); }, Look{belly});
  // Head.
  const P h{-38, -28 + hop};
  shape(cr, [&](cairo_t* k) { ellipsePath(k, h.x, h.y, 32, 29); }, Look{fur, furS});
  shape(cr, [&](cairo_t* k) { ellipsePath(k, h.x + 24, h.y + 9, 13, 11); }, Look{belly, {}, 3});
  set(cr, hex(0xe2506e));
  cairo_new_path(cr);
  ellipsePath(cr, h.x + 33, h.y + 3, 5, 4);
  cairo_fill(cr);
  cuteEye(cr, h + P{10, -6}, 8.5);
  cuteEye(cr, h + P{26, -7}, 6.5, 0.6);
  blush(cr, h + P{8, 12}, 6);
  smile(cr, h + P{28, 14}, 4, 2.5);
  // Near arm on the pole.
  limb(cr, {b + P{10, -26}, b + P{30, -20}, {4, -8 + hop}}, 15, fur);
  shape(cr, [&](cairo_t* k) { ellipsePath(k, 4, -8 + hop, 9, 8); }, Look{belly, {}, 3});
}

void turtle(cairo_t* cr, int frame) {
  const Col skin = hex(0x9fdc6a), skinS = hex(0x72b04a), shell = hex(0x3f9a5c), shellS = hex(0x2c7046),
            plate = hex(0xc9a25a);
  // The two flippers use opposite signs. In frame 0 their tips spread to y = -38 and 54; in frame
  // 1 they draw in to -30 and 46.
  const double k = frame ? 4 : -4;
  const P c{-50, 10};
  // Flippers to the pole.
  limb(cr, {c + P{18, -30}, c + P{36, -40 + k}, {2, -34 + k}}, 16, skinS);
  limb(cr, {c + P{20, 36}, c + P{38, 44 - k}, {2, 50 - k}}, 16, skinS);
  // Neck + head poking up-right.
  const P h{-24, -58};
  limb(cr, {c + P{14, -30}, {-30, -48}, h}, 22, skin);
  shape(cr, [&](cairo_t* kk) { ellipsePath(kk, h.x, h.y, 24, 20, -10); }, Look{skin, skinS});
  cuteEye(cr, h + P{4, -4}, 8, 1.0, true);
  cuteEye(cr, h + P{18, -5}, 6, 0.65, true);
  smile(cr, h + P{14, 8}, 5, 2.5);
  blush(cr, h + P{0, 8}, 5);
  // Dome shell on the back, hex plates.
  auto sh = [&](cairo_t* kk) { ellipsePath(kk, c.x, c.y, 46, 56, 8); };
  // Drawn after the flippers, neck and head, so the shell covers the places where they join the
  // body.
  shape(cr, sh, Look{shell, shellS, kLine, kInk, 0.12});
  cairo_save(cr);
  cairo_new_path(cr);
  sh(cr);
  cairo_clip(cr);
  auto hexAt = [&](P q, double r) {
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
      // Corners start at 30 degrees, so flat sides face left and right, and plates placed at
      // multiples of 60 degrees meet the middle one side to side.
      const P v = q + polar(r, 30 + i * 60);
      if (i == 0)
        cairo_move_to(cr, v.x, v.y);
      else
        cairo_line_to(cr, v.x, v.y);
    }
    cairo_close_path(cr);
    set(cr, alpha(plate, 0.85));
    cairo_fill_preserve(cr);
    set(cr, alpha(shellS, 1));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  };
  hexAt(c + P{-2, -4}, 17);
  // From centre to flat side the plates measure about 14.7 and 13, so a distance of 34 leaves a
  // gap of roughly 6. The left plate reaches past the shell and is cut by the clip.
  for (int i = 0; i < 6; ++i) hexAt(c + P{-2, -4} + polar(34, i * 60), 15);
  cairo_restore(cr);
  // Rim of the shell facing the pole.
  cairo_save(cr);
  cairo_new_path(cr);
  ellipsePath(cr, c.x, c.y, 46, 56, 8);
  set(cr, hex(0xe8d08a));
  cairo_set_line_width(cr, 6);
  // The stroke is centred on the shell's edge, so 3 of its 6 pixels lie outside. The ink line
  // after it uses radii 3 larger, 49 and 59, to follow the rim's outer edge.
  cairo_stroke(cr);
  cairo_restore(cr);
  outlineOnly(cr, [&](cairo_t* kk) { ellipsePath(kk, c.x, c.y, 49, 59, 8); }, 1.5);
  gloss(cr, c.x - 18, c.y - 32, 12, 6, -50, 0.5);
}

void hornet(cairo_t* cr, int frame, Col stripe, Col dark) {
  const P c{-44, 4};
  // Legs.
  for (int i = 0; i < 3; ++i) {
    const double y = -24 + i * 18.0;
    bugLeg(cr, c + P{10, y}, c + P{26, y - 10}, {2, c.y + y + 2}, dark, 5);
  }
  // Striped abdomen hanging down-left with a stinger.
  cairo_save(cr);
  // Up to the matching restore, y runs along the abdomen. The 18 degree turn swings its lower end
  // to the left, away from the pole.
  cairo_translate(cr, c.x - 8, c.y + 30);
  cairo_rotate(cr, 18 * kPi / 180);
  shape(cr, [](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, -6, 52);
    cairo_line_to(k, 0, 70);
    cairo_line_to(k, 6, 52);
    cairo_close_path(k);
  }, Look{dark, {}, 3, kInk, 0, 225, false});
  auto ab = [](cairo_t* k) { ellipsePath(k, 0, 14, 28, 42); };
  // The abdomen ends at y = 56 and the stinger starts at 52, so drawing the abdomen second hides
  // the joint.
  shape(cr, ab, Look{stripe, darker(stripe, 0.3), kLine, kInk, 0.12, 225, false});
  cairo_save(cr);
  cairo_new_path(cr);
  ab(cr);
  cairo_clip(cr);
  set(cr, dark);
  for (int i = 0; i < 3; ++i) {
    cairo_new_path(cr);
    // The bands are 80 wide on an abdomen of 56, and the clip gives them their curved ends.
    cairo_rectangle(cr, -40, 0 + i * 20.0, 80, 9);
    cairo_fill(cr);
  }
  gloss(cr, -10, -6, 8, 12, -20, 0.5);
  cairo_restore(cr);
  cairo_restore(cr);
  // Wings flap between frames.
  for (int i = 0; i < 2; ++i) {
    cairo_save(cr);
    cairo_translate(cr, c.x - 4, c.y - 16);
    // The wings swing 45 degrees between frames, from -25 to -70, and the second wing sits 28
    // degrees further round.
    cairo_rotate(cr, ((frame ? -70 : -25) - i * 28) * kPi / 180);
    shape(cr, [](cairo_t* k) { ellipsePath(k, 0, -34, 15, 36); },
          Look{hex(0xe8f6ff, 0.7), hex(0xc0e2ff, 0.7), 3, kInk, 0.1, 225, false});
    cairo_restore(cr);
  }
  // Thorax + head.
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, c.y - 8, 22, 24); }, Look{darker(stripe, 0.45)});
  const P h = c + P{8, -40};
  antenna(cr, h + P{-4, -12}, h + P{-18, -36}, stripe);
  antenna(cr, h + P{8, -12}, h + P{16, -38}, stripe);
  shape(cr, [&](cairo_t* k) { ellipsePath(k, h.x, h.y, 21, 19); }, Look{stripe, darker(stripe, 0.3)});
  // Grumpy eyes: brows slant down towards the middle.
  cuteEye(cr, h + P{-2, -2}, 7.5);
  cuteEye(cr, h + P{13, -2}, 6, 0.7);
  cairo_save(cr);
  set(cr, kInk);
  cairo_set_line_width(cr, 3.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  cairo_move_to(cr, h.x - 10, h.y - 14);
  cairo_line_to(cr, h.x + 4, h.y - 9);
  cairo_move_to(cr, h.x + 9, h.y - 9);
  cairo_line_to(cr, h.x + 18, h.y - 13);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void frog(cairo_t* cr, int frame, Col skin, Col spots) {
  // Shade, belly and toe colours are derived from skin, so a new variant needs only a skin and a
  // spot colour.
  const Col skinS = darker(skin, 0.3), belly = lighter(skin, 0.6);
  // In frame 1 the body, head and front hand drop by 6 pixels and the hind foot by 3, while the
  // body flattens from 46 to 41.2. Together this reads as a squat.
  const double crouch = frame ? 6 : 0;
  const P b{-44, 10 + crouch};
  // Hind leg folded: fat thigh, shin forward to a webbed foot on the pole.
  limb(cr, {b + P{-6, 40}, b + P{24, 52}, {0, 64 + crouch * 0.5}}, 14, skinS);
  shape(cr, [&](cairo_t* k) { ellipsePath(k, b.x - 22, b.y + 30, 22, 28, 30); }, Look{skin, skinS});
  for (int i = -1; i <= 1; ++i)
    shape(cr, [&](cairo_t* k) { ellipsePath(k, 4, 64 + crouch * 0.5 + i * 8, 5, 4.5); }, Look{lighter(skin, 0.3), {}, 2.5});
  // Body.
  auto body = [&](cairo_t* k) { ellipsePath(k, b.x, b.y, 40, 46 - crouch * 0.8, 14); };
  shape(cr, body, Look{skin, skinS});
  cairo_save(cr);
  cairo_new_path(cr);
  body(cr);
  cairo_clip(cr);
  fillShaded(cr, [&](cairo_t* k) { ellipsePath(k, b.x + 22, b.y + 6, 18, 34, 14); }, Look{belly, {}, 0, kInk, 0});
  for (P s : {P{-22, -10}, P{-14, 16}, P{-30, 28}}) {
    cairo_new_path(cr);
    ellipsePath(cr, b.x + s.x, b.y + s.y, 7, 6);
    set(cr, spots);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Head with big eyes on top.
  const P h{-36, -34 + crouch};
  auto head = [&](cairo_t* k) { ellipsePath(k, h.x, h.y, 36, 24); };
  const P e1 = h + P{-6, -22}, e2 = h + P{20, -22};
  // All three outlines go down before the three fills. The fills then cover the ink where the
  // shapes overlap, so head and eye bumps form one silhouette. Calling shape for one after the
  // other would leave ink lines between them.
  outlineOnly(cr, head);
  outlineOnly(cr, [&](cairo_t* k) { ellipsePath(k, e1.x, e1.y, 14, 14); });
  outlineOnly(cr, [&](cairo_t* k) { ellipsePath(k, e2.x, e2.y, 12, 12); });
  fillShaded(cr, head, Look{skin, skinS, kLine, kInk, 0.1, 225, false});
  fillShaded(cr, [&](cairo_t* k) { ellipsePath(k, e1.x, e1.y, 14, 14); }, Look{skin, skinS, kLine, kInk, 0.08, 225, false});
  fillShaded(cr, [&](cairo_t* k) { ellipsePath(k, e2.x, e2.y, 12, 12); }, Look{skin, skinS, kLine, kInk, 0.08, 225, false});
  cuteEye(cr, e1 + P{1, -1}, 9);
  cuteEye(cr, e2 + P{1, -1}, 8, 0.85);
  // Wide smile.
  cairo_save(cr);
  set(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  cairo_move_to(cr, h.x - 8, h.y + 6);
  cairo_curve_to(cr, h.x + 4, h.y + 16, h.x + 22, h.y + 14, h.x + 32, h.y + 2);
  cairo_stroke(cr);
  cairo_restore(cr);
  blush(cr, h + P{-14, 8}, 6);
  // Front arm, toe pads on the pole.
  limb(cr, {b + P{16, -24}, b + P{36, -14}, {2, -6 + crouch}}, 14, skin);
  for (int i = -1; i <= 1; ++i)
    shape(cr, [&](cairo_t* k) { ellipsePath(k, 4, -6 + crouch + i * 8, 5, 4.5); }, Look{lighter(skin, 0.3), {}, 2.5});
}

void spider(cairo_t* cr, int frame, Col body, Col mark, Col eyes) {
  const double k = frame ? 1 : -1;
  const P a{-50, 18}, h{-28, -26};
  // Legs: far ones bend out left, near ones reach the pole.
  for (int i = 0; i < 4; ++i) {
    // Far legs are placed relative to the head. Neighbouring legs shift in opposite directions,
    // and the near legs below reverse the pattern.
    const double y = -40 + i * 20 + k * (i % 2 ? 4 : -4);
    bugLeg(cr, h + P{-8, 4 + i * 5.0}, h + P{-52, y - 20}, h + P{-64, y + 12}, darker(body, 0.25), 6);
  }
  for (int i = 0; i < 4; ++i) {
    const double y = -58 + i * 24 + k * (i % 2 ? -4 : 4);
    // y is already absolute here, so the knee subtracts h.y before h is added. For i = 0 in frame
    // 1, y is -54, the knee is at -66 and the foot at -54.
    bugLeg(cr, h + P{6, i * 5.0}, h + P{22, y - 12 - h.y}, {2, y}, body, 6.5);
  }
  auto abd = [&](cairo_t* kk) { ellipsePath(kk, a.x, a.y, 34, 40, 10); };
  shape(cr, abd, Look{body, darker(body, 0.35), kLine, kInk, 0.14});
  cairo_save(cr);
  cairo_new_path(cr);
  abd(cr);
  cairo_clip(cr);
  // Mark on the back.
  cairo_new_path(cr);
  cairo_move_to(cr, a.x - 2, a.y - 8);
  cairo_line_to(cr, a.x + 10, a.y + 6);
  cairo_line_to(cr, a.x - 2, a.y + 20);
  cairo_line_to(cr, a.x - 14, a.y + 6);
  cairo_close_path(cr);
  set(cr, mark);
  cairo_fill(cr);
  cairo_restore(cr);
  gloss(cr, a.x - 14, a.y - 20, 10, 6, -40, 0.5);
  shape(cr, [&](cairo_t* kk) { ellipsePath(kk, h.x, h.y, 22, 20); }, Look{body, darker(body, 0.3)});
  // Cluster of eyes.
  cuteEye(cr, h + P{2, -4}, 7.5);
  cuteEye(cr, h + P{15, -4}, 6, 0.7);
  // These two small dots take the eyes colour; the large eyes keep the fixed colours of cuteEye.
  for (P q : {P{-6, -14}, P{8, -15}}) {
    cairo_new_path(cr);
    ellipsePath(cr, h.x + q.x, h.y + q.y, 3.5, 3.5);
    set(cr, eyes);
    cairo_fill(cr);
  }
  smile(cr, h + P{9, 9}, 4, 2.5);
  // Fangs.
  for (int i = 0; i < 2; ++i)
    shape(cr, [&](cairo_t* kk) { ellipsePath(kk, h.x + 6 + i * 8, h.y + 18, 2.5, 4); }, Look{hex(0xffffff), {}, 2});
}

void salamander(cairo_t* cr, int frame, Col skin, Col belly, Col flameOut, Col flameIn) {
  const Col skinS = darker(skin, 0.3);
  const double k = frame ? 1 : -1;
  // Curling tail with a flame at its tip.
  const std::vector<P> tail{{-30, 40}, {-44, 70}, {-70, 86}, {-86, 70 + k * 4}};
  limb(cr, tail, 16, skin);
  // The flame's base moves by the same k * 4 as the tail's last point, so it stays on the tip in
  // both frames.
  drawFlame(cr, {-88, 68 + k * 4}, 40, 22, k * 0.3, flameOut, flameIn, 3);
  // Legs gripping the pole.
  limb(cr, {{-24, -30}, {-8, -40 + k * 5}, {2, -36 + k * 5}}, 10, skinS);
  limb(cr, {{-26, 40}, {-10, 40 - k * 5}, {2, 46 - k * 5}}, 11, skinS);
  // Long body along the pole.
  auto body = [](cairo_t* kk) {
    blobPath(kk, {{-30, -58}, {-8, -40}, {-8, 0}, {-14, 40}, {-32, 56}, {-50, 36}, {-50, -4}, {-48, -40}}, 1.0);
  };
  shape(cr, body, Look{skin, skinS});
  // Flame crest down the back.
  for (int i = 0; i < 3; ++i)
    drawFlame(cr, {-44.0 + i * 1, -20.0 + i * 22}, 26 - i * 4, 14, (frame ? 0.4 : -0.4) - 1.3, flameOut, flameIn, 3);
  cairo_save(cr);
  cairo_new_path(cr);
  // The outline is built again as a clip, which holds the belly strip and spots inside the body.
  body(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  ellipsePath(cr, -14, 0, 8, 44);
  set(cr, belly);
  cairo_fill(cr);
  for (P s : {P{-34, -20}, P{-30, 10}, P{-36, 32}}) {
    cairo_new_path(cr);
    ellipsePath(cr, s.x, s.y, 4, 4);
    set(cr, alpha(lighter(skin, 0.5), 0.9));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Near legs.
  for (const auto& [from, to] : {std::pair{P{-14, -22}, P{2, -14 + k * 4}}, std::pair{P{-16, 26}, P{2, 20 - k * 4}}}) {
    // The middle point is raised by 5 pixels so that the leg bends instead of running straight to
    // the pole.
    limb(cr, {from, lerp(from, to, 0.5) + P{0, -5}, to}, 11, skin);
    for (int i = -1; i <= 1; ++i)
      shape(cr, [&](cairo_t* kk) { ellipsePath(kk, to.x + 2, to.y + i * 6, 3.5, 3.2); }, Look{lighter(skin, 0.3), {}, 2});
  }
  // Head at the top.
  const P h{-24, -58};
  shape(cr, [&](cairo_t* kk) { ellipsePath(kk, h.x, h.y, 20, 22, 10); }, Look{skin, skinS});
  cuteEye(cr, h + P{2, -6}, 7);
  cuteEye(cr, h + P{14, -6}, 5.5, 0.7);
  smile(cr, h + P{8, 8}, 5, 2.5);
  blush(cr, h + P{-6, 6}, 5);
}

// The salamander curled into a ball, tail wrapped round, as it rolls burning down the field.
// Centred on the origin; `frame` flickers the crest.
void curledSalamander(cairo_t* cr, int frame, Col skin, Col belly, Col flameOut, Col flameIn) {
  const Col skinS = darker(skin, 0.3);
  const double k = frame ? 1 : -1;
  // Crest flames standing out round the back of the ball.
  for (int i = 0; i < 5; ++i) {
    cairo_save(cr);
    // The five crest flames are 32 degrees apart, and the whole crest swings by 12 degrees between
    // frames as k changes sign.
    cairo_rotate(cr, (150 + i * 32 + k * 6) * kPi / 180);
    // The flames start 30 pixels from the centre, inside the ball of radius 36 drawn next, which
    // hides their roots.
    drawFlame(cr, {0, -30}, 24 + (i % 2) * 6, 14, k * 0.3, flameOut, flameIn, 3);
    cairo_restore(cr);
  }
  // Body: a fat ring, belly facing in.
  shape(cr, [](cairo_t* kk) { ellipsePath(kk, 0, 0, 36, 36); }, Look{skin, skinS});
  cairo_save(cr);
  cairo_new_path(cr);
  // A belly disc of radius 22 on a ball of 36 leaves a ring of skin 14 pixels wide, which reads as
  // the rolled-up body.
  cairo_arc(cr, 0, 0, 22, 0, 2 * kPi);
  set(cr, belly);
  cairo_fill(cr);
  cairo_restore(cr);
  outlineOnly(cr, [](cairo_t* kk) { ellipsePath(kk, 0, 0, 22, 22); }, 2.5);
  // Tail tip wrapping over the belly.
  limb(cr, {{20, 14}, {8, 20}, {-6, 16}, {-12, 6}}, 10, skin, 3);
  // Spots along the back.
  for (int i = 0; i < 4; ++i) {
    // Radius 29 is the middle of that ring, (22 + 36) / 2.
    const P q = polar(29, 200 + i * 40);
    cairo_new_path(cr);
    ellipsePath(cr, q.x, q.y, 3.5, 3.5);
    set(cr, alpha(lighter(skin, 0.5), 0.9));
    cairo_fill(cr);
  }
  // Head tucked in, eyes squeezed shut.
  const P h{-4, -6};
  shape(cr, [&](cairo_t* kk) { ellipsePath(kk, h.x, h.y, 15, 13, 10); }, Look{skin, skinS});
  cuteEye(cr, h + P{-4, -2}, 5, 1.0, true);
  cuteEye(cr, h + P{7, -2}, 4, 0.7, true);
  blush(cr, h + P{-8, 5}, 4);
  gloss(cr, -16, -22, 9, 5, -40, 0.6);
}

// The hand of a clock bug's shell face, turning on its own; the pivot is its hub.
void clockHand(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  set(cr, kInk);
  cairo_set_line_width(cr, 4.5);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 0);
  // At rest the hand points straight up, so the sprite's rotation is directly the angle from
  // twelve o'clock. The red hub is drawn last to cover the start of the line.
  cairo_line_to(cr, 0, -17);
  cairo_stroke(cr);
  set(cr, hex(0xff5a5a));
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 3.5, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
}

void fireRoll(cairo_t* cr, int frame) {
  // The flames turn 22.5 degrees per frame and the swirl on the ball turns twice as fast, so the
  // ball seems to spin inside the fire.
  const double rot = frame * 90.0 / 4;
  glow(cr, 0, 0, 74, hex(0xff9a2a), 0.55);
  cairo_save(cr);
  cairo_rotate(cr, rot * kPi / 180);
  // Flame tongues swirling around the ball.
  for (int i = 0; i < 6; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, i * 60 * kPi / 180);
    // The flames start 26 pixels out, inside the ball of radius 34 that is drawn over their roots.
    drawFlame(cr, {0, -26}, 36 + (i % 2) * 8, 30, 0.8, hex(0xff5a1f), hex(0xffc93a), 3.5);
    cairo_restore(cr);
  }
  cairo_restore(cr);
  shape(cr, [](cairo_t* k) { ellipsePath(k, 0, 0, 34, 34); }, Look{hex(0xffb23a), hex(0xff6a1f), kLine, kInk, 0.15});
  cairo_save(cr);
  cairo_rotate(cr, rot * 2 * kPi / 180);
  // Bright swirl inside.
  cairo_new_path(cr);
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    // The swirl makes 1.3 turns while its radius grows to 26. With half of the 6 pixel line it
    // reaches 29, so it stays on the ball without a clip.
    const double a = t * 2.6 * kPi;
    const double r = 26 * t;
    if (i == 0)
      cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
    else
      cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
  }
  set(cr, hex(0xfff3a0));
  cairo_set_line_width(cr, 6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
  gloss(cr, -12, -14, 9, 5, -40, 0.8);
}

}  // namespace

void addEnemies(Sheet& game) {
  const int W = 220, H = 270;
  // This puts the pole line at x = 170 of 220, which leaves 170 pixels for the body on the left
  // and 50 on the right. The climbers' x = 0 rests on this value.
  const double PX = 170.0 / W, PY = 0.5;
  using Fn = std::function<void(cairo_t*, int)>;
  auto clockBack = [](Col rim) {
    // The hand is a sprite of its own ("ClockHand"), turned by the bug's animation.
    return [rim](cairo_t* cr, P c, double) { drawClockFace(cr, c + P{-2, 4}, 28, rim, 40, false); };
  };
  // The nullptr for E01 becomes an empty back function and selects the plain shell. The clock bugs
  // pass a face painter that copies rim, since it runs after clockBack has returned. That face is
  // centred at (-46, 12) from the sprite origin, so the separate hand fits only if its hub is
  // placed there.
  const std::vector<std::pair<std::string, Fn>> list = {
      {"E01", [](cairo_t* cr, int f) { beetle(cr, f, hex(0x5fd35a), hex(0x2f5e4a), nullptr); }},
      {"E02", caterpillar},
      {"E03", snail},
      {"E04", hedgehog},
      {"E05", firefly},
      {"E11", rabbit},
      {"E12", turtle},
      {"E21", [=](cairo_t* cr, int f) { beetle(cr, f, hex(0x4fb6f0), hex(0x2b4870), clockBack(hex(0x2e7fc4))); }},
      {"E22", [=](cairo_t* cr, int f) { beetle(cr, f, hex(0xffcd3a), hex(0x8a5a1c), clockBack(hex(0xe89a12))); }},
      {"E31", [](cairo_t* cr, int f) { hornet(cr, f, hex(0xffcc2e), hex(0x3a2c3a)); }},
      {"E32", [](cairo_t* cr, int f) { hornet(cr, f, hex(0xff5a4a), hex(0x3a1f2e)); }},
      {"E41", [](cairo_t* cr, int f) { frog(cr, f, hex(0x6fd05a), hex(0x3f9a46)); }},
      {"E42", [](cairo_t* cr, int f) { frog(cr, f, hex(0xb07ae8), hex(0xffd45a)); }},
      {"E51", [](cairo_t* cr, int f) { spider(cr, f, hex(0xa77ad8), hex(0xffb3d9), hex(0x3a2a4a)); }},
      {"E52", [](cairo_t* cr, int f) { spider(cr, f, hex(0x3a3348), hex(0xff3b4e), hex(0xff3b4e)); }},
  };
  // The inner lambda captures fn, a structured binding, by reference, which standard C++ allows
  // from C++20 on.
  for (const auto& [name, fn] : list)
    for (int f = 0; f < 2; ++f)
      game.addAtPivot(name + "_" + std::to_string(f), W, H, PX, PY, [&](cairo_t* cr) { fn(cr, f); });
  // The salamanders' pivot is the middle of the body, not the pole: their body turns about it
  // when it curls up and rolls. It sits 48 pixels (0.24 units) left of the pole line.
  struct Salamander {
    const char* name;
    Col skin, belly, flameOut, flameIn;
  };
  const Salamander salamanders[] = {{"E71", hex(0xff6a3a), hex(0xffd27a), hex(0xff8a1f), hex(0xffe45a)},
                                    {"E72", hex(0xc43a5a), hex(0xff9ab0), hex(0x4aa8ff), hex(0xdff4ff)}};
  const double MIDDLE = 48;
  for (const Salamander& m : salamanders)
    for (int f = 0; f < 2; ++f) {
      const std::string i = std::to_string(f);
      // The pivot moves to x = 170 - 48 = 122, and the translate inside moves the origin back to
      // 170, so salamander still draws with the pole at x = 0. Both steps use MIDDLE; changing
      // just one would shift the critter against the pole.
      game.addAtPivot(std::string(m.name) + "_" + i, W, H, PX - MIDDLE / W, PY, [&](cairo_t* cr) {
        cairo_translate(cr, MIDDLE, 0);
        salamander(cr, f, m.skin, m.belly, m.flameOut, m.flameIn);
      });
      // The ball is drawn around its own origin, so it needs no shift. Like the climbing frames,
      // it has its pivot at the middle of the body.
      game.addAtPivot(std::string(m.name) + "_roll_" + i, 150, 150, 0.5, 0.5,
                      [&](cairo_t* cr) { curledSalamander(cr, f, m.skin, m.belly, m.flameOut, m.flameIn); });
    }
  // A pivot of 0.25 on 40 pixels puts the hub 10 pixels above the bottom edge and leaves 30 above
  // it for the hand.
  game.addAtPivot("ClockHand", 24, 40, 0.5, 0.25, clockHand);
  for (int f = 0; f < 4; ++f)
    game.addAtPivot("FireRoll_" + std::to_string(f), 170, 170, 0.5, 0.5, [&](cairo_t* cr) { fireRoll(cr, f); });
}

}  // namespace artgen
