#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace engine {
namespace {

struct WorldEntry {
  WorldRenderer* r;
  std::uint64_t seq;
  // Sort keys, taken once per frame.
  int layer = 0, order = 0;
  float z = 0;
};

struct State {
  std::vector<ScreenDrawer*> drawers;
  std::vector<WorldEntry> world;
  std::uint64_t nextSeq = 1;
  int lastDrawCount = 0;
  // Scratch lists kept between frames so a frame allocates nothing once warm.
  std::vector<WorldEntry> sorted;
  std::vector<ScreenDrawer*> screen;
  std::vector<Camera*> cameras;
  std::vector<std::pair<int, size_t>> screenKeys;
  std::vector<ScreenDrawer*> screenSorted;
  int renderHook = 0, presentHook = 0;
  bool everyFrame = true;
  bool drawnThisFrame = false;
};
State& S() {
  static State s;
  return s;
}

bool StillDrawer(ScreenDrawer* d) {
  auto& l = S().drawers;
  return std::find(l.begin(), l.end(), d) != l.end();
}

void DrawScreenDrawers(Camera* camera) {
  State& s = S();
  s.screen.clear();
  for (ScreenDrawer* d : s.drawers) {
    if (d->DrawCamera() != camera) continue;
    if (camera && !camera->Culls(d->DrawLayer())) continue;
    s.screen.push_back(d);
  }
  // Equal orders keep the order drawers were added in (the list is in that order); std::sort with
  // the position as the last key, since stable_sort would allocate every frame.
  s.screenKeys.clear();
  for (size_t i = 0; i < s.screen.size(); ++i) s.screenKeys.push_back({s.screen[i]->DrawOrder(), i});
  std::sort(s.screenKeys.begin(), s.screenKeys.end());
  s.screenSorted.clear();
  for (auto& k : s.screenKeys) s.screenSorted.push_back(s.screen[k.second]);
  s.screen.swap(s.screenSorted);
  // A drawer may remove drawers while drawing; removed ones are skipped.
  for (ScreenDrawer* d : s.screen)
    if (StillDrawer(d)) d->DrawScreen(camera);
}

}  // namespace

void RenderSystem::AddScreenDrawer(ScreenDrawer* d) {
  if (d && !StillDrawer(d)) S().drawers.push_back(d);
}
void RenderSystem::RemoveScreenDrawer(ScreenDrawer* d) { std::erase(S().drawers, d); }

void RenderSystem::AddWorldRenderer(WorldRenderer* r) {
  if (!r) return;
  for (auto& e : S().world)
    if (e.r == r) return;
  S().world.push_back({r, S().nextSeq++});
}
void RenderSystem::RemoveWorldRenderer(WorldRenderer* r) {
  std::erase_if(S().world, [r](const WorldEntry& e) { return e.r == r; });
}

int RenderSystem::LastDrawCount() { return S().lastDrawCount; }
void RenderSystem::SetDrawEveryFrame(bool on) { S().everyFrame = on; }
bool RenderSystem::DrawsEveryFrame() { return S().everyFrame; }
bool RenderSystem::DrawnThisFrame() { return S().drawnThisFrame; }

void RenderSystem::RenderFrame() {
  State& s = S();
  s.lastDrawCount = 0;
  if (!Graphics::IsReady()) return;
  s.drawnThisFrame = true;
  Graphics::Clear(Color::Black());

  // Sorting does not depend on the camera: sort once, filter per camera.
  s.sorted = s.world;
  for (auto& e : s.sorted) {
    e.layer = e.r->SortingLayer();
    e.order = e.r->SortingOrder();
    e.z = e.r->RenderNode()->Position().z;
  }
  std::sort(s.sorted.begin(), s.sorted.end(), [](const WorldEntry& a, const WorldEntry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;  // farther from the camera first
    return a.seq < b.seq;
  });

  s.cameras = Camera::AllCameras();
  for (Camera* cam : s.cameras) {
    if (cam->clear) Graphics::FillRect({0, 0, float(Graphics::Width()), float(Graphics::Height())}, cam->backgroundColor);
    for (auto& e : s.sorted) {
      if (!cam->Culls(e.r->RenderNode()->Layer())) continue;
      e.r->Draw(*cam);
      ++s.lastDrawCount;
    }
    DrawScreenDrawers(cam);
  }
  DrawScreenDrawers(nullptr);
}

void RegisterRenderSystem() {
  State& s = S();
  static bool resetAdded = false;
  if (!resetAdded) {
    resetAdded = true;
    App::AddResetHandler([] { S().everyFrame = true; });
  }
  // Safe to call again (after a reset of the app): the hooks are replaced, never doubled.
  if (s.renderHook) App::RemoveHook(s.renderHook);
  if (s.presentHook) App::RemoveHook(s.presentHook);
  s.renderHook = App::AddHook(FramePhase::Render, 0, [] {
    if (S().everyFrame) RenderSystem::RenderFrame();
  });
  s.presentHook = App::AddHook(FramePhase::EndOfFrame, 1000, [] {
    if (S().drawnThisFrame) Graphics::Present();
    S().drawnThisFrame = false;
  });
}

}  // namespace engine
