#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/assets/DataError.h"
#include "engine/core/Asset.h"

namespace engine {

class Node;
class Scene;

// Data asset types by name ("GoodData", "LevelData"...), registered once at start-up.
class AssetTypeRegistry {
 public:
  using Factory = std::unique_ptr<Asset> (*)();
  template <class T>
  static void Register(const char* name) {
    Add(name, typeid(T), [] { return std::unique_ptr<Asset>(new T()); });
  }
  static void Add(const char* name, const std::type_info& type, Factory factory);
  static const char* NameOf(const std::type_info& type);  // "" when not registered
  static std::unique_ptr<Asset> Create(const std::string& name);
  static bool Has(const std::string& name);
};

// A node tree kept outside every scene; instances are clones of it.
class Prefab : public Asset {
 public:
  std::unique_ptr<Node> root;
  ~Prefab() override;
};

// Reads the authored JSON under assets/ (throws DataError):
//   data files   { "type": "GoodData", "assets": [ { "name": "Crit_1", "price": 40, ... } ] }
//   prefabs      a node: { "name", "active", "layer", "position", "rotation", "scale",
//                          "components": [ { "type": "SpriteRenderer", "sprite": "E01_0" } ],
//                          "children": [ ... ], "prefab": "Name" (an instance of a prefab) }
//   scenes       { "name": "Game", "roots": [ nodes... ] }
//   build list   { "scenes": [ "scenes/FirstStart.json", ... ] }   (paths relative to the assets root)
// Field values: numbers, strings, booleans, [x, y(, z)] vectors, "#RRGGBB(AA)", "#RGB(A)" or [r, g, b(, a)] colours
// (0..1), curves as [[time, value, inTangent, outTangent], ...]; references to assets by name, to
// nodes by path from the file's root ("." is a prefab's root), to components by the path of their
// node (the first component of the field's type there).
class AssetLoader {
 public:
  static void SetRoot(const std::string& assetsDir);
  static const std::string& Root();
  static std::string Path(const std::string& relative);  // Root() + "/" + relative

  // Every *.json of a folder, in name order. All assets are created before any field is read, so
  // references by name work across files in any order.
  static void LoadDataDir(const std::string& dir);
  static void LoadDataFiles(const std::vector<std::string>& paths);
  // One data file's text (tests, fuzzing), named `fileLabel` in messages.
  static void LoadDataString(const std::string& json, const std::string& fileLabel);
  // Every *.json of a folder as prefabs named by their root node's name.
  static void LoadPrefabDir(const std::string& dir);
  static Prefab* LoadPrefab(const std::string& path);
  // Sets the SceneManager's build list; scenes are built from their files when loaded. Returns the
  // scene files by build index.
  static std::vector<std::string> LoadBuildList(const std::string& path);
  // Builds a scene file's roots into `scene`.
  static void BuildScene(const std::string& path, Scene& scene);
  // Builds a scene file outside every scene and throws away the result: start-up checks every
  // scene of the build list this way.
  static void ValidateScene(const std::string& path);
  static void ValidateSceneString(const std::string& json, const std::string& fileLabel);
  // A node tree from a JSON string (tests, tools).
  static std::unique_ptr<Node> BuildTreeFromString(const std::string& json, const std::string& fileLabel);
};

}  // namespace engine
