#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Subscription.h"

namespace engine {

class Node;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  int RootCount() const { return int(roots_.size()); }
  Node* Root(int i) const { return roots_[size_t(i)].get(); }
  Node* FindRoot(const std::string& name) const;
  // "Root/child/grandchild"
  Node* Find(const std::string& path) const;
  // Makes a detached node a root of this scene (its components wake if the scene is live).
  Node* AddRoot(std::unique_ptr<Node> node);

 private:
  friend class Node;
  friend class SceneManager;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<Node>> roots_;
};

// Scenes by build index. A scene's content is made by its builder (the asset loader registers one
// per authored scene file). Loading replaces the active scene at the end of the frame; the nodes
// marked to survive loads stay in the persistent scene.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  struct Entry {
    std::string name;
    Builder build;
  };
  static void SetBuildList(std::vector<Entry> entries);
  static int BuildCount();
  static Scene& Active();
  static Scene& Persistent();
  // Asks for a load at the end of the current frame.
  static void LoadScene(int buildIndex);
  // Loads at once (start-up, tests); must not run inside a component callback of the old scene.
  static void LoadSceneNow(int buildIndex);
  static bool LoadPending();
  // Runs at the end of the frame if a load was asked for.
  static void ProcessPendingLoad();

  // Notifications for as long as the returned token lives (see Component::Own).
  [[nodiscard]] static Subscription OnSceneLoaded(std::function<void(Scene&)> fn);
  [[nodiscard]] static Subscription OnSceneUnloaded(std::function<void(Scene&)> fn);

  // Destroys every scene, the persistent one included, and forgets listeners and the build list.
  static void Reset();
};

}  // namespace engine
