// The program's own icon for the desktop (launchers, the window, the package): the panda's head
// peeking round a bamboo pole on a sky tile, drawn afresh at every size so small ones stay crisp.
#include <stdexcept>

#include "parts.hpp"

namespace artgen {

namespace {

void drawIcon(cairo_t* cr, int size) {
  // Small sizes use a smaller design space: the outlines stay thick enough to read.
  const double design = size <= 32 ? 160.0 : size <= 64 ? 256.0 : 512.0;
  const double s = size / design;
  cairo_scale(cr, s, s);
  const double d = design, m = d * 0.04;
  // The tile: a rounded square of sky, lighter at the top.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, m, 0, d - m);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.58, 0.86, 0.98);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.24, 0.62, 0.86);
  roundRectPath(cr, m, m, d - 2 * m, d - 2 * m, d * 0.2);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  cairo_set_line_width(cr, d * 0.03);
  set(cr, kInk);
  cairo_stroke(cr);
  // The pole, with its joints, on the left third.
  const double px = d * 0.3, pw = d * 0.15;
  cairo_save(cr);
  roundRectPath(cr, m, m, d - 2 * m, d - 2 * m, d * 0.2);
  cairo_clip(cr);
  shape(cr, [&](cairo_t* k) { cairo_rectangle(k, px - pw / 2, -d * 0.1, pw, d * 1.2); },
        Look{hex(0x7cc456), hex(0x4f9a3a), d * 0.02});
  for (double y : {0.3, 0.66}) {
    set(cr, hex(0x3f7d2e));
    cairo_rectangle(cr, px - pw / 2, d * y, pw, d * 0.025);
    cairo_fill(cr);
  }
  if (size > 32) drawBambooLeaf(cr, {px + pw * 0.4, d * 0.3}, d * 0.26, d * 0.09, -30, hex(0x8fd46a), d * 0.012);
  cairo_restore(cr);
  // The panda, round the pole's right side.
  drawHead(cr, species(1), {d * 0.6, d * 0.56}, d * (size <= 32 ? 0.34 : 0.28), Eyes::Happy, Mouth::Smile, -8);
}

}  // namespace

void writeAppIcons(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surf);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    drawIcon(cr, size);
    cairo_destroy(cr);
    const std::filesystem::path file = dir / ("polestrike-" + std::to_string(size) + ".png");
    const bool ok = cairo_surface_write_to_png(surf, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surf);
    if (!ok) throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace artgen
