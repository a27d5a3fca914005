/*
 * Turns touches, keys and gamepad buttons into the player's side steps, jumps and dives. Each
 * frame of a running game first advances a dive in progress, then reads the bound actions, then
 * the first touch; keys and touch end in the same move methods, which update the shared player
 * state, raise the matching event and play a sound. The lane and the side within it decide where a
 * step leads, and a flag records whether a key holds the dive, so that an absent finger does not
 * end it. A late pass keeps the player inside the field after the moves, and the game start event
 * puts everything back to the middle lane.
 */
#include "src/field/HandleControl.h"

#include <algorithm>

#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/field/PlayerEntity.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"

namespace {
constexpr const char* TAG_UP = "UP";    // the jump in progress
constexpr const char* TAG_IDLE = "HC";  // the return to Idle after a dive
// Lane spacing and jump height share one constant, so changing UPMOVE changes both.
constexpr float LANE = ConstValue::UPMOVE;
constexpr float JUMP_TIME = 0.25f;
constexpr float EDGE = 0.5f;  // the player keeps this far inside the field's top and bottom
constexpr float MARKER_UP = 0.2f;
constexpr float TRAIL_SIDE = 0.2f, TRAIL_UP = 0.4f;
constexpr float TRAIL_SHOW_DELAY = 0.01f;
constexpr float TRAIL_FADE = 0.5f;

void Play(engine::SoundData* sound) {
  if (sound && GameControl::Instance) GameControl::Instance->AudioPlay(*sound, true);
}

engine::Animator* PlayerAnimator() { return PlayerEntity::Instance ? PlayerEntity::Instance->ani : nullptr; }

}  // namespace

void HandleControl::Fields(engine::FieldVisitor& f) {
  f("playerRoot", playerRoot);
  f("touchEffect", touchEffect);
  f("stepSound", stepSound);
  f("upSound", upSound);
  f("downSound", downSound);
  f("trailRoot", trailRoot);
}

void HandleControl::Awake() {
  Instance = this;
  // Init runs on every game start rather than once, so it has to undo whatever the last run left
  // behind.
  Own(EventManager::Subscribe(GameEvent::GameStart, this, &HandleControl::Init));
}

void HandleControl::OnDestroy() {
  // Cleared only if it still points here, so that destroying an old instance does not wipe out a
  // newer one.
  if (Instance == this) Instance = nullptr;
}

void HandleControl::Init() {
  // A dive the last run ended in goes with its trail.
  if (isDown) ChangeIdle();
  // Has to follow ChangeIdle, which has just scheduled a delayed return to Idle; Idle is set
  // directly below instead.
  engine::Tweens::Kill(TAG_IDLE);
  if (touchEffect) touchEffect->SetActive(false);
  if (playerRoot) {
    playerRoot->SetLocalPosition(engine::Vec3::Zero());
    playerRoot->SetLocalScale(engine::Vec3::One());
  }
  // Middle lane, left side: RefreshLine would give the same site, 2 * 1 + 2 = 4, and the same
  // unmirrored scale.
  isLeft = true;
  line = 1;
  PlayerData::site = 4;
  PlayerData::ani = PlayerAni::Idle;
  keyDive = false;
  RefreshTrail();
}

void HandleControl::Update() {
  if (GameData::IsPause || GameData::Hp == 0) {
    if (touchEffect && touchEffect->ActiveSelf()) touchEffect->SetActive(false);
    return;
  }
  // The dive step comes before the input, so a dive started in this frame first moves in the next
  // one.
  if (isDown) DoDown();
  Keys();
  Control();
}

void HandleControl::LateUpdate() {
  if (GameData::IsPause || !playerRoot) return;
  engine::Vec3 p = playerRoot->Position();
  // With a field from -5 to 5 the player stays within -4.5 and 4.5, which also cuts off a jump
  // aimed higher. The inner max keeps the upper bound from falling below the lower one in a field
  // less than 1 unit high, where std::clamp would be undefined.
  float y = std::clamp(p.y, GameData::PosYMin + EDGE, std::max(GameData::PosYMin + EDGE, GameData::PosYMax - EDGE));
  if (y != p.y) playerRoot->SetPosition({p.x, y, p.z});
}

void HandleControl::Keys() {
  // The player's keys and the gamepad, through the actions the settings bind.
  using engine::InputMap;
  if (InputMap::JustPressed("left")) DoLeft();
  if (InputMap::JustPressed("right")) DoRight();
  if (InputMap::JustPressed("jump")) DoUp();
  if (InputMap::JustPressed("dive")) {
    // Set in the same frame as the dive, because Control runs right after and ends a dive that has
    // neither a touch nor this flag.
    keyDive = true;
    ChangeDown();
  }
  // The key dive lasts while the key (or button) is held, as a finger would.
  if (keyDive && !InputMap::Held("dive")) {
    keyDive = false;
    if (isDown) ChangeIdle();
  }
}

// Each lane has a left and a right side, and a step crosses one side at a time. From the start
// (lane 1, left, site 4) the first step leads to lane 0, right (site 1), the second to lane 0,
// left (site 2), and a third does nothing: no event, no sound.
void HandleControl::DoLeft() {
  bool moved = false;
  if (isLeft) {
    if (line > 0) {
      line -= 1;
      isLeft = false;
      moved = true;
    }
  } else {
    isLeft = true;
    moved = true;
  }
  if (!moved) return;
  // A step cuts a running jump short; RefreshLine keeps the height reached so far.
  engine::Tweens::Kill(TAG_UP);
  RefreshLine();
  EventManager::Do(GameEvent::Left);
  Play(stepSound);
}

// Mirror of DoLeft: from lane 1, left, the steps lead to sites 3, 6 and 5, where the field ends.
void HandleControl::DoRight() {
  bool moved = false;
  if (isLeft) {
    isLeft = false;
    moved = true;
  } else if (line < 2) {
    line += 1;
    isLeft = true;
    moved = true;
  }
  if (!moved) return;
  engine::Tweens::Kill(TAG_UP);
  RefreshLine();
  EventManager::Do(GameEvent::Right);
  Play(stepSound);
}

void HandleControl::RefreshLine() {
  // Left sides get even numbers and right sides odd ones, so from left to right across the field
  // the sites read 2, 1, 4, 3, 6, 5.
  PlayerData::site = isLeft ? 2 * line + 2 : 2 * line + 1;
  if (!playerRoot) return;
  engine::Vec3 p = playerRoot->Position();
  playerRoot->SetPosition({float(line - 1) * LANE, p.y, p.z});
  // The sign of the x scale also tells RefreshTrail which side the trail belongs on.
  playerRoot->SetLocalScale({isLeft ? 1.0f : -1.0f, 1, 1});
}

void HandleControl::DoUp() {
  if (auto* ani = PlayerAnimator()) ani->SetTrigger("Up");
  engine::Tweens::Kill(TAG_UP);
  if (playerRoot) {
    // Measured from the current height, so a jump during a jump adds a full UPMOVE to what was
    // reached. The old tween is killed first, or both would pull at y. At globalSpeed 2 the rise
    // takes 0.125 s.
    float to = playerRoot->Position().y + ConstValue::UPMOVE;
    engine::Tweens::MoveY(playerRoot, to, JUMP_TIME / PlayerData::globalSpeed).SetId(TAG_UP);
  }
  EventManager::Do(GameEvent::Up);
  Play(upSound);
}

void HandleControl::ChangeDown() {
  CreateTrail();
  // A dive that ended a moment ago may still have its return to Idle pending, which would switch
  // PlayerData::ani to Idle in the middle of this one.
  engine::Tweens::Kill(TAG_IDLE);
  isDown = true;
  PlayerData::downSpeed = ConstValue::DOWNSPEED;
  if (auto* ani = PlayerAnimator()) ani->SetBool("Down", true);
  PlayerData::ani = PlayerAni::Down;
  EventManager::Do(GameEvent::Down);
  Play(downSound);
}

void HandleControl::ChangeIdle() {
  RecycleTrail();
  // The descent stops at once, as Update calls DoDown only while this is set; PlayerData::ani
  // stays Down until the delayed call below.
  isDown = false;
  PlayerData::downSpeed = ConstValue::DOWNSPEED;
  if (auto* ani = PlayerAnimator()) ani->SetBool("Down", false);
  // The player still strikes for a moment after the dive.
  engine::Tweens::DelayedCall(ConstValue::DOWNGOD, [] { PlayerData::ani = PlayerAni::Idle; })
      .SetId(TAG_IDLE)
      .SetTarget(this);
}

void HandleControl::DoDown() {
  RefreshTrail();
  // The speed rises before the step, so a dive's first step already runs at DOWNSPEED plus one
  // DOWNSPEEDDELTA, within the maximum.
  PlayerData::downSpeed =
      std::clamp(PlayerData::downSpeed + ConstValue::DOWNSPEEDDELTA, 0.0f, ConstValue::DOWNSPEEDMAX);
  if (playerRoot)
    playerRoot->Translate({0, -PlayerData::downSpeed * PlayerData::globalSpeed * engine::Time::DeltaTime, 0}, false);
}

void HandleControl::CreateTrail() {
  // A dive started again while one runs (a key and a finger) keeps one trail.
  RecycleTrail();
  if (StoreData::Trail.empty() || !InstanceManager::Instance) return;
  engine::Node* trail = InstanceManager::Instance->GetRes(ResourceType::Effect, StoreData::Trail);
  if (!trail) return;
  nowTrail = trail;
  trail->SetParent(trailRoot, false);
  trail->SetLocalPosition(engine::Vec3::Zero());
  if (auto* ps = trail->GetComponentInChildren<engine::ParticleSystem>(true)) ps->Stop(true);
  // Shown a moment later, so the emitter does not draw a streak from where it was last used.
  engine::Weak<engine::Node> weak(trail);
  engine::Tweens::DelayedCall(TRAIL_SHOW_DELAY, [weak] {
    engine::Node* n = weak.Get();
    if (!n) return;
    n->SetActive(true);
    if (auto* ps = n->GetComponentInChildren<engine::ParticleSystem>(true)) ps->Play(true);
  })
      .SetUpdate(true)
      .SetTarget(trail);
}

void HandleControl::RecycleTrail() {
  if (!nowTrail) return;
  engine::Node* trail = nowTrail;
  nowTrail = nullptr;
  // Detached with its world position kept, so the trail stays where the dive ended instead of
  // following the player.
  trail->SetParent(nullptr, true);
  // No new particles once it is left behind; the live ones fade where they are.
  if (auto* ps = trail->GetComponentInChildren<engine::ParticleSystem>(true)) ps->Stop(true);
  if (InstanceManager::Instance) InstanceManager::Instance->Recycle(trail, TRAIL_FADE);
}

void HandleControl::RefreshTrail() {
  if (!trailRoot || !playerRoot) return;
  // The trail sits opposite to the scale's sign: 0.2 to the left at a positive x scale, 0.2 to the
  // right when mirrored.
  float side = playerRoot->LocalScale().x > 0 ? -TRAIL_SIDE : TRAIL_SIDE;
  trailRoot->SetPosition(playerRoot->Position() + engine::Vec3{side, TRAIL_UP, 0});
}

void HandleControl::Control() {
  using engine::Input;
  int count = Input::TouchCount();
  if (count == 0) {
    // Checked before the control setting, so a dive that no key holds ends without a touch
    // whichever controls are chosen.
    if (isDown && !keyDive) ChangeIdle();
    return;
  }
  if (SettingData::Setting_Handle != 1) return;
  engine::Touch t = Input::GetTouch(0);
  switch (t.phase) {
    case engine::TouchPhase::Began:
      isMove = false;
      // A new touch ends any dive, the key's too: the touch holds the dive from now on.
      if (isDown) ChangeIdle();
      keyDive = false;
      // Decided once, when the touch begins: a touch that starts with a UI element selected moves
      // the marker but triggers no step, jump or dive until the next touch.
      inUI = engine::EventSystem::CurrentSelected() != nullptr;
      PlaceMarker(t.position);
      break;
    case engine::TouchPhase::Moved: {
      PlaceMarker(t.position);
      if (isMove || inUI) break;
      // Higher sensitivity shortens the swipe needed: 0 gives MOVEXJUDGE + 4, 0.5 gives MOVEXJUDGE
      // and 1 gives MOVEXJUDGE - 4.
      float judge = MOVEXJUDGE + 4 - 8 * SettingData::Setting_Sensitivity;
      engine::Vec2 d = t.deltaPosition;
      // Down is tested first and needs only 0.8 of the distance, so a slanted swipe tends to dive:
      // with judge 10, a movement of (-12, -9) dives rather than stepping left. isMove then allows
      // no second gesture in this touch.
      if (d.y < -0.8f * judge) {
        isMove = true;
        ChangeDown();
      } else if (d.x > judge) {
        isMove = true;
        DoRight();
      } else if (d.x < -judge) {
        isMove = true;
        DoLeft();
      }
      break;
    }
    case engine::TouchPhase::Ended:
      if (touchEffect) touchEffect->SetActive(false);
      if (inUI) break;
      if (isDown) {
        ChangeIdle();
      } else if (!isMove) {
        DoUp();
      }
      break;
    default:
      break;
  }
}

// Moves this component's own node to just above the finger. Without a camera the node keeps its
// place, but the effect is still shown.
void HandleControl::PlaceMarker(engine::Vec2 screen) {
  if (engine::Camera* cam = GameData::MainCamera()) {
    engine::Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    GetNode()->SetPosition({w.x, w.y + MARKER_UP, 0});
  }
  if (touchEffect) touchEffect->SetActive(true);
}
