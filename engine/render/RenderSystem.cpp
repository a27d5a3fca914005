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
  int renderHook = 0, presentHook = 0;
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
  std::stable_sort(s.screen.begin(), s.screen.end(),
                   [](ScreenDrawer* a, ScreenDrawer* b) { return a->DrawOrder() < b->DrawOrder(); });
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

void RenderSystem::RenderFrame() {
  State& s = S();
  s.lastDrawCount = 0;
  if (!Graphics::IsReady()) return;
  Graphics::Clear(Color::Black());

  // Sorting does not depend on the camera: sort once, filter per camera.
  s.sorted = s.world;
  std::stable_sort(s.sorted.begin(), s.sorted.end(), [](const WorldEntry& a, const WorldEntry& b) {
    int la = a.r->SortingLayer(), lb = b.r->SortingLayer();
    if (la != lb) return la < lb;
    int oa = a.r->SortingOrder(), ob = b.r->SortingOrder();
    if (oa != ob) return oa < ob;
    float za = a.r->RenderNode()->Position().z, zb = b.r->RenderNode()->Position().z;
    if (za != zb) return za > zb;  // farther from the camera first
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
  // Safe to call again (after a reset of the app): the hooks are replaced, never doubled.
  if (s.renderHook) App::RemoveHook(s.renderHook);
  if (s.presentHook) App::RemoveHook(s.presentHook);
  s.renderHook = App::AddHook(FramePhase::Render, 0, [] { RenderSystem::RenderFrame(); });
  s.presentHook = App::AddHook(FramePhase::EndOfFrame, 1000, [] { Graphics::Present(); });
}

}  // namespace engine
