/*
 * Tests the atlas packer and writer, then the atlases kept in the asset directory. The packer
 * tests work on bare sizes and need no files. The writer tests draw PNGs with cairo, describe them
 * in a frames.json, build an atlas in a temporary directory, and compare its JSON and pixels with
 * the sources through Image. The last group only reads finished atlases below
 * POLESTRIKE_ASSETS_DIR, and expectSaneAtlas applies the same geometry rules to built and stored
 * ones.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <png.h>
#include <map>
#include <nlohmann/json.hpp>

#include "atlas_writer.hpp"
#include "engine/render/PixelFile.h"
#include "packer.hpp"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace polestrike::atlaspack;

namespace {

// Returns n sizes with both sides in lo..hi inclusive; hi must not be below lo. The same seed
// gives the same list on each run, so a packing failure can be repeated.
std::vector<Size> pseudoRandomSizes(int n, int lo, int hi, unsigned seed) {
  std::vector<Size> out;
  unsigned s = seed;
  auto next = [&] {
    // Unsigned arithmetic wraps by definition, which the generator relies on. The low 8 bits are
    // shifted away because in such a generator they repeat after short cycles. For 8..140 the
    // remainder is taken modulo 133, giving 0..132 before lo is added.
    s = s * 1664525u + 1013904223u;
    return lo + static_cast<int>((s >> 8) % static_cast<unsigned>(hi - lo + 1));
  };
  for (int i = 0; i < n; ++i) {
    const int w = next();
    out.push_back({w, next()});
  }
  return out;
}

// Rect i must belong to size i, with width and height unchanged, so a packer that reorders or
// rotates its input fails here.
void expectValidPacking(const std::vector<Size>& sizes, const Packing& p, int maxSide) {
  // Stops this helper on a mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(p.rects.size(), sizes.size());
  EXPECT_LE(p.width, maxSide);
  EXPECT_LE(p.height, maxSide);
  const Rect sheet{0, 0, p.width, p.height};
  for (size_t i = 0; i < p.rects.size(); ++i) {
    EXPECT_EQ(p.rects[i].w, sizes[i].w);
    EXPECT_EQ(p.rects[i].h, sizes[i].h);
    EXPECT_TRUE(contains(sheet, p.rects[i])) << "rect " << i << " outside the sheet";
    // Starting at i + 1 visits each pair once and never compares a rect with itself.
    for (size_t j = i + 1; j < p.rects.size(); ++j)
      EXPECT_FALSE(overlaps(p.rects[i], p.rects[j])) << "rects " << i << " and " << j << " overlap";
  }
}

}  // namespace

TEST(Packer, PacksWithoutOverlapAndStaysCompact) {
  struct Case {
    const char* what;
    std::vector<Size> sizes;
  };
  std::vector<Size> same(64, Size{100, 100});
  std::vector<Size> strips;
  // Even entries are 12 x 500 and odd ones 600 x 14, so tall and wide strips compete for the same
  // space.
  for (int i = 0; i < 30; ++i) strips.push_back({i % 2 ? 600 : 12, i % 2 ? 14 : 500});
  const Case cases[] = {
      {"one", {{37, 91}}},
      {"equal squares", same},
      {"mixed small", pseudoRandomSizes(200, 8, 140, 7)},
      {"mixed large", pseudoRandomSizes(60, 100, 600, 11)},
      {"thin strips", strips},
      {"one big and dust", [] {
         // The large rect comes last in the input, after 80 small ones, so a packer that simply
         // placed things in input order would meet it at the worst moment.
         auto v = pseudoRandomSizes(80, 4, 30, 3);
         v.push_back({2000, 1500});
         return v;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = packSmallest(c.sizes, 4096);
    ASSERT_TRUE(p.has_value());
    expectValidPacking(c.sizes, *p, 4096);
    // The bound below is twice the sprite area plus 4096 pixels, and the constant part matters for
    // small inputs. For the single 37 x 91 sprite the area is 3367, so the limit is 10830: a 64 x
    // 128 sheet (8192) would pass, though it is more than twice the area.
    long long area = 0;
    for (const Size& s : c.sizes) area += static_cast<long long>(s.w) * s.h;
    // A sheet more than twice the sprite area wastes memory for nothing.
    EXPECT_LE(static_cast<long long>(p->width) * p->height, area * 2 + 64 * 64);
    // Packing the same input again must give the same positions, or rebuilding an unchanged atlas
    // would move its frames.
    auto again = packSmallest(c.sizes, 4096);
    ASSERT_TRUE(again.has_value());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(again->rects[i].x, p->rects[i].x);
      EXPECT_EQ(again->rects[i].y, p->rects[i].y);
    }
  }
}

TEST(Packer, RefusesWhatCannotFit) {
  // One side of 5000 exceeds the 4096 limit, however small the other side is.
  EXPECT_FALSE(packSmallest({{5000, 10}}, 4096).has_value());
  // A 4096 sheet holds 4 x 4 = 16 squares of 1024, so the seventeenth has no place.
  EXPECT_FALSE(packSmallest(std::vector<Size>(17, Size{1024, 1024}), 4096).has_value());
  // Side by side or stacked, two 60s need 120 of the 100 available.
  EXPECT_FALSE(packInBin({{60, 60}, {60, 60}}, 100, 100).has_value());
  // Two 50 x 100 rects fill the bin exactly, so shared edges and a full bin must be accepted.
  EXPECT_TRUE(packInBin({{50, 100}, {50, 100}}, 100, 100).has_value());
}

namespace {

// A w x h image: transparent except the rect (ix, iy, iw, ih), which holds a colour
// gradient so every pixel is distinguishable.
void writeImage(const fs::path& file, int w, int h, int ix, int iy, int iw, int ih) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo asks for a flush before its pixels are touched directly, and for mark_dirty afterwards
  // so that it notices the change.
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  // The stride is in bytes, so it is added to the byte pointer before the cast to 32-bit pixels.
  const int stride = cairo_image_surface_get_stride(s);
  // Red follows x and green follows y. The factors 7 and 5 are odd, so a value repeats only after
  // 256 pixels: x = 40 gives 280 & 255 = 24. A copy shifted by one pixel therefore differs.
  for (int y = iy; y < iy + ih; ++y)
    for (int x = ix; x < ix + iw; ++x)
      reinterpret_cast<uint32_t*>(data + y * stride)[x] =
          0xff000000u | static_cast<uint32_t>((x * 7) & 255) << 16 | static_cast<uint32_t>((y * 5) & 255) << 8 | 0x40u;
  cairo_surface_mark_dirty(s);
  ASSERT_EQ(cairo_surface_write_to_png(s, file.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

// A picture's pixels as 0xAARRGGBB words: a PNG through cairo (colour multiplied by alpha, the
// same words for the opaque test pictures), an atlas pixel file through its decoder.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Tries the file as an atlas pixel file first and falls back to PNG when ReadSize does not
  // accept it. A failure on either path leaves width at 0, which is what ok() reports, so callers
  // check that before using at().
  explicit Image(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::pixelfile::Size size;
    std::string error;
    if (engine::pixelfile::ReadSize(file, size, error)) {
      pixels.resize(size_t(size.width) * size_t(size.height));
      // Rows are decoded without gaps, 4 bytes per pixel, which is the layout at() indexes.
      if (!engine::pixelfile::Decode(file, reinterpret_cast<uint8_t*>(pixels.data()), size_t(size.width) * 4, error))
        return;
      // Set only after decoding succeeded; until then pixels may be allocated while ok() still
      // says false.
      width = size.width;
      height = size.height;
      return;
    }
    cairo_surface_t* s = cairo_image_surface_create_from_png(f.c_str());
    // On failure cairo returns a surface in an error state, not null, so the status is what must
    // be tested, and destroying the surface is right in both cases.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      width = cairo_image_surface_get_width(s);
      height = cairo_image_surface_get_height(s);
      for (int y = 0; y < height; ++y) {
        // Copied row by row because cairo may pad its rows; the padding must not end up in pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
        pixels.insert(pixels.end(), row, row + width);
      }
    }
    cairo_surface_destroy(s);
  }
  bool ok() const { return width > 0; }
  int w() const { return width; }
  int h() const { return height; }
  // Does no bounds check: x and y must lie inside the picture.
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Checks an atlas JSON against its image: every frame inside, padded frames apart.
void expectSaneAtlas(const fs::path& jsonFile, int padding) {
  SCOPED_TRACE(jsonFile.string());
  std::ifstream in(jsonFile);
  ASSERT_TRUE(in.good());
  const auto j = nlohmann::json::parse(in);
  ASSERT_TRUE(j.at("pixelsPerUnit").get<int>() > 0);
  // The image name is relative to the folder of the JSON, so the two files have to stay together.
  Image img(jsonFile.parent_path() / j.at("image").get<std::string>());
  ASSERT_TRUE(img.ok());
  EXPECT_LE(img.w(), 4096);
  EXPECT_LE(img.h(), 4096);
  std::vector<std::pair<std::string, Rect>> rects;
  for (const auto& [name, f] : j.at("frames").items()) {
    const Rect r{f.at("x").get<int>(), f.at("y").get<int>(), f.at("w").get<int>(), f.at("h").get<int>()};
    EXPECT_GT(r.w, 0) << name;
    EXPECT_GT(r.h, 0) << name;
    // Shrinking the sheet on all four sides makes the padding part of the test: with a padding of
    // 2, a sheet 100 wide allows frames only from x = 2 up to 98.
    EXPECT_TRUE(contains({padding, padding, img.w() - 2 * padding, img.h() - 2 * padding}, r))
        << name << " is outside the image or its padding";
    const double px = f.at("pivot").at(0).get<double>(), py = f.at("pivot").at(1).get<double>();
    EXPECT_TRUE(px >= 0 && px <= 1 && py >= 0 && py <= 1) << name << " pivot outside the frame";
    if (f.contains("border")) {
      // Entries 0 and 2 share the width, 1 and 3 the height. Insets of 4, 5, 6, 7 take 10 pixels
      // across and 12 down, and must not exceed the frame.
      const auto b = f["border"].get<std::array<int, 4>>();
      EXPECT_TRUE(b[0] >= 0 && b[1] >= 0 && b[2] >= 0 && b[3] >= 0) << name;
      EXPECT_LE(b[0] + b[2], r.w) << name;
      EXPECT_LE(b[1] + b[3], r.h) << name;
    }
    rects.emplace_back(name, r);
  }
  for (size_t a = 0; a < rects.size(); ++a)
    for (size_t b = a + 1; b < rects.size(); ++b) {
      // Both rects grow by the padding, since each frame owns its own ring. With a padding of 2,
      // neighbours therefore need at least 4 pixels between them.
      Rect pa = rects[a].second;
      pa = {pa.x - padding, pa.y - padding, pa.w + 2 * padding, pa.h + 2 * padding};
      Rect pb = rects[b].second;
      pb = {pb.x - padding, pb.y - padding, pb.w + 2 * padding, pb.h + 2 * padding};
      EXPECT_FALSE(overlaps(pa, pb)) << rects[a].first << " and " << rects[b].first << " are closer than the padding";
    }
}

}  // namespace

TEST(AtlasWriter, CopiesPixelsTrimsAndExtrudes) {
  testsupport::TempDir tmp("atlaspack_test");
  const fs::path src = tmp.Path() / "src";
  fs::create_directories(src);
  writeImage(src / "a.png", 40, 30, 0, 0, 40, 30);
  writeImage(src / "trimmed.png", 100, 80, 30, 10, 20, 50);  // opaque part 30..49 x 10..59
  writeImage(src / "tile.png", 16, 24, 0, 0, 16, 24);
  // A name outside ASCII has to survive the file system, frames.json and the written atlas.
  writeImage(src / "图标_钻石.png", 12, 12, 0, 0, 12, 12);
  {
    // The enclosing block closes the stream, so the text is on disk before readSourceDir opens it.
    std::ofstream f(src / "frames.json");
    f << R"({"atlas":"t","pixelsPerUnit":200,"frames":[
      {"name":"a","file":"a.png","pivot":[0.5,0.5],"border":[4,5,6,7]},
      {"name":"trimmed","file":"trimmed.png","pivot":[0.4,0.5],"trim":true},
      {"name":"tile","file":"tile.png","extrude":true},
      {"name":"图标_钻石","file":"图标_钻石.png"}]})";
  }
  const SourceAtlas atlas = readSourceDir(src);
  const fs::path out = tmp.Path() / "out";
  const AtlasLayout layout = buildAtlas(atlas, out, 2);
  expectSaneAtlas(out / "t.json", 2);

  std::ifstream in(out / "t.json");
  const auto j = nlohmann::json::parse(in);
  EXPECT_EQ(j.at("image"), "t.pix");
  EXPECT_EQ(j.at("pixelsPerUnit"), 200);
  ASSERT_TRUE(j["frames"].contains("图标_钻石"));
  EXPECT_EQ(j["frames"]["a"]["border"], nlohmann::json::array({4, 5, 6, 7}));
  EXPECT_FALSE(j["frames"]["tile"].contains("border"));

  // Only the opaque part, 20 x 50 of the 100 x 80 source, may be left after trimming.
  const auto& t = j["frames"]["trimmed"];
  EXPECT_EQ(t["w"], 20);
  EXPECT_EQ(t["h"], 50);
  // The pivot sat at x = 40, y = 40 (from the top) of the untrimmed image: the same source
  // pixel must sit under the new pivot.
  EXPECT_NEAR(t["pivot"][0].get<double>() * 20, 40 - 30, 1e-3);
  // Pivot y counts from the bottom, hence the 1 - y. The source pixel is 30 rows below the trimmed
  // top, so the new pivot is 1 - 30 / 50 = 0.4, and on x it is 10 / 20 = 0.5.
  EXPECT_NEAR((1 - t["pivot"][1].get<double>()) * 50, 40 - 10, 1e-3);

  Image sheet(out / "t.pix");
  ASSERT_TRUE(sheet.ok());
  Image tr(src / "trimmed.png");
  const int tx = t["x"], ty = t["y"];
  // The trimmed frame starts at source pixel (30, 10), so that offset is added on the source side
  // only.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(sheet.at(tx + x, ty + y), tr.at(30 + x, 10 + y)) << x << "," << y;
  // Untrimmed, non-extruded frames keep a clear ring.
  const int ax = j["frames"]["a"]["x"], ay = j["frames"]["a"]["y"];
  // Frame a is 40 x 30, so x from -2 to 41 spans it and its padding. Row -1 lies just above and
  // row 31 is the outer padding row below; shifting by 24 leaves the alpha.
  for (int x = -2; x < 42; ++x) {
    EXPECT_EQ(sheet.at(ax + x, ay - 1) >> 24, 0u);
    EXPECT_EQ(sheet.at(ax + x, ay + 31) >> 24, 0u);
  }
  // Extruded frames repeat their edge pixels through the padding.
  Image tile(src / "tile.png");
  // The tile is 16 wide, so its last column is 15 and kx + 17 is the outer of the two padding
  // columns on the right.
  const int kx = j["frames"]["tile"]["x"], ky = j["frames"]["tile"]["y"];
  for (int y = 0; y < 24; ++y) {
    EXPECT_EQ(sheet.at(kx - 1, ky + y), tile.at(0, y));
    EXPECT_EQ(sheet.at(kx - 2, ky + y), tile.at(0, y));
    EXPECT_EQ(sheet.at(kx + 17, ky + y), tile.at(15, y));
  }
  // The corner of the padding belongs to no edge row or column, so it must repeat the corner
  // pixel.
  EXPECT_EQ(sheet.at(kx - 2, ky - 2), tile.at(0, 0));
  EXPECT_EQ(layout.frames.size(), 4u);
}

TEST(AtlasWriter, RejectsDuplicatesAndOversizedBorders) {
  testsupport::TempDir tmp("atlaspack_test");
  writeImage(tmp.Path() / "a.png", 10, 10, 0, 0, 10, 10);
  // Makes a frame with only a name and a file; the other fields keep their defaults, so each case
  // below breaks a single rule.
  auto frame = [&](const char* name) {
    SourceFrame f;
    f.name = name;
    f.file = tmp.Path() / "a.png";
    return f;
  };
  // Both frames may share a file; it is the repeated name that has to be refused, as frames are
  // stored by name.
  SourceAtlas dup{"d", 100, {frame("x"), frame("x")}};
  EXPECT_THROW(buildAtlas(dup, tmp.Path() / "o"), std::runtime_error);
  SourceFrame bad = frame("b");
  // The image is 10 x 10 and the insets across add up to 12, leaving less than nothing for the
  // middle.
  bad.border = std::array<int, 4>{6, 0, 6, 0};
  EXPECT_THROW(buildAtlas(SourceAtlas{"b", 100, {bad}}, tmp.Path() / "o"), std::runtime_error);
}

TEST(CheckedInAtlases, FramesInsideImagesAndApart) {
  const fs::path dir = fs::path(POLESTRIKE_ASSETS_DIR) / "art";
  std::map<std::string, std::string> owner;  // sprites share one namespace across atlases
  for (const char* name : {"game", "maps", "ui"}) {
    const fs::path json = dir / (std::string(name) + ".json");
    ASSERT_TRUE(fs::exists(json)) << json;
    expectSaneAtlas(json, 2);
    std::ifstream in(json);
    // Kept in a variable: a range-for over a member of the temporary would walk freed nodes.
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& [frame, f] : doc.at("frames").items()) {
      // emplace keeps the existing entry when the name is taken, so the message can name the atlas
      // that had it first.
      const auto [it, fresh] = owner.emplace(frame, name);
      EXPECT_TRUE(fresh) << frame << " is in both " << it->second << " and " << name;
    }
  }
}

namespace {

// Numbers start at 0: base "E01" with count 2 gives E01_0 and E01_1.
std::vector<std::string> numbered(const std::string& base, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(base + "_" + std::to_string(i));
  return out;
}

}  // namespace

// The game looks sprites up by these names; a renamed or dropped frame shows up here instead
// of as a blank sprite in play.
TEST(CheckedInAtlases, HoldTheFramesTheGameUses) {
  std::map<std::string, std::vector<std::string>> want;
  // Appends, so one atlas can be filled by several calls; the first call for a name creates its
  // list.
  auto add = [&](const std::string& atlas, std::vector<std::string> names) {
    auto& v = want[atlas];
    v.insert(v.end(), names.begin(), names.end());
  };
  for (const char* p : {"P1", "P2", "P3"}) {
    // The first pair is spelled out to fix the element type of the list; the entries after it
    // convert to that type.
    for (const auto& [state, n] : {std::pair{"idle", 2}, {"up", 3}, {"down", 2}, {"hurt", 2}})
      add("game", numbered(std::string(p) + "_" + state, n));
    add("ui", {std::string(p) + "_icon"});
  }
  for (const char* e : {"E01", "E02", "E03", "E04", "E05", "E11", "E12", "E21", "E22", "E31", "E32", "E41", "E42",
                        "E51", "E52", "E71", "E72"})
    add("game", numbered(e, 2));
  for (const auto& [fx, n] : {std::pair{"FireRoll", 4}, {"Hit1", 4}, {"Hit2", 4}, {"Hurt", 4}, {"Bomb", 5},
                              {"FireBall", 4}, {"Flash", 3}, {"SpeedUp", 3}, {"SpeedDown", 3}, {"Time", 3},
                              {"levelup", 4}})
    add("game", numbered(fx, n));
  add("game", {"pole", "pole_top", "pole_leaf", "Shield", "Warn", "Net", "touch", "trail_leaf", "trail_star", "spark"});
  add("maps", {"map_forest", "map_sunset", "map_night"});
  add("ui", {"menu_bg", "图标_时间", "图标_竹子", "图标_礼物", "图标_钻石", "图标_设置", "任务_图标", "state_fire",
             "state_shield", "state_diamond", "state_shine", "state_speedup", "state_speeddown", "good_diamondmax",
             "good_crit", "good_combo", "good_bomb", "good_map_forest", "good_map_sunset", "good_map_night",
             "good_trail_none", "good_trail_leaf", "good_trail_star", "crit_star", "lock", "check", "btn_pause",
             "btn_close", "btn_back", "btn_arrow_up", "btn_arrow_down", "btn_arrow_left", "btn_arrow_right",
             "btn_share", "btn_rank", "btn_store", "btn_task", "btn_play", "hp_full", "hp_empty", "combo_panel",
             "timeup", "logo", "white", "vignette", "shine", "transition", "toggle_on", "toggle_off", "slider_knob"});
  // Kept as its own list because it is used twice: for presence with the other ui frames, and for
  // the border check at the end.
  const std::vector<std::string> nineSliced = {"panel", "panel_dark", "button_green", "button_blue", "button_orange",
                                               "button_grey", "button_red", "slider_track", "slider_fill", "bar_bg",
                                               "bar_fill", "row_bg", "input_bg", "tab_on", "tab_off"};
  add("ui", nineSliced);

  const fs::path dir = fs::path(POLESTRIKE_ASSETS_DIR) / "art";
  std::map<std::string, nlohmann::json> frames;
  for (const auto& [atlas, names] : want) {
    std::ifstream in(dir / (atlas + ".json"));
    ASSERT_TRUE(in.good()) << atlas;
    // The frames are copied into the map within this statement, before the parsed temporary is
    // gone.
    frames[atlas] = nlohmann::json::parse(in).at("frames");
    for (const std::string& n : names) EXPECT_TRUE(frames[atlas].contains(n)) << atlas << " lacks " << n;
  }
  // Presence is tested first because operator[] on a non-const JSON object would insert a missing
  // name as null.
  for (const std::string& n : nineSliced)
    EXPECT_TRUE(frames["ui"].contains(n) && frames["ui"][n].contains("border")) << n << " has no nine-slice border";
}

// Cairo holds colour multiplied by alpha; the atlas must hold what a PNG of the same picture
// decodes to, rounding included, or every translucent edge would shift by a shade.
TEST(AtlasWriter, TranslucentPixelsMatchWhatAPngOfThemDecodesTo) {
  testsupport::TempDir tmp("atlaspack_test");
  const fs::path src = tmp.Path() / "src";
  fs::create_directories(src);
  // Every alpha against a spread of colours, multiplied in as cairo stores them.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 16);
  cairo_surface_flush(s);
  for (int y = 0; y < 16; ++y)
    for (int a = 0; a < 256; ++a) {
      // Multiplying by alpha / 255 keeps each channel at or below alpha, as cairo's format
      // requires. At a = 128, y = 15 the green is 60 * 128 / 255 = 30, with the fraction dropped.
      const uint32_t r = uint32_t(y * 17) * uint32_t(a) / 255, g = uint32_t(255 - y * 13) * uint32_t(a) / 255,
                     b = uint32_t((a * 7 + y) & 255) * uint32_t(a) / 255;
      reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[a] =
          uint32_t(a) << 24 | r << 16 | g << 8 | b;
    }
  cairo_surface_mark_dirty(s);
  ASSERT_EQ(cairo_surface_write_to_png(s, (src / "fade.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. Trimming is not requested: the comparison needs column x to remain alpha x, including
  // the clear column 0.
  std::ofstream(src / "frames.json") << R"({"atlas":"f","pixelsPerUnit":100,"frames":[{"name":"fade","file":"fade.png"}]})";
  const AtlasLayout layout = buildAtlas(readSourceDir(src), tmp.Path() / "out", 2);
  ASSERT_EQ(layout.frames.size(), 1u);
  const Rect at = layout.frames[0].rect;

  // The expected pixels come straight from libpng, because Image would read the PNG through cairo
  // and return colours multiplied by alpha.
  png_image png{};
  // libpng checks the version in the zeroed struct before it reads anything.
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, (src / "fade.png").c_str()));
  // Chosen after the header is read and before the pixels are. Bytes in the order B, G, R, A form
  // 0xAARRGGBB words on a little-endian machine, matching Image.
  png.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> want(size_t(png.width) * png.height);
  // A row stride of 0 means tightly packed rows, and no background is needed because the format
  // keeps alpha.
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, want.data(), 0, nullptr));
  const Image sheet(tmp.Path() / "out" / "f.pix");
  ASSERT_TRUE(sheet.ok());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(sheet.at(at.x + x, at.y + y), want[size_t(y) * 256 + size_t(x)]) << "alpha " << x << ", row " << y;
}
