#include "src/core/Scenes.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/ScreenTransition.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "src/core/GameData.h"
#include "src/progress/SettingData.h"

void PlayOpeningTransition() {
  engine::ScreenTransition::PlayAngular(engine::Color{1, 1, 1, 1}, GameData::loadTexture, true, true, TRANSITION_TIME);
}

void PlayClosingTransition() {
  engine::ScreenTransition::PlayAngular(engine::Color{1, 1, 1, 1}, GameData::loadTexture, false, true,
                                        TRANSITION_TIME);
}

void Login::Awake() {
  GameData::State = GameState::Login;
  GameData::mainCamera = GetComponent<engine::Camera>();
}

void Login::Start() { PlayOpeningTransition(); }

void PostVolume::Fields(engine::FieldVisitor& f) {
  f("vignette", vignette);
  f("vignetteColor", vignetteColor);
  f("chromaticAberration", chromaticAberration);
  f("fringeLeft", fringeLeft);
  f("fringeRight", fringeRight);
}

void PostVolume::OnEnable() { engine::RenderSystem::AddScreenDrawer(this); }
void PostVolume::OnDisable() { engine::RenderSystem::RemoveScreenDrawer(this); }

int PostVolume::DrawLayer() const { return GetNode()->Layer(); }

engine::Camera* PostVolume::DrawCamera() const {
  // The camera above the volume, else the scene's main camera: never an overlay, which would
  // cover the user interface too.
  for (const engine::Node* n = GetNode(); n; n = n->Parent())
    if (auto* c = n->GetComponent<engine::Camera>()) return c;
  return GameData::MainCamera();
}

void PostVolume::DrawScreen(engine::Camera*) {
  const float w = float(engine::Graphics::Width()), h = float(engine::Graphics::Height());
  const engine::Vec2 screen[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  if (vignette && vignette->texture && vignette->atlasWidth > 0 && vignette->atlasHeight > 0) {
    const SDL_Rect& r = vignette->rect;
    const float u0 = float(r.x) / float(vignette->atlasWidth), u1 = float(r.x + r.w) / float(vignette->atlasWidth);
    const float v0 = float(r.y) / float(vignette->atlasHeight), v1 = float(r.y + r.h) / float(vignette->atlasHeight);
    const engine::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const engine::Color c[4] = {vignetteColor, vignetteColor, vignetteColor, vignetteColor};
    engine::Graphics::DrawQuad(vignette->texture.get(), screen, uv, c);
  }
  const float ca = std::clamp(chromaticAberration, 0.0f, 1.0f);
  if (ca <= 0) return;
  // Colour fringes pushed in from both sides, and a faint wash over the whole picture.
  const float a = std::min(1.0f, ca * 3.0f);
  const float band = w * (0.08f + ca);
  const engine::Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto withAlpha = [](engine::Color c, float alpha) {
    c.a *= alpha;
    return c;
  };
  {
    const engine::Vec2 pos[4] = {{0, 0}, {band, 0}, {band, h}, {0, h}};
    const engine::Color c[4] = {withAlpha(fringeLeft, a), withAlpha(fringeLeft, 0), withAlpha(fringeLeft, 0),
                                withAlpha(fringeLeft, a)};
    engine::Graphics::DrawQuad(nullptr, pos, uv, c);
  }
  {
    const engine::Vec2 pos[4] = {{w - band, 0}, {w, 0}, {w, h}, {w - band, h}};
    const engine::Color c[4] = {withAlpha(fringeRight, 0), withAlpha(fringeRight, a), withAlpha(fringeRight, a),
                                withAlpha(fringeRight, 0)};
    engine::Graphics::DrawQuad(nullptr, pos, uv, c);
  }
  engine::Graphics::FillRect({0, 0, w, h}, withAlpha(fringeLeft, a * 0.2f));
}

void Game::Awake() {
  Instance = this;
  GameData::mainCamera = GetComponent<engine::Camera>();
}

void Game::Start() {
  PlayOpeningTransition();
  ChangeVFX(SettingData::Setting_VFX);
}

void Game::OnDestroy() {
  engine::Tweens::Kill(CA_TWEEN);
  if (Instance == this) Instance = nullptr;
}

void Game::ChangeVFX(bool b) {
  if (volume) volume->SetActive(b);
}

void Game::ChangeCA(bool b) {
  PostVolume* v = volume ? volume->GetComponent<PostVolume>() : nullptr;
  if (!v) return;
  engine::Weak<PostVolume> target(v);
  engine::Tweens::Kill(CA_TWEEN);
  engine::Tweens::Value(b ? 0.0f : CA_INTENSITY, b ? CA_INTENSITY : 0.0f, CA_DURATION,
                        [target](float x) {
                          if (PostVolume* p = target.Get()) p->chromaticAberration = x;
                        })
      .SetId(CA_TWEEN)
      .SetTarget(v);
}

void UIManager::Fields(engine::FieldVisitor& f) { f("canvas", canvas); }

void UIManager::Awake() { Instance = this; }

void UIManager::Update() {
  // The canvas's camera reads as none once it went with its scene.
  if (canvas && !canvas->camera) canvas->camera = GameData::mainCamera;
}

void UIManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RegisterSceneTypes() {
  engine::ComponentRegistry::Register<Logo>("Logo");
  engine::ComponentRegistry::Register<Login>("Login");
  engine::ComponentRegistry::Register<Game>("Game");
  engine::ComponentRegistry::Register<UIManager>("UIManager");
  engine::ComponentRegistry::Register<PostVolume>("PostVolume");
}
