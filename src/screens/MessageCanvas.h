#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class Button;
class Canvas;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine
class TaskEntity;

// A button of the overlay's row that opens a screen: a press sends the named UI event that the
// screen's authored navigation listens for. A screen that is not in the current scene has no such
// listener, and its button stays hidden rather than doing nothing.
class ScreenButton : public engine::Component {
 public:
  std::string eventName;  // "OpenStore", "OpenTask", "OpenRank", "OpenSetting"

  void Fields(engine::FieldVisitor& f) override;
  engine::AssetProblem Check() const override;
  void Awake() override;

  // Whether anything in the loaded scenes answers the button.
  bool HasScreen() const;
  void Open();
};

// The overlay above every screen, kept across scene loads and hidden whenever a scene loads; each
// screen shows the pieces it wants. It owns what several screens share: the tip toast, the daily
// loot box, the diamond balance, the task panel and the task progress toast, and the row of screen
// buttons with the store badge and the shop hint.
class MessageCanvas : public engine::Component {
 public:
  static inline MessageCanvas* Instance = nullptr;

  engine::Button* lootRoot = nullptr;      // the loot box; a child named "Icon" carries the picture
  engine::Animator* lootAni = nullptr;     // the box's idle wobble, running only while a box is ready
  engine::Node* lootEffect = nullptr;      // glow shown while a box is ready
  engine::Text* lootTime = nullptr;        // countdown to the next box
  engine::CanvasGroup* resRoot = nullptr;  // the diamond display
  engine::Node* resBody = nullptr;         // what flips in when the display comes on screen
  engine::Text* diamondLabel = nullptr;
  engine::CanvasGroup* tipRoot = nullptr;
  engine::Text* tipLabel = nullptr;
  engine::Image* tipImage = nullptr;
  engine::CanvasGroup* taskRoot = nullptr;  // the task panel
  engine::Node* taskNew = nullptr;          // badge while a daily task is in progress
  engine::Node* taskList = nullptr;         // the panel's rows; the first is the template
  engine::CanvasGroup* taskProgress = nullptr;  // the task progress toast
  engine::Text* taskName = nullptr;
  engine::Text* taskValue = nullptr;
  engine::Node* taskComplete = nullptr;
  engine::Node* buttonRoot = nullptr;  // the row of screen buttons
  engine::Node* storeNew = nullptr;    // badge on the store button
  engine::CanvasGroup* shopTip = nullptr;
  // The pieces that sit with the screens: a pop-up comes above them and they let its touches be.
  engine::CanvasGroup* piecesGroup = nullptr;
  // The balance's own canvas: with the pieces, or above the pop-ups while one is up.
  engine::Canvas* balanceCanvas = nullptr;

  // The balance the display last settled on: where the next count starts.
  int saveDiamond = 0;
  // Whether the display was up before a pop-up forced it visible.
  bool saveOpen = false;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void HideAll();
  void ShowTip(const std::string& about, const std::string& spriteName, float time);

  void ShowLoot();
  void RefreshLoot();
  void OpenLoot();

  void ShowRes();
  void ShowResTemp(bool b);
  void RefresRes();

  void ShowTask();
  void TaskNew();
  void ShowTaskProgress(TaskEntity* taskE);
  // The toast goes at once (a screen that takes over the place it shows in).
  void HideTaskProgress();

  void ShowButton();
  void HideButton();
  void RefreshShop();
  void ShowShopTip();

  // Tags of the animations that a later call finishes or stops.
  static constexpr const char* TIP_TAG = "ShowTip";
  static constexpr const char* RES_TAG = "RefresRes";
  static constexpr const char* TASK_PROGRESS_TAG = "ShowTaskProgress";
  // The tip's pending hide: dropped, never run early, when the next tip comes.
  static constexpr const char* TIP_HIDE_TAG = "ShowTip.Hide";

  // The task panel slides in along x to its place; y stays (canvas units from the bottom left).
  static constexpr float TASK_FROM_X = 820;
  static constexpr float TASK_TO_X = 560;
  static constexpr float TASK_Y = 720;

  // Sort orders of the overlay's canvases: above the screens (the HUD is at 10), below their
  // pop-ups; the balance goes above the pop-ups too while one is up.
  static constexpr int PIECES_ORDER = 100;
  static constexpr int BALANCE_OVER_POPUPS = 1000;

 private:
  // The rows of the task panel: today's tasks, their counts and marks, in the chosen language.
  void RefreshTaskList();
  bool Keeps() const { return Instance == this; }
};
