#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSystem.h"

namespace engine {
class Camera;
class Canvas;
class Sprite;
}  // namespace engine

// The scripts that mark each scene and open it.

// Marks the first-start scene; nothing more.
class Logo : public engine::Component {};

// The menu scene: the state moves to Login, its camera becomes the main camera, and the scene
// opens behind the angular wipe.
class Login : public engine::Component {
 public:
  void Awake() override;
  void Start() override;
};

// The scene's post effects on its camera: a vignette over the field, and a chromatic aberration
// of the field's picture (red and blue pulled apart) whose strength a hit effect animates. Both
// apply to the world only, under the user interface.
class PostVolume : public engine::Component, public engine::ScreenDrawer, public engine::CameraPass {
 public:
  engine::Sprite* vignette = nullptr;
  engine::Color vignetteColor{1, 1, 1, 1};
  float chromaticAberration = 0;  // 0..1; 0 draws the world straight to the screen

  void Fields(engine::FieldVisitor& f) override;
  void OnEnable() override;
  void OnDisable() override;

  int DrawOrder() const override { return DRAW_ORDER; }
  int DrawLayer() const override;
  engine::Camera* DrawCamera() const override;
  void DrawScreen(engine::Camera* camera) override;

  engine::Camera* PassCamera() const override { return DrawCamera(); }
  bool PassActive() const override { return chromaticAberration > 0; }
  void ApplyPass(SDL_Texture* frame) override;

  // Before every canvas drawn over the same camera.
  static constexpr int DRAW_ORDER = -1000;
};

// The game scene: its camera becomes the main camera, the scene opens behind the angular wipe,
// and the post effects follow the visual-effects setting.
class Game : public engine::Component {
 public:
  static inline Game* Instance = nullptr;
  engine::Node* volume = nullptr;  // the node carrying the PostVolume

  void Fields(engine::FieldVisitor& f) override { f("volume", volume); }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Post effects on or off (the settings screen).
  void ChangeVFX(bool b);
  // The aberration rises to 0.2 (true) or falls back to 0 (false) over 0.5 s of game time.
  void ChangeCA(bool b);
  // ChangeCA(false) after `delay` seconds of game time. Each call schedules its own sweep back;
  // none is cancelled by a later one. A run's end sweeps back at once and a run's start clears
  // the aberration, so nothing of one run shows in the next.
  void ChangeCALater(float delay);

  static constexpr float CA_INTENSITY = 0.2f;
  static constexpr float CA_DURATION = 0.5f;
  static constexpr const char* CA_TWEEN = "Game.CA";
  static constexpr const char* CA_BACK_TWEEN = "Game.CABack";

 private:
  void OnRunStart();
  void OnRunEnd();
  PostVolume* Volume() const;
};

// Keeps a screen canvas drawn by the current scene's camera: a canvas whose camera went away with
// its scene picks up the new main camera.
class UIManager : public engine::Component {
 public:
  static inline UIManager* Instance = nullptr;
  engine::Weak<engine::Canvas> canvas;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

// The opening of a scene: the white angular wipe with the transition picture, played backwards
// on real time.
void PlayOpeningTransition();
// The closing of a scene: the same wipe forwards, leaving the screen covered.
void PlayClosingTransition();
inline constexpr float TRANSITION_TIME = 0.5f;

// Registers Logo, Login, Game, UIManager and PostVolume by name for the data loader.
void RegisterSceneTypes();
