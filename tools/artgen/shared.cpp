// Small pictures used by more than one sprite family (icons, enemies, effects).
#include "parts.hpp"

namespace artgen {

// The dial is two discs, the cream one at 0.76 of the rim's radius. The ticks are drawn with or
// without hands, while handDeg has no effect when hands is false.
void drawClockFace(cairo_t* cr, P c, double r, Col rim, double handDeg, bool hands) {
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, c.y, r, r); }, Look{rim, darker(rim, 0.3), kLine * 0.8});
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, c.y, r * 0.76, r * 0.76); },
        Look{hex(0xfffdf4), hex(0xe6e0d0), 2.5, kInk, 0.08, 225, false});
  cairo_save(cr);
  set(cr, kInk);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 12; ++i) {
    // Ticks 0, 3, 6 and 9 are longer and thicker. Both kinds end at 0.66 r, so with r = 100 they
    // start at 48 or 57, end at 66 and stay inside the dial's edge at 76.
    const double l = i % 3 == 0 ? 0.18 : 0.09;
    const P a = c + polar(r * (0.66 - l), i * 30), b = c + polar(r * 0.66, i * 30);
    cairo_set_line_width(cr, i % 3 == 0 ? r * 0.07 : r * 0.045);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
  }
  if (hands) {
    cairo_set_line_width(cr, r * 0.1);
    // The short hand turns a quarter as fast as the long one, not at a real clock's ratio. For
    // handDeg = 120 the long hand gets angle 30 and the short one 60.
    const P hm = c + polar(r * 0.5, handDeg - 90), hh = c + polar(r * 0.34, handDeg * 0.25 + 30);
    cairo_new_path(cr);
    cairo_move_to(cr, c.x, c.y);
    cairo_line_to(cr, hm.x, hm.y);
    cairo_move_to(cr, c.x, c.y);
    cairo_line_to(cr, hh.x, hh.y);
    cairo_stroke(cr);
    set(cr, hex(0xff5a5a));
    cairo_new_path(cr);
    // The hub comes after the hands, so it covers the point where they meet.
    cairo_arc(cr, c.x, c.y, r * 0.08, 0, 2 * kPi);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  gloss(cr, c.x - r * 0.35, c.y - r * 0.4, r * 0.22, r * 0.1, -40, 0.55);
}

void drawDiamond(cairo_t* cr, P c, double r, Col base) {
  // Brilliant-cut gem: flat table on top, facets below.
  const P top[4] = {c + P{-r * 0.55, -r * 0.62}, c + P{r * 0.55, -r * 0.62}, c + P{r, -r * 0.18},
                    c + P{-r, -r * 0.18}};
  const P tip = c + P{0, r * 0.9};
  auto outline = [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, top[0].x, top[0].y);
    cairo_line_to(k, top[1].x, top[1].y);
    cairo_line_to(k, top[2].x, top[2].y);
    cairo_line_to(k, tip.x, tip.y);
    cairo_line_to(k, top[3].x, top[3].y);
    cairo_close_path(k);
  };
  // The outline goes down first. The facets below fill the same silhouette and paint over whatever
  // part of it falls inside.
  outlineOnly(cr, outline, std::max(2.5, r * 0.07));
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto poly = [&](std::initializer_list<P> pts, Col col) {
    cairo_new_path(cr);
    bool first = true;
    for (P q : pts) {
      if (first)
        cairo_move_to(cr, q.x, q.y);
      else
        cairo_line_to(cr, q.x, q.y);
      first = false;
    }
    cairo_close_path(cr);
    set(cr, col);
    cairo_fill_preserve(cr);
    // A thin stroke in the facet's own colour overlaps the neighbours by half a unit and hides the
    // antialiasing seams between touching polygons.
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  };
  // Both points lie on the straight line between top[3] and top[2]. With them the six facets tile
  // the silhouette without gaps, so moving one means moving it in every facet that shares it.
  const P m0 = c + P{-r * 0.35, -r * 0.18}, m1 = c + P{r * 0.35, -r * 0.18};
  const Col light = lighter(base, 0.55), mid = base, dark = darker(base, 0.3), deep = darker(base, 0.5);
  poly({top[0], top[1], m1, m0}, light);
  poly({top[3], top[0], m0}, lighter(base, 0.3));
  poly({top[1], top[2], m1}, mid);
  poly({top[3], m0, tip}, mid);
  poly({m0, m1, tip}, lighter(base, 0.15));
  poly({m1, top[2], tip}, dark);
  (void)deep;
  cairo_restore(cr);
  gloss(cr, c.x - r * 0.3, c.y - r * 0.45, r * 0.16, r * 0.07, -20, 0.9);
  // Twinkle.
  cairo_save(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_new_path(cr);
  starPath(cr, c.x + r * 0.42, c.y - r * 0.5, r * 0.22, r * 0.05, 4, -90);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The leaf is modelled along the x axis, from its stem at the origin to its tip at (length, 0).
// Translating and then rotating puts the stem on base. With y pointing down, angle 0 points right
// and -90 points up.
void drawBambooLeaf(cairo_t* cr, P base, double length, double width, double angleDeg, Col col, double line) {
  cairo_save(cr);
  cairo_translate(cr, base.x, base.y);
  cairo_rotate(cr, angleDeg * kPi / 180);
  auto leaf = [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, 0, 0);
    cairo_curve_to(k, length * 0.25, -width * 0.9, length * 0.7, -width * 0.5, length, 0);
    cairo_curve_to(k, length * 0.7, width * 0.45, length * 0.25, width * 0.8, 0, 0);
    cairo_close_path(k);
  };
  shape(cr, leaf, Look{col, darker(col, 0.3), line, kInk, 0.18, 225, false});
  cairo_new_path(cr);
  cairo_move_to(cr, length * 0.05, 0);
  cairo_curve_to(cr, length * 0.4, -width * 0.08, length * 0.7, -width * 0.05, length * 0.92, 0);
  set(cr, alpha(darker(col, 0.4), 0.8));
  // The vein scales with the leaf but never gets thinner than 1. Width 30 gives 3.6, and widths
  // under about 8.3 hit the floor.
  cairo_set_line_width(cr, std::max(1.0, width * 0.12));
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawGiftBox(cairo_t* cr, P c, double s, Col box, Col ribbon) {
  const double w = s, h = s * 0.7;
  // c is not the middle of the box. With s = 100, h is 70, so the lid starts 26.6 above c.y and
  // the box ends 49 below it, with the bow higher still.
  const double x0 = c.x - w / 2, y0 = c.y - h * 0.3;
  // Bow loops.
  for (int i = -1; i <= 1; i += 2) {
    // i is -1 and then 1, which mirrors both the offset and the tilt of the loop.
    shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x + i * s * 0.17, y0 - s * 0.2, s * 0.17, s * 0.11, i * 30); },
          Look{ribbon, {}, kLine * s / 100});
  }
  // The body starts at 0.22 h and the lid ends at 0.24 h, so the lid drawn next overlaps it
  // slightly and no gap opens.
  shape(cr, [&](cairo_t* k) { roundRectPath(k, x0 + w * 0.06, y0 + h * 0.22, w * 0.88, h * 0.78, s * 0.06); },
        Look{box, darker(box, 0.3), kLine * s / 100, kInk, 0.12});
  shape(cr, [&](cairo_t* k) { roundRectPath(k, x0, y0 - h * 0.08, w, h * 0.32, s * 0.06); },
        Look{lighter(box, 0.12), darker(box, 0.25), kLine * s / 100, kInk, 0.12});
  cairo_save(cr);
  set(cr, ribbon);
  cairo_new_path(cr);
  // The band runs from lid top to box bottom, shortened by 2 at both ends to stay off the
  // outlines. That inset is fixed and does not scale with s.
  cairo_rectangle(cr, c.x - s * 0.08, y0 - h * 0.08 + 2, s * 0.16, h * 1.08 - 4);
  cairo_fill(cr);
  cairo_restore(cr);
  // The knot is last so that it lies over the inner ends of both loops.
  shape(cr, [&](cairo_t* k) { ellipsePath(k, c.x, y0 - s * 0.16, s * 0.08, s * 0.07); }, Look{ribbon, {}, kLine * 0.7});
}

void drawFlame(cairo_t* cr, P base, double h, double w, double sway, Col outer, Col inner, double line) {
  auto flame = [&](double scale, P off) {
    // The returned path function outlives this call, so it copies scale and off. Capturing them by
    // reference would leave it reading dead locals.
    return [=](cairo_t* k) {
      const double hw = w * 0.5 * scale, hh = h * scale;
      const P b = base + off;
      // sway shifts the tip sideways by 0.6 of the width per unit, negative to the left, while the
      // foot stays put.
      const P tip = b + P{sway * w * 0.6 * scale, -hh};
      cairo_new_sub_path(k);
      cairo_move_to(k, b.x - hw, b.y - hh * 0.1);
      cairo_curve_to(k, b.x - hw, b.y - hh * 0.55, tip.x - hw * 0.2, tip.y + hh * 0.35, tip.x, tip.y);
      cairo_curve_to(k, tip.x + hw * 0.35, tip.y + hh * 0.4, b.x + hw, b.y - hh * 0.5, b.x + hw, b.y - hh * 0.1);
      // The rounded foot dips below base. With h = 100 and w = 60 the full-size flame reaches
      // about 13 units under it.
      cairo_curve_to(k, b.x + hw, b.y + hw * 0.7, b.x - hw, b.y + hw * 0.7, b.x - hw, b.y - hh * 0.1);
      cairo_close_path(k);
    };
  };
  shape(cr, flame(1.0, {0, 0}), Look{outer, darker(outer, 0.15), line, kInk, 0, 225, false});
  fillShaded(cr, flame(0.55, {0, -h * 0.04}), Look{inner, {}, 0, kInk, 0, 225, false});
}

void drawChevron(cairo_t* cr, P c, double w, double h, bool up, Col col, double line) {
  // d flips every vertical offset around c.y. For h = 100 pointing up, the apex is at -50, the
  // inner notch at +5 and the arm ends span +40 to +75; pointing down negates all four.
  const double d = up ? 1 : -1;
  auto path = [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, c.x - w / 2, c.y - d * h * 0.1 + d * h / 2);
    cairo_line_to(k, c.x, c.y + d * -h / 2);
    cairo_line_to(k, c.x + w / 2, c.y - d * h * 0.1 + d * h / 2);
    cairo_line_to(k, c.x + w / 2, c.y + d * h * 0.75);
    cairo_line_to(k, c.x, c.y + d * h * 0.05);
    cairo_line_to(k, c.x - w / 2, c.y + d * h * 0.75);
    cairo_close_path(k);
  };
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  shape(cr, path, Look{col, darker(col, 0.25), line, kInk, 0.1, 225, false});
  cairo_restore(cr);
}

void drawGear(cairo_t* cr, P c, double r, Col col) {
  auto gear = [&](cairo_t* k) {
    const int teeth = 8;
    cairo_new_sub_path(k);
    for (int i = 0; i < teeth * 4; ++i) {
      // Four points make one tooth, two on the outer radius and two at 0.78 r, spaced 11.25
      // degrees apart. The 5.6 is about half a step, so the top of the gear falls between two
      // points.
      const double a = (i * 360.0 / (teeth * 4) - 90 + 5.6) * kPi / 180;
      const double rr = (i % 4 == 0 || i % 4 == 1) ? r : r * 0.78;
      const P q = c + P{std::cos(a) * rr, std::sin(a) * rr};
      if (i == 0)
        cairo_move_to(k, q.x, q.y);
      else
        cairo_line_to(k, q.x, q.y);
    }
    cairo_close_path(k);
    // Without a new sub-path, cairo would draw a line from the teeth to the start of the hole. The
    // even-odd rule set below leaves the hole empty.
    cairo_new_sub_path(k);
    cairo_arc_negative(k, c.x, c.y, r * 0.32, 0, -2 * kPi);
    cairo_close_path(k);
  };
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  shape(cr, gear, Look{col, darker(col, 0.3), kLine * r / 50, kInk, 0.1, 225, false});
  cairo_restore(cr);
}

void drawLightning(cairo_t* cr, P c, double s, Col col) {
  auto bolt = [&](cairo_t* k) {
    // The points are in units of s around c, so s = 100 gives a bolt 100 high and 60 wide. The
    // loop's count of 6 has to match this table.
    const P pts[] = {{0.15, -0.5}, {-0.3, 0.08}, {-0.02, 0.08}, {-0.15, 0.5}, {0.3, -0.1}, {0.02, -0.1}};
    cairo_new_sub_path(k);
    for (int i = 0; i < 6; ++i) {
      const P q = c + pts[i] * s;
      if (i == 0)
        cairo_move_to(k, q.x, q.y);
      else
        cairo_line_to(k, q.x, q.y);
    }
    cairo_close_path(k);
  };
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  shape(cr, bolt, Look{col, darker(col, 0.2), kLine * s / 100, kInk, 0.1, 225, false});
  cairo_restore(cr);
}

void drawShieldCrest(cairo_t* cr, P c, double s, Col col) {
  auto crest = [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, c.x, c.y - s * 0.5);
    cairo_curve_to(k, c.x + s * 0.2, c.y - s * 0.38, c.x + s * 0.35, c.y - s * 0.38, c.x + s * 0.42, c.y - s * 0.38);
    cairo_curve_to(k, c.x + s * 0.45, c.y + s * 0.05, c.x + s * 0.3, c.y + s * 0.35, c.x, c.y + s * 0.52);
    cairo_curve_to(k, c.x - s * 0.3, c.y + s * 0.35, c.x - s * 0.45, c.y + s * 0.05, c.x - s * 0.42, c.y - s * 0.38);
    cairo_curve_to(k, c.x - s * 0.35, c.y - s * 0.38, c.x - s * 0.2, c.y - s * 0.38, c.x, c.y - s * 0.5);
    cairo_close_path(k);
  };
  shape(cr, crest, Look{col, darker(col, 0.3), kLine * s / 100, kInk, 0.12});
  cairo_save(cr);
  cairo_new_path(cr);
  // The same path that drew the crest now clips the highlight, so the tall rectangle right of c.x
  // brightens just the right half. The restore removes the clip.
  crest(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, c.x, c.y - s, s, s * 2);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace artgen
