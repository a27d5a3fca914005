/*
 * Holds the root nodes of scenes and swaps the active scene for one made by a build-list entry.
 * LoadScene only records an index; ProcessPendingLoad later hands it to LoadSceneNow, which
 * empties the old scene, tells the unloaded listeners, runs the builder and then tells the loaded
 * listeners. A load leaves the persistent scene in place, while Reset empties it too.
 */
#include "Scene.h"

#include <stdexcept>

#include "Lifecycle.h"
#include "Log.h"
#include "Node.h"
#include "SafeList.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
// Defined here, where Node is a complete type, because destroying roots_ deletes nodes.
Scene::~Scene() = default;

Node* Scene::FindRoot(const std::string& name) const {
  for (auto& r : roots_)
    if (r->Name() == name) return r.get();
  return nullptr;
}

Node* Scene::Find(const std::string& path) const {
  size_t slash = path.find('/');
  // Without a slash, substr takes the whole path; "UI/panel/ok" looks up the root "UI" and passes
  // "panel/ok" on to it.
  Node* root = FindRoot(path.substr(0, slash));
  if (!root || slash == std::string::npos) return root;
  return root->Find(std::string_view(path).substr(slash + 1));
}

Node* Scene::AddRoot(std::unique_ptr<Node> node) {
  Node* raw = node.get();
  raw->parent_ = nullptr;
  raw->scene_ = this;
  roots_.push_back(std::move(node));
  raw->RefreshActive(true);
  return raw;
}

namespace {
struct State {
  std::vector<SceneManager::Entry> build;
  std::unique_ptr<Scene> active = std::make_unique<Scene>("", -1);
  std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  int pending = -1;
  SafeList<std::function<void(Scene&)>> loaded, unloaded;
};
State& S() {
  static State s;
  return s;
}

void DestroyScene(Scene& scene) {
  while (scene.RootCount() > 0) Node::DestroyImmediate(scene.Root(scene.RootCount() - 1));
}

void Notify(SafeList<std::function<void(Scene&)>>& listeners, Scene& scene) {
  listeners.ForEach([&](const std::function<void(Scene&)>& fn) { fn(scene); });
}
}  // namespace

void SceneManager::SetBuildList(std::vector<Entry> entries) { S().build = std::move(entries); }
int SceneManager::BuildCount() { return int(S().build.size()); }
Scene& SceneManager::Active() { return *S().active; }
Scene& SceneManager::Persistent() { return *S().persistent; }

void SceneManager::LoadScene(int buildIndex) { S().pending = buildIndex; }
bool SceneManager::LoadPending() { return S().pending >= 0; }

void SceneManager::ProcessPendingLoad() {
  int index = S().pending;
  if (index < 0) return;
  // Cleared before loading, so that a LoadScene call made during the load is kept for the next
  // pass and a load that throws is not repeated.
  S().pending = -1;
  LoadSceneNow(index);
}

void SceneManager::LoadSceneNow(int buildIndex) {
  State& s = S();
  if (buildIndex < 0 || buildIndex >= int(s.build.size()))
    throw std::out_of_range("scene build index " + std::to_string(buildIndex) + " is not in the build list");
  // The index has been checked by now, so a bad one throws with the active scene still in place.
  std::unique_ptr<Scene> old = std::move(s.active);
  s.active = std::make_unique<Scene>(s.build[size_t(buildIndex)].name, buildIndex);
  // Nodes created while the old scene goes away belong to the new one.
  DestroyScene(*old);
  Lifecycle::ProcessDestroys();
  // The old scene's nodes are gone but the scene itself still exists, so listeners can read its
  // name and index.
  Notify(s.unloaded, *old);
  {
    LifecycleBatch batch;
    s.build[size_t(buildIndex)].build(*s.active);
  }
  Notify(s.loaded, *s.active);
}

Subscription SceneManager::OnSceneLoaded(std::function<void(Scene&)> fn) { return S().loaded.Subscribe(std::move(fn)); }

Subscription SceneManager::OnSceneUnloaded(std::function<void(Scene&)> fn) {
  return S().unloaded.Subscribe(std::move(fn));
}

void SceneManager::Reset() {
  State& s = S();
  DestroyScene(*s.active);
  DestroyScene(*s.persistent);
  Lifecycle::ProcessDestroys();
  s.active = std::make_unique<Scene>("", -1);
  s.build.clear();
  s.pending = -1;
  s.loaded.Clear();
  s.unloaded.Clear();
}

}  // namespace engine
