#include "Platform.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::string gDataOverride;
SDL_Haptic* gHaptic = nullptr;
bool gHapticTried = false;

std::string Home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string Ensure(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot create folder " + dir.string() + ": " + (ec ? ec.message() : "not a folder"));
  return dir.string();
}

std::string XdgDir(const char* variable, const char* fallback) {
  std::filesystem::path base;
  const char* v = std::getenv(variable);
  if (v && *v && std::filesystem::path(v).is_absolute())
    base = v;
  else
    base = std::filesystem::path(Home()) / fallback;
  return Ensure(base / Platform::APP_FOLDER);
}

SDL_Haptic* OpenRumble() {
  if (gHapticTried) return gHaptic;
  gHapticTried = true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  for (int i = 0; i < SDL_NumHaptics() && !gHaptic; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
      gHaptic = h;
    else
      SDL_HapticClose(h);
  }
  return gHaptic;
}

}  // namespace

std::string Platform::DataDir() {
  if (!gDataOverride.empty()) return Ensure(gDataOverride);
  return XdgDir("XDG_DATA_HOME", ".local/share");
}
std::string Platform::CacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache"); }
std::string Platform::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
void Platform::SetDataDir(const std::string& dir) { gDataOverride = dir; }

void Platform::Vibrate() {
  if (SDL_Haptic* h = OpenRumble(); h && SDL_HapticRumblePlay(h, 0.5f, 100) == 0) return;
  Log::Debug("vibrate");
}

bool Platform::IsOpenableUrl(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const std::string s(scheme);
    if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

bool Platform::OpenUrl(const std::string& url) {
  // Store links come from settings files; anything else (a file path, a command) is refused.
  if (!IsOpenableUrl(url)) {
    Log::Warning("not opening a link that is not http, https or mailto");
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("the desktop could not open the link: %s", SDL_GetError());
    return false;
  }
  return true;
}

void Platform::Quit() { App::Quit(); }

}  // namespace engine
