// The HUD's frame: its lifecycle and subscriptions, the run start, lives, level, resume overlay,
// pause, tasks, control layouts, clock and countdown, the state slots and the floating labels.
// Combo and score are in GameCanvasCombo.cpp and GameCanvasScore.cpp.
#include "src/field/GameCanvas.h"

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
#include "engine/ui/Selectable.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTree.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/InstanceManager.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/State.h"
#include "src/field/ComboGrade.h"
#include "src/field/GameCanvasParts.h"
#include "src/field/Levels.h"
#include "src/progress/DailyData.h"
#include "src/progress/SettingData.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

using engine::Color;
using engine::Node;
using engine::Tweens;
using engine::Vec3;

namespace {

Node* PlayerRoot() { return PlayControl::Instance ? PlayControl::Instance->playerRoot : nullptr; }

void PlaySound(const engine::SoundData* sound) {
  if (!sound) return;
  // Kept out of the tracked in-game sounds: a pause of the run must not silence these.
  if (GameControl::Instance)
    GameControl::Instance->AudioPlay(*sound, false);
  else
    engine::SoundManager::Play(*sound);
}

}  // namespace

void GameCanvas::Fields(engine::FieldVisitor& f) {
  f("comboCG", comboCG);
  f("comboText1", comboText1);
  f("comboText2", comboText2);
  f("comboRatio", comboRatio);
  f("comboAdd", comboAdd);
  f("comboWindow", comboWindow);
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

engine::AssetProblem GameCanvas::Check() const {
  if (engine::AssetDatabase::All<ComboGrade>().empty()) return {"", "no combo grades are loaded (type ComboGrade)"};
  return {};
}

void GameCanvas::Awake() {
  Instance = this;
  grades_.clear();
  for (const ComboGrade* g : engine::AssetDatabase::All<ComboGrade>()) grades_.push_back(g);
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
  if (scoreLabel)
    if (auto* rt = engine::RectTransform::Of(scoreLabel->GetNode())) scoreHome = rt->GetAnchoredPosition();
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
  // Nothing of the run may outlive the scene: the next one starts unpaused at normal speed, and
  // what the HUD animates ends with it. (The rest of the run ends with its own objects; what is
  // kept across loads goes on.)
  if (PlayControl::Instance) PlayControl::Instance->Pause(false, true);
  Tweens::KillUnder(GetNode());
  // A resume countdown cut short must not leave the back action off for the next scene.
  if (mask && mask->ActiveSelf()) engine::UiNavigation::SetBackEnabled(true);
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
  SetLabel(lvLabel, LevelData::Now ? LevelData::Now->Title() : std::string());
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
    SetLabel(hud::ChildComponent<engine::Text>(row, "About"), GameTool::GetLanguage(t->data->about));
    SetLabel(hud::ChildComponent<engine::Text>(row, "Num"),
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
    SetLabel(delTimeLable, GameTool::GetLanguage(GameTool::SECONDS_TEXT, {std::to_string(v)}));
  } else {
    if (timeAni) timeAni->Play("AddTime");
    SetLabel(addTimeLable, GameTool::GetLanguage(GameTool::SECONDS_TEXT, {"+" + std::to_string(v)}));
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
  se->timeLabel = hud::ChildComponent<engine::Text>(slot, "Time");
  SetLabel(se->timeLabel, "");
  if (auto* image = hud::ChildComponent<engine::Image>(slot, "Image"); image && se->data) {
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
  text->SetPosition(PlacePopLabel(text, cam->WorldToScreenPoint(player->Position() + Vec3(dx, dy, 0))));
  FadePopLabel(text);
  if (auto* value = hud::ChildComponent<engine::Text>(text, "Value")) {
    value->SetColor(c);
    TypeLabel(value, n);
  }
}

// ---------------------------------------------------------------------------------------------
// Floating labels.

Vec3 GameCanvas::PlacePopLabel(Node* pop, Vec3 screen) {
  pop->SetParent(showScoreRoot, false);
  pop->SetAsLastSibling();
  pop->SetLocalPosition({0, 0, 0});
  pop->SetLocalScale({1, 1, 1});
  // Shown before its animations start: its self-hiding effect ends what its last use started
  // and starts the wait before it hides again.
  pop->SetActive(true);
  return engine::UiScreenToWorldPoint(pop, {screen.x, screen.y});
}

void GameCanvas::FadePopLabel(Node* pop) {
  auto* cg = pop->GetComponent<engine::CanvasGroup>();
  if (!cg) return;
  Tweens::Kill(cg);
  cg->alpha = 1;
  hud::FadeGroup(cg, 0, 0.2f, engine::Random::Float(0.8f, 1.2f));
}

void GameCanvas::TypeLabel(engine::Text* label, const std::string& text) {
  if (!label) return;
  if (auto* typer = label->GetComponent<engine::TextTyper>())
    typer->Play(text);
  else
    label->SetText(text);
}
