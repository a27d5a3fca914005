/*
 * Shows the goods of one tab at a time and sells or equips them in two taps: the first focuses a
 * row and reveals its button, the second acts. Row i always stands for entry i of nowList, and the
 * row's name carries that index from RefreshOne to FocusOne. Rows are reused between tabs, so each
 * refresh resets every piece of a row. ChangeStore clears the focus before it refills the list,
 * and a purchase does the same.
 */
#include "src/screens/StoreCanvas.h"

#include <string>

#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiShine.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/View.h"
#include "src/core/GameControl.h"
#include "src/progress/GoodData.h"
#include "src/progress/SaveManager.h"
#include "src/progress/StoreData.h"
#include "src/screens/MessageCanvas.h"
#include "src/screens/OverlayCover.h"
#include "src/util/ScriptHelper.h"
#include "src/util/ScrollReset.h"

using engine::Node;

namespace {

// Affordable goods gleam now and then; the one just bought or equipped shines at once.
constexpr float AFFORDABLE_SHINE_INTERVAL = 2.5f;

// Gives null when the parent, the named child or its component is absent, so callers test the
// result and a row may lack such a piece.
template <class C>
C* Child(Node* parent, const char* name) {
  Node* n = parent ? parent->FindChild(name) : nullptr;
  return n ? n->GetComponent<C>() : nullptr;
}

// Unlike Child, this needs a parent that is not null.
void SetActive(Node* parent, const char* name, bool on) { ScriptHelper::SetActive(parent->FindChild(name), on); }

}  // namespace

void StoreCanvas::Fields(engine::FieldVisitor& f) {
  f("view", view);
  f("listRoot", listRoot);
  f("scrollReset", scrollReset);
  f("focus", focus);
  f("tabs", tabs);
}

void StoreCanvas::Awake() {
  Instance = this;
  // Comes before BindRows, which can attach taps only to rows already under the list.
  if (listRoot) ScriptHelper::ShowChild(listRoot, MAX, false);
  BindRows();
  if (view) {
    Own(view->Subscribe(engine::View::Event::ShowStarted, [this] { Show(); }));
    Own(view->Subscribe(engine::View::Event::HideStarted, [this] { Hide(); }));
  }
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]) Own(tabs[i]->OnClick([this, i] { ChangeStore(int(i)); }));
  ClearFocus();
}

void StoreCanvas::OnDestroy() {
  // The check keeps an old instance from wiping the pointer of a newer one that has already taken
  // its place.
  if (Instance == this) Instance = nullptr;
}

// Can be called repeatedly: boundRows_ remembers how many rows have their handlers. If 6 are bound
// and the list grows to 9, only rows 6, 7 and 8 are bound. A row bound twice would run FocusOne
// twice per tap, so a single tap would both focus and buy. This relies on new rows being added at
// the end.
void StoreCanvas::BindRows() {
  if (!listRoot) return;
  for (; boundRows_ < listRoot->ChildCount(); ++boundRows_) {
    Node* row = listRoot->Child(boundRows_);
    // The handler holds the row weakly, so a tap does nothing once the row is gone.
    engine::Weak<Node> weak(row);
    auto tap = [this, weak] {
      if (Node* r = weak.Get()) FocusOne(r);
    };
    if (auto* b = row->GetComponent<engine::Button>()) Own(b->OnClick(tap));
    // Both buttons act as the row itself does. They are visible on the focused row only, so
    // pressing one counts as the second tap.
    for (const char* action : {"Buy", "Equip"})
      if (auto* b = Child<engine::Button>(row, action)) Own(b->OnClick(tap));
  }
}

void StoreCanvas::Show() {
  // Must be set before ChangeStore, because RefreshStore returns at once while the store is not
  // shown.
  isShow = true;
  // The balance is what the prices are read against.
  if (MessageCanvas* m = MessageCanvas::Instance)
    if (m->resRoot && !m->resRoot->GetNode()->ActiveSelf()) m->ShowRes();
  OverlayCover::Cover(this);
  // Opens on the tab last used, with focus and scroll position reset.
  ChangeStore(nowStore);
}

void StoreCanvas::Hide() {
  isShow = false;
  StoreData::Save();
  OverlayCover::Uncover(this);
}

void StoreCanvas::ChangeStore(int store) {
  nowStore = store;
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]) SetActive(tabs[i]->GetNode(), "On", int(i) == store);
  ClearFocus();
  if (scrollReset) scrollReset->Work();
  RefreshStore(true);
}

// The marker is moved back under this screen because FocusOne hangs it on a row, and that row may
// next show a different good.
void StoreCanvas::ClearFocus() {
  saveFocus = nullptr;
  if (!focus) return;
  focus->SetParent(GetNode(), false);
  focus->SetActive(false);
}

void StoreCanvas::RefreshStore(bool ani) {
  if (!isShow || !listRoot) return;
  nowList = StoreData::GetGoods(GoodType(nowStore));
  ScriptHelper::ShowChild(listRoot, int(nowList.size()), false);
  // Showing more goods than before may have added rows, and those need their taps.
  BindRows();
  for (size_t i = 0; i < nowList.size(); ++i) RefreshOne(int(i), nowList[i], ani);
}

void StoreCanvas::RefreshOne(int index, GoodData* data, bool ani) {
  if (!listRoot || index >= listRoot->ChildCount() || !data) return;
  Node* row = listRoot->Child(index);
  // FocusOne reads this number back to find the good in nowList.
  row->SetName(std::to_string(index));
  const bool equipped = data->IsEquip();
  const bool equipable = data->CanEquip();
  const bool buyable = data->CanBuy();
  const bool focused = row == saveFocus;

  if (auto* name = Child<engine::Text>(row, "Name")) name->SetText(data->GetAbout());
  if (auto* icon = Child<engine::Image>(row, "Icon"))
    icon->SetSprite(GameControl::Instance ? GameControl::Instance->GetSprite(data->icon) : nullptr);
  // Both buttons go off first, as the row may have shown another good; at most one is turned on
  // again below.
  SetActive(row, "Equip", false);
  SetActive(row, "Buy", false);

  if (auto* shine = Child<engine::UiShine>(row, "Shine")) {
    shine->interval = buyable ? AFFORDABLE_SHINE_INTERVAL : 0;
    // The good last bought or equipped shines even if it is not affordable; its interval is then
    // 0.
    if (data == lastBuy || buyable)
      shine->Play();
    else
      shine->Stop();
  }

  auto* button = row->GetComponent<engine::Button>();
  if (equipped) {
    if (button) button->SetInteractable(false);
    SetActive(row, "Equiped", true);
    SetActive(row, "Price", false);
  } else {
    if (button) button->SetInteractable(true);
    SetActive(row, "Equiped", false);
    // A good that can be equipped shows no price. Otherwise the price stays visible, and the Buy
    // button needs both focus and enough balance.
    if (equipable) {
      SetActive(row, "Equip", focused);
      SetActive(row, "Price", false);
    } else {
      SetActive(row, "Buy", buyable && focused);
      SetActive(row, "Price", true);
      if (auto* price = Child<engine::Text>(row, "Price"))
        price->SetText((buyable ? "" : "<#640027>") + std::to_string(data->price));
    }
  }

  // After a purchase the rows change in place, without playing their entrance again.
  if (!ani) return;
  auto* group = row->GetComponent<engine::CanvasGroup>();
  engine::Tweens::Kill(row);
  if (group) {
    engine::Tweens::Kill(group);
    group->SetAlpha(0);
    // Rows come in one after another: row 3 starts after 0.3 seconds and is fully in at 0.7.
    engine::UiTweens::Fade(group, 1, 0.4f).SetDelay(float(index) * 0.1f).SetUpdate(true);
  }
  row->SetLocalScale({0, 0, 1});
  engine::Tweens::Scale(row, 1, 0.4f).SetEase(engine::Ease::OutBack).SetDelay(float(index) * 0.1f).SetUpdate(true);
}

void StoreCanvas::FocusOne(Node* row) {
  if (!row) return;
  int index = -1;
  // A name that is no number, or an index beyond the current goods, is ignored, which also covers
  // a row not yet filled.
  if (!SaveManager::ParseInt(row->Name(), index) || index < 0 || index >= int(nowList.size())) return;
  GoodData* data = nowList[size_t(index)];
  const bool equipped = data->IsEquip();
  const bool equipable = data->CanEquip();
  const bool buyable = data->CanBuy();

  if (row != saveFocus) {
    if (saveFocus) {
      SetActive(saveFocus, "Equip", false);
      SetActive(saveFocus, "Buy", false);
    }
    saveFocus = row;
    if (equipable && !equipped)
      SetActive(row, "Equip", true);
    else if (buyable)
      SetActive(row, "Buy", true);
    if (focus) {
      focus->SetParent(row, false);
      focus->SetLocalPosition({0, 0, 0});
      focus->SetActive(true);
    }
    // The first tap ends here, so nothing is bought or equipped without a second tap on the same
    // row.
    return;
  }

  // The second tap on the focused row.
  if (equipped || (!buyable && !equipable)) return;
  if (buyable)
    data->Buy();
  else
    data->Equip();
  // Set before the refresh, which uses it to make this row shine.
  lastBuy = data;
  ClearFocus();
  // All rows are redrawn, not just this one, since a purchase or a change of equipment can alter
  // what the other rows offer.
  RefreshStore(false);
}
