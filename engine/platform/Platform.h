#pragma once
#include <functional>
#include <string>

namespace engine {

// The desktop's side of what a phone would give the game: its folders, vibration, links, quitting.
class Platform {
 public:
  static constexpr const char* APP_FOLDER = "polestrike";

  // XDG base directories with our folder appended, created on demand:
  //   data   $XDG_DATA_HOME   or ~/.local/share   (the save file)
  //   cache  $XDG_CACHE_HOME  or ~/.cache
  //   config $XDG_CONFIG_HOME or ~/.config        (user overrides of service settings)
  // A variable that is empty or not an absolute path is ignored, as the XDG rules say.
  // Throws std::runtime_error when the folder cannot be created.
  static std::string DataDir();
  static std::string CacheDir();
  static std::string ConfigDir();
  // Replaces the data folder (the command line's --data-dir); empty goes back to XDG.
  static void SetDataDir(const std::string& dir);
  // The player's own pictures folder (no folder of ours inside): XDG_PICTURES_DIR of
  // $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures; created on demand. Throws like DataDir.
  static std::string PicturesDir();

  // One short rumble (0.5 strength, 100 ms) on a haptic device; without one, a debug log line.
  static void Vibrate();
  // Hands an http(s) or mailto link to the desktop. Returns false (logged) for other schemes or
  // when the desktop refuses it.
  static bool OpenUrl(const std::string& url);
  static bool IsOpenableUrl(const std::string& url);
  // Opens an existing file (in its viewer) or folder (in the file manager) on the desktop.
  // Returns false (logged) when it does not exist or the desktop refuses it.
  static bool OpenPath(const std::string& path);
  // Tests: what the desktop would be handed (a link or a file:// address) goes here instead;
  // nullptr goes back to the desktop.
  static void SetOpenerForTests(std::function<bool(const std::string& url)> opener);
  static void Quit();
};

}  // namespace engine
