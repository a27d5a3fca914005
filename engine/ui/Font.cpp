#include "engine/ui/Font.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct State {
  bool tried = false;
  bool ok = false;
  std::vector<std::string> files;
  std::map<std::tuple<int, int, bool>, TTF_Font*> open;
};
State& S() {
  static State s;
  return s;
}

std::string Match(const char* family) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pat) return {};
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pat, &result);
  std::string file;
  if (font) {
    FcChar8* path = nullptr;
    FcChar8* got = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    if (FcPatternGetString(font, FC_FAMILY, 0, &got) == FcResultMatch && got &&
        std::string(reinterpret_cast<char*>(got)) != family)
      Log::Warning("font \"%s\" is not installed; using \"%s\" (%s)", family, reinterpret_cast<char*>(got), file.c_str());
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pat);
  return file;
}

void Find() {
  State& s = S();
  s.tried = true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error("cannot start SDL_ttf: %s", TTF_GetError());
    return;
  }
  if (!FcInit()) {
    Log::Error("cannot start fontconfig");
    return;
  }
  for (const char* family : {Fonts::LATIN_FAMILY, Fonts::CJK_FAMILY}) {
    std::string file = Match(family);
    if (file.empty()) continue;
    bool dup = false;
    for (auto& f : s.files) dup = dup || f == file;
    if (!dup) s.files.push_back(file);
  }
  if (s.files.empty()) {
    Log::Error("no font found for labels (install fonts-dejavu-core and fonts-wqy-microhei)");
    return;
  }
  s.ok = true;
}

}  // namespace

bool Fonts::Ready() {
  if (!S().tried) Find();
  return S().ok;
}

int Fonts::FaceCount() { return Ready() ? int(S().files.size()) : 0; }

const std::string& Fonts::FaceFile(int face) {
  static const std::string none;
  if (!Ready() || face < 0 || face >= int(S().files.size())) return none;
  return S().files[size_t(face)];
}

TTF_Font* Fonts::Get(int face, int pixelSize, bool bold) {
  if (!Ready() || face < 0 || face >= int(S().files.size())) return nullptr;
  if (pixelSize < 1) pixelSize = 1;
  if (pixelSize > 1024) pixelSize = 1024;
  auto key = std::make_tuple(face, pixelSize, bold);
  auto& open = S().open;
  if (auto it = open.find(key); it != open.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(S().files[size_t(face)].c_str(), pixelSize);
  if (!f) {
    Log::Error("cannot open font %s: %s", S().files[size_t(face)].c_str(), TTF_GetError());
  } else {
    // Our layout adds advances; the renderer must not kern differently.
    TTF_SetFontKerning(f, 0);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  }
  open[key] = f;
  return f;
}

int Fonts::FaceFor(char32_t c) {
  int n = FaceCount();
  if (n <= 1) return 0;
  for (int i = 0; i < n; ++i) {
    TTF_Font* f = Get(i, 16, false);
    if (f && TTF_GlyphIsProvided32(f, Uint32(c))) return i;
  }
  return 0;
}

void Fonts::CloseAll() {
  for (auto& [k, f] : S().open)
    if (f) TTF_CloseFont(f);
  S().open.clear();
}

}  // namespace engine
