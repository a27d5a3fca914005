/*
 * Turns strikes and hurts into a camera shake, a burst of sparks and a flash. The event handlers
 * only note what happened and LateUpdate plays it, because GameCanvas moves the combo grade on the
 * same Attack event and may do so after this component is called. Shake and flash each have a
 * clock, where -1 means idle and 0 starts it from the beginning. Reset returns all of it to rest
 * when a run starts.
 */
#include "src/field/FieldFeel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/field/ComboGrade.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/progress/SettingData.h"

namespace {
constexpr float GOLDEN = 2.39996323f;  // radians between successive shakes' directions
}

void FieldFeel::Fields(engine::FieldVisitor& f) {
  f("hurtFlash", hurtFlash);
  f("burstName", burstName);
}

void FieldFeel::Awake() {
  Instance = this;
  grades_.clear();
  for (const ComboGrade* g : engine::AssetDatabase::All<ComboGrade>()) grades_.push_back(g->lv);
  Own(EventManager::Subscribe(GameEvent::GameStart, this, &FieldFeel::Reset));
  Own(EventManager::Subscribe(GameEvent::Attack, this, &FieldFeel::OnAttack));
  Own(EventManager::Subscribe(GameEvent::Hurt, this, &FieldFeel::OnHurt));
  Reset();
}

void FieldFeel::OnDestroy() {
  if (engine::Camera* cam = GameData::MainCamera()) cam->shakeOffset = {};
  if (Instance == this) Instance = nullptr;
}

void FieldFeel::Reset() {
  burstDue_ = false;
  shakeT_ = flashT_ = -1;
  shake_ = {};
  flash_ = 0;
  if (engine::Camera* cam = GameData::MainCamera()) cam->shakeOffset = {};
  if (hurtFlash) hurtFlash->GetNode()->SetActive(false);
}

int FieldFeel::GradeIndex() const {
  if (!GameCanvas::Instance) return 0;
  return ComboGrade::IndexOf(grades_, GameCanvas::Instance->comboLv, GameData::IsComboFull);
}

void FieldFeel::OnAttack() {
  if (EnemyEntity* target = PlayerData::target) {
    // The place is stored rather than the enemy, which may have moved or gone back to the pool by
    // LateUpdate.
    burstAt_ = target->GetNode()->Position();
    burstDue_ = true;
  }
}

void FieldFeel::OnHurt() {
  flashT_ = 0;
  // The burst of a strike that hurt instead has no place.
  burstDue_ = false;
}

void FieldFeel::Burst(engine::Vec3 at, int grade) {
  if (!InstanceManager::Instance) return;
  engine::Node* burst = InstanceManager::Instance->GetRes(ResourceType::Effect, burstName);
  if (!burst) return;
  burst->SetPosition(at);
  if (auto* ps = burst->GetComponent<engine::ParticleSystem>()) {
    // A pooled effect can still carry the values of its last use, so both are set each time: grade
    // 3 gives 18 sparks at speed 3.25.
    ps->burst = BurstCount(grade);
    ps->startSpeed = BurstSpeed(grade);
    ps->Clear(false);
  }
  burst->SetActive(true);
}

void FieldFeel::LateUpdate() {
  // During a pause the clocks stand still, so a shake or flash holds its state instead of dying
  // out.
  const float dt = GameData::IsPause ? 0.0f : engine::Time::DeltaTime;
  if (burstDue_) {
    // After the strike's own frame work: the HUD has moved the grade by now.
    burstDue_ = false;
    int grade = GradeIndex();
    Burst(burstAt_, grade);
    if (SettingData::Setting_Shake) {
      shakeT_ = 0;
      // Grades 0 and 1 both give 0.05; grade 4 gives 0.05 + 3 * 0.012 = 0.086.
      shakeAmp_ = STRIKE_SHAKE + STRIKE_SHAKE_GRADE * float(std::max(grade - 1, 0));
      ++shakeCount_;
    }
  }

  shake_ = {};
  if (shakeT_ >= 0) {
    shakeT_ += dt;
    float q = std::min(shakeT_ / STRIKE_SHAKE_TIME, 1.0f);
    // A quick swing back and forth along one direction, dying out, mostly up and down (a dive's
    // impact), its slant turning from shake to shake.
    float dir = GOLDEN * float(shakeCount_);
    // Three half swings: at q = 1/6 the sine is 1 with 5/6 of the strength left, at q = 1/2 it is
    // -1 with half left, and at q = 1 the strength is 0, so the camera ends where it began without
    // a jump.
    float swing = std::sin(q * 3 * engine::PI) * (1 - q) * shakeAmp_;
    shake_ = {swing * 0.45f * std::cos(dir), swing * (0.8f + 0.2f * std::sin(dir))};
    if (q >= 1) shakeT_ = -1;
  }
  if (engine::Camera* cam = GameData::MainCamera()) cam->shakeOffset = shake_;

  flash_ = 0;
  if (flashT_ >= 0) {
    flashT_ += dt;
    float q = std::min(flashT_ / FLASH_TIME, 1.0f);
    // The fade is squared, fast at first and soft at the end: halfway through, 0.32 * 0.25 = 0.08
    // is left.
    flash_ = FLASH_ALPHA * (1 - q) * (1 - q);
    if (q >= 1) flashT_ = -1;
  }
  if (hurtFlash) {
    engine::Node* n = hurtFlash->GetNode();
    bool show = flash_ > 0;
    if (n->ActiveSelf() != show) n->SetActive(show);
    engine::Camera* cam = GameData::MainCamera();
    if (show && cam && hurtFlash->sprite) {
      // Over the whole view, wherever the camera is and whatever the window's shape.
      float h = 2 * cam->orthographicSize, w = h * cam->Aspect();
      engine::Vec2 size = hurtFlash->sprite->SizeInUnits();
      engine::Vec3 c = cam->GetNode()->Position();
      n->SetPosition({c.x, c.y, 0});
      // Dividing by the sprite's own size gives the scale that fills the view, and 1.1 adds a
      // margin: a view 10 units high and a sprite of 2 give 5.5. The lower limit keeps a sprite of
      // size 0 from dividing by zero.
      n->SetLocalScale({w / std::max(size.x, 1e-4f) * 1.1f, h / std::max(size.y, 1e-4f) * 1.1f, 1});
      hurtFlash->color.a = flash_;
    }
  }
}
