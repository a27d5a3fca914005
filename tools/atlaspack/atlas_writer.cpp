/*
 * Turns one folder's frames.json and PNGs into a packed sheet plus its JSON. readSourceDir parses
 * the description without opening a picture; buildAtlas then loads, crops, sorts, packs, draws and
 * writes, in that order. The packer answers in the order of the sizes it gets, so the frames must
 * be sorted before the sizes are collected: index i then means the same frame in both lists.
 * Pivots count up from the bottom while cairo's rows count down, hence the 1 - y flips. Failures
 * leave as exceptions, and output starts after packing has succeeded.
 */
#include "atlas_writer.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/render/PixelFile.h"

namespace polestrike::atlaspack {

namespace fs = std::filesystem;

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

SurfacePtr loadPng(const fs::path& file) {
  SurfacePtr s(cairo_image_surface_create_from_png(file.c_str()), &cairo_surface_destroy);
  // Cairo reports a failed load through an error surface, not a null pointer, so the status has to
  // be asked for.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot read PNG " + file.string());
  return s;
}

// Bounding box of the pixels with any alpha, grown to keep the pivot pixel inside.
Rect opaqueBounds(cairo_surface_t* s, double pivotX, double pivotY) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // The box starts inside out, so the first pixel found sets all four edges; x1 still at -1
  // afterwards means nothing was found.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  // A fully transparent picture keeps its whole size, so buildAtlas never divides by an empty
  // crop.
  if (x1 < 0) return {0, 0, w, h};
  const int px = std::clamp(static_cast<int>(std::floor(pivotX * w)), 0, w - 1);
  // Pivot 0.25 of 64 rows gives floor(0.75 * 64) = row 48 from the top; the clamp keeps a pivot on
  // or beyond the border inside the picture.
  const int py = std::clamp(static_cast<int>(std::floor((1.0 - pivotY) * h)), 0, h - 1);
  x0 = std::min(x0, px);
  x1 = std::max(x1, px);
  y0 = std::min(y0, py);
  y1 = std::max(y1, py);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// The sheet as the game's pixel file. Cairo keeps colour multiplied by alpha; the file holds it
// divided back out, rounded as cairo's own PNG writer rounds, so the game sees the very pixels a
// PNG of the sheet would give it.
std::string pixelFile(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  std::vector<std::uint8_t> bgra(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    // Cairo's stride may be longer than a row of pixels, while the output rows follow each other
    // at exactly w * 4 bytes.
    std::uint8_t* out = bgra.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
    for (int x = 0; x < w; ++x, out += 4) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      // Colour cannot be divided back out at zero alpha, so such pixels become plain zeros.
      if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      // Half of alpha is added to round to nearest: a stored 64 at alpha 128 gives (64 * 255 + 64)
      // / 128 = 128.
      out[0] = static_cast<std::uint8_t>(((p & 0xFF) * 255 + a / 2) / a);
      out[1] = static_cast<std::uint8_t>((((p >> 8) & 0xFF) * 255 + a / 2) / a);
      out[2] = static_cast<std::uint8_t>((((p >> 16) & 0xFF) * 255 + a / 2) / a);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return engine::pixelfile::Encode(bgra.data(), w, h);
}

}  // namespace

SourceAtlas readSourceDir(const fs::path& dir) {
  std::ifstream in(dir / "frames.json");
  if (!in) throw std::runtime_error("missing " + (dir / "frames.json").string());
  const nlohmann::json j = nlohmann::json::parse(in);
  SourceAtlas a;
  // at() throws on a missing key, so atlas, pixelsPerUnit, frames, name and file are required; the
  // other keys fall back to defaults.
  a.name = j.at("atlas").get<std::string>();
  a.pixelsPerUnit = j.at("pixelsPerUnit").get<int>();
  for (const auto& f : j.at("frames")) {
    SourceFrame sf;
    sf.name = f.at("name").get<std::string>();
    sf.file = dir / fs::u8path(f.at("file").get<std::string>());
    if (f.contains("pivot")) {
      sf.pivotX = f["pivot"].at(0).get<double>();
      sf.pivotY = f["pivot"].at(1).get<double>();
    }
    if (f.contains("border")) sf.border = f["border"].get<std::array<int, 4>>();
    sf.extrude = f.value("extrude", false);
    sf.trim = f.value("trim", false);
    a.frames.push_back(std::move(sf));
  }
  return a;
}

// The outer text is put together by hand to keep one frame per line; names still go through the
// JSON library for quoting and escaping. ordered_json keeps the keys in the order they are set.
std::string atlasJson(const std::string& imageFile, int pixelsPerUnit, const AtlasLayout& layout) {
  std::ostringstream o;
  o << "{ \"image\": " << nlohmann::json(imageFile).dump() << ", \"pixelsPerUnit\": " << pixelsPerUnit
    << ",\n  \"frames\": {\n";
  for (size_t i = 0; i < layout.frames.size(); ++i) {
    const PlacedFrame& f = layout.frames[i];
    nlohmann::ordered_json fj;
    fj["x"] = f.rect.x;
    fj["y"] = f.rect.y;
    fj["w"] = f.rect.w;
    fj["h"] = f.rect.h;
    fj["pivot"] = {round4(f.pivotX), round4(f.pivotY)};
    if (f.border) fj["border"] = *f.border;
    o << "    " << nlohmann::json(f.name).dump() << ": " << fj.dump() << (i + 1 < layout.frames.size() ? ",\n" : "\n");
  }
  o << "  } }\n";
  return o.str();
}

AtlasLayout buildAtlas(const SourceAtlas& src, const fs::path& outDir, int padding, int maxSide) {
  struct Loaded {
    const SourceFrame* src;
    SurfacePtr surface;
    Rect crop;  // part of the source image that goes into the atlas
    double pivotX, pivotY;
  };
  std::vector<Loaded> frames;
  frames.reserve(src.frames.size());
  for (const SourceFrame& f : src.frames) {
    SurfacePtr s = loadPng(f.file);
    const int w = cairo_image_surface_get_width(s.get());
    const int h = cairo_image_surface_get_height(s.get());
    Rect crop{0, 0, w, h};
    double px = f.pivotX, py = f.pivotY;
    // Borders are measured from the edges of the full frame and extrusion repeats those edges, so
    // cropping either kind would change its meaning; trim is ignored there.
    if (f.trim && !f.border && !f.extrude) {
      crop = opaqueBounds(s.get(), f.pivotX, f.pivotY);
      // Re-expresses the same point as a fraction of the crop. With w = 100, pivotX 0.8 and a crop
      // of 70 columns from column 20, (80 - 20) / 70 = 0.857; the y line does the same from the
      // top and flips back.
      px = (f.pivotX * w - crop.x) / crop.w;
      py = 1.0 - ((1.0 - f.pivotY) * h - crop.y) / crop.h;
    }
    if (f.border) {
      const auto& b = *f.border;
      if (b[0] + b[2] > w || b[1] + b[3] > h) throw std::runtime_error("border larger than frame " + f.name);
    }
    frames.push_back({&f, std::move(s), crop, px, py});
  }
  // Sorting makes the result independent of the order in frames.json and puts equal names side by
  // side, which the duplicate check below relies on.
  std::sort(frames.begin(), frames.end(), [](const Loaded& a, const Loaded& b) { return a.src->name < b.src->name; });
  for (size_t i = 1; i < frames.size(); ++i)
    if (frames[i].src->name == frames[i - 1].src->name) throw std::runtime_error("duplicate frame " + frames[i].src->name);

  std::vector<Size> sizes;
  // Padding goes on both sides: a 30x20 frame with padding 2 asks for 34x24, and touching slots
  // keep 4 pixels between their pictures.
  for (const Loaded& f : frames) sizes.push_back({f.crop.w + 2 * padding, f.crop.h + 2 * padding});
  auto packing = packSmallest(sizes, maxSide);
  if (!packing) throw std::runtime_error("atlas " + src.name + " does not fit in " + std::to_string(maxSide));

  AtlasLayout layout;
  layout.width = packing->width;
  layout.height = packing->height;
  SurfacePtr sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height),
                   &cairo_surface_destroy);
  cairo_t* cr = cairo_create(sheet.get());
  // SOURCE copies colour and alpha as they are instead of blending them onto the sheet.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (size_t i = 0; i < frames.size(); ++i) {
    const Loaded& f = frames[i];
    const Rect slot = packing->rects[i];
    const Rect r{slot.x + padding, slot.y + padding, f.crop.w, f.crop.h};
    cairo_save(cr);
    // Shifts the whole picture so that its crop corner lands on r: crop.x 5 going to r.x 40 needs
    // an offset of 35.
    cairo_set_source_surface(cr, f.surface.get(), r.x - f.crop.x, r.y - f.crop.y);
    cairo_pattern_t* pat = cairo_get_source(cr);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    if (f.src->extrude) {
      // Edge pixels repeat into the padding so bilinear sampling at the edges stays seamless.
      cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
      cairo_rectangle(cr, slot.x, slot.y, slot.w, slot.h);
    } else {
      cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    layout.frames.push_back({f.src->name, r, f.pivotX, f.pivotY, f.src->border});
  }
  cairo_destroy(cr);

  fs::create_directories(outDir);
  const std::string image = src.name + ".pix";
  std::ofstream pixels(outDir / image, std::ios::binary);
  pixels << pixelFile(sheet.get());
  // A failed open also leaves the stream in a failed state, so this one test covers opening and
  // writing.
  if (!pixels) throw std::runtime_error("cannot write " + (outDir / image).string());
  std::ofstream out(outDir / (src.name + ".json"), std::ios::binary);
  out << atlasJson(image, src.pixelsPerUnit, layout);
  if (!out) throw std::runtime_error("cannot write atlas json for " + src.name);
  return layout;
}

}  // namespace polestrike::atlaspack
