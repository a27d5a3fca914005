#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

// The result screen at the end of a run, opened by "OpenResult": the run's score, time, place and
// diamond reward with the gains over the bests, the record marks one after another, the reward
// paid, the overlay's loot, balance, task and shop pieces, and three ways on: again, the menu and
// sharing a picture of the run.
//
// Its view's notifications drive it: Show when it starts showing, ShowEffect once it is shown,
// ShowEffectAfter when the record marks are done, Hide when it starts hiding.
class ResultCanvas : public engine::Component {
 public:
  static inline ResultCanvas* Instance = nullptr;

  engine::Text* scoreLabel = nullptr;
  engine::Text* addScoreLabel = nullptr;
  engine::Node* scoreRed = nullptr;  // best-score mark
  engine::Text* timeLabel = nullptr;
  engine::Text* addTimeLabel = nullptr;
  engine::Node* timeRed = nullptr;  // longest-time mark
  engine::Text* rankLabel = nullptr;
  engine::Node* rankRed = nullptr;  // top-ten mark
  engine::Node* rankNote = nullptr;  // "outside the ranking", beside the "X" of a run not ranked
  engine::Text* diamondLabel = nullptr;
  engine::Text* addDiamondLabel = nullptr;
  engine::Node* Effect_NewRecord = nullptr;  // a place in the top ten
  engine::Node* Effect_Record = nullptr;     // any other end
  engine::Node* shareRoot = nullptr;
  engine::Text* popScoreLabel = nullptr;
  engine::Image* shareTexture = nullptr;
  engine::Button* againButton = nullptr;
  engine::Button* menuButton = nullptr;
  engine::Button* shareButton = nullptr;
  engine::Button* shareCloseButton = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Show();
  void ShowEffect();
  void ShowEffectAfter();
  void Hide();
  void Again();
  void BackMenu();
  void Share();
  void Refresh();
  void CloseShare();

  // What the run pays: the score's diamonds, or with a diamond multiplier from the run's states,
  // the multiplier times the score's diamonds up to the equipped cap.
  static int Reward(int score, int diamondAdd, int diamondMax);

  static constexpr float PITCH_RESULT = 0.9f;
  static constexpr float MARK_GAP = 0.5f;      // between one record mark and the next
  static constexpr float REWARD_DELAY = 0.5f;  // before a multiplied reward is paid
  static constexpr float COUNT_TIME = 1.0f;    // the count-up of score and reward
  static constexpr const char* REWARD_TAG = "Result.Reward";

 private:
  // The reward still waiting to be paid is paid now: leaving the screen early loses nothing.
  void PayPending();
  void CountUp(engine::Text* label, const std::string& prefix, int to);
  void ShowMark(engine::Node* mark, float delay);

  bool paid_ = true;            // this showing's reward is paid (true while no showing is under way)
  bool effectStarted_ = false;  // this showing has come fully in (ShowEffect ran)
  // Sharing: the card's close button is out of the picture and out of the way of the share
  // sheet from the press until the sheet has gone (or never came: no picture could be taken).
  std::int64_t shareFrame_ = -1;  // the frame of the press, while the sheet is awaited
  bool sheetUp_ = false;
};
