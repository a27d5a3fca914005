#include "engine/render/Atlas.h"

#include <SDL2/SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/core/Asset.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw AtlasError(where + ": " + what); }

const char* KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a number";
  }
}

int ReadInt(const Json& j, const std::string& where) {
  if (j.is_number_integer() || j.is_number_unsigned()) return j.get<int>();
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (d == std::floor(d)) return int(d);
    Fail(where, "expected whole pixels, found " + j.dump());
  }
  Fail(where, std::string("expected a number, found ") + KindOf(j));
}

float ReadFloat(const Json& j, const std::string& where) {
  if (!j.is_number()) Fail(where, std::string("expected a number, found ") + KindOf(j));
  return j.get<float>();
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

std::vector<Sprite*> Atlases::Load(const std::string& jsonPath) {
  const std::string file = fs::path(jsonPath).filename().string();
  std::ifstream in(jsonPath, std::ios::binary);
  if (!in) Fail(jsonPath, "cannot open the atlas");
  std::stringstream text;
  text << in.rdbuf();
  Json j;
  try {
    j = Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    Fail(file, std::string("not valid JSON: ") + e.what());
  }
  if (!j.is_object()) Fail(file, std::string("expected an object, found ") + KindOf(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "image" && it.key() != "pixelsPerUnit" && it.key() != "frames")
      Fail(file, "unknown field \"" + it.key() + "\"");
  if (!j.contains("image")) Fail(file + ": image", "missing");
  if (!j["image"].is_string() || j["image"].get<std::string>().empty())
    Fail(file + ": image", std::string("expected a file name, found ") + KindOf(j["image"]));
  float ppu = 100;
  if (j.contains("pixelsPerUnit")) {
    ppu = ReadFloat(j["pixelsPerUnit"], file + ": pixelsPerUnit");
    if (!(ppu > 0)) Fail(file + ": pixelsPerUnit", "must be above 0");
  }
  if (!j.contains("frames")) Fail(file + ": frames", "missing");
  if (!j["frames"].is_object()) Fail(file + ": frames", std::string("expected an object of frames, found ") + KindOf(j["frames"]));

  const std::string imageName = j["image"].get<std::string>();
  const std::string imagePath = (fs::path(jsonPath).parent_path() / fs::u8path(imageName)).string();
  std::unique_ptr<SDL_Surface, SurfaceDeleter> image(IMG_Load(imagePath.c_str()));
  if (!image) Fail(file + ": image", "cannot read \"" + imageName + "\": " + IMG_GetError());
  const int aw = image->w, ah = image->h;

  struct Frame {
    std::string name;
    SDL_Rect rect;
    Vec2 pivot;
    float border[4];
  };
  std::vector<Frame> frames;
  for (auto it = j["frames"].begin(); it != j["frames"].end(); ++it) {
    const std::string where = file + ": frame \"" + it.key() + "\"";
    const Json& f = it.value();
    if (it.key().empty()) Fail(file, "a frame has an empty name");
    if (!f.is_object()) Fail(where, std::string("expected an object, found ") + KindOf(f));
    for (auto k = f.begin(); k != f.end(); ++k) {
      static const char* KNOWN[] = {"x", "y", "w", "h", "pivot", "border"};
      if (std::none_of(std::begin(KNOWN), std::end(KNOWN), [&](const char* n) { return k.key() == n; }))
        Fail(where, "unknown field \"" + k.key() + "\"");
    }
    Frame fr{it.key(), {}, {0.5f, 0.5f}, {0, 0, 0, 0}};
    int* dims[4] = {&fr.rect.x, &fr.rect.y, &fr.rect.w, &fr.rect.h};
    const char* names[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
      if (!f.contains(names[i])) Fail(where + "." + names[i], "missing");
      *dims[i] = ReadInt(f[names[i]], where + "." + names[i]);
    }
    if (fr.rect.w <= 0 || fr.rect.h <= 0) Fail(where, "w and h must be above 0");
    if (fr.rect.x < 0 || fr.rect.y < 0 || fr.rect.x + fr.rect.w > aw || fr.rect.y + fr.rect.h > ah)
      Fail(where, "lies outside the " + std::to_string(aw) + "x" + std::to_string(ah) + " image");
    if (f.contains("pivot")) {
      const Json& p = f["pivot"];
      if (!p.is_array() || p.size() != 2) Fail(where + ".pivot", "expected [x, y]");
      fr.pivot = {ReadFloat(p[0], where + ".pivot"), ReadFloat(p[1], where + ".pivot")};
    }
    if (f.contains("border")) {
      const Json& b = f["border"];
      if (!b.is_array() || b.size() != 4) Fail(where + ".border", "expected [left, bottom, right, top]");
      for (int i = 0; i < 4; ++i) {
        fr.border[i] = float(ReadInt(b[size_t(i)], where + ".border"));
        if (fr.border[i] < 0) Fail(where + ".border", "must not be negative");
      }
      if (fr.border[0] + fr.border[2] > fr.rect.w || fr.border[1] + fr.border[3] > fr.rect.h)
        Fail(where + ".border", "is wider than the frame");
    }
    if (AssetDatabase::Find<Sprite>(fr.name)) Fail(where, "a sprite of this name is already loaded");
    frames.push_back(fr);
  }

  TexturePtr texture = Graphics::CreateTexture(image.get());
  std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.name < b.name; });
  std::vector<Sprite*> out;
  out.reserve(frames.size());
  for (const Frame& fr : frames) {
    auto s = std::make_unique<Sprite>();
    s->Name = fr.name;
    s->texture = texture;
    s->atlasWidth = aw;
    s->atlasHeight = ah;
    s->rect = fr.rect;
    s->pivot = fr.pivot;
    s->pixelsPerUnit = ppu;
    std::copy(std::begin(fr.border), std::end(fr.border), s->border);
    out.push_back(static_cast<Sprite*>(AssetDatabase::Add(std::move(s))));
  }
  return out;
}

int Atlases::LoadAll(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw AtlasError(dir + ": not a folder of atlases");
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  int count = 0;
  for (auto& p : files) count += int(Load(p.string()).size());
  return count;
}

}  // namespace engine
