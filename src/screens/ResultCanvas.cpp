#include "src/screens/ResultCanvas.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/ScreenTransition.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/core/Scenes.h"
#include "src/progress/DailyData.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/progress/StoreData.h"
#include "src/screens/MessageCanvas.h"
#include "src/services/SDKManager.h"
#include "src/services/SharePanel.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

using engine::Node;
using engine::Tweens;

namespace {

constexpr const char* MUSIC_PITCH = "MusicPitch";
// From the last record mark to the overlay's task and shop pieces.
constexpr float AFTER_MARKS = 0.5f;
// The earliest the task and shop pieces come: after a multiplied reward has been paid.
constexpr float AFTER_REWARD = 1.0f;
constexpr float SHOP_TIP_DELAY = 1.0f;
constexpr int SHOP_TIP_CHANCE = 50;
constexpr int TOP_TEN = 10;

void SetLabel(engine::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

bool TopTen() { return GameData::NowRank >= 1 && GameData::NowRank <= TOP_TEN; }

// A float as the save file keeps it: a time read back is compared with the run's time as stored.
float AsStored(float v) {
  float back = 0;
  return SaveManager::ParseFloat(SaveManager::ToText(v), back) ? back : v;
}

}  // namespace

int ResultCanvas::Reward(int score, int diamondAdd, int diamondMax) {
  const int diamonds = score / 100;
  if (diamondAdd <= 0) return diamonds;
  return diamondAdd * std::clamp(diamonds, 0, std::max(diamondMax, 0));
}

void ResultCanvas::Fields(engine::FieldVisitor& f) {
  f("scoreLabel", scoreLabel);
  f("addScoreLabel", addScoreLabel);
  f("scoreRed", scoreRed);
  f("timeLabel", timeLabel);
  f("addTimeLabel", addTimeLabel);
  f("timeRed", timeRed);
  f("rankLabel", rankLabel);
  f("rankRed", rankRed);
  f("rankNote", rankNote);
  f("diamondLabel", diamondLabel);
  f("addDiamondLabel", addDiamondLabel);
  f("Effect_NewRecord", Effect_NewRecord);
  f("Effect_Record", Effect_Record);
  f("shareRoot", shareRoot);
  f("popScoreLabel", popScoreLabel);
  f("shareTexture", shareTexture);
  f("againButton", againButton);
  f("menuButton", menuButton);
  f("shareButton", shareButton);
  f("shareCloseButton", shareCloseButton);
}

void ResultCanvas::Awake() {
  Instance = this;
  if (auto* v = GetComponent<engine::View>()) {
    Own(v->Subscribe(engine::View::Event::ShowStarted, [this] { Show(); }));
    Own(v->Subscribe(engine::View::Event::ShowFinished, [this] { ShowEffect(); }));
    Own(v->Subscribe(engine::View::Event::HideStarted, [this] { Hide(); }));
  }
  if (againButton) Own(againButton->OnClick([this] { Again(); }));
  if (menuButton) Own(menuButton->OnClick([this] { BackMenu(); }));
  if (shareButton) Own(shareButton->OnClick([this] { Share(); }));
  if (shareCloseButton) Own(shareCloseButton->OnClick([this] { CloseShare(); }));
}

void ResultCanvas::Update() {
  if (shareFrame_ < 0 && !sheetUp_) return;
  if (SharePanel::Current()) {
    shareFrame_ = -1;
    sheetUp_ = true;
    return;
  }
  // The capture runs at the end of the frame the press came in (or of the next one, for a press
  // made between frames): two frames on, the sheet is up, or it never will be.
  if (shareFrame_ >= 0 && engine::Time::FrameCount <= shareFrame_ + 1) return;
  shareFrame_ = -1;
  sheetUp_ = false;
  if (shareCloseButton && shareRoot && shareRoot->ActiveSelf()) ScriptHelper::SetActive(shareCloseButton->GetNode(), true);
}

void ResultCanvas::OnDestroy() {
  // The scene goes (back to the menu) with the reward still due: it is paid on the way out.
  PayPending();
  if (Instance == this) Instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Opening

void ResultCanvas::Show() {
  // Opened again before the last showing was over: that one ends here, its reward paid.
  PayPending();
  Tweens::Kill(this);
  GameData::State = GameState::GameOver;
  if (GameControl::Instance) GameControl::Instance->AudioKillAll();
  engine::SoundManager::SetParameter(MUSIC_PITCH, PITCH_RESULT);
  DailyData::Save();
  Refresh();
  ScriptHelper::SetActive(shareRoot, false);
  // The toast of a task counted by the run's end would cover the score; the task panel follows.
  if (MessageCanvas* m = MessageCanvas::Instance) m->HideTaskProgress();
  paid_ = false;
  effectStarted_ = false;
  // The score and the score's diamonds count up while the screen comes in.
  CountUp(scoreLabel, "", GameData::Score);
  CountUp(diamondLabel, "+", GameData::Score / 100);
}

void ResultCanvas::Refresh() {
  for (Node* n : {scoreRed, rankRed, timeRed, Effect_NewRecord, Effect_Record}) ScriptHelper::SetActive(n, false);
  const std::string score = std::to_string(GameData::Score);
  SetLabel(scoreLabel, score);
  SetLabel(popScoreLabel, score);
  SetLabel(timeLabel, GameTool::GetLanguage(GameTool::SECONDS_TEXT, {GameTool::GetFormatTime1(GameData::Time)}));
  SetLabel(rankLabel, GameData::NowRank != 0 ? std::to_string(GameData::NowRank) : "X");
  // "X" alone reads as a fault: a run that did not make the ranking says so beside it.
  ScriptHelper::SetActive(rankNote, GameData::NowRank == 0);
  SetLabel(diamondLabel, "+" + std::to_string(GameData::Score / 100));
  SetLabel(addScoreLabel, GameData::GapScore > 0 ? "+" + std::to_string(GameData::GapScore) : "");
  SetLabel(addTimeLabel, GameData::GapTime > 0
                              ? GameTool::GetLanguage(GameTool::SECONDS_TEXT, {"+" + GameTool::GetFormatTime2(GameData::GapTime)})
                              : "");
  SetLabel(addDiamondLabel, GameData::DiamondAdd > 0 ? "x" + std::to_string(GameData::DiamondAdd) : "");
}

void ResultCanvas::CountUp(engine::Text* label, const std::string& prefix, int to) {
  if (!label || to <= 0) return;
  label->SetText(prefix + "0");
  Tweens::Value(0, float(to), COUNT_TIME, [label, prefix](float v) { label->SetText(prefix + std::to_string(int(v))); })
      .SetUpdate(true)
      .SetTarget(label)
      .OnComplete([label, prefix, to] { label->SetText(prefix + std::to_string(to)); });
}

void ResultCanvas::ShowEffect() {
  effectStarted_ = true;
  int bestScore = 0;
  float longTime = 0;
  SaveManager::Load(SaveKey::BestScore(), bestScore);
  SaveManager::Load(SaveKey::LongTime(), longTime);

  if (GameData::DiamondAdd <= 0) {
    paid_ = true;
    StoreData::ChangeDiamond(Reward(GameData::Score, 0, StoreData::DiamondMax));
  } else {
    engine::Weak<ResultCanvas> self(this);
    Tweens::DelayedCall(REWARD_DELAY, [self] {
      ResultCanvas* r = self.Get();
      if (!r || r->paid_) return;
      r->paid_ = true;
      const int reward = Reward(GameData::Score, GameData::DiamondAdd, StoreData::DiamondMax);
      if (engine::Text* label = r->diamondLabel) {
        Tweens::Complete(label);
        label->SetText("+" + std::to_string(reward));
        Tweens::PunchScale(label->GetNode(), {0.2f, 0.2f, 0.2f}, 0.5f, 5, 1).SetUpdate(true);
      }
      StoreData::ChangeDiamond(reward);
    })
        .SetUpdate(true)
        .SetTarget(this)
        .SetId(REWARD_TAG);
  }

  // The record marks, one after the other.
  float d = 0, last = 0;
  // A tie with the best counts as its record; a score of nothing is never one.
  if (GameData::Score > 0 && bestScore == GameData::Score) {
    ShowMark(scoreRed, 0);
    d = MARK_GAP;
  }
  if (TopTen()) {
    ShowMark(rankRed, d);
    last = d;
    d += MARK_GAP;
  }
  if (longTime == AsStored(GameData::Time)) {
    ShowMark(timeRed, d);
    last = d;
  }
  ScriptHelper::SetActive(Effect_NewRecord, TopTen());
  ScriptHelper::SetActive(Effect_Record, !TopTen());
  if (TopTen() && GameControl::Instance) GameControl::Instance->AudioPlay("Effect", "ComboFull", false);

  if (MessageCanvas* m = MessageCanvas::Instance) {
    m->ShowLoot();
    m->ShowRes();
  }
  DailyData::CheckTask();
  engine::Weak<ResultCanvas> self(this);
  Tweens::DelayedCall(std::max(last + AFTER_MARKS, AFTER_REWARD), [self] {
    if (ResultCanvas* r = self.Get()) r->ShowEffectAfter();
  })
      .SetUpdate(true)
      .SetTarget(this);
}

void ResultCanvas::ShowMark(Node* mark, float delay) {
  if (!mark) return;
  auto pop = [mark] {
    mark->SetActive(true);
    mark->SetLocalScale({0, 0, 1});
    Tweens::Scale(mark, 1, 0.3f).SetEase(engine::Ease::OutBack).SetUpdate(true);
    if (GameControl::Instance) GameControl::Instance->AudioPlay("Effect", "Pop", false);
  };
  if (delay <= 0) {
    pop();
    return;
  }
  // The mark belongs to this screen: the call ends with it.
  Tweens::DelayedCall(delay, pop).SetUpdate(true).SetTarget(this);
}

void ResultCanvas::ShowEffectAfter() {
  MessageCanvas* m = MessageCanvas::Instance;
  if (!m) return;
  m->ShowTask();
  m->RefreshShop();
  m->ShowButton();
  if (GameTool::LBRandom(SHOP_TIP_CHANCE))
    Tweens::DelayedCall(SHOP_TIP_DELAY, [] {
      if (MessageCanvas* o = MessageCanvas::Instance) o->ShowShopTip();
    })
        .SetUpdate(true)
        .SetTarget(this);
}

// ---------------------------------------------------------------------------------------------
// Leaving

void ResultCanvas::PayPending() {
  if (paid_) return;
  if (effectStarted_) {
    Tweens::Complete(REWARD_TAG);
    return;
  }
  // Left while the screen was still coming in: its reward had not even been started, nor the
  // tasks the run finished settled. Both are done on the way out.
  paid_ = true;
  StoreData::ChangeDiamond(Reward(GameData::Score, GameData::DiamondAdd, StoreData::DiamondMax));
  DailyData::CheckTask();
}

void ResultCanvas::Hide() {
  PayPending();
  // What this showing still had to bring on (marks, the overlay's pieces, the shop hint) is
  // dropped; counts jump to their end.
  Tweens::Kill(this);
  Tweens::Complete(scoreLabel);
  Tweens::Complete(diamondLabel);
  for (Node* n : {rankRed, scoreRed, timeRed}) ScriptHelper::SetActive(n, false);
}

void ResultCanvas::Again() {
  PayPending();
  if (MessageCanvas* m = MessageCanvas::Instance) m->HideAll();
  PlayerData::ClearState();
  EventManager::Do(GameEvent::Again);
  if (PlayControl::Instance) PlayControl::Instance->GameStart(true);
  engine::ScreenTransition::PlayFlash(engine::Color{0, 0, 0, 0}, true, 0.5f);
  engine::SoundManager::SetParameter(MUSIC_PITCH, 1);
  PlayControl::saveTexture.reset();
  if (shareTexture) shareTexture->SetTexture(nullptr, 0, 0);
}

void ResultCanvas::BackMenu() {
  PayPending();
  engine::ScreenTransition::PlayAngular(engine::Color{1, 1, 1, 1}, GameData::loadTexture, false, true, TRANSITION_TIME);
  engine::SoundManager::SetParameter(MUSIC_PITCH, 1);
}

// ---------------------------------------------------------------------------------------------
// Sharing

void ResultCanvas::Share() {
  ScriptHelper::SetActive(shareRoot, true);
  // Neither in the shared picture nor beside the share sheet's own close button.
  if (shareCloseButton) ScriptHelper::SetActive(shareCloseButton->GetNode(), false);
  shareFrame_ = engine::Time::FrameCount;
  sheetUp_ = false;
  // The panel is the picture: nothing of the overlay in front of it.
  if (MessageCanvas* m = MessageCanvas::Instance) m->HideAll();
  if (shareTexture) {
    SDL_Surface* shot = PlayControl::saveTexture.get();
    if (shot && engine::Graphics::IsReady())
      shareTexture->SetTexture(engine::Graphics::CreateTexture(shot), shot->w, shot->h);
    ScriptHelper::SetActive(shareTexture, shot != nullptr);
  }
  // The platform's share routine captures the panel at the end of this frame and hands it on.
  if (SDKManager* sdk = SDKManager::Instance)
    sdk->Share();
  else
    engine::Log::Warning("ResultCanvas: no outside services to share the picture with");
}

void ResultCanvas::CloseShare() {
  ScriptHelper::SetActive(shareRoot, false);
  if (shareCloseButton) ScriptHelper::SetActive(shareCloseButton->GetNode(), true);
  shareFrame_ = -1;
  sheetUp_ = false;
  MessageCanvas* m = MessageCanvas::Instance;
  if (!m) return;
  m->ShowLoot();
  m->ShowRes();
  m->ShowTask();
  m->ShowButton();
}
