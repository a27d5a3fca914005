#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "src/app/CommandLine.h"

// Authored data that does not check out, or a start-up step that failed: one message for the
// player, and the program stops.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program: registration of every module, loading and checking of all authored data, and the
// window and headless runs.
class Program {
 public:
  // Every module's component and data asset types, and the frame systems. Safe to call again.
  static void RegisterTypes();
  // Only the component and data asset types (what a test of the shipped data needs).
  static void RegisterComponentTypes();
  // The shipped content alone: atlases, sound databases, data files and every prefab folder.
  // Needs the drawing surface first. Throws StartupError.
  static void LoadContent(const std::string& assetsDir);
  // Loads everything under `assetsDir` in dependency order (atlases, sounds, physics layers,
  // service settings, data, prefabs, the build list) and checks every scene and animator.
  // Needs the drawing surface first (atlas textures). Throws StartupError.
  static void LoadAssets(const std::string& assetsDir);
  // The installed game keeps its assets beside its own folder (<prefix>/bin/../share/polestrike/
  // assets); a game run from its build folder reads the source tree's.
  static std::string DefaultAssetsDir();
  // The scene files of the build list, in build order.
  static const std::vector<std::string>& SceneFiles();
  // Where the save file and the other player data go (--data-dir); empty: the XDG default.
  static void SetDataDir(const std::string& dir);

  // Headless, after the first-start scene has run its start-up: a run of `mode` ("classic" or
  // "timed") straight in the game scene, with language 0 when none was chosen (not saved).
  static void StartRunDirectly(const std::string& mode);

  // The whole program as the command line asks; returns the exit code.
  static int Run(const CommandLine& cl);

  static constexpr int GAME_SCENE = 2;
};
