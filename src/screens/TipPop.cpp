/*
 * Fills one shared pop-up anew for each offer and works out, when it closes, how the player left
 * it. A caller runs Open first, which clears the last offer, then the Add methods, which show
 * their buttons and bind the actions. The clicks also set closedByButton_ or raise the mask, and
 * OnHide reads both to tell a button, an advert and a plain dismissal apart before it runs
 * backAction_ and CloseEvent.
 */
#include "src/screens/TipPop.h"

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/progress/StoreData.h"
#include "src/services/SDKManager.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

namespace {

constexpr int TEXT_COST = 36;

bool AdReady() { return SDKManager::Instance && SDKManager::Instance->IsReadyAD(); }

void Show(engine::Button* b) {
  if (b) ScriptHelper::SetActive(b->GetNode(), true);
}

}  // namespace

void TipPop::Fields(engine::FieldVisitor& f) {
  f("tipPop", tipPop);
  f("titleLabel", titleLabel);
  f("aboutLabel", aboutLabel);
  f("icon", icon);
  f("mask", mask);
  f("buttonRoot", buttonRoot);
  f("doubleButton", doubleButton);
  f("getButton", getButton);
  f("freeButton", freeButton);
  f("costButton", costButton);
  f("backButton", backButton);
  f("yesButton", yesButton);
}

void TipPop::Awake() {
  Instance = this;
  Own(EventManager::Subscribe(GameEvent::ReadyAD, this, &TipPop::ShowAD));
  if (tipPop) {
    Own(tipPop->Subscribe(engine::View::Event::ShowStarted, [this] { OnShow(); }));
    Own(tipPop->Subscribe(engine::View::Event::HideFinished, [this] { OnHide(); }));
  }
}

void TipPop::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TipPop::Open(const std::string& title, const std::string& about, const std::string& spriteName) {
  // What belongs to the last offer goes first, so that nothing left of it acts when this one is
  // hidden. A caller therefore sets CloseEvent and adds its buttons after this call, not before.
  CloseEvent = nullptr;
  backAction_ = nullptr;
  closedByButton_ = false;
  if (titleLabel) titleLabel->SetText(title);
  if (aboutLabel) aboutLabel->SetText(about);
  if (icon) {
    engine::Sprite* sprite = GameControl::Instance ? GameControl::Instance->GetSprite(spriteName)
                                                   : engine::AssetDatabase::Find<engine::Sprite>(spriteName);
    icon->SetSprite(sprite);
  }
  if (buttonRoot) ScriptHelper::CloseAll(buttonRoot);
  // Gives the double and free buttons their advert state now, so AddDouble and AddFree need not
  // set it; a later ReadyAD event refreshes it.
  ShowAD();
  if (tipPop) tipPop->Show();
}

void TipPop::AddDouble(std::function<void()> action) {
  if (!doubleButton) return;
  Show(doubleButton);
  doubleButton->SetClickHandler(std::move(action));
  doubleButton->AddClickHandler([this] { ShowMask(); });
}

void TipPop::AddFree(std::function<void()> action) {
  if (!freeButton) return;
  Show(freeButton);
  freeButton->SetClickHandler(std::move(action));
  freeButton->AddClickHandler([this] { ShowMask(); });
}

void TipPop::AddGet(std::function<void()> action) {
  if (!getButton) return;
  Show(getButton);
  getButton->SetClickHandler(std::move(action));
  getButton->AddClickHandler([this] { closedByButton_ = true; });
}

void TipPop::AddYes(std::function<void()> action) {
  if (!yesButton) return;
  Show(yesButton);
  yesButton->SetClickHandler(std::move(action));
  yesButton->AddClickHandler([this] { closedByButton_ = true; });
}

void TipPop::AddCost(int value, std::function<void()> action) {
  if (!costButton) return;
  Show(costButton);
  if (engine::Node* label = costButton->GetNode()->FindChild("Text"))
    if (auto* text = label->GetComponent<engine::Text>())
      text->SetText(GameTool::GetLanguage(TEXT_COST, {std::to_string(value)}));
  // The pop-up only decides whether the price can be paid; paying is the caller's business.
  if (StoreData::Diamond < value) {
    // The button still shows the price, but no action is bound on this path. Equal funds are
    // enough: 50 diamonds pay a cost of 50, 49 do not.
    costButton->SetInteractable(false);
    return;
  }
  // An earlier offer that was too dear may have left the button switched off.
  costButton->SetInteractable(true);
  costButton->SetClickHandler(std::move(action));
  costButton->AddClickHandler([this] { closedByButton_ = true; });
}

void TipPop::AddBack(std::function<void()> action) {
  if (!backButton) return;
  Show(backButton);
  // Copied before the move below, because OnHide needs the action when the pop-up closes without a
  // click. It may be null, which OnHide checks.
  backAction_ = action;
  backButton->SetClickHandler(std::move(action));
  backButton->AddClickHandler([this] { closedByButton_ = true; });
}

void TipPop::ShowAD() {
  bool ready = AdReady();
  if (doubleButton) doubleButton->SetInteractable(ready);
  if (freeButton) freeButton->SetInteractable(ready);
  // A video that closed or failed without paying never calls back: the offer that is still up is
  // usable again. (One that paid is closing by now, and keeps its mask until it is hidden.)
  const bool playing = SDKManager::Instance && SDKManager::Instance->IsShowingAD();
  if (mask && mask->ActiveSelf() && !playing && tipPop && tipPop->IsShown()) HideMask();
}

void TipPop::ShowMask() { ScriptHelper::SetActive(mask, true); }

void TipPop::HideMask() { ScriptHelper::SetActive(mask, false); }

void TipPop::OnShow() {
  if (ShowResTemp) ShowResTemp(true);
}

void TipPop::OnHide() {
  if (ShowResTemp) ShowResTemp(false);
  // Read before HideMask below clears it: a mask still up here means that an advert was under way.
  bool advertPlaying = mask && mask->ActiveSelf();
  // With the back key the flag is false and the mask is off, so an offer with a back button counts
  // as declined and backAction_ runs. After a click on the back button the flag is true, so the
  // action does not run a second time.
  bool declined = !closedByButton_ && !advertPlaying && backButton && backButton->GetNode()->ActiveSelf();
  closedByButton_ = false;
  HideMask();
  if (declined && backAction_) {
    // A local copy, because the action may call Open, which empties backAction_ while it is still
    // running.
    std::function<void()> back = backAction_;
    back();
  }
  // A copy: the handler may open the next offer, which clears CloseEvent.
  if (std::function<void()> e = CloseEvent) e();
}
