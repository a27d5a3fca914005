// The three playable climbers. Every body hangs to the LEFT of the pole's centre line (the
// sprite origin), facing right, paws and feet on the pole; the game mirrors them for the
// right-hand side.
#include <algorithm>

#include "parts.hpp"

namespace artgen {

namespace {

// species() finds a row by position, so the rows must stay in id order. The drawing code then
// branches on the id stored in the row, which has to match that position plus one.
const Species kSpecies[] = {
    // panda
    {1, hex(0xfbfaf6), hex(0xd9dbe6), hex(0xffffff), hex(0x2f2a3a), hex(0x2f2a3a), hex(0x4a4458), hex(0x231d2b)},
    // fox
    {2, hex(0xff8a2b), hex(0xe0611c), hex(0xfff1dc), hex(0x6b3522), hex(0xff8a2b), hex(0x5a2c20), hex(0x2a1a1e)},
    // raccoon
    {3, hex(0xa3aabd), hex(0x7c8299), hex(0xeceef4), hex(0x4a475c), hex(0xa3aabd), hex(0x4e4a60), hex(0x241f2c)},
};

// Positions use the climber's own frame: x = 0 is the pole's centre line, negative x is the body's
// side and y grows downward. The defaults form the first idle frame, so a pose sets just what
// differs from it. Paws and feet are absolute points: moving the body with shift or stretch leaves
// them in place and the limbs reach to them.
struct Pose {
  double rot = 0;        // tilt of the whole climber about the grip point (degrees)
  P grip{0, -30};        // rotation centre
  double stretch = 1.0;  // torso height scale
  P shift{0, 0};         // moves body + head (not paws/feet)
  // Degrees about the head's own centre, added to rot.
  double headTilt = 0;
  P nearPaw{2, -22}, farPaw{8, -60};
  P nearFoot{-4, 66}, farFoot{4, 46};
  Eyes eyes = Eyes::Open;
  Mouth mouth = Mouth::Smile;
  bool stars = false;
  // Degrees: moves the stars along their orbit and also spins each one.
  double starPhase = 0;
  double tailSwing = 0;
  bool flip = false;  // head-down dive
  bool streaks = false;
  // Distance by which the streaks are pushed up the canvas, in drawing units.
  double streakPhase = 0;
};

// The -90 makes the first tip point straight up when rot is 0.
void drawStar5(cairo_t* cr, P c, double r, double rot) {
  shape(
      cr, [&](cairo_t* k) { starPath(k, c.x, c.y, r, r * 0.48, 5, -90 + rot, 0.35); },
      Look{hex(0xffd83a), hex(0xf2a51d), 2.5, kInk, 0.12, 225, false});
}

// Ears sit behind the head.
void drawEars(cairo_t* cr, const Species& sp, P c, double r) {
  // deg is the direction from the head's centre, with 0 to the right and -90 straight up. The
  // ear's centre sits at 0.86 r, inside the skull, so the skull painted later hides its base.
  auto ear = [&](double deg, double size, bool far) {
    const P e = c + polar(r * 0.86, deg);
    const Col base = far ? darker(sp.ear, 0.2) : sp.ear;
    if (sp.id == 1) {
      shape(cr, [&](cairo_t* k) { ellipsePath(k, e.x, e.y, size, size * 0.92); }, Look{base, {}, kLine * r / 44});
    } else {
      // The pointed ear is built standing upright, so an ear at -90 needs no turn. The near ear at
      // -72 gets 18 degrees and leans outward.
      const double rot = deg + 90;
      const double hgt = sp.id == 2 ? size * 2.1 : size * 1.45;
      // The returned function copies what it uses, because s no longer exists once tri has
      // returned.
      auto tri = [&](double s) {
        return [=](cairo_t* k) {
          cairo_save(k);
          cairo_translate(k, e.x, e.y);
          cairo_rotate(k, rot * kPi / 180);
          blobPath(k, {{-size * s, size * 0.5 * s}, {-size * 0.55 * s, -hgt * 0.25 * s}, {0, -hgt * s},
                       {size * 0.55 * s, -hgt * 0.25 * s}, {size * s, size * 0.5 * s}, {0, size * 0.75 * s}},
                   0.8);
          // Cairo keeps path points already transformed, so the ear stays where it was built while
          // the caller's transform comes back for stroking.
          cairo_restore(k);
        };
      };
      // The same outline serves twice, at full size for the ear and at 0.55 for the inner ear.
      // Both scale about e, so the inner part stays nested.
      shape(cr, tri(1.0), Look{base, {}, kLine * r / 44});
      fillShaded(cr, tri(0.55), Look{far ? darker(sp.inner, 0.2) : sp.inner, {}, 0, kInk, 0, 225, false});
    }
  };
  // The far ear goes first so that the near one covers it where they meet.
  ear(-128, r * 0.36, true);
  ear(-72, r * 0.38, false);
}

// Draws one eye centred on e, where s is half the height of an open eye. squash narrows it
// sideways for the far eye. It acts on the pen as well, so at 0.6 an upright stroke is 0.6 as
// thick as on the near eye.
void drawEye(cairo_t* cr, P e, double s, Eyes eyes, double squash) {
  cairo_save(cr);
  cairo_translate(cr, e.x, e.y);
  cairo_scale(cr, squash, 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  set(cr, kInk);
  cairo_set_line_width(cr, s * 0.32);
  switch (eyes) {
    case Eyes::Open:
      cairo_new_path(cr);
      ellipsePath(cr, 0, 0, s * 0.78, s);
      cairo_fill(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, 1);
      cairo_new_path(cr);
      // A large glint at the upper right and a small one at the lower left, both inside the dark
      // oval.
      cairo_arc(cr, s * 0.22, -s * 0.38, s * 0.3, 0, 2 * kPi);
      cairo_fill(cr);
      cairo_new_path(cr);
      cairo_arc(cr, -s * 0.25, s * 0.42, s * 0.13, 0, 2 * kPi);
      cairo_fill(cr);
      break;
    case Eyes::Blink:
      cairo_new_path(cr);
      cairo_move_to(cr, -s * 0.8, s * 0.1);
      cairo_curve_to(cr, -s * 0.3, s * 0.55, s * 0.3, s * 0.55, s * 0.8, s * 0.1);
      cairo_stroke(cr);
      break;
    case Eyes::Happy:
      cairo_new_path(cr);
      cairo_move_to(cr, -s * 0.8, s * 0.3);
      cairo_curve_to(cr, -s * 0.4, -s * 0.6, s * 0.4, -s * 0.6, s * 0.8, s * 0.3);
      cairo_stroke(cr);
      break;
    case Eyes::Strain:  // > shape: effort
      cairo_new_path(cr);
      cairo_move_to(cr, -s * 0.7, -s * 0.6);
      cairo_line_to(cr, s * 0.6, 0);
      cairo_line_to(cr, -s * 0.7, s * 0.6);
      cairo_stroke(cr);
      break;
    case Eyes::Cross:
      cairo_new_path(cr);
      cairo_move_to(cr, -s * 0.7, -s * 0.7);
      cairo_line_to(cr, s * 0.7, s * 0.7);
      cairo_move_to(cr, s * 0.7, -s * 0.7);
      cairo_line_to(cr, -s * 0.7, s * 0.7);
      cairo_stroke(cr);
      break;
    case Eyes::Dizzy: {
      // The spiral's turns lie 0.95 s / 2.1 = 0.45 s apart. A pen of 0.22 s leaves about as much
      // gap as line, while the usual 0.32 s would nearly close it.
      cairo_set_line_width(cr, s * 0.22);
      cairo_new_path(cr);
      // Sixty straight steps cover 2.1 turns, 12.6 degrees each, short enough to look curved. The
      // radius grows evenly from 0 to 0.95 s.
      for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        const double a = t * 4.2 * kPi;
        const double rr = s * 0.95 * t;
        if (i == 0)
          cairo_move_to(cr, rr * std::cos(a), rr * std::sin(a));
        else
          cairo_line_to(cr, rr * std::cos(a), rr * std::sin(a));
      }
      cairo_stroke(cr);
      break;
    }
  }
  cairo_restore(cr);
}

}  // namespace

// Out-of-range ids are pulled to the nearest row: 0 gives the panda and 9 the raccoon. The
// reference points into a static table, so callers may keep it.
const Species& species(int id) { return kSpecies[std::clamp(id, 1, 3) - 1]; }

// Draws a right-facing head whose skull has centre c and radius r. Offsets are fractions of r, so
// the same code serves the sprites at 44 and the larger icons. Layers go from back to front: ears,
// outlines, fills, fur markings, eyes, nose, mouth, blush. The tilt turns them together about c,
// ears included.
void drawHead(cairo_t* cr, const Species& sp, P c, double r, Eyes eyes, Mouth mouth, double tiltDeg) {
  // The line grows with the head but stops shrinking at 0.8 of kLine, which is reached at r =
  // 35.2. At r = 74 it is about 1.7 times kLine.
  const double lw = kLine * std::max(0.8, r / 44);
  cairo_save(cr);
  cairo_translate(cr, c.x, c.y);
  cairo_rotate(cr, tiltDeg * kPi / 180);
  cairo_translate(cr, -c.x, -c.y);

  drawEars(cr, sp, c, r);

  // Head silhouette = skull + muzzle, outlined together.
  const double snoutLen = sp.id == 2 ? 0.62 : sp.id == 3 ? 0.42 : 0.3;
  // A longer snout both moves the muzzle forward and widens it. For the fox the centre is at 0.84
  // r and the half width is 0.52 r, so the tip reaches about 1.35 r; for the panda it ends at 1.13
  // r.
  const P m = c + P{r * (0.62 + snoutLen * 0.35), r * 0.24};
  const double mrx = r * (0.3 + snoutLen * 0.35), mry = r * (sp.id == 2 ? 0.26 : 0.3);
  auto skull = [&](cairo_t* k) {
    if (sp.id == 2 || sp.id == 3) {
      // Cheek tufts make the fox and raccoon heads wider at the bottom.
      blobPath(k, {c + polar(r, -90), c + polar(r * 1.02, -30), c + polar(r * 0.98, 20), c + polar(r * 0.95, 75),
                   c + polar(r * 1.08, 125), c + polar(r * 0.9, 150), c + polar(r * 1.1, 165),
                   c + polar(r * 1.0, 205)},
               1.0);
    } else {
      ellipsePath(k, c.x, c.y, r * 1.04, r * 0.96);
    }
  };
  auto muzzle = [&](cairo_t* k) { ellipsePath(k, m.x, m.y, mrx, mry, sp.id == 2 ? -8 : 0); };
  // Both outlines must come before both fills. Each fill then hides the part of the other's
  // outline that runs inside it, and one contour remains round the joined shape. Drawing skull and
  // muzzle one after the other would leave a line across the face.
  outlineOnly(cr, skull, lw);
  outlineOnly(cr, muzzle, lw);
  fillShaded(cr, skull, Look{sp.fur, sp.furShade, lw, kInk, 0.1, 225, false});
  // The panda's muzzle takes the fur colour and blends into the skull; the other two show a pale
  // snout.
  fillShaded(cr, muzzle, Look{sp.id == 1 ? sp.fur : sp.belly, {}, 0, kInk, 0, 225, false});
  if (sp.id == 2) {
    // White cheek that runs from the muzzle down the jaw.
    cairo_save(cr);
    cairo_new_path(cr);
    // The cheek's points reach to 1.1 r, beyond the skull, so the skull serves as a clip to keep
    // the patch on the head.
    skull(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    blobPath(cr, {c + P{r * 0.1, r * 0.2}, c + P{r * 0.7, r * 0.05}, c + P{r * 1.1, r * 0.35},
                  c + P{r * 0.7, r * 0.95}, c + P{-r * 0.1, r * 0.9}},
             1.0);
    set(cr, sp.belly);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Soft top-left gloss on the skull.
  gloss(cr, c.x - r * 0.42, c.y - r * 0.5, r * 0.26, r * 0.14, -35, 0.45);

  // The head is seen three-quarters on, so the far eye sits close to the front edge and is drawn
  // smaller and narrower than the near one.
  const P nearEye = c + P{r * 0.3, -r * 0.12};
  const P farEye = c + P{r * 0.8, -r * 0.14};
  if (sp.id == 1) {
    // Panda eye patches.
    set(cr, sp.limbs);
    cairo_new_path(cr);
    ellipsePath(cr, nearEye.x - r * 0.02, nearEye.y + r * 0.06, r * 0.24, r * 0.3, 25);
    cairo_fill(cr);
    cairo_new_path(cr);
    ellipsePath(cr, farEye.x + r * 0.02, farEye.y + r * 0.06, r * 0.14, r * 0.26, 20);
    cairo_fill(cr);
  } else if (sp.id == 3) {
    // Raccoon mask with pale brows.
    cairo_save(cr);
    cairo_new_path(cr);
    // Clipping to the skull lets the mask run past the front of the face and still end exactly at
    // the contour.
    skull(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    blobPath(cr, {c + P{-r * 0.35, -r * 0.25}, c + P{r * 0.3, -r * 0.42}, c + P{r * 1.1, -r * 0.35},
                  c + P{r * 1.1, r * 0.12}, c + P{r * 0.55, r * 0.18}, c + P{r * 0.25, r * 0.22},
                  c + P{-r * 0.3, r * 0.05}},
             1.0);
    set(cr, hex(0x3b374a));
    cairo_fill(cr);
    cairo_new_path(cr);
    // Two separate ellipses in one path, filled together below.
    ellipsePath(cr, c.x + r * 0.35, c.y - r * 0.52, r * 0.32, r * 0.1, -8);
    ellipsePath(cr, c.x + r * 0.88, c.y - r * 0.5, r * 0.16, r * 0.08, 5);
    set(cr, sp.belly);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  const Eyes patchEyes = eyes;
  const double es = r * 0.15;
  cairo_save(cr);
  if (sp.id != 2) {
    // White ring around the eyes so they read on dark patches.
    if (patchEyes == Eyes::Open) {
      set(cr, hex(0xffffff));
      cairo_new_path(cr);
      // The ring's radii are 1.0 and 1.25 es against 0.78 and 1.0 es for the eye drawn over it,
      // which leaves a white rim. This has to come before drawEye.
      ellipsePath(cr, nearEye.x, nearEye.y, es * 1.0, es * 1.25);
      cairo_fill(cr);
      cairo_new_path(cr);
      ellipsePath(cr, farEye.x, farEye.y, es * 0.65, es * 1.15);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
  const Col eyeInk = kInk;
  (void)eyeInk;
  if (sp.id != 2 && eyes != Eyes::Open) {
    // On dark patches the line-eyes need to be light to show.
    cairo_save(cr);
    cairo_push_group(cr);
    drawEye(cr, nearEye, es, eyes, 1.0);
    drawEye(cr, farEye, es * 0.85, eyes, 0.6);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    // Redraw in white over the patch.
    cairo_save(cr);
    // drawEye sets its own dark ink, so a colour chosen beforehand would be lost. Drawing into a
    // group captures the strokes, and their coverage can then be used as a stencil for another
    // colour.
    cairo_push_group(cr);
    drawEye(cr, nearEye, es, eyes, 1.0);
    drawEye(cr, farEye, es * 0.85, eyes, 0.6);
    cairo_pattern_t* g = cairo_pop_group(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    // White passes through wherever the group holds strokes. At 0.95 a trace of the dark strokes
    // beneath still shows through.
    cairo_mask(cr, g);
    // cairo_pop_group hands over a reference that has to be released here, unlike
    // cairo_pop_group_to_source, which leaves nothing to free.
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  } else {
    // The fox has no dark patches, so its eyes are drawn in plain ink for each expression. Open
    // eyes of the other two also come here, on top of their white rings.
    drawEye(cr, nearEye, es, eyes, 1.0);
    drawEye(cr, farEye, es * 0.85, eyes, 0.6);
  }

  // Nose at the muzzle tip, mouth below it.
  const P nose = m + P{mrx * 0.78, -mry * 0.45};
  set(cr, sp.nose);
  cairo_new_path(cr);
  ellipsePath(cr, nose.x, nose.y, r * 0.11, r * 0.08, 10);
  cairo_fill(cr);
  gloss(cr, nose.x - r * 0.03, nose.y - r * 0.03, r * 0.04, r * 0.02, 0, 0.7);
  const P mo = m + P{mrx * 0.35, mry * 0.35};
  cairo_save(cr);
  set(cr, kInk);
  cairo_set_line_width(cr, lw * 0.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  switch (mouth) {
    case Mouth::Smile:
      cairo_move_to(cr, mo.x - r * 0.16, mo.y - r * 0.02);
      cairo_curve_to(cr, mo.x - r * 0.08, mo.y + r * 0.1, mo.x + r * 0.06, mo.y + r * 0.1, mo.x + r * 0.14,
                     mo.y - r * 0.02);
      cairo_stroke(cr);
      break;
    case Mouth::Grin:
    case Mouth::Open:
    case Mouth::O: {
      // These three mouths are one oval with different half sizes. With r = 44 the grin is 6.6 by
      // 4.4, the open mouth 6.6 by 5.7 and the O about 4 by 5.7.
      const double mw = mouth == Mouth::O ? r * 0.09 : r * 0.15;
      const double mh = mouth == Mouth::Grin ? r * 0.1 : r * 0.13;
      ellipsePath(cr, mo.x, mo.y + mh * 0.3, mw, mh);
      set(cr, hex(0x6e1f35));
      cairo_fill_preserve(cr);
      set(cr, kInk);
      cairo_stroke(cr);
      // The tongue fits the two wide mouths. Its lower edge is at 0.75 + 0.35 = 1.1 mh below mo,
      // inside the mouth's own bottom at 1.3 mh.
      if (mouth != Mouth::O) {
        cairo_new_path(cr);
        ellipsePath(cr, mo.x, mo.y + mh * 0.75, mw * 0.6, mh * 0.35);
        set(cr, hex(0xff7a8a));
        cairo_fill(cr);
      }
      break;
    }
    case Mouth::Wobbly:
      // Five points from -0.18 r to +0.18 r. Odd steps go up to -0.02 r and even ones come back to
      // 0.05 r, which makes a zigzag.
      cairo_move_to(cr, mo.x - r * 0.18, mo.y + r * 0.05);
      for (int i = 1; i <= 4; ++i)
        cairo_line_to(cr, mo.x - r * 0.18 + i * r * 0.09, mo.y + r * (i % 2 ? -0.02 : 0.05));
      cairo_stroke(cr);
      break;
  }
  cairo_restore(cr);
  // Blush.
  cairo_new_path(cr);
  // Still under the head's tilt, and translucent, so the fur and muzzle beneath show through.
  ellipsePath(cr, c.x + r * 0.42, c.y + r * 0.32, r * 0.15, r * 0.09);
  cairo_set_source_rgba(cr, 1.0, 0.45, 0.55, sp.id == 1 ? 0.45 : 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

// The tail's points are relative to root, which is also the centre of the swing. The tail hangs to
// the left, so a positive swing lifts its tip.
void drawTail(cairo_t* cr, const Species& sp, P root, double swing) {
  cairo_save(cr);
  cairo_translate(cr, root.x, root.y);
  cairo_rotate(cr, swing * kPi / 180);
  if (sp.id == 1) {
    shape(cr, [](cairo_t* k) { ellipsePath(k, -6, 0, 13, 12); }, Look{sp.fur, sp.furShade});
  } else if (sp.id == 2) {
    // Bushy fox tail sweeping down and out, white tip.
    auto tail = [](cairo_t* k) {
      blobPath(k, {{4, -8}, {-30, -10}, {-62, 6}, {-82, 34}, {-78, 62}, {-58, 58}, {-42, 36}, {-20, 18}, {2, 10}},
               1.0);
    };
    outlineOnly(cr, tail);
    fillShaded(cr, tail, Look{sp.fur, sp.furShade, kLine, kInk, 0.12, 225, false});
    cairo_save(cr);
    cairo_new_path(cr);
    tail(cr);
    // The ellipse for the white tip is larger than the end of the tail; the clip cuts it to the
    // tail's contour.
    cairo_clip(cr);
    cairo_new_path(cr);
    ellipsePath(cr, -76, 56, 26, 22, 30);
    set(cr, sp.belly);
    cairo_fill(cr);
    cairo_restore(cr);
  } else {
    // Ringed raccoon tail.
    auto tail = [](cairo_t* k) {
      blobPath(k, {{4, -8}, {-26, -6}, {-52, 8}, {-70, 32}, {-72, 58}, {-54, 60}, {-46, 36}, {-24, 18}, {2, 10}},
               1.0);
    };
    outlineOnly(cr, tail);
    fillShaded(cr, tail, Look{sp.fur, sp.furShade, kLine, kInk, 0.1, 225, false});
    cairo_save(cr);
    cairo_new_path(cr);
    tail(cr);
    cairo_clip(cr);
    set(cr, hex(0x3b374a));
    cairo_set_line_width(cr, 9);
    // Each band is a straight stroke through its centre at the angle of the same index in angs, so
    // the two arrays must stay in step. The angles fall from 85 to 0 to cross the tail as it
    // curves downward.
    const P bands[] = {{-24, 6}, {-50, 18}, {-64, 42}, {-64, 62}};
    const double angs[] = {85, 45, 15, 0};
    for (int i = 0; i < 4; ++i) {
      cairo_new_path(cr);
      // Reaching 40 units to both sides gives a stroke 80 long, wider than the tail, and the clip
      // trims the ends to the fur.
      const P d = polar(40, angs[i]);
      cairo_move_to(cr, bands[i].x - d.x, bands[i].y - d.y);
      cairo_line_to(cr, bands[i].x + d.x, bands[i].y + d.y);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

// rotDeg turns the oval and its toes together, and the toes point along rotDeg + 90. The far paw's
// -90 therefore aims them to the right, towards the pole.
void drawPaw(cairo_t* cr, P at, double r, Col c, double rotDeg) {
  shape(cr, [&](cairo_t* k) { ellipsePath(k, at.x, at.y, r * 1.1, r * 0.9, rotDeg); },
        Look{c, {}, kLine, kInk, 0.1, 225, false});
  // Toe lines.
  cairo_save(cr);
  set(cr, alpha(lighter(c, 0.35), 0.9));
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The step of 2 visits -1 and 1, giving two lines that divide the paw into three toes.
  for (int i = -1; i <= 1; i += 2) {
    cairo_new_path(cr);
    const P a = at + polar(r * 0.5, rotDeg + 90 + i * 25);
    const P b = at + polar(r * 0.95, rotDeg + 90 + i * 18);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// Paints one pose around the pole's centre at the origin. Body, head, shoulders and hips follow
// from shift and stretch, and the limbs then join those joints to the pose's fixed paws and feet.
// The painting order is the depth order: tail, far limbs, torso, near leg, then head and near arm.
void drawClimber(cairo_t* cr, const Species& sp, const Pose& p) {
  cairo_save(cr);
  // Set first, the mirror applies last: the pose is laid out and rotated upright, then turned over
  // about y = 0. A paw at y = -120 ends up at 120, below the centre.
  if (p.flip) cairo_scale(cr, 1, -1);
  // Move, rotate, move back: the grip point stays where it is while the rest turns about it, paws
  // and feet included.
  cairo_translate(cr, p.grip.x, p.grip.y);
  cairo_rotate(cr, p.rot * kPi / 180);
  cairo_translate(cr, -p.grip.x, -p.grip.y);

  const P body = P{-60, 20} + p.shift;
  const double bodyRy = 44 * p.stretch;
  // The head rises with the torso so the neck doesn't open. At stretch 1.12 the head goes up 4.8
  // while the torso's half height grows by 5.3.
  const P head = P{-54, -50 - (p.stretch - 1) * 40} + p.shift;
  // Shoulders and hips are fractions of the torso's half height, so they stay on the body when it
  // stretches.
  const P shoulderNear = body + P{14, -bodyRy * 0.55};
  const P shoulderFar = body + P{20, -bodyRy * 0.7};
  const P hipNear = body + P{6, bodyRy * 0.62};
  const P hipFar = body + P{16, bodyRy * 0.5};
  const Col farLimb = darker(sp.limbs, 0.25);

  // Gives the elbow or knee: the midpoint of a and b, pushed sideways by amount. From {0, 0}
  // straight down to {0, 10}, an amount of 5 gives {-5, 5}, and a negative one bends the other
  // way. The lower limit of 1 on the length avoids dividing by zero when both points coincide.
  auto bend = [](P a, P b, double amount) {
    const P m = lerp(a, b, 0.5);
    const P d = b - a;
    const double l = std::max(1.0, len(d));
    return m + P{-d.y / l, d.x / l} * amount;
  };

  // Far side first: tail, far arm, far leg.
  drawTail(cr, sp, body + P{-28, bodyRy * 0.55}, p.tailSwing);
  // Each limb is drawn before its paw, so the paw covers the limb's round end.
  limb(cr, {shoulderFar, bend(shoulderFar, p.farPaw, -10), p.farPaw}, 18, farLimb);
  drawPaw(cr, p.farPaw, 10, farLimb, -90);
  limb(cr, {hipFar, bend(hipFar, p.farFoot, 12), p.farFoot}, 20, farLimb);
  drawPaw(cr, p.farFoot, 11, farLimb, -60);

  // Torso with a light belly facing the pole.
  auto torso = [&](cairo_t* k) { ellipsePath(k, body.x, body.y, 37, bodyRy, 10); };
  // Painted after the far limbs, the torso hides where they join the body.
  outlineOnly(cr, torso);
  fillShaded(cr, torso, Look{sp.fur, sp.furShade, kLine, kInk, 0.12, 225, false});
  cairo_save(cr);
  cairo_new_path(cr);
  torso(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  ellipsePath(cr, body.x + 24, body.y + 6, 22, bodyRy * 0.8, 10);
  set(cr, sp.id == 1 ? hex(0xffffff) : sp.belly);
  cairo_fill(cr);
  if (sp.id == 1) {
    // Panda shoulder band.
    cairo_new_path(cr);
    // The band is wider than the torso, 48 against 37 in half width, so the clip makes it run from
    // edge to edge.
    ellipsePath(cr, body.x + 2, body.y - bodyRy * 0.82, 48, bodyRy * 0.5, 10);
    set(cr, sp.limbs);
    cairo_fill(cr);
  }
  gloss(cr, body.x - 14, body.y - bodyRy * 0.3, 8, 14, 15, 0.35);
  cairo_restore(cr);

  // Near leg.
  limb(cr, {hipNear, bend(hipNear, p.nearFoot, 16), p.nearFoot}, 22, sp.limbs);
  drawPaw(cr, p.nearFoot, 12, sp.limbs, -55);

  // Near arm over everything, paw on the pole; a raised arm goes behind the head so the
  // face stays readable.
  const bool armRaised = p.nearPaw.y < head.y + 10;
  // Called exactly once, before or after the head. At idle the head is at y = -50, so the limit is
  // -40 and the paw at -22 passes in front. In up_1 the limit is -50 and the paw at -118 goes
  // behind. The elbow's bend changes side along with it.
  auto nearArm = [&] {
    limb(cr, {shoulderNear, bend(shoulderNear, p.nearPaw, armRaised ? 10 : -12), p.nearPaw}, 19, sp.limbs);
    drawPaw(cr, p.nearPaw, 11, sp.limbs, -80);
  };
  if (armRaised) nearArm();
  drawHead(cr, sp, head, 44, p.eyes, p.mouth, p.headTilt);
  if (!armRaised) nearArm();

  if (p.stars) {
    for (int i = 0; i < 3; ++i) {
      // Three stars 120 degrees apart on a flat ellipse centred 52 above the head's centre. With
      // phase 20 the first lies 43 to the right and 48 up, with radius 9.7. Stars on the lower,
      // nearer half of the orbit come out larger.
      const double a = (p.starPhase + i * 120) * kPi / 180;
      const P s = head + P{std::cos(a) * 46, -52 + std::sin(a) * 12};
      drawStar5(cr, s, 9 + 2 * std::sin(a), p.starPhase + i * 40);
    }
  }
  cairo_restore(cr);

  if (p.streaks) {
    // Speed streaks trail behind the dive (above the body once flipped).
    cairo_save(cr);
    // The pose's transform has been undone by now, so the streaks are neither flipped nor rotated
    // and negative y is again the top of the canvas.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double xs[] = {-100, -70, -30};
    const double ls[] = {34, 48, 28};
    for (int i = 0; i < 3; ++i) {
      // Each streak starts 6 higher than the one before it. With phase 10 the first runs from -106
      // to -140.
      const double y0 = -96 - p.streakPhase - i * 6;
      cairo_new_path(cr);
      cairo_move_to(cr, xs[i], y0);
      cairo_line_to(cr, xs[i], y0 - ls[i]);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
}

}  // namespace

// Draws nine frames per climber into game and two heads into ui. Sheet::add refuses a repeated
// name within one sheet, so the id is part of the frame names.
void addCharacters(Sheet& game, Sheet& ui) {
  // 240 x 290 canvas, pole centre 186 px from the left, body centre at half height.
  const int W = 240, H = 290;
  // 186 / 240 = 0.775. The pole is far to the right because the body hangs on its left. addAtPivot
  // puts the origin there, at (186, 145), which is the frame drawClimber expects.
  const double PX = 186.0 / W, PY = 0.5;
  for (int id = 1; id <= 3; ++id) {
    const Species& sp = species(id);
    const std::string n = "P" + std::to_string(id);
    // Capturing by reference is enough, since the sheet runs the drawing function before add
    // returns.
    auto add = [&](const std::string& name, const Pose& pose) {
      game.addAtPivot(n + "_" + name, W, H, PX, PY, [&](cairo_t* cr) { drawClimber(cr, sp, pose); });
    };
    Pose idle0;
    Pose idle1 = idle0;
    idle1.stretch = 1.04;
    idle1.shift = {0, -2};
    idle1.eyes = id == 2 ? Eyes::Open : Eyes::Open;
    idle1.tailSwing = 6;
    add("idle_0", idle0);
    add("idle_1", idle1);

    // The three climbing frames move the near paw from -6 to -118 to -100, while the torso goes
    // from squeezed (0.9) to stretched (1.1) and back almost to rest.
    Pose up0;  // gather
    up0.stretch = 0.9;
    up0.shift = {2, 8};
    up0.nearPaw = {2, -6};
    up0.farPaw = {8, -36};
    up0.nearFoot = {-6, 58};
    up0.farFoot = {2, 40};
    up0.eyes = Eyes::Strain;
    up0.mouth = Mouth::Grin;
    up0.tailSwing = 10;
    Pose up1;  // spring up, both arms high
    up1.stretch = 1.1;
    up1.shift = {2, -6};
    up1.nearPaw = {0, -118};
    up1.farPaw = {8, -108};
    up1.nearFoot = {-30, 92};
    up1.farFoot = {-12, 84};
    up1.eyes = Eyes::Open;
    up1.mouth = Mouth::Open;
    up1.headTilt = -6;
    up1.tailSwing = -14;
    Pose up2;  // catch the pole higher up
    up2.stretch = 1.02;
    up2.shift = {0, -4};
    up2.nearPaw = {4, -100};
    up2.farPaw = {8, -44};
    up2.nearFoot = {-8, 68};
    up2.farFoot = {2, 50};
    up2.eyes = Eyes::Happy;
    up2.mouth = Mouth::Grin;
    up2.tailSwing = -4;
    add("up_0", up0);
    add("up_1", up1);
    add("up_2", up2);

    // Dive: drawn reaching up, then flipped head-down.
    for (int f = 0; f < 2; ++f) {
      // These coordinates are written as if the climber reached upward; flip puts the paws and
      // head at the bottom.
      Pose d;
      d.flip = true;
      d.stretch = 1.12;
      d.shift = {10, 0};
      d.nearPaw = {-6, -120};
      d.farPaw = {2, -112};
      // The feet move 4 units between the two frames. The .0 matters: a plain int expression that
      // depends on f would be a narrowing conversion inside the braces and wouldn't compile.
      d.nearFoot = {-44.0 + f * 4, 100};
      d.farFoot = {-30.0 + f * 4, 96};
      d.eyes = Eyes::Strain;
      d.mouth = Mouth::O;
      d.headTilt = -10;
      d.tailSwing = f ? 12 : -6;
      d.streaks = true;
      d.streakPhase = f * 10;
      add("down_" + std::to_string(f), d);
    }

    // Rotating by -16 about the grip brings the head's centre from (-54, -50) to about (-57, -34).
    Pose h0;  // flinch away from the pole
    h0.rot = -16;
    h0.eyes = Eyes::Cross;
    h0.mouth = Mouth::Open;
    h0.nearPaw = {-8, -6};
    h0.farPaw = {6, -56};
    h0.nearFoot = {-22, 70};
    h0.headTilt = -10;
    h0.tailSwing = 18;
    Pose h1;  // dizzy
    h1.rot = 8;
    h1.eyes = Eyes::Dizzy;
    h1.mouth = Mouth::Wobbly;
    h1.stars = true;
    h1.starPhase = 20;
    h1.headTilt = 8;
    h1.tailSwing = -8;
    add("hurt_0", h0);
    add("hurt_1", h1);

    // add, unlike addAtPivot, leaves the origin at the top left corner, so these are plain canvas
    // coordinates.
    ui.add(n + "_icon", 256, 256, 0.5, 0.5, [&](cairo_t* cr) {
      // The fox's long snout needs more room in front, so its head is smaller and further left:
      // the tip lands near 110 + 1.35 * 70 = 205, close to the panda's 200.
      drawHead(cr, sp, {id == 2 ? 110.0 : 116.0, 150}, id == 2 ? 70 : 74, Eyes::Open, Mouth::Smile, -4);
    });
    // The small head of the rankings' rows, by the character's store name.
    static const char* const kRankIcon[] = {"商品_熊猫", "商品_狐狸", "商品_小浣熊"};
    // kRankIcon follows the order of the ids, hence id - 1.
    ui.add(kRankIcon[id - 1], 128, 128, 0.5, 0.5, [&](cairo_t* cr) {
      // Halving the scale lets the 128 canvas reuse the coordinates of the 256 icon, with the
      // outlines halved as well.
      cairo_scale(cr, 0.5, 0.5);
      drawHead(cr, sp, {id == 2 ? 110.0 : 116.0, 150}, id == 2 ? 70 : 74, Eyes::Open, Mouth::Smile, -4);
    });
  }
}

}  // namespace artgen
