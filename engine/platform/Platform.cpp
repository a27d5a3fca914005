/*
 * Finds and creates the game's folders, hands links and files to the desktop, and plays a rumble
 * through SDL. Each folder call settles on a path from the environment, a fallback under the home
 * folder or the override, and passes it through Ensure, so the path it returns exists as a folder.
 * OpenUrl and OpenPath check or build an address and then meet in HandToDesktop, where an opener
 * set for tests takes the place of SDL.
 */
#include "Platform.h"

#include <SDL.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::string gDataOverride;
std::function<bool(const std::string&)> gOpener;
SDL_Haptic* gHaptic = nullptr;
// Set on the first attempt even when it fails, so the devices are scanned only once per run and
// one plugged in later is not picked up.
bool gHapticTried = false;

// HOME wins when it is set and not empty, then the user's password database entry; with neither,
// "." makes the paths built on it relative to the working directory.
std::string Home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string Ensure(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // create_directories reports no error for a folder that is already there, so repeated calls do
  // no harm.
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

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: "$HOME/Pictures" or "/abs/path".
std::string UserDirsPictures(const std::filesystem::path& file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // The length is tested first because a lone quote would pass as both the opening and the
    // closing one. The first matching line decides: a malformed value ends the search.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return "";
    v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    // Both sides lose their trailing slashes so that they compare equal as text; a lone "/" stays.
    std::string home = Home();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // "$HOME/" alone means no pictures folder of its own; the default serves then.
    if (!std::filesystem::path(v).is_absolute() || v == home) return "";
    return v;
  }
  return "";
}

bool HandToDesktop(const std::string& url) {
  if (gOpener) return gOpener(url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("the desktop could not open it: %s", SDL_GetError());
    return false;
  }
  return true;
}

SDL_Haptic* OpenRumble() {
  if (gHapticTried) return gHaptic;
  gHapticTried = true;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  for (int i = 0; i < SDL_NumHaptics() && !gHaptic; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (!h) continue;
    // The first device that can rumble stays open in gHaptic; those that cannot are closed again.
    if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
      gHaptic = h;
    else
      SDL_HapticClose(h);
  }
  return gHaptic;
}

}  // namespace

std::string Platform::DataDir() {
  // The override is used as it stands, without APP_FOLDER, and leaves the cache and config folders
  // alone.
  if (!gDataOverride.empty()) return Ensure(gDataOverride);
  return XdgDir("XDG_DATA_HOME", ".local/share");
}
std::string Platform::CacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache"); }
std::string Platform::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
void Platform::SetDataDir(const std::string& dir) { gDataOverride = dir; }

std::string Platform::PicturesDir() {
  std::filesystem::path config;
  const char* v = std::getenv("XDG_CONFIG_HOME");
  if (v && *v && std::filesystem::path(v).is_absolute())
    config = v;
  else
    config = std::filesystem::path(Home()) / ".config";
  std::string dir = UserDirsPictures(config / "user-dirs.dirs");
  if (dir.empty()) dir = (std::filesystem::path(Home()) / "Pictures").string();
  return Ensure(dir);
}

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
  return HandToDesktop(url);
}

bool Platform::OpenPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(path, ec);
  if (ec || !std::filesystem::exists(abs, ec)) {
    Log::Warning("nothing to open at %s", path.c_str());
    return false;
  }
  // A file:// address with every byte but the unreserved ones and '/' percent-encoded, so no
  // name can be read as anything else.
  static const char* HEX = "0123456789ABCDEF";
  std::string url = "file://";
  // The unsigned type keeps bytes above 127 from indexing HEX with a negative number. A space
  // (0x20) becomes %20.
  for (unsigned char c : abs.lexically_normal().string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += char(c);
    } else {
      url += '%';
      url += HEX[c >> 4];
      url += HEX[c & 15];
    }
  }
  return HandToDesktop(url);
}

void Platform::SetOpenerForTests(std::function<bool(const std::string&)> opener) { gOpener = std::move(opener); }

void Platform::Quit() { App::Quit(); }

}  // namespace engine
