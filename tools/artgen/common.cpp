/*
 * Turns small drawing functions into cartoon-style sprites and saves them as PNG files with a JSON
 * index. The path builders add contours to cairo's current path, and the painters run such a
 * builder, in some cases more than once, to lay an outline, a shade and a lit copy over each
 * other. Sheet gives each sprite its own canvas, writes the image at once and remembers its entry.
 * The index is written by finish, so that call has to come after the last sprite.
 */
#include "common.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace artgen {

namespace fs = std::filesystem;

// Reads 0xRRGGBB: 0xff8a2b becomes 1.0, 0.54, 0.17.
Col hex(uint32_t rgb, double a) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
// t = 0 gives a and t = 1 gives b. t isn't clamped, so values outside that range overshoot.
Col mix(Col a, Col b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Col darker(Col c, double f) {
  Col d = mix(c, Col{0.22, 0.1, 0.28, c.a}, f);
  d.a = c.a;
  return d;
}
Col lighter(Col c, double f) {
  Col d = mix(c, Col{1, 1, 1, c.a}, f);
  d.a = c.a;
  return d;
}
// Replaces the opacity; it doesn't multiply the old one.
Col alpha(Col c, double a) { return {c.r, c.g, c.b, a}; }
void set(cairo_t* cr, Col c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The scaling is undone before anyone strokes the path, so the outline has an even width although
// the ellipse began as a unit circle.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double rotDeg) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, rotDeg * kPi / 180);
  // A zero scale would make the matrix singular and put the context into an error state, so radii
  // have a small minimum.
  cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
  // Without this, cairo_arc would draw a line from the current point, joining ellipses that share
  // a path.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Capped at half the shorter side, where the ends become half circles; a larger radius would
  // make the corners overlap.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rotDeg,
              double roundness) {
  std::vector<P> pts;
  // Tips and notches alternate: even steps use rOut and odd ones rIn. Five points give ten corners
  // 36 degrees apart.
  for (int i = 0; i < points * 2; ++i) {
    const double r = i % 2 ? rIn : rOut;
    pts.push_back(P{cx, cy} + polar(r, rotDeg + i * 180.0 / points));
  }
  if (roundness <= 0) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_close_path(cr);
    return;
  }
  // Rounded corners: cut each corner and bridge with a quadratic-like curve.
  const size_t n = pts.size();
  cairo_new_sub_path(cr);
  for (size_t i = 0; i < n; ++i) {
    const P prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
    // The cuts lie at half of roundness along each edge. With 0.35 that is 17.5% from either end,
    // leaving 65% straight; at 1 neighbouring cuts meet in the middle.
    const P a = lerp(cur, prev, roundness * 0.5), b = lerp(cur, next, roundness * 0.5);
    if (i == 0)
      cairo_move_to(cr, a.x, a.y);
    else
      cairo_line_to(cr, a.x, a.y);
    // Control points about two thirds of the way to the corner make the cubic match a quadratic
    // curve aimed at that corner.
    cairo_curve_to(cr, lerp(a, cur, 0.66).x, lerp(a, cur, 0.66).y, lerp(b, cur, 0.66).x, lerp(b, cur, 0.66).y, b.x,
                   b.y);
  }
  cairo_close_path(cr);
}

// A closed Catmull-Rom curve that passes through each given point. Tension 0 gives straight edges
// and 1 the usual roundness. Fewer than three points add nothing to the path.
void blobPath(cairo_t* cr, const std::vector<P>& pts, double tension) {
  const size_t n = pts.size();
  if (n < 3) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
    const P p0 = pts[(i + n - 1) % n], p1 = pts[i], p2 = pts[(i + 1) % n], p3 = pts[(i + 2) % n];
    const P c1 = p1 + (p2 - p0) * (tension / 6.0);
    const P c2 = p2 - (p3 - p1) * (tension / 6.0);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p2.x, p2.y);
  }
  cairo_close_path(cr);
}

// The open counterpart of blobPath: the first and last points stand in for their missing
// neighbours, so two points give a straight line.
void curvePath(cairo_t* cr, const std::vector<P>& pts) {
  const size_t n = pts.size();
  if (n < 2) return;
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (size_t i = 0; i + 1 < n; ++i) {
    const P p0 = pts[i == 0 ? 0 : i - 1], p1 = pts[i], p2 = pts[i + 1], p3 = pts[std::min(i + 2, n - 1)];
    const P c1 = p1 + (p2 - p0) * (1.0 / 6.0);
    const P c2 = p2 - (p3 - p1) * (1.0 / 6.0);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p2.x, p2.y);
  }
}

// The stroke is centred on the contour, so it is made twice as wide as line. A fill painted
// afterwards covers the inner half and leaves line units showing outside.
void outlineOnly(cairo_t* cr, const PathFn& path, double line, Col ink) {
  if (line <= 0) return;
  cairo_save(cr);
  cairo_new_path(cr);
  path(cr);
  set(cr, ink);
  cairo_set_line_width(cr, line * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Fills the contour with the shade, then paints a shifted lit copy inside it, so a crescent of
// shade remains on the side away from shadeAngle. With shadeOffset 0 it is a flat fill without a
// highlight. path runs twice, so it must give the same contour each time.
void fillShaded(cairo_t* cr, const PathFn& path, const Look& look) {
  cairo_save(cr);
  cairo_new_path(cr);
  path(cr);
  double x0, y0, x1, y1;
  // Measured while the path still exists; the clip below consumes it.
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  const Col shade = look.shade ? *look.shade : darker(look.fill, 0.28);
  set(cr, look.shadeOffset > 0 ? shade : look.fill);
  cairo_fill_preserve(cr);
  if (look.shadeOffset > 0) {
    cairo_clip(cr);
    const double size = std::min(x1 - x0, y1 - y0);
    // A 100 by 60 shape with offset 0.12 shifts by 7.2, which at 225 degrees is about 5.1 left and
    // 5.1 up.
    const P off = polar(size * look.shadeOffset, look.shadeAngle);
    cairo_new_path(cr);
    cairo_save(cr);
    // Grow the lit copy a little so the shade is a crescent, not a shifted twin.
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Scales about the centre of the bounding box, so growing the copy doesn't shift it further.
    cairo_translate(cr, cx + off.x, cy + off.y);
    cairo_scale(cr, 1.04, 1.04);
    cairo_translate(cr, -cx, -cy);
    path(cr);
    cairo_restore(cr);
    set(cr, look.fill);
    cairo_fill(cr);
    if (look.highlight) {
      const double w = x1 - x0, h = y1 - y0;
      gloss(cr, x0 + w * 0.3, y0 + h * 0.24, w * 0.13, h * 0.08, -35, 0.55);
    }
  }
  cairo_restore(cr);
}

void shape(cairo_t* cr, const PathFn& path, const Look& look) {
  outlineOnly(cr, path, look.line, look.ink);
  fillShaded(cr, path, look);
}

void limb(cairo_t* cr, const std::vector<P>& pts, double width, Col fill, double line, Col ink) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  curvePath(cr, pts);
  set(cr, ink);
  // The wider ink stroke goes first, and the fill stroke on the same path leaves line units
  // visible on each side.
  cairo_set_line_width(cr, width + 2 * line);
  cairo_stroke_preserve(cr);
  set(cr, fill);
  cairo_set_line_width(cr, width);
  cairo_stroke_preserve(cr);
  // A lighter core stripe gives the limb some roundness.
  set(cr, alpha(lighter(fill, 0.25), 0.5));
  cairo_set_line_width(cr, width * 0.35);
  cairo_translate(cr, -width * 0.12, -width * 0.12);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Replaces the current path, which cairo_save doesn't preserve, so a caller has to finish with its
// own path first.
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double rotDeg, double a) {
  cairo_save(cr);
  cairo_new_path(cr);
  ellipsePath(cr, cx, cy, rx, ry, rotDeg);
  cairo_set_source_rgba(cr, 1, 1, 1, a);
  cairo_fill(cr);
  cairo_restore(cr);
}

void glow(cairo_t* cr, double cx, double cy, double r, Col c, double innerAlpha) {
  cairo_save(cr);
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, innerAlpha);
  // An innerAlpha of 0.8 has dropped to 0.36 at this stop and reaches 0 at r, so the disc has no
  // visible rim. The colour's own alpha is not used.
  cairo_pattern_add_color_stop_rgba(g, 0.45, c.r, c.g, c.b, innerAlpha * 0.45);
  cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, g);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void textPath(cairo_t* cr, const std::string& text, const char* family, bool bold, double size, double cx,
              double cy) {
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  // Centres the visible ink, not the advance box. With width 40, bearing 2 and cx 100 the pen
  // starts at 78 and the ink spans 80 to 120.
  cairo_move_to(cr, cx - te.width / 2 - te.x_bearing, cy - te.height / 2 - te.y_bearing);
  cairo_text_path(cr, text.c_str());
}

// Deletes the atlas folder's earlier contents, so sprites no longer drawn don't linger. dir_ reads
// atlas before it is moved into atlas_, which requires dir_ to be declared first.
Sheet::Sheet(fs::path root, std::string atlas, int pixelsPerUnit, bool trimByDefault)
    : dir_(root / atlas), atlas_(std::move(atlas)), ppu_(pixelsPerUnit), trim_(trimByDefault) {
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

Sheet::~Sheet() = default;

// Runs draw immediately on a transparent canvas with its origin at the top left. The pivot is just
// recorded for the index, and a repeated name throws before anything is drawn.
void Sheet::add(const std::string& name, int w, int h, double pivotX, double pivotY,
                const std::function<void(cairo_t*)>& draw, SpriteOpts opts) {
  for (const Entry& e : entries_)
    if (e.name == name) throw std::runtime_error("sprite drawn twice: " + name);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  draw(cr);
  cairo_destroy(cr);
  const std::string file = name + ".png";
  // u8path reads the name as UTF-8, which the Chinese icon names depend on.
  if (cairo_surface_write_to_png(s, (dir_ / fs::u8path(file)).c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file);
  cairo_surface_destroy(s);
  // The sheet's default trimming is not applied to sprites with a border or extrusion; a trim
  // asked for explicitly stays on.
  if (!opts.border && !opts.extrude && trim_) opts.trim = true;
  entries_.push_back({name, file, pivotX, pivotY, opts});
}

void Sheet::addAtPivot(const std::string& name, int w, int h, double pivotX, double pivotY,
                       const std::function<void(cairo_t*)>& draw, SpriteOpts opts) {
  add(
      name, w, h, pivotX, pivotY,
      [&](cairo_t* cr) {
        // Pivots count y from the bottom while cairo counts from the top: pivotY 0.25 on a height
        // of 100 puts the origin at 75.
        cairo_translate(cr, pivotX * w, (1.0 - pivotY) * h);
        draw(cr);
      },
      opts);
}

// Frames are listed in the order they were added. Optional keys appear just when set, so a reader
// must treat a missing one as off.
void Sheet::finish() {
  nlohmann::ordered_json j;
  j["atlas"] = atlas_;
  j["pixelsPerUnit"] = ppu_;
  j["frames"] = nlohmann::ordered_json::array();
  for (const Entry& e : entries_) {
    nlohmann::ordered_json f;
    f["name"] = e.name;
    f["file"] = e.file;
    f["pivot"] = {e.px, e.py};
    if (e.opts.border) f["border"] = *e.opts.border;
    if (e.opts.extrude) f["extrude"] = true;
    if (e.opts.trim) f["trim"] = true;
    j["frames"].push_back(f);
  }
  std::ofstream out(dir_ / "frames.json");
  out << j.dump(1) << "\n";
}

}  // namespace artgen
