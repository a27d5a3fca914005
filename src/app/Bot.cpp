#include "src/app/Bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"
#include "src/app/GameDump.h"
#include "src/app/Menus.h"
#include "src/app/UiDriver.h"
#include "src/core/GameData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/HandleControl.h"
#include "src/screens/GuildCanvas.h"
#include "src/screens/ResultCanvas.h"
#include "src/screens/LoginCanvas.h"
#include "src/screens/LogoCanvas.h"
#include "src/screens/TipPop.h"

namespace {

template <class T>
T* FindInActiveScene() {
  engine::Scene& s = engine::SceneManager::Active();
  for (int i = 0; i < s.RootCount(); ++i)
    if (T* t = s.Root(i)->GetComponentInChildren<T>()) return t;
  return nullptr;
}

constexpr float POLE_GAP = 1.5f;
// An enemy this far above the player's pivot still reaches it.
constexpr float REACH = 0.3f;
// Heights (units) that must be clear of enemies before a side step lands or a jump rises, and
// below a site before the bot steps above a biter.
constexpr float SIDE_CLEARANCE = 1.0f;
constexpr float JUMP_CLEARANCE = 2.5f;
constexpr float BITER_CLEARANCE = 3.0f;
// Height above the player within which something dropping onto it is dodged.
constexpr float DROP_CLEARANCE = 3.5f;

}  // namespace

int Bot::PlayerIndex() {
  HandleControl* hc = HandleControl::Instance;
  return hc ? hc->line * 2 + (hc->isLeft ? 0 : 1) : 0;
}

int Bot::IndexOf(const EnemyEntity* e) {
  const engine::Node* n = e->GetNode();
  int pole = std::clamp(int(std::lround(n->Position().x / POLE_GAP)) + 1, 0, 2);
  return pole * 2 + (n->LossyScale().x < 0 ? 1 : 0);
}

void Bot::Press(SDL_Keycode key) {
  engine::Input::InjectKey(key, true);
  release_.push_back(key);
}

void Bot::HoldDive(bool on) {
  if (diving_ == on) return;
  diving_ = on;
  engine::Input::InjectKey(SDLK_DOWN, on);
}

bool Bot::ClickWhenReady(const void* what, engine::Button* button) {
  if (waitingFor_ != what) {
    waitingFor_ = what;
    waited_ = 0;
  }
  if (++waited_ < ANSWER_FRAMES || !button) return true;
  if (UiDriver::Click(button, button->GetNode()->Name()).empty()) waitingFor_ = nullptr;
  return true;
}

bool Bot::Answer() {
  if (TipPop* pop = TipPop::Instance; pop && pop->tipPop && pop->tipPop->IsShown() && !pop->tipPop->IsAnimating()) {
    engine::Button* pay = pop->costButton;
    bool canPay = pay && pay->GetNode()->ActiveInHierarchy() && pay->IsInteractable();
    return ClickWhenReady(pop, canPay ? pay : pop->backButton);
  }
  if (GuildCanvas* guide = GuildCanvas::Instance; guide && guide->view && guide->view->IsVisible()) {
    // The guide: each step done as it asks.
    const int i = guide->nowIndex;
    engine::Node* step = i >= 0 && i < int(guide->stepList.size()) ? guide->stepList[size_t(i)] : nullptr;
    if (!step || !step->ActiveInHierarchy() || guide->view->IsAnimating()) return true;
    if (auto* moves = step->GetComponent<Guild1>()) {
      if (cooldown_ == 0) Press(moves->finishStep1 ? SDLK_RIGHT : SDLK_LEFT), cooldown_ = ANSWER_FRAMES;
    } else if (auto* moves2 = step->GetComponent<Guild2>()) {
      if (cooldown_ == 0) Press(moves2->finishStep1 ? SDLK_DOWN : SDLK_UP), cooldown_ = ANSWER_FRAMES;
    } else if (auto* point = step->GetComponent<Guild3>()) {
      return ClickWhenReady(point, point->successButton);
    } else if (auto* items = step->GetComponent<Guild4>()) {
      return ClickWhenReady(items, items->successButton);
    }
    return true;
  }
  if (GameData::State == GameState::GameOver) {
    ResultCanvas* r = ResultCanvas::Instance;
    auto* view = r ? r->GetComponent<engine::View>() : nullptr;
    if (view && view->IsShown() && !view->IsAnimating()) return ClickWhenReady(r, r->againButton);
    return true;
  }
  if (GameData::State == GameState::Logo) {
    LogoCanvas* first = FindInActiveScene<LogoCanvas>();
    if (!first) return true;
    if (first->root1 && first->root1->ActiveInHierarchy() && first->languageList &&
        first->languageList->ChildCount() > 0)
      return ClickWhenReady(first->root1, first->languageList->Child(0)->GetComponent<engine::Button>());
    if (first->input && first->input->GetText().empty()) first->input->SetText(BOT_NAME);
    return ClickWhenReady(first, first->sureButton);
  }
  if (GameData::State == GameState::Login) {
    // The first mode the menu offers (Classic).
    if (auto* menu = FindInActiveScene<LoginCanvas>(); menu && !menu->modeButtons.empty())
      return ClickWhenReady(menu, menu->modeButtons.front());
    return true;
  }
  waitingFor_ = nullptr;
  return false;
}

void Bot::Update() {
  for (SDL_Keycode k : release_) engine::Input::InjectKey(k, false);
  release_.clear();
  if (cooldown_ > 0) --cooldown_;
  const bool playing = !Answer() && GameData::State == GameState::Game && !GameData::IsPause && GameData::Hp != 0 &&
                       HandleControl::Instance && HandleControl::Instance->playerRoot;
  if (!playing) {
    HoldDive(false);
    return;
  }
  Play();
}

void Bot::Play() {
  HandleControl* hc = HandleControl::Instance;
  const float py = hc->playerRoot->Position().y;
  const int me = PlayerIndex();
  GameDump::LiveEnemies(enemies_);

  // Whether an enemy (or only a biter) on site index `idx` lies between py + lo and py + hi.
  auto occupied = [&](int idx, float lo, float hi, bool bitersOnly) {
    for (EnemyEntity* e : enemies_) {
      if (IndexOf(e) != idx || (bitersOnly && !e->canAttack)) continue;
      float ey = e->GetNode()->Position().y;
      if (ey >= py + lo && ey <= py + hi) return true;
    }
    return false;
  };
  // A side step must not land on an enemy (a touch while not diving hurts) nor above a biter.
  auto safe = [&](int idx) {
    return idx >= 0 && idx <= 5 && !occupied(idx, -SIDE_CLEARANCE, SIDE_CLEARANCE, false) &&
           !occupied(idx, -BITER_CLEARANCE, 0, true);
  };

  // To a neighbouring site that is clear (else the inner one), once the last move has settled.
  auto stepAside = [&] {
    if (cooldown_ > 0) return;
    if (safe(me + 1)) Press(SDLK_RIGHT);
    else if (safe(me - 1)) Press(SDLK_LEFT);
    else if (me < 5) Press(SDLK_RIGHT);
    else Press(SDLK_LEFT);
    cooldown_ = MOVE_FRAMES;
  };

  // Something dropping onto us from above (a spider on its thread) hurts like a biter: step
  // aside, and strike it from above once it has passed.
  for (EnemyEntity* e : enemies_) {
    float ey = e->GetNode()->Position().y;
    if (IndexOf(e) != me || e->GetSpeed() >= 0 || ey < py - REACH || ey > py + DROP_CLEARANCE) continue;
    HoldDive(false);
    stepAside();
    return;
  }

  // The nearest enemy below on our own side of the pole.
  EnemyEntity* below = nullptr;
  for (EnemyEntity* e : enemies_) {
    float ey = e->GetNode()->Position().y;
    if (IndexOf(e) == me && ey < py + REACH && (!below || ey > below->GetNode()->Position().y)) below = e;
  }
  if (below && !below->canAttack) {
    HoldDive(true);
    return;
  }
  HoldDive(false);
  if (below) {
    // A biter climbs at us: step to a neighbouring site that is clear.
    stepAside();
    return;
  }
  // A spider hanging above us elsewhere: climb past it first, to come down on it.
  for (EnemyEntity* e : enemies_) {
    float ey = e->GetNode()->Position().y;
    if (e->GetSpeed() >= 0 || e->canAttack || ey <= py || ey > GameData::PosYMax - 1.0f) continue;
    if (cooldown_ == 0 && !occupied(me, 0, JUMP_CLEARANCE, false)) {
      Press(SDLK_UP);
      cooldown_ = MOVE_FRAMES;
    }
    return;
  }
  // Elsewhere: the closest strikable enemy below us, by sites to walk, then by height.
  EnemyEntity* target = nullptr;
  int bestSteps = 99;
  float bestY = 0;
  for (EnemyEntity* e : enemies_) {
    if (e->canAttack) continue;
    float ey = e->GetNode()->Position().y;
    if (ey >= py + REACH) continue;
    int steps = std::abs(IndexOf(e) - me);
    if (steps < bestSteps || (steps == bestSteps && ey > bestY)) {
      target = e;
      bestSteps = steps;
      bestY = ey;
    }
  }
  if (target) {
    idle_ = 0;
    int next = IndexOf(target) > me ? me + 1 : me - 1;
    if (cooldown_ == 0 && safe(next)) {
      Press(next > me ? SDLK_RIGHT : SDLK_LEFT);
      cooldown_ = MOVE_FRAMES;
    }
    return;
  }
  // Nothing to strike: climb back towards the top, unless that runs into an enemy above.
  if (++idle_ >= JUMP_FRAMES && py < GameData::PosYMax - 2.0f && !occupied(me, 0, JUMP_CLEARANCE, false)) {
    idle_ = 0;
    Press(SDLK_UP);
  }
}

void RegisterBotTypes() { engine::ComponentRegistry::Register<Bot>("Bot"); }
