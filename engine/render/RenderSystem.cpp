#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/SafeList.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace engine {
namespace {

struct WorldEntry {
  WorldRenderer* r;
  std::uint64_t id;  // its place in the list; also the order it was added in
  // Sort keys, taken once per frame.
  int layer = 0, order = 0;
  float z = 0;
};

struct ScreenEntry {
  ScreenDrawer* d;
  std::uint64_t id;
  int order;
};

struct State {
  // Drawers and renderers may come and go while a frame is drawn (a drawer that hides a screen):
  // the frame skips those removed meanwhile and leaves those added for the next one.
  SafeList<ScreenDrawer*> drawers;
  SafeList<WorldRenderer*> world;
  std::vector<CameraPass*> passes;
  int lastDrawCount = 0;
  // Scratch lists kept between frames so a frame allocates nothing once warm.
  std::vector<WorldEntry> sorted;
  std::vector<Camera*> cameras;
  std::vector<ScreenEntry> screen;
  int renderHook = 0, presentHook = 0, latchHook = 0;
  bool everyFrame = true;
  bool drawnThisFrame = false;
};
State& S() {
  static State s;
  return s;
}

template <class T>
bool Listed(const SafeList<T*>& list, const T* item) {
  bool found = false;
  list.Each([&](T* e) { found = found || e == item; });
  return found;
}

void DrawScreenDrawers(Camera* camera) {
  State& s = S();
  s.screen.clear();
  s.drawers.ForEachEntry([&](std::uint64_t id, ScreenDrawer* d) {
    if (d->DrawCamera() != camera) return;
    if (camera && !camera->Culls(d->DrawLayer())) return;
    s.screen.push_back({d, id, d->DrawOrder()});
  });
  // Equal orders keep the order drawers were added in; std::sort with the id as the last key,
  // since stable_sort would allocate every frame.
  std::sort(s.screen.begin(), s.screen.end(), [](const ScreenEntry& a, const ScreenEntry& b) {
    return a.order != b.order ? a.order < b.order : a.id < b.id;
  });
  for (const ScreenEntry& e : s.screen)
    if (s.drawers.Contains(e.id)) e.d->DrawScreen(camera);
}

CameraPass* ActivePass(Camera* camera) {
  if (!camera->clear) return nullptr;
  for (CameraPass* p : S().passes)
    if (p->PassCamera() == camera && p->PassActive()) return p;
  return nullptr;
}

}  // namespace

void RenderSystem::AddCameraPass(CameraPass* p) {
  auto& l = S().passes;
  if (p && std::find(l.begin(), l.end(), p) == l.end()) l.push_back(p);
}
void RenderSystem::RemoveCameraPass(CameraPass* p) { std::erase(S().passes, p); }

void RenderSystem::AddScreenDrawer(ScreenDrawer* d) {
  if (d && !Listed(S().drawers, d)) S().drawers.Add(d);
}
void RenderSystem::RemoveScreenDrawer(ScreenDrawer* d) {
  S().drawers.RemoveLast([d](ScreenDrawer* e) { return e == d; });
}

void RenderSystem::AddWorldRenderer(WorldRenderer* r) {
  if (r && !Listed(S().world, r)) S().world.Add(r);
}
void RenderSystem::RemoveWorldRenderer(WorldRenderer* r) {
  S().world.RemoveLast([r](WorldRenderer* e) { return e == r; });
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

  // The lists stay as they are for the whole frame (removals only mark), so ids stay good.
  SafeList<ScreenDrawer*>::Guard holdDrawers(s.drawers);
  SafeList<WorldRenderer*>::Guard holdWorld(s.world);

  // Sorting does not depend on the camera: sort once, filter per camera.
  s.sorted.clear();
  s.world.ForEachEntry([&](std::uint64_t id, WorldRenderer* r) {
    s.sorted.push_back({r, id, r->SortingLayer(), r->SortingOrder(), r->RenderNode()->Position().z});
  });
  std::sort(s.sorted.begin(), s.sorted.end(), [](const WorldEntry& a, const WorldEntry& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;  // farther from the camera first
    return a.id < b.id;
  });

  s.cameras = Camera::AllCameras();
  for (Camera* cam : s.cameras) {
    CameraPass* pass = ActivePass(cam);
    // In software the picture is changed in place; elsewhere it is drawn offscreen first.
    SDL_Texture* frame = pass && !Graphics::IsHeadless() ? Graphics::BeginOffscreen() : nullptr;
    if (!frame && !Graphics::IsHeadless()) pass = nullptr;
    if (cam->clear) Graphics::FillRect({0, 0, float(Graphics::Width()), float(Graphics::Height())}, cam->backgroundColor);
    for (auto& e : s.sorted) {
      if (!s.world.Contains(e.id) || !cam->Culls(e.r->RenderNode()->Layer())) continue;
      e.r->Draw(*cam);
      ++s.lastDrawCount;
    }
    if (frame) Graphics::EndOffscreen();
    if (pass) pass->ApplyPass(frame);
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
  if (s.latchHook) App::RemoveHook(s.latchHook);
  // Before the input step: the whole frame sees one output size.
  s.latchHook = App::AddHook(FramePhase::Input, -10, [] { Graphics::LatchSize(); });
  s.renderHook = App::AddHook(FramePhase::Render, 0, [] {
    if (S().everyFrame) RenderSystem::RenderFrame();
  });
  s.presentHook = App::AddHook(FramePhase::EndOfFrame, 1000, [] {
    if (S().drawnThisFrame) Graphics::Present();
    S().drawnThisFrame = false;
  });
}

}  // namespace engine
