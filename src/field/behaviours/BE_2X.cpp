/*
 * Animation events switch the enemy's isMove on and off, while its OnHurt adds time to the
 * countdown.
 */
#include "src/field/behaviours/BE_2X.h"

#include "engine/render/Animator.h"
#include "src/core/GameData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"

void BE_2X::Fields(engine::FieldVisitor& f) {
  f("ani", ani);
  f("addTime", addTime);
}

void BE_2X::Attach(EnemyEntity& enemy) {
  enemy.OnHurt.AddListener([this] { Struck(); });
}

void BE_2X::Start() {
  // A non-zero listener_ means already registered, so a second Start adds nothing.
  if (!ani || listener_) return;
  listened_ = ani;
  listener_ = ani->AddEventListener([this](const std::string& name) {
    if (!entity) return;
    if (name == MOVE_BEGIN) entity->isMove = true;
    else if (name == MOVE_END) entity->isMove = false;
  });
}

void BE_2X::OnDestroy() {
  // Removal goes through the weak listened_, since the animator may be gone before this component.
  if (engine::Animator* a = listened_.Get()) a->RemoveEventListener(listener_);
  listener_ = 0;
}

void BE_2X::Struck() {
  ShowOnPlayer("Time", {0, 0, 0});
  // Through the HUD, which shows it; the countdown counts in Classic too, unseen.
  if (GameCanvas::Instance) GameCanvas::Instance->ChangeTime(addTime);
  else GameData::LastTime += float(addTime);
}
