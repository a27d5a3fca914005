#include "src/core/PlayControl.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/View.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayerData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/field/Levels.h"
#include "src/progress/RankData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/progress/StoreData.h"
#include "src/screens/TipPop.h"
#include "src/services/SDKManager.h"
#include "src/services/ServiceConfig.h"
#include "src/util/GameTool.h"

namespace {

const engine::RegisteredReset reset{[] { PlayControl::saveTexture.reset(); }};

// Texts of the two offers.
constexpr int TEXT_SUPPORT_TITLE = 40;
constexpr int TEXT_SUPPORT_ABOUT = 41;
constexpr int TEXT_REVIVE_TITLE = 9;
constexpr int TEXT_REVIVE_ABOUT = 10;

constexpr int UI_LAYER_BIT = 1 << 5;

// The pop-up dialog is up (an offer waits for its answer).
bool OfferUp() {
  const TipPop* pop = TipPop::Instance;
  return pop && pop->tipPop && pop->tipPop->IsShown();
}

// No advert gateway in this build of the scene counts as no video ready.
bool VideoReady() { return SDKManager::Instance && SDKManager::Instance->IsReadyAD(); }

InstanceManager* Pool() {
  if (!InstanceManager::Instance) engine::Log::Error("PlayControl: no object pool is running");
  return InstanceManager::Instance;
}

// Replaces every occurrence of `secret` in `text`, so that a server page echoing the request
// cannot put a write code into the log.
std::string Scrub(std::string text, std::string secret) {
  while (!secret.empty() && secret.back() == '/') secret.pop_back();
  if (secret.empty()) return text;
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "(hidden)");
  return text;
}

}  // namespace

void PlayControl::Fields(engine::FieldVisitor& f) {
  f("enemyRoot", enemyRoot);
  f("enemyBornPos", enemyBornPos);
  f("playerRoot", playerRoot);
  f("levelRoot", levelRoot);
  f("mapRoot", mapRoot);
  f("aroundRoot", aroundRoot);
}

void PlayControl::Awake() {
  Instance = this;
  skillAD.clear();
  for (auto& c : GetNode()->Components())
    if (auto* skill = dynamic_cast<SkillInterface*>(c.get())) skillAD.push_back(skill);
  GameData::IsPause = true;
  Own(EventManager::Subscribe(GameEvent::Hurt, this, &PlayControl::HurtJudge));
  GameData::SitePos.clear();
  for (engine::Node* p : enemyBornPos)
    GameData::SitePos.push_back(p ? p->Position().XY() : engine::Vec2{});
  fixedDeltaTime = engine::Time::FixedDeltaTime;
}

void PlayControl::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Run start

void PlayControl::GameStart(bool again) {
  CreateMap();
  CreatePlayer();
  GameData::State = GameState::Game;
  isBegin = false;
  videoShine_ = false;
  GameData::InitData();
  GameData::IsPause = false;
  // The HUD sets the field's extent among these listeners; the enemy root follows it.
  EventManager::Do(GameEvent::GameStart);
  if (enemyRoot) enemyRoot->SetPosition({0, GameData::PosYMin - 1, 0});
  bool guild = false;
  SaveManager::Load(SaveKey::Guild(), guild);
  const bool showGuild = GameData::Mode == GameMode::Classic && !guild;
  engine::Weak<PlayControl> self(this);
  engine::Tweens::DelayedCall(again ? 1.0f : 0.5f, [self, showGuild] {
    PlayControl* pc = self.Get();
    if (!pc) return;
    if (showGuild) pc->OpenGuild();
    else pc->LevelBegin();
  }).SetTarget(this);
}

void PlayControl::OpenGuild() {
  // The tutorial listens for this event by name; it stores the flag and begins the level when it
  // closes.
  if (engine::UiEvents::ListenerCount(GUILD_EVENT) > 0) {
    engine::UiEvents::Send(GUILD_EVENT);
    return;
  }
  // No tutorial in the scene: the first run counts as taught, and the run takes the ordinary
  // way, with the support offer, so the next run does not come here again.
  SaveManager::Save(SaveKey::Guild(), true);
  LevelBegin();
}

void PlayControl::LevelBegin() {
  if (!VideoReady() && StoreData::Diamond < ConstValue::REVIVE_COST) {
    LevelBeginSure();
    return;
  }
  TipPop* pop = TipPop::Instance;
  if (!pop) {
    engine::Log::Error("PlayControl: no pop-up dialog in the scene; the level begins without the offer");
    LevelBeginSure();
    return;
  }
  Pause(true, true);
  pop->Open(GameTool::GetLanguage(TEXT_SUPPORT_TITLE), GameTool::GetLanguage(TEXT_SUPPORT_ABOUT),
            ConstValue::SPRITE_LOOT);
  engine::Weak<PlayControl> self(this);
  pop->AddFree([self] {
    PlayControl* pc = self.Get();
    if (!pc || !SDKManager::Instance) return;
    pc->GameSpeed(1);
    SDKManager::Instance->ShowAD(ADTiming::Support, [self](bool) {
      PlayControl* pc = self.Get();
      if (!pc) return;
      pc->GameSpeed(0);
      pc->LevelBeginSure();
      pc->TriggerRandomSkill();
      engine::UiNavigation::Back();
    }, [self] {
      // Closed early or failed: the run stands still behind the offer again.
      PlayControl* pc = self.Get();
      if (pc && OfferUp()) pc->GameSpeed(0);
    });
  });
  pop->AddCost(ConstValue::REVIVE_COST, [self] {
    PlayControl* pc = self.Get();
    if (!pc) return;
    StoreData::ChangeDiamond(-ConstValue::REVIVE_COST);
    pc->LevelBeginSure();
    pc->TriggerRandomSkill();
  });
  pop->AddBack([self] {
    if (PlayControl* pc = self.Get()) pc->LevelBeginSure();
  });
  // Set after Open, which clears it; runs whichever button closed the dialog.
  if (GameData::Mode == GameMode::Timed) {
    pop->CloseEvent = [self] {
      if (!self) return;
      if (GameCanvas::Instance) GameCanvas::Instance->ShowMask(nullptr);
      else self->Pause(false, true);
    };
  } else {
    pop->CloseEvent = [self] {
      if (PlayControl* pc = self.Get()) pc->Pause(false, true);
    };
  }
}

void PlayControl::TriggerRandomSkill() {
  if (skillAD.empty()) return;
  skillAD[size_t(engine::Random::Int(0, int(skillAD.size()) - 1))]->OnTrigger();
}

void PlayControl::LevelBeginSure() {
  const bool shown = GameCanvas::Instance && GameCanvas::Instance->ShowTask();
  engine::Weak<PlayControl> self(this);
  engine::Tweens::DelayedCall(shown ? 2.0f : 0.0f, [self] {
    if (PlayControl* pc = self.Get()) pc->BeginLevel();
  })
      .SetUpdate(true)
      .SetTarget(this);
}

void PlayControl::BeginLevel() {
  isBegin = true;
  LevelEntity* level = ModeLevel();
  runningLevel_ = level;
  if (level) level->Begin();
}

LevelEntity* PlayControl::ModeLevel() const {
  engine::Node* root = levelRoot ? levelRoot->FindChild(ToString(GameData::Mode)) : nullptr;
  LevelEntity* level = root ? root->GetComponent<LevelEntity>() : nullptr;
  if (!level) engine::Log::Error("PlayControl: the level root has no \"%s\" level", ToString(GameData::Mode));
  return level;
}

// ---------------------------------------------------------------------------------------------
// Clock, hurts and speed

void PlayControl::FixedUpdate() {
  if (GameData::IsPause || !isBegin) return;
  // The step length follows the time scale, so the run clock is scaled game time.
  const float step = engine::Time::FixedDeltaTime;
  GameData::Time += step;
  if (GameData::Mode != GameMode::Timed) return;
  if (!GameData::IsComboFull) GameData::LastTime -= step;
  if (GameData::LastTime <= 0) GameOver();
}

void PlayControl::HurtJudge() {
  if (GameData::IsPause) return;
  if (GameData::Mode == GameMode::Timed) {
    ChangeTime(GameData::hurtAddTime);
    GameData::hurtAddTime *= 2;
    if (GameData::LastTime <= 0) GameOver();
    return;
  }
  GameData::Hp -= 1;
  EventManager::Do(GameEvent::HP);
  if (GameData::Hp <= 0) GameOver();
}

void PlayControl::ChangeTime(int v) {
  if (GameCanvas::Instance) GameCanvas::Instance->ChangeTime(v);
  else GameData::LastTime += float(v);  // no HUD to show it: the countdown still moves
}

void PlayControl::Pause(bool b, bool scale) {
  GameData::IsPause = b;
  if (scale) GameSpeed(b ? 0.0f : 1.0f);
}

void PlayControl::GameSpeed(float v) {
  engine::Time::TimeScale = v;
  // Fixed steps keep their real-time rate at every speed; at 0 none run.
  engine::Time::FixedDeltaTime = fixedDeltaTime * engine::Time::TimeScale;
}

// ---------------------------------------------------------------------------------------------
// Placing things

void PlayControl::CreateMap() {
  if (!mapRoot) return;
  for (int i = 0; i < mapRoot->ChildCount(); ++i) mapRoot->Child(i)->SetActive(false);
  for (int i = 0; i < mapRoot->ChildCount(); ++i)
    if (mapRoot->Child(i)->Name() == StoreData::Map) mapRoot->Child(i)->SetActive(true);
}

void PlayControl::CreatePlayer() {
  InstanceManager* pool = Pool();
  if (!pool || !playerRoot) return;
  if (playerRoot->ChildCount() > 0) pool->Recycle(playerRoot->Child(0), 0);
  engine::Node* player = pool->GetRes(ResourceType::Player, StoreData::Role);
  if (!player) return;
  player->SetActive(true);
  player->SetParent(playerRoot, false);
  player->SetLocalPosition({0, 0, 0});
  player->SetLocalEuler({0, 0, 0});
  player->SetLocalScale({1, 1, 1});
}

void PlayControl::CreateEnemy(const std::string& name, float speed, int site, float downOffset) {
  const int b = (site - 1) / 2;
  if (site < 1 || b >= int(enemyBornPos.size()) || !enemyBornPos[size_t(b)]) {
    engine::Log::Error("PlayControl: site %d has no birth point (%d authored)", site, int(enemyBornPos.size()));
    return;
  }
  InstanceManager* pool = Pool();
  engine::Node* enemy = pool ? pool->GetRes(ResourceType::Enemy, name) : nullptr;
  if (!enemy) return;
  enemy->SetActive(true);
  enemy->SetParent(enemyBornPos[size_t(b)], true);
  enemy->SetLocalPosition({0, -downOffset, 0});
  const bool odd = site % 2 == 1;
  engine::Vec3 scale = enemy->LocalScale();
  scale.x = odd ? -std::fabs(scale.x) : std::fabs(scale.x);
  enemy->SetLocalScale(scale);
  if (auto* entity = enemy->GetComponent<EnemyEntity>()) entity->Init(b, odd, speed);
}

void PlayControl::CreateEnemy(const std::vector<std::string>& names, float speed, int site, float interval) {
  for (size_t i = 0; i < names.size(); ++i) CreateEnemy(names[i], speed, site, float(i) * interval);
}

engine::Node* PlayControl::CreateAroundEffect(const std::string& name, float dis) {
  return PlaceEffect(name, aroundRoot, {dis, 0, 0});
}

engine::Node* PlayControl::CreateFollowEffect(const std::string& name) {
  return PlaceEffect(name, playerRoot, {-0.45f, 0, 0});
}

engine::Node* PlayControl::PlaceEffect(const std::string& name, engine::Node* parent, engine::Vec3 local) {
  InstanceManager* pool = Pool();
  engine::Node* effect = pool ? pool->GetRes(ResourceType::Effect, name) : nullptr;
  if (!effect) return nullptr;
  if (parent) effect->SetParent(parent, true);
  effect->SetLocalPosition(local);
  effect->SetActive(true);
  return effect;
}

// ---------------------------------------------------------------------------------------------
// Run end

void PlayControl::GameOver() {
  StartRoutine(ScreenShot());
  GameData::IsPause = true;
  TipPop* pop = TipPop::Instance;
  if (PlayerData::revive || (!VideoReady() && StoreData::Diamond < ConstValue::REVIVE_COST)) {
    GameOverSure();
    return;
  }
  if (!pop) {
    engine::Log::Error("PlayControl: no pop-up dialog in the scene; the run ends without the revive offer");
    GameOverSure();
    return;
  }
  Pause(true, true);
  PlayerData::revive = true;
  pop->Open(GameTool::GetLanguage(TEXT_REVIVE_TITLE), GameTool::GetLanguage(TEXT_REVIVE_ABOUT),
            GameData::Mode == GameMode::Timed ? ConstValue::SPRITE_TIME : ConstValue::SPRITE_LIFE);
  engine::Weak<PlayControl> self(this);
  pop->AddFree([self] {
    PlayControl* pc = self.Get();
    if (!pc || !SDKManager::Instance) return;
    pc->GameSpeed(1);
    // Shining while the video plays: a contact meanwhile strikes instead of hurting. One shine
    // however often the button is pressed.
    if (!pc->videoShine_) PlayerData::nowState.push_back(ConstValue::STATE_SHINE);
    pc->videoShine_ = true;
    SDKManager::Instance->ShowAD(ADTiming::Revive, [self](bool) {
      PlayControl* pc = self.Get();
      if (!pc) return;
      pc->EndVideoShine();
      pc->GameSpeed(0);
      pc->Revive();
      // The dialog closes before the resume countdown starts: the countdown holds the back action.
      engine::UiNavigation::Back();
      pc->ShowResumeMask();
    }, [self] {
      // Closed early or failed: no shine is left, and the run stands still behind the offer again.
      PlayControl* pc = self.Get();
      if (!pc || !OfferUp()) return;
      pc->EndVideoShine();
      pc->GameSpeed(0);
    });
  });
  pop->AddCost(ConstValue::REVIVE_COST, [self] {
    PlayControl* pc = self.Get();
    if (!pc) return;
    // Whatever shine a video left on goes: the revived run is not untouchable.
    pc->EndVideoShine();
    StoreData::ChangeDiamond(-ConstValue::REVIVE_COST);
    pc->Revive();
    pc->ShowResumeMask();
  });
  pop->AddBack([self] {
    PlayControl* pc = self.Get();
    if (!pc) return;
    pc->EndVideoShine();
    pc->GameOverSure();
  });
}

void PlayControl::EndVideoShine() {
  if (!videoShine_) return;
  videoShine_ = false;
  auto& states = PlayerData::nowState;
  for (auto it = states.begin(); it != states.end(); ++it)
    if (*it == ConstValue::STATE_SHINE) {
      states.erase(it);
      break;
    }
}

void PlayControl::ShowResumeMask() {
  if (GameCanvas::Instance) GameCanvas::Instance->ShowMask(nullptr);
  else Pause(false, true);
}

void PlayControl::Revive() {
  if (GameData::Mode == GameMode::Timed) {
    GameData::LastTime = 0;
    ChangeTime(ConstValue::REVIVE_TIME);
    return;
  }
  GameData::Hp = ConstValue::REVIVE_HP;
  EventManager::Do(GameEvent::HP);
}

void PlayControl::GameOverSure() {
  // Every record of the run holds the score the player sees: the open chain is banked first,
  // whichever hurt listener ran before this one, and a time-out banks it too.
  if (GameCanvas::Instance) GameCanvas::Instance->RemoveCombo();
  GameData::IsOver = true;
  EventManager::Do(GameEvent::GameOver);
  if (LevelEntity* level = runningLevel_.Get()) level->End();
  if (GameData::OverScore()) {
    GameData::BestScore = GameData::Score;
    SaveManager::Save(SaveKey::BestScore(), int(GameData::Score));
  }
  if (GameData::OverTime()) {
    GameData::LongTime = GameData::Time;
    SaveManager::Save(SaveKey::LongTime(), GameData::Time);
  }
  SaveManager::SaveAdd(SaveKey::PlayCount(), 1);
  if (GameData::Score != 0) {
    RankData::AddRank(StoreData::Role, GameData::Score, GameData::Mode, GameData::Time);
    // Not owned: the upload finishes (and reports a failure) even if the scene goes meanwhile.
    engine::Routines::Start(UpdateScore());
  }
  if (!SaveManager::SaveAsset()) engine::Log::Error("PlayControl: the save file could not be written");

  if (GameData::Mode == GameMode::Timed) {
    GameSpeed(1);
    if (GameCanvas::Instance) GameCanvas::Instance->ShowTimeEnd();
    engine::Tweens::DelayedCall(3.0f, [] { engine::UiEvents::Send(RESULT_EVENT); }).SetUpdate(true).SetTarget(this);
    return;
  }
  // Classic: a second of slow motion, then the result screen, then normal speed again.
  engine::Weak<PlayControl> self(this);
  engine::Tweens::Value(0.5f, 0.2f, 1.0f,
                        [self](float v) {
                          if (PlayControl* pc = self.Get()) pc->GameSpeed(v);
                        })
      .SetUpdate(true)
      .SetTarget(this)
      .OnComplete([self] {
        engine::UiEvents::Send(RESULT_EVENT);
        PlayControl* pc = self.Get();
        if (!pc) return;
        engine::Tweens::DelayedCall(0.2f, [self] {
          if (PlayControl* pc = self.Get()) pc->GameSpeed(1);
        })
            .SetUpdate(true)
            .SetTarget(pc);
      });
}

engine::Routine PlayControl::ScreenShot() {
  // The next frame is drawn without the user interface and kept for sharing.
  engine::Weak<engine::Camera> camera(GameData::mainCamera);
  if (camera) camera->cullingMask &= ~UI_LAYER_BIT;
  co_await engine::WaitForEndOfFrame{};
  if (engine::Graphics::IsReady())
    if (SDL_Surface* shot = engine::Graphics::Capture()) saveTexture = std::shared_ptr<SDL_Surface>(shot, SDL_FreeSurface);
  if (camera) camera->cullingMask |= UI_LAYER_BIT;
}

engine::Routine PlayControl::UpdateScore() {
  // The values of this moment: the routine runs up to its first wait at once.
  const GameMode mode = GameData::Mode;
  const std::string url = RankData::GetAddUrl(StoreData::Role, GameData::Score, mode, GameData::Time);
  engine::HttpOptions options;
  options.LogFailures = false;  // reported below, with the reply but never the address
  auto request = engine::Http::Get(url, options);
  co_await engine::WaitForHttp{request};
  if (request->Ok()) co_return;
  const ServiceSettings& s = ServiceConfig::Get();
  const std::string& code = mode == GameMode::Timed ? s.LB_TIMED_PRIVATE : s.LB_CLASSIC_PRIVATE;
  const std::string what = request->Status() != 0 ? "status " + std::to_string(request->Status()) : request->ErrorText();
  // The reply may echo the path, and with it the write code: only a sanitised excerpt is logged.
  engine::Log::Warning("PlayControl: score upload to %s failed (%s): %s", request->Origin().c_str(),
                       engine::Http::LogExcerpt(Scrub(what, code)).c_str(),
                       engine::Http::LogExcerpt(Scrub(request->Body(), code)).c_str());
}
