/*
 * Plays a scripted clip by working out each sprite, text and position from the elapsed time. Play
 * stores the callbacks and sets the first pose. Update then advances the clock, fires the sounds
 * whose moment fell within the step, poses the scene and reports the end once. The close button,
 * the hiding pop-up and the timeout all lead to Close, which lets one call through per showing and
 * passes on whether the clip was watched.
 */
#include "src/services/HouseAdView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/util/GameTool.h"

namespace {

// Texts of the clip.
constexpr int TEXT_DIVE = 600;
constexpr int TEXT_COMBO = 601;
constexpr int TEXT_LOOKS = 602;
constexpr int TEXT_EARNED = 603;
constexpr int TEXT_REWARD_IN = 604;

// The clip's stage, in canvas units from the centre.
constexpr float POLE_GAP = 360;
constexpr float TOP_Y = 430;
constexpr float HIT_Y = -170;
constexpr float BELOW_Y = -1150;  // where climbers come from
// Six strikes, one a cycle: slide to the pole, dive, strike, climb back, rest.
constexpr int STRIKES = 6;
constexpr float FIRST = 0.4f;
constexpr float CYCLE = 1.6f;
// Seconds into a cycle: slide until 0.25, dive until 0.65, rise until 1.2, then rest until 1.6.
constexpr float SLIDE = 0.25f, DIVE_END = 0.65f, RISE_END = 1.2f;
// Longer than a cycle, so the next climber appears 0.9 seconds before the current one is struck.
constexpr float CLIMB = 2.5f;  // how long a climber is on screen before it is struck
// The pole of each strike: 0 is left, 1 the centre, 2 right, which PoleX turns into -360, 0 and
// 360.
constexpr int POLES[STRIKES] = {1, 0, 2, 1, 0, 2};
constexpr const char* GRADES[STRIKES] = {"E", "D", "C", "B", "A", "S"};
// Comes to 9.6 seconds: 0.55 after the last strike at 9.05 and 0.6 before the looks begin.
constexpr float FULL_COMBO = FIRST + STRIKES * CYCLE - 0.4f;
constexpr float LOOKS_AT = 10.2f;
constexpr float FINALE_AT = 13.0f;
constexpr const char* MAPS[3] = {"map_forest", "map_night", "map_sunset"};

// Strike 2, for example, lands at 0.4 + 3.2 + 0.65 = 4.25 seconds.
float HitTime(int k) { return FIRST + float(k) * CYCLE + DIVE_END; }
float PoleX(int k) { return float(POLES[k] - 1) * POLE_GAP; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The share is clamped, so a time outside the span holds the nearer end.
float Lerp(float a, float b, float u) { return a + (b - a) * Clamp01(u); }

engine::Sprite* SpriteNamed(const std::string& name) { return engine::AssetDatabase::Find<engine::Sprite>(name); }

void Place(engine::Component* c, float x, float y) {
  if (!c) return;
  if (auto* rt = c->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({x, y});
}
// Pose runs every frame while the clip plays, so the node is touched only when its state really
// changes.
void Show(engine::Component* c, bool on) {
  if (c && c->GetNode()->ActiveSelf() != on) c->GetNode()->SetActive(on);
}
void Show(engine::Node* n, bool on) {
  if (n && n->ActiveSelf() != on) n->SetActive(on);
}
void SetText(engine::Text* t, const std::string& text) {
  if (t && t->GetText() != text) t->SetText(text);
}
// A pop: grows past full size and settles.
float PopScale(float since) { return since < 0 ? 0 : 1 + 0.5f * std::max(0.0f, 1 - since / 0.25f); }

void Sound(const char* database, const char* sound) { engine::SoundManager::Play(database, sound); }

}  // namespace

void HouseAdView::Fields(engine::FieldVisitor& f) {
  f("duration", duration);
  f("autoCloseSeconds", autoCloseSeconds);
  f("loadSeconds", loadSeconds);
  f("stock", stock);
  f("refillSeconds", refillSeconds);
  f("popup", popup);
  f("closeButton", closeButton);
  f("clickArea", clickArea);
  f("countdown", countdown);
  f("rewardLabel", rewardLabel);
  f("caption", caption);
  f("backdrop", backdrop);
  f("player", player);
  f("enemies", enemies);
  f("hit", hit);
  f("grade", grade);
  f("score", score);
  f("looks", looks);
  f("finale", finale);
}

engine::AssetProblem HouseAdView::Check() const {
  // With a duration of 0 the clip would count as watched from its first moment and pay at once.
  if (duration <= 0) return {"duration", "a video lasts longer than 0 seconds"};
  if (autoCloseSeconds < 0) return {"autoCloseSeconds", "cannot be negative"};
  if (loadSeconds < 0) return {"loadSeconds", "cannot be negative"};
  if (stock < 1) return {"stock", "at least one video"};
  if (refillSeconds <= 0) return {"refillSeconds", "must be longer than 0 seconds"};
  return {};
}

void HouseAdView::Awake() {
  if (closeButton) closeButton->AddClickHandler([this] { Close(); });
  if (clickArea)
    clickArea->AddClickHandler([this] {
      if (playing_ && onClicked_) onClicked_();
    });
  // The back key hides the pop-up like the close button.
  if (popup) Own(popup->Subscribe(engine::View::Event::HideStarted, [this] { Close(); }));
}

void HouseAdView::OnDestroy() { Detach(); }

void HouseAdView::Play(std::function<void()> onEnded, std::function<void()> onClicked,
                       std::function<void(bool)> onClosed) {
  onEnded_ = std::move(onEnded);
  onClicked_ = std::move(onClicked);
  onClosed_ = std::move(onClosed);
  elapsed_ = 0;
  ended_ = false;
  playing_ = true;
  // Posed before the pop-up shows, so a replay does not open on the last pose of the previous one.
  Pose(0);
  if (popup) popup->Show();
}

void HouseAdView::Detach() {
  onEnded_ = nullptr;
  onClicked_ = nullptr;
  onClosed_ = nullptr;
}

void HouseAdView::Close() {
  if (!playing_) return;
  // Cleared before hiding, because the pop-up's hide event calls Close again and must find nothing
  // to do.
  playing_ = false;
  if (popup && popup->IsShown()) popup->Hide(true);
  // Moved into a local first: the callback may detach or destroy this view while it runs.
  if (std::function<void(bool)> closed = std::move(onClosed_)) closed(Watched());
}

void HouseAdView::Update() {
  if (!playing_) return;
  const float before = elapsed_;
  elapsed_ += engine::Time::UnscaledDeltaTime;
  Sounds(before, elapsed_);
  Pose(elapsed_);
  // The end is reported before the timeout is tested, so it precedes the close even when
  // autoCloseSeconds is 0.
  if (!ended_ && Watched()) {
    ended_ = true;
    if (onEnded_) onEnded_();
  }
  if (ended_ && elapsed_ >= duration + autoCloseSeconds) Close();
}

void HouseAdView::Sounds(float from, float to) {
  // Open at the start and closed at the end, so consecutive steps neither repeat a sound nor miss
  // one, whatever the frame rate.
  auto crossed = [&](float at) { return from < at && at <= to; };
  for (int k = 0; k < STRIKES; ++k) {
    if (crossed(FIRST + float(k) * CYCLE + SLIDE)) Sound("Effect", "Down");
    if (crossed(HitTime(k))) {
      Sound("Effect", "Hit1");
      if (k > 0) Sound("Effect", "Combo");
    }
  }
  if (crossed(FULL_COMBO)) Sound("Effect", "ComboFull");
  for (int i = 0; i < 3; ++i)
    if (crossed(LOOKS_AT + 0.5f * float(i))) Sound("UI", "Diamond");
  if (crossed(FINALE_AT)) Sound("UI", "Loot");
  if (crossed(duration)) Sound("UI", "Task");
}

void HouseAdView::Pose(float t) {
  const float left = std::max(0.0f, duration - t);
  // Rounded up: 14.2 seconds left reads 15, and 0 is reached only at the very end.
  const int seconds = int(std::ceil(left));
  SetText(countdown, std::to_string(seconds));
  Show(countdown, left > 0);
  SetText(rewardLabel, left > 0 ? GameTool::GetLanguage(TEXT_REWARD_IN, {std::to_string(seconds)})
                                 : GameTool::GetLanguage(TEXT_EARNED));
  SetText(caption, GameTool::GetLanguage(t < FIRST + 3 * CYCLE ? TEXT_DIVE : t < LOOKS_AT ? TEXT_COMBO : TEXT_LOOKS));

  // The map: the player's forest, then each map of the store in turn.
  int map = t < LOOKS_AT ? 0 : std::min(2, int((t - LOOKS_AT) / 0.9f));
  // The maps change at 10.2, 11.1 and 12.0 seconds; the cap holds the last one.
  if (backdrop) backdrop->SetSprite(SpriteNamed(MAPS[map]));

  // The strikes: which cycle we are in, and where in it.
  const bool striking = t < LOOKS_AT;
  // At t = 4.0, k is 2 and u is 0.4, so the player is diving. Before FIRST, k is held at 0 and u
  // is negative, hence the separate test for it below.
  const int k = std::clamp(int(std::floor((t - FIRST) / CYCLE)), 0, STRIKES - 1);
  const float u = t - (FIRST + float(k) * CYCLE);
  const int frame = int(t * 8) % 2;
  // The resting pose, kept when no branch below applies, as after RISE_END.
  float x = PoleX(k), y = TOP_Y;
  std::string pose = "idle_" + std::to_string(frame);
  if (t < FIRST) {
    x = PoleX(0);
  } else if (u < SLIDE) {
    // The first cycle has no earlier pole, so both ends are the same and the player stays put.
    x = Lerp(k > 0 ? PoleX(k - 1) : PoleX(0), PoleX(k), u / SLIDE);
    pose = "up_0";
  } else if (u < DIVE_END) {
    const float d = (u - SLIDE) / (DIVE_END - SLIDE);
    // At u = 0.4, d is 0.375 and its square about 0.14, so y has only dropped from 430 to about
    // 346.
    y = Lerp(TOP_Y, HIT_Y, d * d);  // ever faster, as a dive is
    pose = "down_" + std::to_string(frame);
  } else if (u < RISE_END) {
    y = Lerp(HIT_Y, TOP_Y, (u - DIVE_END) / (RISE_END - DIVE_END));
    pose = "up_" + std::to_string(std::min(2, int((u - DIVE_END) * 6)));
  }
  Show(player, striking);
  if (player) player->SetSprite(SpriteNamed("P1_" + pose));
  Place(player, x, y);

  // Climbers, one struck each cycle; the nodes take turns.
  for (size_t i = 0; i < enemies.size(); ++i) {
    engine::Node* e = enemies[i];
    if (!e) continue;
    int shown = -1;
    // With three nodes, node 1 takes strikes 1 and 4. Two nodes or more keep the turns of one node
    // at least 3.2 seconds apart, longer than a climb, so they never overlap.
    for (int j = int(i); j < STRIKES; j += int(enemies.size())) {
      const float hitAt = HitTime(j);
      if (t >= hitAt - CLIMB && t < hitAt) shown = j;
    }
    Show(e, striking && shown >= 0);
    if (shown < 0) continue;
    auto* img = e->GetComponent<engine::Image>();
    // The first climber is already 58% of the way up at t = 0, as its climb would have begun at
    // -1.45.
    const float climbed = (t - (HitTime(shown) - CLIMB)) / CLIMB;
    if (img) img->SetSprite(SpriteNamed("E0" + std::to_string(1 + shown % 4) + "_" + std::to_string(frame)));
    Place(img, PoleX(shown), Lerp(BELOW_Y, HIT_Y - 60, climbed));
  }

  // The strike: its flash, its points and the combo grade.
  int last = -1;
  for (int j = 0; j < STRIKES; ++j)
    if (t >= HitTime(j)) last = j;
  const float since = last >= 0 ? t - HitTime(last) : -1;
  const bool flashing = striking && last >= 0 && since < 0.32f;
  Show(hit, flashing);
  if (flashing) {
    // Four frames of 0.08 seconds fill the 0.32 of the flash.
    hit->SetSprite(SpriteNamed("Hit1_" + std::to_string(std::min(3, int(since / 0.08f)))));
    Place(hit, PoleX(last), HIT_Y);
  }
  const bool pointsUp = striking && last >= 0 && since < 0.8f;
  Show(score, pointsUp);
  if (pointsUp) {
    // Points grow with the square of the strike: 10, 40, 90, 160, 250, 360.
    SetText(score, "+" + std::to_string(10 * (last + 1) * (last + 1)));
    Place(score, PoleX(last), Lerp(HIT_Y + 140, HIT_Y + 320, since / 0.8f));
    // Opaque for half a second, then faded out over the remaining 0.3.
    score->SetAlpha(1 - Clamp01((since - 0.5f) / 0.3f));
  }
  const bool full = t >= FULL_COMBO;
  Show(grade, striking && last >= 0);
  if (grade && last >= 0) {
    SetText(grade, full ? "FULL COMBO!" : GRADES[last]);
    // The full combo restarts the pop: scale 1.5 at its first moment, 1.25 after 0.125 seconds, 1
    // from 0.25 on.
    const float s = PopScale(full ? t - FULL_COMBO : since);
    grade->GetNode()->SetLocalScale({s, s, 1});
  }

  // The store's characters pop in one after another, then the finale.
  Show(looks, t >= LOOKS_AT && t < FINALE_AT);
  if (looks)
    for (int i = 0; i < looks->ChildCount(); ++i) {
      // Child i appears at 10.2 + 0.5 * i, so index 5, at 12.7, is the last to come up before the
      // finale hides the group.
      const float s = t < LOOKS_AT + 0.5f * float(i) ? 0 : PopScale(t - LOOKS_AT - 0.5f * float(i));
      looks->Child(i)->SetLocalScale({s, s, 1});
    }
  Show(finale, t >= FINALE_AT);
  if (finale) {
    const float s = PopScale(t - FINALE_AT);
    finale->SetLocalScale({s, s, 1});
  }
}
