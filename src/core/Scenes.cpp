/*
 * Ties the login and game scenes to the shared main camera and draws the screen effects laid over
 * the picture. Login and Game store their camera in GameData, where UIManager picks it up for a
 * canvas that has lost its own and PostVolume uses it as a fallback. Game does not draw: its
 * tweens write PostVolume's chromaticAberration, which the volume reads at its next pass. The run
 * start and run end events cancel those tweens, so no sweep carries over from one run to the next.
 */
#include "src/core/Scenes.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/ChromaticAberration.h"
#include "engine/render/Graphics.h"
#include "engine/render/ScreenTransition.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/progress/SettingData.h"

void PlayOpeningTransition() {
  engine::ScreenTransition::PlayAngular(engine::Color{1, 1, 1, 1}, GameData::loadTexture, true, true, TRANSITION_TIME);
}

void PlayClosingTransition() {
  engine::ScreenTransition::PlayAngular(engine::Color{1, 1, 1, 1}, GameData::loadTexture, false, true,
                                        TRANSITION_TIME);
}

// The camera is looked up on this same node, so the component must sit beside one for mainCamera
// to be set.
void Login::Awake() {
  GameData::State = GameState::Login;
  GameData::mainCamera = GetComponent<engine::Camera>();
}

void Login::Start() { PlayOpeningTransition(); }

void PostVolume::Fields(engine::FieldVisitor& f) {
  f("vignette", vignette);
  f("vignetteColor", vignetteColor);
  f("chromaticAberration", chromaticAberration);
}

// Registers twice, for the vignette quad and for the pass over the frame. OnDisable has to undo
// both, as the render system is handed this very object.
void PostVolume::OnEnable() {
  engine::RenderSystem::AddScreenDrawer(this);
  engine::RenderSystem::AddCameraPass(this);
}
void PostVolume::OnDisable() {
  engine::RenderSystem::RemoveScreenDrawer(this);
  engine::RenderSystem::RemoveCameraPass(this);
}

void PostVolume::ApplyPass(SDL_Texture* frame) {
  engine::DrawChromaticAberration(frame, engine::ChromaticAberrationOffset(chromaticAberration, engine::Graphics::Width()));
}

int PostVolume::DrawLayer() const { return GetNode()->Layer(); }

// The walk starts at the volume's own node, so a camera there wins over one on an ancestor.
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
  // The size checks also keep the divisions below from dividing by zero.
  if (vignette && vignette->texture && vignette->atlasWidth > 0 && vignette->atlasHeight > 0) {
    // Pixel rectangle to texture fractions: x 64 and width 128 in an atlas 512 wide give u0 =
    // 0.125 and u1 = 0.375.
    const SDL_Rect& r = vignette->rect;
    const float u0 = float(r.x) / float(vignette->atlasWidth), u1 = float(r.x + r.w) / float(vignette->atlasWidth);
    const float v0 = float(r.y) / float(vignette->atlasHeight), v1 = float(r.y + r.h) / float(vignette->atlasHeight);
    const engine::Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    const engine::Color c[4] = {vignetteColor, vignetteColor, vignetteColor, vignetteColor};
    engine::Graphics::DrawQuad(vignette->texture.get(), screen, uv, c);
  }
}

void Game::Awake() {
  Instance = this;
  GameData::mainCamera = GetComponent<engine::Camera>();
  Own(EventManager::Subscribe(GameEvent::GameStart, this, &Game::OnRunStart));
  Own(EventManager::Subscribe(GameEvent::GameOver, this, &Game::OnRunEnd));
}

void Game::Start() {
  PlayOpeningTransition();
  ChangeVFX(SettingData::Setting_VFX);
}

void Game::OnDestroy() {
  engine::Tweens::Kill(CA_TWEEN);
  engine::Tweens::Kill(CA_BACK_TWEEN);
  // A newer Game may already have taken Instance in its Awake; its pointer must stay.
  if (Instance == this) Instance = nullptr;
}

void Game::ChangeVFX(bool b) {
  if (volume) volume->SetActive(b);
}

PostVolume* Game::Volume() const { return volume ? volume->GetComponent<PostVolume>() : nullptr; }

// Sweeps between 0 and CA_INTENSITY, starting from the fixed end whatever the current value. The
// old sweep is killed first, or two tweens would write the same field.
void Game::ChangeCA(bool b) {
  PostVolume* v = Volume();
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

// Only schedules the sweep down. It has its own id, so ChangeCA can replace a running sweep
// without cancelling this wait.
void Game::ChangeCALater(float delay) {
  engine::Weak<Game> self(this);
  engine::Tweens::DelayedCall(delay, [self] {
    if (Game* g = self.Get()) g->ChangeCA(false);
  })
      .SetId(CA_BACK_TWEEN)
      .SetTarget(this);
}

// The pending call is cancelled before the volume is looked up, so it goes even when there is no
// volume.
void Game::OnRunEnd() {
  engine::Tweens::Kill(CA_BACK_TWEEN);
  PostVolume* v = Volume();
  if (!v) return;
  // From wherever it is, so a sweep already on its way down does not jump back up.
  engine::Tweens::Kill(CA_TWEEN);
  if (v->chromaticAberration <= 0) return;
  engine::Weak<PostVolume> target(v);
  // The duration is fixed, so a sweep caught halfway fades at half the usual rate.
  engine::Tweens::Value(v->chromaticAberration, 0.0f, CA_DURATION,
                        [target](float x) {
                          if (PostVolume* p = target.Get()) p->chromaticAberration = x;
                        })
      .SetId(CA_TWEEN)
      .SetTarget(v);
}

// Resets at once, without a sweep. Both kills come first, since a live tween would overwrite the
// zero.
void Game::OnRunStart() {
  engine::Tweens::Kill(CA_BACK_TWEEN);
  engine::Tweens::Kill(CA_TWEEN);
  if (PostVolume* v = Volume()) v->chromaticAberration = 0;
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

// Each string is the key its type is registered under, so renaming a class must not change it.
void RegisterSceneTypes() {
  engine::ComponentRegistry::Register<Logo>("Logo");
  engine::ComponentRegistry::Register<Login>("Login");
  engine::ComponentRegistry::Register<Game>("Game");
  engine::ComponentRegistry::Register<UIManager>("UIManager");
  engine::ComponentRegistry::Register<PostVolume>("PostVolume");
}
