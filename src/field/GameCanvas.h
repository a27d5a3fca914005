#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ComboGrade;
class StateEntity;

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class Image;
class SoundData;
class Text;
}  // namespace engine

// The in-game HUD: combo and score, lives, clock and countdown, level label, daily tasks, control
// layouts, the resume overlay, the time-up banner and the state slots. It also sets the field's
// vertical extent and starts the scene's first run.
class GameCanvas : public engine::Component {
 public:
  static inline GameCanvas* Instance = nullptr;

  // Combo panel.
  engine::CanvasGroup* comboCG = nullptr;
  engine::Text* comboText1 = nullptr;
  engine::Text* comboText2 = nullptr;
  engine::Image* comboRatio = nullptr;
  engine::Text* comboAdd = nullptr;
  // What is left of the grade's window, as a draining bar (optional).
  engine::Image* comboWindow = nullptr;
  engine::Node* Effect_ComboAdd = nullptr;
  engine::Node* Effect_ComboUp = nullptr;
  engine::Node* Effect_ComboFull = nullptr;
  // Score and live rank.
  engine::Text* scoreLabel = nullptr;
  engine::Text* totalScoreLabel = nullptr;
  engine::Node* showScoreRoot = nullptr;
  engine::Node* Effect_Score = nullptr;
  engine::Text* rankLabel = nullptr;
  engine::Node* newRecord = nullptr;
  // Field extent, lives, level, overlays, tasks, controls, states.
  engine::Node* up = nullptr;
  engine::Node* down = nullptr;
  engine::Node* hpRoot = nullptr;
  engine::Text* lvLabel = nullptr;
  engine::Node* mask = nullptr;
  engine::SoundData* down3T = nullptr;
  engine::Node* taskRoot = nullptr;
  engine::Node* handleRoot = nullptr;
  engine::Node* stateRoot = nullptr;
  // Clock and countdown.
  engine::Text* timeLabel = nullptr;
  engine::Text* lastTimeLabel = nullptr;
  engine::Text* addTimeLable = nullptr;
  engine::Text* delTimeLable = nullptr;
  engine::Animator* timeAni = nullptr;
  engine::Node* Effect_AddTime = nullptr;
  engine::Node* timeEnd = nullptr;
  engine::SoundData* timeEndAudio = nullptr;
  // The pause button: it opens the settings screen, which pauses the run and, when it closes,
  // resumes it behind the countdown.
  engine::Button* pauseButton = nullptr;

  // The running combo grade.
  float comboBegin = 0;
  float comboScoreAdd = 1;
  float comboNeedNum = 0;
  float comboLastTimeMax = 0;
  float comboLastTime = 0;
  std::string comboLv;
  engine::Color comboColor1;
  engine::Color comboColor2;
  float comboCumsum = 0;
  // Where the chain score rests; a new chain slides it in from CHAIN_SLIDE units to the right.
  engine::Vec2 scoreHome{80, 25};
  static constexpr float CHAIN_SLIDE = 80;
  // Scores of the mode's local ranking, best first, and the rank shown last (0: none yet).
  std::vector<int> rankList;
  int saveRank = 0;

  // Seconds the resume overlay and the task panel stay up, in real time.
  static constexpr float MASK_TIME = 3;
  static constexpr float TASK_TIME = 3;
  // The UI event that pauses a running run (the back key with nothing open).
  static inline const std::string PAUSE_EVENT = "Pause";
  // The UI event the settings screen opens on.
  static inline const std::string SETTING_EVENT = "OpenSetting";

  void Fields(engine::FieldVisitor& f) override;
  engine::AssetProblem Check() const override;
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Run start and lifecycle, lives, level, tasks, controls, time (GameCanvas.cpp).
  void Init();
  void RefreshHP();
  void RefreshLv();
  void ShowMask(std::function<void()> e);
  void Pause();
  bool ShowTask();
  void InitHandle();
  void RefreshHandle();
  void InitTime();
  void RefreshTime();
  void ChangeTime(int v);
  void ShowTimeEnd();
  // States (GameCanvas.cpp).
  void AddState(StateEntity* se);
  void RemoveState(StateEntity* se);
  void RefreshState();
  void ShowText(const std::string& n, engine::Color c);
  // Combo (GameCanvasCombo.cpp) and score (GameCanvasScore.cpp).
  void InitCombo();
  void AddCombo();
  void ComboData();
  void RefreshCombo();
  void RemoveCombo();
  void InitScore();
  void RefreshScore();
  void ShowScore(bool isCrit, int score);
  void RefreshTotalScore();
  void RefreshRank();

 private:
  // The pause button: only a run in play can be paused.
  void PauseButton();
  // Shows a label's text only when it changed, so that an unchanged label is not laid out again.
  static void SetLabel(engine::Text* label, const std::string& text);
  void FadeCombo(float to);
  // The floating labels over the field (a strike's points, a state's name), taken from the pool:
  // PlacePopLabel puts one under showScoreRoot on top of the others, shows it (its self-hiding
  // effect ends what its last use started) and returns the world point of `screen` on it; FadePopLabel shows it fully and
  // fades it out after 0.8 to 1.2 s; TypeLabel types a text on a label (its typewriter, if any).
  engine::Vec3 PlacePopLabel(engine::Node* pop, engine::Vec3 screen);
  static void FadePopLabel(engine::Node* pop);
  static void TypeLabel(engine::Text* label, const std::string& text);
  // The grades of a combo chain, in climbing order (data: ComboGrade).
  std::vector<const ComboGrade*> grades_;
};
