/*
 * Turns a trigger contact with an enemy into a strike or a hurt, then plays the effects, sound,
 * shake and animation for it. OnTriggerEnter2D stores the enemy in PlayerData::target, and the
 * later steps read it from there instead of taking a parameter, so it has to be set before they
 * run. Both outcomes end the enemy through Dead, with false for a strike and true for a hurt, and
 * only then raise their event.
 */
#include "src/field/PlayerEntity.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/field/HandleControl.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"
#include "src/util/ScriptHelper.h"

namespace {
constexpr const char* TAG_SHAKE = "CameraShake";

bool HasState(const std::string& name) { return ScriptHelper::Contains(PlayerData::nowState, name); }

// Where a hit or hurt effect goes: beside `at`, on the side the body faces away from.
engine::Vec3 Beside(engine::Vec3 at, bool mirrored) {
  // An enemy at x = 3 gets its effect between 2.6 and 2.8 when mirrored, otherwise between 3.2 and
  // 3.4.
  float x = mirrored ? engine::Random::Float(-0.4f, -0.2f) : engine::Random::Float(0.2f, 0.4f);
  float y = engine::Random::Float(-0.1f, 0.1f);
  return at + engine::Vec3{x, y, 0};
}

// Gives null without an InstanceManager, so callers test the result before placing it.
engine::Node* TakeEffect(const char* name) {
  return InstanceManager::Instance ? InstanceManager::Instance->GetRes(ResourceType::Effect, name) : nullptr;
}

// The node whose x scale tells the facing: the control's root, else the parent, else the node
// itself, so it is never null.
engine::Node* PlayerRootOf(const engine::Node* self) {
  if (HandleControl::Instance && HandleControl::Instance->playerRoot) return HandleControl::Instance->playerRoot;
  return self->Parent() ? self->Parent() : const_cast<engine::Node*>(self);
}
}  // namespace

void PlayerEntity::Fields(engine::FieldVisitor& f) { f("ani", ani); }

void PlayerEntity::OnEnable() { Instance = this; }

// A pooled character goes with the scene it was made in; the next scene must not find it.
void PlayerEntity::OnDestroy() {
  // Another character may have taken Instance in its OnEnable; only the current holder clears it.
  if (Instance == this) Instance = nullptr;
}

void PlayerEntity::Update() {
  if (ani) ani->speed = PlayerData::globalSpeed;
}

void PlayerEntity::OnTriggerEnter2D(engine::Collider2D* other) {
  auto* enemy = other ? other->GetComponent<EnemyEntity>() : nullptr;
  if (!enemy) return;
  PlayerData::target = enemy;
  // Outside a dive and without the shine state a contact hurts at once, unless a shield is there
  // to be spent.
  if (PlayerData::ani != PlayerAni::Down && !HasState(ConstValue::STATE_SHINE)) {
    if (!HasState(ConstValue::STATE_SHIELD)) {
      Hurt();
      return;
    }
    // The shield takes this contact; the strike below still hurts on an enemy that cannot be struck.
    if (StateEntity* shield = PlayerData::GetState(ConstValue::STATE_SHIELD)) shield->Remove();
  }
  // Reached in a dive, under shine, or just after a shield was spent.
  Attack();
}

void PlayerEntity::Attack() {
  EnemyEntity* target = PlayerData::target;
  if (!target) return;
  // A canAttack enemy hurts even a diving player; only shine gets past it.
  if (!HasState(ConstValue::STATE_SHINE) && target->canAttack) {
    Hurt();
    return;
  }
  // Effects come before the event, so Attack listeners run after the target's OnHurt and Dead
  // calls.
  AttackEffect();
  EventManager::Do(GameEvent::Attack);
}

void PlayerEntity::Hurt() {
  if (HandleControl::Instance) HandleControl::Instance->ChangeIdle();
  HurtEffect();
  DoAni("Hurt");
  EventManager::Do(GameEvent::Hurt);
}

void PlayerEntity::AttackEffect() {
  EnemyEntity* target = PlayerData::target;
  if (!target) return;
  engine::Node* enemy = target->GetNode();
  if (engine::Node* hit = TakeEffect("Hit1")) {
    hit->SetPosition(Beside(enemy->Position(), enemy->LocalScale().x < 0));
    hit->SetActive(true);
  }
  if (GameControl::Instance) {
    // Louder the faster the dive: about 0.65 standing, 0.75 at the dive's start, 1 at top speed.
    float v = 1.0f - std::pow((1.0f - 0.1f * PlayerData::downSpeed) * 0.5f, 1.5f);
    if (auto sound = GameControl::Instance->AudioPlay("Effect", "Hit1", true)) sound->SetVolume(std::clamp(v, 0.0f, 1.0f));
  }
  // Behaviours such as BE_05 and BE_2X give their reward from OnHurt. HurtEffect calls Dead
  // without invoking it.
  target->OnHurt.Invoke();
  target->Dead(false);
}

void PlayerEntity::HurtEffect() {
  if (engine::Camera* cam = GameData::mainCamera) {
    // Finishes a shake still running under this tag, so two never move the camera together.
    engine::Tweens::Complete(TAG_SHAKE);
    // Heavier than a strike's shake; its length and swings stay, so it draws what it always drew.
    engine::Tweens::ShakePosition(cam->GetNode(), 0.1f, 0.22f, 50, 90, false, true).SetId(TAG_SHAKE);
  }
  if (SettingData::Setting_Shake) engine::Platform::Vibrate();

  engine::Node* root = PlayerRootOf(GetNode());
  bool facingRight = root->LocalScale().x > 0;
  engine::Vec3 at = GetNode()->Position();
  if (engine::Node* hurt = TakeEffect("Hurt")) {
    // Facing right counts as mirrored here, the reverse of the enemy's test in AttackEffect, so
    // the effect lands on the left.
    hurt->SetPosition(Beside(at, facingRight));
    hurt->SetActive(true);
  }
  if (engine::Node* bomb = TakeEffect("Bomb")) {
    bomb->SetPosition(at + engine::Vec3{facingRight ? -0.4f : 0.4f, 0, 0});
    // BombAdd is a percentage: 50 draws the bomb at 1.5 times its size.
    float k = 1.0f + 0.01f * float(StoreData::BombAdd);
    bomb->SetLocalScale({k, k, k});
    bomb->SetActive(true);
  }
  if (EnemyEntity* target = PlayerData::target) target->Dead(true);
}

void PlayerEntity::DoAni(const std::string& s) {
  if (ani) ani->SetTrigger(s);
}

void PlayerEntity::DoAni(const std::string& s, bool b) {
  if (ani) ani->SetBool(s, b);
}
