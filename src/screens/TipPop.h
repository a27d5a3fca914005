#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"

// The game's one modal pop-up: title, body, icon and a row of optional buttons that each offer adds.
class TipPop : public engine::Component {
 public:
  static inline TipPop* Instance = nullptr;
  // Run once the pop-up has been hidden; cleared by every Open.
  std::function<void()> CloseEvent;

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
};
