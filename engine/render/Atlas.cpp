#include "engine/render/Atlas.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/assets/JsonReader.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/StderrCapture.h"
#include "engine/render/PixelFile.h"
#include "engine/render/PngFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Kind = DataError::Kind;

[[noreturn]] void Fail(Kind kind, const std::string& where, const std::string& what) { ThrowDataError(kind, where, what); }

const char* KindOf(const Json& j) { return JsonReader::KindOf(j); }

// Pixels: whole numbers, far inside the int range so that sums of two never overflow.
constexpr long long MAX_PIXELS = 1 << 24;
int ReadPixels(const Json& j, const std::string& where) {
  if (!j.is_number()) Fail(Kind::WrongType, where, std::string("expected a number, found ") + KindOf(j));
  std::optional<long long> v = JsonReader::Whole(j);
  if (!v && j.is_number_float() && std::fabs(j.get<double>()) < double(MAX_PIXELS))
    Fail(Kind::WrongType, where, "expected whole pixels, found " + j.dump());
  if (!v || *v < -MAX_PIXELS || *v > MAX_PIXELS)
    Fail(Kind::OutOfRange, where, "expected pixels within " + std::to_string(MAX_PIXELS) + ", found " + j.dump());
  return int(*v);
}

float ReadFloat(const Json& j, const std::string& where) { return JsonReader::Float(j, where); }

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

struct Decoded {
  SDL_Surface* surface = nullptr;
  std::string error;
};

// Images being decoded ahead on worker threads, by path (LoadAll starts them all at once).
std::map<std::string, std::future<Decoded>>& Ahead() {
  static std::map<std::string, std::future<Decoded>> m;
  return m;
}

// The first bytes of a file: enough to tell a PNG from the atlases' own pixel file.
std::string Signature(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  return std::string(sig, size_t(in.gcount()));
}

SDL_Surface* DecodePixelFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string file(size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  if (!in.read(file.data(), std::streamsize(file.size()))) {
    error = "cannot read the file";
    return nullptr;
  }
  pixelfile::Size size;
  if (!pixelfile::ReadSize(file, size, error)) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    error = SDL_GetError();
    return nullptr;
  }
  if (!pixelfile::Decode(file, static_cast<std::uint8_t*>(s->pixels), size_t(s->pitch), error)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

// The atlases' own pixel files and PNGs through our own decoders, anything else through
// SDL_image (whose complaints on standard error go into the message).
Decoded Decode(const std::string& path) {
  Decoded d;
  const std::string sig = Signature(path);
  if (sig == pixelfile::MAGIC) {
    d.surface = DecodePixelFile(path, d.error);
    return d;
  }
  if (sig == "\x89PNG\r\n\x1a\n") {
    d.surface = DecodePng(path, d.error);
    return d;
  }
  StderrCapture decoder;
  d.surface = IMG_Load(path.c_str());
  const std::string said = decoder.Take();
  if (!d.surface) d.error = std::string(IMG_GetError()) + (said.empty() ? "" : " (" + said + ")");
  return d;
}

std::string ImagePathOf(const std::string& jsonPath) {
  try {
    Json j = JsonReader::Parse(JsonReader::ReadText(jsonPath), jsonPath);
    if (j.is_object() && j.contains("image") && j["image"].is_string())
      return (fs::path(jsonPath).parent_path() / fs::u8path(j["image"].get<std::string>())).string();
  } catch (const std::exception&) {
    // Load says what is wrong with it.
  }
  return {};
}

}  // namespace

std::vector<Sprite*> Atlases::Load(const std::string& jsonPath) {
  return LoadText(JsonReader::ReadText(jsonPath), fs::path(jsonPath).filename().string(),
                  fs::path(jsonPath).parent_path().string());
}

std::vector<Sprite*> Atlases::LoadText(std::string_view json, const std::string& file, const std::string& folder) {
  Json j = JsonReader::Parse(json, file);
  if (!j.is_object()) Fail(Kind::WrongType, file, std::string("expected an object, found ") + KindOf(j));
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "image" && it.key() != "pixelsPerUnit" && it.key() != "frames")
      Fail(Kind::UnknownField, file, "unknown field \"" + it.key() + "\"");
  if (!j.contains("image")) Fail(Kind::MissingField, file + ": image", "missing");
  if (!j["image"].is_string() || j["image"].get<std::string>().empty())
    Fail(Kind::WrongType, file + ": image", std::string("expected a file name, found ") + KindOf(j["image"]));
  float ppu = 100;
  if (j.contains("pixelsPerUnit")) {
    ppu = ReadFloat(j["pixelsPerUnit"], file + ": pixelsPerUnit");
    if (!(ppu > 0)) Fail(Kind::OutOfRange, file + ": pixelsPerUnit", "must be above 0");
  }
  if (!j.contains("frames")) Fail(Kind::MissingField, file + ": frames", "missing");
  if (!j["frames"].is_object()) Fail(Kind::WrongType, file + ": frames", std::string("expected an object of frames, found ") + KindOf(j["frames"]));

  const std::string imageName = j["image"].get<std::string>();
  const std::string imagePath = (fs::path(folder) / fs::u8path(imageName)).string();
  Decoded decoded;
  if (auto it = Ahead().find(imagePath); it != Ahead().end()) {
    decoded = it->second.get();
    Ahead().erase(it);
  } else {
    decoded = Decode(imagePath);
  }
  std::unique_ptr<SDL_Surface, SurfaceDeleter> image(decoded.surface);
  if (!image)
    Fail(std::filesystem::exists(imagePath) ? Kind::Invalid : Kind::BrokenReference, file + ": image",
         "cannot read \"" + imageName + "\": " + decoded.error);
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
    if (it.key().empty()) Fail(Kind::Invalid, file, "a frame has an empty name");
    if (!f.is_object()) Fail(Kind::WrongType, where, std::string("expected an object, found ") + KindOf(f));
    for (auto k = f.begin(); k != f.end(); ++k) {
      static const char* KNOWN[] = {"x", "y", "w", "h", "pivot", "border"};
      if (std::none_of(std::begin(KNOWN), std::end(KNOWN), [&](const char* n) { return k.key() == n; }))
        Fail(Kind::UnknownField, where, "unknown field \"" + k.key() + "\"");
    }
    Frame fr{it.key(), {}, {0.5f, 0.5f}, {0, 0, 0, 0}};
    int* dims[4] = {&fr.rect.x, &fr.rect.y, &fr.rect.w, &fr.rect.h};
    const char* names[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
      if (!f.contains(names[i])) Fail(Kind::MissingField, where + "." + names[i], "missing");
      *dims[i] = ReadPixels(f[names[i]], where + "." + names[i]);
    }
    if (fr.rect.w <= 0 || fr.rect.h <= 0) Fail(Kind::OutOfRange, where, "w and h must be above 0");
    // Each value is within MAX_PIXELS, so the sums cannot overflow.
    if (fr.rect.x < 0 || fr.rect.y < 0 || fr.rect.x + fr.rect.w > aw || fr.rect.y + fr.rect.h > ah)
      Fail(Kind::OutOfRange, where, "lies outside the " + std::to_string(aw) + "x" + std::to_string(ah) + " image");
    if (f.contains("pivot")) {
      const Json& p = f["pivot"];
      if (!p.is_array() || p.size() != 2) Fail(Kind::WrongType, where + ".pivot", "expected [x, y]");
      fr.pivot = {ReadFloat(p[0], where + ".pivot"), ReadFloat(p[1], where + ".pivot")};
    }
    if (f.contains("border")) {
      const Json& b = f["border"];
      if (!b.is_array() || b.size() != 4) Fail(Kind::WrongType, where + ".border", "expected [left, bottom, right, top]");
      for (int i = 0; i < 4; ++i) {
        fr.border[i] = float(ReadPixels(b[size_t(i)], where + ".border"));
        if (fr.border[i] < 0) Fail(Kind::OutOfRange, where + ".border", "must not be negative");
      }
      if (fr.border[0] + fr.border[2] > fr.rect.w || fr.border[1] + fr.border[3] > fr.rect.h)
        Fail(Kind::OutOfRange, where + ".border", "is wider than the frame");
    }
    if (AssetDatabase::Find<Sprite>(fr.name)) Fail(Kind::Invalid, where, "a sprite of this name is already loaded");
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
  if (!fs::is_directory(dir, ec)) Fail(Kind::Unreadable, dir, "not a folder of atlases");
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  // Decoding is most of the start: every image at once on threads of its own, then the frames in
  // order as each is ready. IMG_Init runs here first, since it is not safe on several threads.
  IMG_Init(IMG_INIT_PNG);
  for (auto& p : files)
    if (std::string image = ImagePathOf(p.string()); !image.empty() && !Ahead().count(image))
      Ahead()[image] = std::async(std::launch::async, Decode, image);
  int count = 0;
  try {
    for (auto& p : files) count += int(Load(p.string()).size());
  } catch (...) {
    for (auto& [path, f] : Ahead()) SDL_FreeSurface(f.get().surface);
    Ahead().clear();
    throw;
  }
  for (auto& [path, f] : Ahead()) SDL_FreeSurface(f.get().surface);  // named by no atlas loaded
  Ahead().clear();
  return count;
}

}  // namespace engine
