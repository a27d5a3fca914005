#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
class PopupView;
class Text;
}  // namespace engine

// The game's one modal pop-up: title, body, icon and a row of optional buttons that each offer adds.
// Which buttons close it by themselves is authored on the buttons (get, cost, yes and back do;
// double and free wait for their advert).
class TipPop : public engine::Component {
 public:
  static inline TipPop* Instance = nullptr;
  // The message overlay's diamond display, forced visible while an offer is up (true) and back
  // to how it was (false). The overlay binds it; unbound, nothing shows.
  static inline std::function<void(bool)> ShowResTemp;

  // Run once the pop-up has been hidden; cleared by every Open.
  std::function<void()> CloseEvent;

  engine::PopupView* tipPop = nullptr;
  engine::Text* titleLabel = nullptr;
  engine::Text* aboutLabel = nullptr;
  engine::Image* icon = nullptr;
  engine::Node* mask = nullptr;
  engine::Node* buttonRoot = nullptr;
  engine::Button* doubleButton = nullptr;
  engine::Button* getButton = nullptr;
  engine::Button* freeButton = nullptr;
  engine::Button* costButton = nullptr;
  engine::Button* backButton = nullptr;
  engine::Button* yesButton = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  void Open(const std::string& title, const std::string& about, const std::string& spriteName);
  void AddDouble(std::function<void()> action);
  void AddFree(std::function<void()> action);
  void AddGet(std::function<void()> action);
  void AddYes(std::function<void()> action);
  void AddCost(int value, std::function<void()> action);
  void AddBack(std::function<void()> action = nullptr);
  void ShowAD();
  void ShowMask();
  void HideMask();
  void OnShow();
  void OnHide();

 private:
  // The back key closes the pop-up without any button: on an offer with a back button that must
  // decline it (else a paused run would wait forever), unless an advert is playing (its completion
  // closes the pop-up with the same back action).
  std::function<void()> backAction_;
  bool closedByButton_ = false;
};
