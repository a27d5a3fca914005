#include "src/field/GameCanvas.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTree.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/EnemyEntity.h"
#include "src/field/Levels.h"
#include "src/progress/DailyData.h"
#include "src/progress/RankData.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

using engine::Color;
using engine::Node;
using engine::Tweens;
using engine::Vec3;

namespace {

// Tags of the animations that a later strike completes or cancels.
constexpr const char* TAG_CHAIN_SCORE = "RS";
constexpr const char* TAG_TOTAL_SCORE = "TRS";
constexpr const char* TAG_GRADE_PUNCH = "CBA";
constexpr const char* TAG_RAPID = "ComboCumsum";

// The grades a chain climbs through. Each is entered from the one before it when the combo passes
// its threshold; the last row is the full combo, still shown as "S".
struct Grade {
  const char* lv;
  const char* from;
  float threshold;
  float begin;
  float need;
  float multiplier;
  float window;  // plus the bought combo time
  Color color1;
  Color color2;
  bool keepColor2;
  int timedBonus;
  bool full;
};
const Grade GRADES[] = {
    {"E", "", 0, 0, 10, 1.0f, 6.0f, Color::From255(247, 241, 227), Color::From255(51, 217, 178), false, 0, false},
    {"D", "E", 10, 10, 12, 1.2f, 5.5f, Color::From255(51, 217, 178), Color::From255(52, 172, 224), false, 3, false},
    {"C", "D", 22, 22, 14, 1.4f, 5.0f, Color::From255(52, 172, 224), Color::From255(112, 111, 211), false, 4, false},
    {"B", "C", 36, 36, 16, 1.6f, 4.5f, Color::From255(112, 111, 211), Color::From255(255, 121, 63), false, 5, false},
    {"A", "B", 52, 52, 18, 2.0f, 4.0f, Color::From255(255, 121, 63), Color::From255(255, 175, 63), false, 6, false},
    {"S", "A", 70, 70, 20, 3.0f, 3.0f, Color::From255(255, 175, 63), Color::From255(255, 63, 128), false, 8, false},
    {"S", "S", 90, 0, 0, 5.0f, 3.0f, Color::From255(255, 63, 128), Color(), true, 10, true},
};

const Color CRIT_COLOR = Color::From255(255, 248, 158, 240);
const Color PLAIN_COLOR = Color::From255(255, 255, 255, 240);

Node* PlayerRoot() { return PlayControl::Instance ? PlayControl::Instance->playerRoot : nullptr; }

// "1", "1.2", "3": the shortest text that reads back as the same float.
std::string ShortDecimal(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void PlaySound(const engine::SoundData* sound) {
  if (!sound) return;
  // Kept out of the tracked in-game sounds: a pause of the run must not silence these.
  if (GameControl::Instance)
    GameControl::Instance->AudioPlay(*sound, false);
  else
    engine::SoundManager::Play(*sound);
}

template <class T>
T* ChildComponent(Node* n, const char* child) {
  Node* c = n ? n->FindChild(child) : nullptr;
  return c ? c->GetComponent<T>() : nullptr;
}

void FadeGroup(engine::CanvasGroup* cg, float to, float duration, float delay) {
  if (!cg) return;
  Tweens::To([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, to, duration)
      .SetDelay(delay)
      .SetTarget(cg);
}

}  // namespace

void GameCanvas::Fields(engine::FieldVisitor& f) {
  f("comboCG", comboCG);
  f("comboText1", comboText1);
  f("comboText2", comboText2);
  f("comboRatio", comboRatio);
  f("comboAdd", comboAdd);
  f("Effect_ComboAdd", Effect_ComboAdd);
  f("Effect_ComboUp", Effect_ComboUp);
  f("Effect_ComboFull", Effect_ComboFull);
  f("scoreLabel", scoreLabel);
  f("totalScoreLabel", totalScoreLabel);
  f("showScoreRoot", showScoreRoot);
  f("Effect_Score", Effect_Score);
  f("rankLabel", rankLabel);
  f("newRecord", newRecord);
  f("up", up);
  f("down", down);
  f("hpRoot", hpRoot);
  f("lvLabel", lvLabel);
  f("mask", mask);
  f("down3T", down3T);
  f("taskRoot", taskRoot);
  f("handleRoot", handleRoot);
  f("stateRoot", stateRoot);
  f("timeLabel", timeLabel);
  f("lastTimeLabel", lastTimeLabel);
  f("addTimeLable", addTimeLable);
  f("delTimeLable", delTimeLable);
  f("timeAni", timeAni);
  f("Effect_AddTime", Effect_AddTime);
  f("timeEnd", timeEnd);
  f("timeEndAudio", timeEndAudio);
  f("pauseButton", pauseButton);
}

void GameCanvas::Awake() {
  Instance = this;
  Own(EventManager::Subscribe(GameEvent::GameStart, this, &GameCanvas::Init));
  Own(EventManager::Subscribe(GameEvent::HP, this, &GameCanvas::RefreshHP));
  // The grade (and so the multiplier the live rank uses) moves before the strike is scored.
  Own(EventManager::Subscribe(GameEvent::Attack, this, &GameCanvas::AddCombo));
  Own(EventManager::Subscribe(GameEvent::Attack, this, &GameCanvas::RefreshScore));
  Own(EventManager::Subscribe(GameEvent::Hurt, this, &GameCanvas::RemoveCombo));
  Own(EventManager::Subscribe(GameEvent::LvUp, this, &GameCanvas::RefreshLv));
  ScriptHelper::SetActive(taskRoot, false);
  ScriptHelper::SetActive(mask, false);
  if (lvLabel && lvLabel->GetText().empty()) ScriptHelper::SetActive(lvLabel->GetNode(), false);
  if (pauseButton) Own(pauseButton->OnClick([this] { PauseButton(); }));
  Own(engine::UiEvents::Subscribe(PAUSE_EVENT, [this] { PauseButton(); }));
}

void GameCanvas::PauseButton() {
  if (GameData::IsPause || GameData::State != GameState::Game) return;
  engine::UiEvents::Send(SETTING_EVENT);
}

void GameCanvas::Start() {
  // The scene's first run begins with the HUD.
  if (PlayControl::Instance) PlayControl::Instance->GameStart(false);
}

void GameCanvas::FixedUpdate() {
  if (GameData::IsPause) return;
  RefreshState();
  RefreshCombo();
  RefreshTime();
}

void GameCanvas::OnDestroy() {
  // Nothing of the run may outlive the scene: the next one starts unpaused at normal speed.
  if (PlayControl::Instance) PlayControl::Instance->Pause(false, true);
  Tweens::KillAll();
  if (Instance == this) Instance = nullptr;
}

void GameCanvas::SetLabel(engine::Text* label, const std::string& text) {
  if (label && label->GetText() != text) label->SetText(text);
}

// ---------------------------------------------------------------------------------------------
// Run start, lives, level, overlays, tasks, controls, time.

void GameCanvas::Init() {
  // The markers sit on the canvas: lay it out for the current screen before reading them.
  if (auto* rt = engine::RectTransform::Of(GetNode()))
    if (engine::Canvas* canvas = rt->GetCanvas()) canvas->UpdateLayout();
  if (down) GameData::PosYMin = down->Position().y;
  if (up) GameData::PosYMax = up->Position().y;
  GameData::IsPause = false;
  ScriptHelper::SetActive(hpRoot, GameData::Mode == GameMode::Classic);
  if (stateRoot)
    for (int i = 0; i < stateRoot->ChildCount(); ++i) {
      Node* slot = stateRoot->Child(i);
      Tweens::Kill(slot);
      slot->SetActive(false);
    }
  InitCombo();
  InitScore();
  RefreshHandle();
  InitTime();
  if (GameData::Mode == GameMode::Classic) RefreshHP();
}

void GameCanvas::RefreshHP() {
  if (!hpRoot) return;
  for (int i = 0; i < 3; ++i) {
    Node* slot = hpRoot->FindChild(std::to_string(i));
    if (!slot) continue;
    bool full = i < GameData::Hp;
    Node* life = slot->FindChild("L");
    // A life lost since the last refresh plays its loss once; one regained just reappears.
    if (!full && life && life->ActiveSelf()) ScriptHelper::ReActive(slot->FindChild("HPHurt"));
    ScriptHelper::SetActive(life, full);
  }
}

void GameCanvas::RefreshLv() {
  SetLabel(lvLabel, LevelData::Now ? LevelData::Now->Name : std::string());
  // Nothing to show before the first level-up: the label's backing stays away too.
  if (lvLabel) ScriptHelper::SetActive(lvLabel->GetNode(), !lvLabel->GetText().empty());
}

void GameCanvas::ShowMask(std::function<void()> e) {
  engine::UiNavigation::SetBackEnabled(false);
  ScriptHelper::SetActive(mask, true);
  PlaySound(down3T);
  // Real time: the run stands still (time scale 0) while the countdown shows.
  Tweens::DelayedCall(MASK_TIME,
                      [this, e = std::move(e)] {
                        if (e) e();
                        engine::UiNavigation::SetBackEnabled(true);
                        if (PlayControl::Instance) PlayControl::Instance->Pause(false, true);
                        ScriptHelper::SetActive(mask, false);
                      })
      .SetUpdate(true)
      .SetTarget(this);
}

void GameCanvas::Pause() {
  if (PlayControl::Instance) PlayControl::Instance->Pause(true, true);
}

bool GameCanvas::ShowTask() {
  std::vector<const TaskEntity*> doing;
  for (const auto& t : DailyData::taskList)
    if (t && t->state == TaskState::Doing) doing.push_back(t.get());
  if (!taskRoot) return !doing.empty();
  if (doing.empty()) {
    taskRoot->SetActive(false);
    return false;
  }
  taskRoot->SetActive(true);
  ScriptHelper::ShowChild(taskRoot, int(doing.size()));
  for (size_t i = 0; i < doing.size(); ++i) {
    Node* row = taskRoot->Child(int(i));
    const TaskEntity* t = doing[i];
    SetLabel(ChildComponent<engine::Text>(row, "About"), GameTool::GetLanguage(t->data->about));
    SetLabel(ChildComponent<engine::Text>(row, "Num"),
             std::to_string(t->count) + "/<#008080><size=120%>" + std::to_string(t->data->goal));
  }
  Node* panel = taskRoot;
  Tweens::DelayedCall(TASK_TIME, [panel] { panel->SetActive(false); }).SetUpdate(true).SetTarget(panel);
  return true;
}

void GameCanvas::InitHandle() { RefreshHandle(); }

void GameCanvas::RefreshHandle() {
  if (handleRoot) ScriptHelper::CloseAll(handleRoot);
  ScriptHelper::SetActive(timeLabel, SettingData::Setting_Time);
  int layout = SettingData::Setting_Handle - 2;  // schemes 2, 3, 4 are the layouts 0, 1, 2
  if (handleRoot && SettingData::Setting_Handle != 1 && layout >= 0 && layout < handleRoot->ChildCount())
    handleRoot->Child(layout)->SetActive(true);
}

void GameCanvas::InitTime() {
  ScriptHelper::SetActive(lastTimeLabel, GameData::Mode == GameMode::Timed);
  ScriptHelper::SetActive(timeEnd, false);
  RefreshTime();
  ScriptHelper::SetActive(Effect_AddTime, false);
}

void GameCanvas::RefreshTime() {
  SetLabel(timeLabel, GameTool::GetFormatTime1(GameData::Time));
  if (GameData::Mode == GameMode::Timed) SetLabel(lastTimeLabel, GameTool::GetFormatTime2(GameData::LastTime));
}

void GameCanvas::ChangeTime(int v) {
  GameData::LastTime += float(v);
  if (v <= 0) {
    if (timeAni) timeAni->Play("DelTime");
    SetLabel(delTimeLable, std::to_string(v) + "s");
  } else {
    if (timeAni) timeAni->Play("AddTime");
    SetLabel(addTimeLable, "+" + std::to_string(v) + "s");
    ScriptHelper::ReActive(Effect_AddTime);
  }
  RefreshTime();
}

void GameCanvas::ShowTimeEnd() {
  SetLabel(lastTimeLabel, "0.0");
  ScriptHelper::SetActive(timeEnd, true);
  PlaySound(timeEndAudio);
}

// ---------------------------------------------------------------------------------------------
// States.

void GameCanvas::AddState(StateEntity* se) {
  if (!stateRoot || stateRoot->ChildCount() == 0 || !se) return;
  Node* slot = ScriptHelper::GetChildDisable(stateRoot);
  if (!slot) slot = ScriptHelper::AddChild(stateRoot, stateRoot->Child(0));
  // A slot still finishing its shrink ends it before it is reused, so it cannot hide the new state.
  Tweens::Complete(slot);
  slot->SetActive(true);
  se->bindUI = slot;
  se->timeLabel = ChildComponent<engine::Text>(slot, "Time");
  SetLabel(se->timeLabel, "");
  if (auto* image = ChildComponent<engine::Image>(slot, "Image"); image && se->data) {
    engine::Sprite* sprite = GameControl::Instance ? GameControl::Instance->GetSprite(se->data->icon)
                                                   : engine::AssetDatabase::Find<engine::Sprite>(se->data->icon);
    image->SetSprite(sprite);
  }
  slot->SetLocalScale({0, 0, 0});
  Tweens::Scale(slot, 1.0f, 0.2f).SetEase(engine::Ease::OutBack);
}

void GameCanvas::RemoveState(StateEntity* se) {
  if (!se || !se->bindUI) return;
  Node* slot = se->bindUI;
  Tweens::Complete(slot);
  engine::Weak<StateEntity> weak(se);
  Tweens::Scale(slot, 0.0f, 0.2f).OnComplete([slot, weak] {
    slot->SetActive(false);
    // The entity may be gone (a new run frees removed states) or bound to another slot by now.
    if (StateEntity* s = weak.Get(); s && s->bindUI == slot) {
      s->bindUI = nullptr;
      s->timeLabel = nullptr;
    }
  });
}

void GameCanvas::RefreshState() {
  auto& list = PlayerData::stateList;
  const float step = engine::Time::FixedDeltaTime;
  for (int i = 0; i < int(list.size()); ++i) {
    StateEntity* se = list[size_t(i)];
    if (!(se->lastTime > 0)) {
      // Untimed: the stack count from two layers on.
      SetLabel(se->timeLabel, se->layer >= 2 ? "x" + std::to_string(se->layer) : std::string());
      continue;
    }
    se->lastTime -= step;
    if (se->data && se->data->lastTime > 0)
      SetLabel(se->timeLabel, se->lastTime > 0 ? GameTool::GetFormatTime2(se->lastTime) : std::string());
    if (se->lastTime <= 0) {
      se->Remove();
      --i;  // the next entity moved into this place
    }
  }
}

void GameCanvas::ShowText(const std::string& n, Color c) {
  Node* player = PlayerRoot();
  engine::Camera* cam = GameData::MainCamera();
  if (!InstanceManager::Instance || !player || !cam || !showScoreRoot) return;
  Node* text = InstanceManager::Instance->GetRes(ResourceType::Effect, "Text");
  if (!text) return;
  float dx = engine::Random::Float(0.5f, 0.7f);
  if (player->LossyScale().x < 0) dx = -dx;
  float dy = engine::Random::Float(-0.6f, -0.4f);
  Vec3 screen = cam->WorldToScreenPoint(player->Position() + Vec3(dx, dy, 0));

  text->SetParent(showScoreRoot, false);
  text->SetAsLastSibling();
  text->SetLocalPosition({0, 0, 0});
  text->SetLocalScale({1, 1, 1});
  // Shown before its animations start: a self-hiding effect clears its animations when enabled.
  text->SetActive(true);
  text->SetPosition(engine::UiScreenToWorldPoint(text, {screen.x, screen.y}));

  auto* cg = text->GetComponent<engine::CanvasGroup>();
  if (cg) {
    Tweens::Kill(cg);
    cg->alpha = 1;
    FadeGroup(cg, 0, 0.2f, engine::Random::Float(0.8f, 1.2f));
  }
  if (auto* value = ChildComponent<engine::Text>(text, "Value")) {
    value->SetColor(c);
    if (auto* typer = value->GetComponent<engine::TextTyper>())
      typer->Play(n);
    else
      value->SetText(n);
  }
}

// ---------------------------------------------------------------------------------------------
// Combo.

void GameCanvas::FadeCombo(float to) {
  if (!comboCG) return;
  Tweens::Kill(comboCG);
  FadeGroup(comboCG, to, 0.2f, 0);
}

void GameCanvas::InitCombo() {
  GameData::Combo = 0;
  if (comboCG) {
    Tweens::Kill(comboCG);
    comboCG->alpha = 0;
  }
  if (comboRatio) {
    Tweens::Kill(comboRatio);
    comboRatio->SetFillAmount(0);
  }
  comboBegin = 0;
  comboLv.clear();
  ScriptHelper::SetActive(Effect_ComboAdd, false);
  ScriptHelper::SetActive(Effect_ComboUp, false);
  ScriptHelper::SetActive(Effect_ComboFull, false);
}

void GameCanvas::AddCombo() {
  // A strike after the run end would open a chain that nothing banks any more.
  if (GameData::IsOver) return;
  GameData::Combo += comboCumsum + 1;
  comboCumsum += ConstValue::COMBO_ADD;
  ComboData();

  // Strikes in quick succession are worth more; half a second without one resets the bonus.
  Tweens::Kill(TAG_RAPID);
  Tweens::DelayedCall(ConstValue::COMBO_ADDTIME, [this] { comboCumsum = 0; }).SetId(TAG_RAPID).SetTarget(this);

  Tweens::Complete(TAG_GRADE_PUNCH);
  if (GameData::Combo == 1) {
    FadeCombo(1);
  } else if (comboText1) {
    if (comboText1->GetText() != comboLv) {
      Tweens::PunchScale(comboText1->GetNode(), {1, 1, 1}, 0.5f, 5, 1).SetId(TAG_GRADE_PUNCH);
      ScriptHelper::SetActive(Effect_ComboUp, true);
    } else {
      Tweens::PunchScale(comboText1->GetNode(), {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1).SetId(TAG_GRADE_PUNCH);
      ScriptHelper::ReActive(Effect_ComboAdd);
    }
  }

  if (comboText1) {
    SetLabel(comboText1, comboLv);
    comboText1->SetColor(comboColor1);
    comboText1->SetGradient(comboColor1, comboColor1, comboColor1, comboColor1);
  }
  if (comboText2) {
    SetLabel(comboText2, comboLv);
    comboText2->SetColor(comboColor2);
    comboText2->SetGradient(comboColor2, comboColor2, comboColor2, comboColor2);
  }
  if (comboAdd) {
    SetLabel(comboAdd, "x" + ShortDecimal(comboScoreAdd));
    comboAdd->SetColor(comboColor1);
  }
  comboLastTime = comboLastTimeMax;

  if (comboRatio) {
    float to = comboNeedNum != 0 ? (GameData::Combo - comboBegin) / comboNeedNum : 0;
    engine::Image* ratio = comboRatio;
    Tweens::Kill(ratio);
    Tweens::To([ratio] { return ratio->GetFillAmount(); }, [ratio](float v) { ratio->SetFillAmount(v); }, to, 0.2f)
        .SetTarget(ratio);
  }
}

void GameCanvas::ComboData() {
  for (const Grade& g : GRADES) {
    if (!(GameData::Combo > g.threshold) || comboLv != g.from) continue;
    if (g.full && comboBegin == 0) continue;
    comboNeedNum = g.need;
    comboBegin = g.begin;
    comboScoreAdd = g.multiplier;
    comboLastTimeMax = StoreData::ComboAdd + g.window;
    comboColor1 = g.color1;
    if (!g.keepColor2) comboColor2 = g.color2;
    comboLv = g.lv;
    if (g.full) {
      ScriptHelper::SetActive(Effect_ComboFull, true);
      GameData::IsComboFull = true;
    }
    if (g.timedBonus != 0 && GameData::Mode == GameMode::Timed) ChangeTime(g.timedBonus);
    return;
  }
}

void GameCanvas::RefreshCombo() {
  if (GameData::Combo == 0) return;
  comboLastTime -= engine::Time::FixedDeltaTime;
  if (comboCG) comboCG->alpha = comboLastTime > 3 ? 1.0f : std::pow(std::max(comboLastTime, 0.0f) / 3.0f, 0.7f);
  if (comboLastTime <= 0) RemoveCombo();
}

void GameCanvas::RemoveCombo() {
  comboLv.clear();
  GameData::Combo = 0;
  FadeCombo(0);
  RefreshTotalScore();
  ScriptHelper::SetActive(Effect_ComboFull, false);
  GameData::IsComboFull = false;
}

// ---------------------------------------------------------------------------------------------
// Score and rank.

void GameCanvas::InitScore() {
  Tweens::Complete(TAG_CHAIN_SCORE);
  Tweens::Complete(TAG_TOTAL_SCORE);
  if (scoreLabel) scoreLabel->SetAlpha(0);
  SetLabel(scoreLabel, "");
  SetLabel(comboAdd, "");
  SetLabel(totalScoreLabel, "0");
  ScriptHelper::SetActive(Effect_Score, false);
  rankList.clear();
  for (const Detail& d : RankData::Local(GameData::Mode)) rankList.push_back(d.score);
  saveRank = 0;
  RefreshRank();
}

void GameCanvas::RefreshScore() {
  if (GameData::IsOver) return;
  Tweens::Complete(TAG_CHAIN_SCORE);
  int base = PlayerData::target ? PlayerData::target->score : 0;
  bool crit = GameTool::LBRandom(StoreData::Crit);
  if (scoreLabel && GameData::CacheScore == 0) {
    // A new chain slides its label in.
    engine::Text* label = scoreLabel;
    if (auto* rt = label->GetComponent<engine::RectTransform>())
      Tweens::Value(engine::Vec2{160, 25}, engine::Vec2{80, 25}, 0.2f, [rt](engine::Vec2 p) { rt->SetAnchoredPosition(p); })
          .SetId(TAG_CHAIN_SCORE)
          .SetTarget(rt);
    Tweens::Value(Color(1, 1, 1, 0), Color(1, 1, 1, 1), 0.2f, [label](Color c) { label->SetColor(c); })
        .SetId(TAG_CHAIN_SCORE)
        .SetTarget(label);
  }
  int points = crit ? base * 2 : base;
  if (scoreLabel) {
    float p = float(points) * 0.1f;
    Tweens::PunchScale(scoreLabel->GetNode(), {p, p, p}, 0.2f, 5, 1).SetId(TAG_CHAIN_SCORE);
  }
  GameData::CacheScore += points;
  SetLabel(scoreLabel, std::to_string(GameData::CacheScore));
  ShowScore(crit, points);
  RefreshRank();
}

void GameCanvas::ShowScore(bool isCrit, int score) {
  EnemyEntity* target = PlayerData::target;
  engine::Camera* cam = GameData::MainCamera();
  if (!InstanceManager::Instance || !target || !cam || !showScoreRoot) return;
  Node* pop = InstanceManager::Instance->GetRes(ResourceType::Effect, "Score");
  if (!pop) return;
  Node* enemy = target->GetNode();
  float dx = engine::Random::Float(-1.0f, 1.0f);
  if (enemy->LossyScale().x < 0) dx = -dx;
  float dy = engine::Random::Float(0.8f, 1.2f);
  if (isCrit) {
    dx *= 1.2f;
    dy *= 1.2f;
  }
  Vec3 screen = cam->WorldToScreenPoint(enemy->Position() + Vec3(dx, dy, 0));

  pop->SetParent(showScoreRoot, false);
  pop->SetAsLastSibling();
  pop->SetLocalPosition({0, 0, 0});
  pop->SetLocalScale({1, 1, 1});
  // Shown before its animations start: a self-hiding effect clears its animations when enabled.
  pop->SetActive(true);
  Tweens::Kill(pop);
  Vec3 w = engine::UiScreenToWorldPoint(pop, {screen.x, screen.y});
  // It flies outwards from the enemy to the projected point.
  float k = engine::Random::Float(0.4f, 0.6f);
  pop->SetPosition(w - Vec3(dx, dy, 0) * k);
  Tweens::MoveX(pop, w.x, 1).SetEase(engine::Ease::OutQuad);
  Tweens::MoveY(pop, w.y, 1).SetEase(engine::Ease::OutBack);

  if (auto* cg = pop->GetComponent<engine::CanvasGroup>()) {
    Tweens::Kill(cg);
    cg->alpha = 1;
    FadeGroup(cg, 0, 0.2f, engine::Random::Float(0.8f, 1.2f));
  }
  auto* value = ChildComponent<engine::Text>(pop, "Value");
  if (value) {
    value->SetColor(isCrit ? CRIT_COLOR : PLAIN_COLOR);
    value->SetGradient(isCrit);
  }
  if (isCrit) Tweens::Scale(pop, 1.2f, 0.4f).SetEase(engine::Ease::OutBack);
  ScriptHelper::SetActive(pop->FindChild("Crit"), isCrit);
  if (value) {
    std::string text = "+" + std::to_string(score);
    if (auto* typer = value->GetComponent<engine::TextTyper>())
      typer->Play(text);
    else
      value->SetText(text);
  }
}

void GameCanvas::RefreshTotalScore() {
  if (GameData::CacheScore == 0) return;
  ScriptHelper::SetActive(Effect_Score, true);
  Tweens::Complete(TAG_TOTAL_SCORE);
  int banked = int(comboScoreAdd * float(GameData::CacheScore));
  int old = GameData::Score;
  GameData::Score = old + banked;
  float duration = engine::Clamp(float(banked) * 0.04f, 0, 1.6f);
  if (totalScoreLabel) {
    engine::Text* label = totalScoreLabel;
    Tweens::PunchScale(label->GetNode(), {0.4f, 0.4f, 0.4f}, duration, 8, 1).SetId(TAG_TOTAL_SCORE);
    Tweens::Value(float(old), float(GameData::Score), duration,
                  [label](float v) { SetLabel(label, std::to_string(int(v))); })
        .SetEase(engine::Ease::Linear)
        .SetId(TAG_TOTAL_SCORE)
        .SetTarget(label);
  }
  GameData::CacheScore = 0;
  SetLabel(scoreLabel, "");
  SetLabel(comboAdd, "");
}

void GameCanvas::RefreshRank() {
  int projected = GameData::Score + int(comboScoreAdd * float(GameData::CacheScore));
  int rank = 1;
  for (int s : rankList) {
    if (!(s > projected)) break;
    ++rank;
  }
  if (saveRank != 0 && rank != saveRank) {
    ScriptHelper::ReActive(newRecord);
    if (rankLabel) {
      Node* n = rankLabel->GetNode();
      // Completed rather than stopped: a punch cut short would leave the label off its place.
      Tweens::Complete(n);
      Tweens::PunchScale(n, {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1);
      Tweens::PunchPosition(n, {0, 10, 0}, 0.5f, 5, 1);
    }
  }
  saveRank = rank;
  SetLabel(rankLabel, std::to_string(rank));
}
