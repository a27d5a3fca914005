#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Node;
class View;
}  // namespace engine
class GoodData;
class ScrollReset;

// The store: the goods of one page (0 Grow: the upgrade levels in force and the next ones to buy;
// 1 Look: characters, maps, trails), each row with its description, picture and price or state.
// A first tap on a row focuses it (the frame moves onto it and it offers its action); a second tap
// on the focused row buys or equips. Shown and hidden with its view; hiding saves the economy.
class StoreCanvas : public engine::Component {
 public:
  static inline StoreCanvas* Instance = nullptr;
  static constexpr int MAX = 20;  // rows made when the screen is created

  engine::View* view = nullptr;
  engine::Node* listRoot = nullptr;  // parent of the rows; the first child is the template
  ScrollReset* scrollReset = nullptr;
  engine::Node* focus = nullptr;     // the focus frame
  std::vector<engine::Button*> tabs;  // tab i shows page i; its child "On" marks the page shown

  int nowStore = 0;  // kept between openings
  bool isShow = false;
  std::vector<GoodData*> nowList;
  GoodData* lastBuy = nullptr;  // its row shines at the next refresh
  engine::Node* saveFocus = nullptr;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  void Show();
  void Hide();
  void ChangeStore(int store);
  void RefreshStore(bool ani);
  void RefreshOne(int index, GoodData* data, bool ani);
  void FocusOne(engine::Node* row);
  void ClearFocus();

 private:
  // Every row's taps (its own button and its Buy and Equip buttons) go to FocusOne with the row.
  void BindRows();
  int boundRows_ = 0;
};
