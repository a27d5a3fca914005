/*
 * Finds the font files for labels through fontconfig and hands out SDL_ttf fonts opened from them.
 * The first question about fonts starts both libraries and runs the search; the result, good or
 * bad, stays in shared state until Shutdown. A face is an index into the found files, and each
 * face, size and weight is opened once and cached. Text code picks a face for a character with
 * FaceFor and then asks Get for the font.
 */
#include "engine/ui/Font.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The two `started` flags record what this code started itself, so Shutdown leaves an SDL_ttf that
// was already running alone. `open` is keyed by face, pixel size and bold.
struct State {
  bool tried = false;
  bool ok = false;
  bool startedTtf = false;
  bool startedFontconfig = false;
  std::string problem;
  std::vector<std::string> files;
  std::map<std::tuple<int, int, bool>, TTF_Font*> open;
};
State& S() {
  static State s;
  return s;
}

// Fontconfig answers with its closest font, so a missing family usually yields another family's
// file and a warning; an empty string means no file at all.
std::string Match(const char* family) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pat) return {};
  // Fontconfig needs both substitutions done on the pattern before FcFontMatch.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pat, &result);
  std::string file;
  if (font) {
    FcChar8* path = nullptr;
    FcChar8* got = nullptr;
    // The path belongs to the pattern, so it is copied before FcPatternDestroy.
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
  // Set before anything can fail, so a failed start is not repeated on each call.
  s.tried = true;
  // The static registers the handler once, even when Find runs again after a Shutdown. S() was
  // called above, so the state is older than the handler and still exists when the handler runs at
  // exit.
  static const bool atExit = (std::atexit([] { Fonts::Shutdown(); }), true);
  (void)atExit;
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      s.problem = std::string("cannot start SDL_ttf: ") + TTF_GetError();
      return;
    }
    s.startedTtf = true;
  }
  if (!FcInit()) {
    s.problem = "cannot start fontconfig";
    return;
  }
  s.startedFontconfig = true;
  // The order sets the face numbers and so the preference in FaceFor: the Latin file is face 0 if
  // found.
  for (const char* family : {Fonts::LATIN_FAMILY, Fonts::CJK_FAMILY}) {
    std::string file = Match(family);
    if (file.empty()) continue;
    bool dup = false;
    for (auto& f : s.files) dup = dup || f == file;
    // Both families can resolve to one file, which then counts as a single face.
    if (!dup) s.files.push_back(file);
  }
  if (s.files.empty()) {
    s.problem = "no font found for labels (install fonts-dejavu-core and fonts-wqy-microhei)";
    return;
  }
  s.ok = true;
}

// Opens the face and draws one glyph it has: what a cut file fails at.
std::string FaceProblem(const std::string& file) {
  TTF_Font* f = TTF_OpenFont(file.c_str(), 16);
  if (!f) return "cannot open font " + file + ": " + TTF_GetError();
  std::string problem;
  Uint32 glyph = 0;
  // Keeps the first of the two characters that the font has, so a font with only one of the
  // scripts still passes.
  for (Uint32 c : {Uint32('A'), Uint32(0x4E2D)})
    if (!glyph && TTF_GlyphIsProvided32(f, c)) glyph = c;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* drawn = glyph ? TTF_RenderGlyph32_Blended(f, glyph, white) : nullptr;
  if (!glyph)
    problem = "font " + file + " has neither Latin nor Chinese letters";
  else if (!drawn)
    problem = "font " + file + " cannot draw its letters: " + TTF_GetError();
  if (drawn) SDL_FreeSurface(drawn);
  TTF_CloseFont(f);
  return problem;
}

}  // namespace

bool Fonts::Ready() {
  if (!S().tried) {
    Find();
    // Logged only by the call that ran the search; later calls just return false.
    if (!S().ok) Log::Error("%s", S().problem.c_str());
  }
  return S().ok;
}

// Opens every found file anew and test-draws it, so this costs far more than Ready. An empty
// result means each face could draw a glyph.
std::string Fonts::Problem() {
  if (!S().tried) Find();
  if (!S().ok) return S().problem;
  for (const std::string& file : S().files)
    if (std::string p = FaceProblem(file); !p.empty()) return p;
  return "";
}

void Fonts::Shutdown() {
  State& s = S();
  // Fonts must be closed while SDL_ttf is still running, so this precedes TTF_Quit.
  CloseAll();
  if (s.startedTtf && TTF_WasInit()) TTF_Quit();
  if (s.startedFontconfig) FcFini();
  s = State{};
}

int Fonts::FaceCount() { return Ready() ? int(S().files.size()) : 0; }

const std::string& Fonts::FaceFile(int face) {
  static const std::string none;
  if (!Ready() || face < 0 || face >= int(S().files.size())) return none;
  return S().files[size_t(face)];
}

// The cache owns the returned font: callers must not close it, nor keep it past CloseAll or
// Shutdown.
TTF_Font* Fonts::Get(int face, int pixelSize, bool bold) {
  if (!Ready() || face < 0 || face >= int(S().files.size())) return nullptr;
  if (pixelSize < 1) pixelSize = 1;
  if (pixelSize > 1024) pixelSize = 1024;
  // Built after the clamp, so sizes 0 and 1 share one entry.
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
  // A failure is stored as null too, so the error is logged once per key and not on each request.
  open[key] = f;
  return f;
}

// Returns the first face that has the character, and 0 when none has it or there is no choice.
// With no faces at all, Get(0) then returns null.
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
