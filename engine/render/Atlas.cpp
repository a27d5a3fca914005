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
#include <string_view>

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

// A pixel file into a surface of `format`: ARGB8888 (the bytes B, G, R, A, as the file holds
// them) or ABGR8888 (R, G, B, A: red and blue change places, here on the decoding thread).
SDL_Surface* DecodePixelFile(const std::string& path, Uint32 format, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string file(size_t(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  if (!in.read(file.data(), std::streamsize(file.size()))) {
    error = "cannot read the file";
    return nullptr;
  }
  pixelfile::Size size;
  if (!pixelfile::ReadSize(file, size, error)) return nullptr;
  if (format != SDL_PIXELFORMAT_ABGR8888) format = SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, format);
  if (!s) {
    error = SDL_GetError();
    return nullptr;
  }
  if (!pixelfile::Decode(file, static_cast<std::uint8_t*>(s->pixels), size_t(s->pitch), error)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  if (format == SDL_PIXELFORMAT_ABGR8888)
    for (int y = 0; y < s->h; ++y) {
      std::uint8_t* p = static_cast<std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
      for (std::uint8_t* end = p + std::ptrdiff_t(s->w) * 4; p != end; p += 4) std::swap(p[0], p[2]);
    }
  return s;
}

// The atlases' own pixel files and PNGs through our own decoders, anything else through
// SDL_image (whose complaints on standard error go into the message).
Decoded Decode(const std::string& path, Uint32 format) {
  Decoded d;
  const std::string sig = Signature(path);
  if (sig == pixelfile::MAGIC) {
    d.surface = DecodePixelFile(path, format, d.error);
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

// A picture's size from its first bytes, where the format says it there (the atlases' pixel
// files and PNGs); false for anything else, or a file too short to say.
bool HeaderSize(const std::string& path, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  char head[24] = {};
  in.read(head, sizeof head);
  const std::string_view got(head, size_t(in.gcount()));
  if (got.substr(0, 8) == pixelfile::MAGIC) {
    pixelfile::Size size;
    std::string ignored;
    if (!pixelfile::ReadSize(got, size, ignored)) return false;
    w = size.width;
    h = size.height;
    return true;
  }
  if (got.size() == 24 && got.substr(0, 8) == "\x89PNG\r\n\x1a\n" && got.substr(12, 4) == "IHDR") {
    auto be = [&](size_t at) {
      std::uint32_t v = 0;
      for (size_t i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(got[at + i]);
      return v;
    };
    const std::uint32_t pw = be(16), ph = be(20);
    if (pw < 1 || ph < 1 || pw > std::uint32_t(MAX_PIXELS) || ph > std::uint32_t(MAX_PIXELS)) return false;
    w = int(pw);
    h = int(ph);
    return true;
  }
  return false;
}

// The picture of an atlas whose frames are checked, once it is decoded.
Decoded TakeDecoded(const std::string& imagePath) {
  if (auto it = Ahead().find(imagePath); it != Ahead().end()) {
    Decoded d = it->second.get();
    Ahead().erase(it);
    return d;
  }
  return Decode(imagePath, Graphics::TextureFormat());
}

// An atlas whose sprites wait for their texture (BeginLoadAll to FinishLoading).
struct Pending {
  std::string file, imageName, imagePath;
  int width = 0, height = 0;
  std::vector<Sprite*> sprites;
};
std::vector<Pending>& Waiting() {
  static std::vector<Pending> v;
  return v;
}

[[noreturn]] void FailPicture(const std::string& file, const std::string& imageName, const std::string& imagePath,
                              const std::string& error) {
  std::error_code ec;  // a name the system refuses (too long, say) is simply not there
  Fail(std::filesystem::exists(imagePath, ec) ? Kind::Invalid : Kind::BrokenReference, file + ": image",
       "cannot read \"" + imageName + "\": " + error);
}

void DropAhead() {
  for (auto& [path, f] : Ahead()) SDL_FreeSurface(f.get().surface);
  Ahead().clear();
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

namespace {

// Checks an atlas and adds its sprites. Deferred, the frames are checked against the size the
// picture's header gives and the sprites wait for their texture in Waiting(); otherwise the
// picture is decoded first (so a broken one adds nothing) and the sprites get it at once.
std::vector<Sprite*> LoadAtlas(std::string_view json, const std::string& file, const std::string& folder, bool deferred) {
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
  std::unique_ptr<SDL_Surface, SurfaceDeleter> image;
  int aw = 0, ah = 0;
  if (!deferred || !HeaderSize(imagePath, aw, ah)) {
    deferred = false;
    Decoded decoded = TakeDecoded(imagePath);
    image.reset(decoded.surface);
    if (!image) FailPicture(file, imageName, imagePath, decoded.error);
    aw = image->w;
    ah = image->h;
  }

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

  TexturePtr texture = image ? Graphics::CreateTexture(image.get()) : nullptr;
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
  if (deferred) Waiting().push_back({file, imageName, imagePath, aw, ah, out});
  return out;
}

}  // namespace

std::vector<Sprite*> Atlases::Load(const std::string& jsonPath) {
  return LoadAtlas(JsonReader::ReadText(jsonPath), fs::path(jsonPath).filename().string(),
                   fs::path(jsonPath).parent_path().string(), false);
}

std::vector<Sprite*> Atlases::LoadText(std::string_view json, const std::string& file, const std::string& folder) {
  return LoadAtlas(json, file, folder, false);
}

namespace {

std::vector<fs::path> AtlasFiles(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) Fail(Kind::Unreadable, dir, "not a folder of atlases");
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void Atlases::Prefetch(const std::string& dir, Uint32 format) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;  // BeginLoadAll says so
  // IMG_Init runs here first, since it is not safe on several threads.
  IMG_Init(IMG_INIT_PNG);
  for (auto& p : AtlasFiles(dir))
    if (std::string image = ImagePathOf(p.string()); !image.empty() && !Ahead().count(image))
      Ahead()[image] = std::async(std::launch::async, Decode, image, format);
}

int Atlases::BeginLoadAll(const std::string& dir) {
  const std::vector<fs::path> files = AtlasFiles(dir);
  Prefetch(dir, Graphics::TextureFormat());
  int count = 0;
  try {
    for (auto& p : files)
      count += int(LoadAtlas(JsonReader::ReadText(p.string()), p.filename().string(), p.parent_path().string(), true).size());
  } catch (...) {
    Waiting().clear();
    DropAhead();
    throw;
  }
  return count;
}

void Atlases::FinishLoading() {
  std::vector<Pending> waiting = std::move(Waiting());
  Waiting().clear();
  try {
    for (Pending& p : waiting) {
      Decoded decoded = TakeDecoded(p.imagePath);
      std::unique_ptr<SDL_Surface, SurfaceDeleter> image(decoded.surface);
      if (!image) FailPicture(p.file, p.imageName, p.imagePath, decoded.error);
      if (image->w != p.width || image->h != p.height)
        FailPicture(p.file, p.imageName, p.imagePath,
                    "its header gives " + std::to_string(p.width) + "x" + std::to_string(p.height) + " pixels, its data " +
                        std::to_string(image->w) + "x" + std::to_string(image->h));
      // The texture is made when a sprite of the atlas is first drawn.
      const SpriteTexture texture(std::make_shared<PendingPicture>(image.release()));
      for (Sprite* s : p.sprites) s->texture = texture;
    }
  } catch (...) {
    DropAhead();
    throw;
  }
  DropAhead();  // named by no atlas loaded
}

void Atlases::Abandon() {
  Waiting().clear();
  DropAhead();
}

int Atlases::LoadAll(const std::string& dir) {
  const int count = BeginLoadAll(dir);
  FinishLoading();
  return count;
}

PendingPicture::~PendingPicture() { SDL_FreeSurface(surface_); }

const TexturePtr& PendingPicture::Texture() {
  if (texture_ || !surface_ || !Graphics::Renderer()) return texture_;
  // A picture decoded ahead for another renderer than the one that came is converted.
  if (surface_->format->format != Graphics::TextureFormat()) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface_, Graphics::TextureFormat(), 0);
    if (!converted) {
      Log::Error("cannot convert an atlas picture: %s", SDL_GetError());
      return texture_;
    }
    SDL_FreeSurface(surface_);
    surface_ = converted;
  }
  texture_ = Graphics::CreateTexture(surface_);
  if (texture_) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
  return texture_;
}

}  // namespace engine
