/*
 * Runs the menu from its first frame to the choice of a mode. Awake wires the buttons and events,
 * Start decides from the saved run counts whether to narrow the menu for a new player, and the
 * intro's closing animation event brings in the pieces of the shared overlay. Choosing a mode
 * stores it in GameData and closes the screen. The overlay and the pop-up are looked up at each
 * use and may be absent.
 */
#include "src/screens/LoginCanvas.h"

#include "AppVersion.h"
#include "engine/core/Node.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTweens.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameData.h"
#include "src/core/Scenes.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/screens/MessageCanvas.h"
#include "src/screens/TipPop.h"
#include "src/services/ServiceConfig.h"
#include "src/services/VersionManager.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

namespace {

void OpenLink(const std::string& url) {
  if (!url.empty()) engine::Platform::OpenUrl(url);
}


}  // namespace

void LoginCanvas::Fields(engine::FieldVisitor& f) {
  f("firstHide", firstHide);
  f("modeButtons", modeButtons);
  f("mask", mask);
  f("guildFocus", guildFocus);
  f("version", version);
  f("storeButton", storeButton);
  f("otherButton", otherButton);
}

int LoginCanvas::PlayedRuns() {
  int total = 0;
  for (GameMode m : {GameMode::Classic, GameMode::Timed}) {
    int n = 0;
    SaveManager::Load(SaveKey::PlayCount(m), n);
    // A negative count adds nothing, so it cannot cancel the other mode's runs: -2 and 3 give 3,
    // not 1.
    if (n > 0) total += n;
  }
  return total;
}

void LoginCanvas::Awake() {
  if (version) version->SetText(std::string("v") + APP_VERSION);
  Own(engine::UiEvents::Subscribe([this](const std::string& m) { OnMessage(m); }));
  Own(EventManager::Subscribe(GameEvent::ReadyAD, this, &LoginCanvas::ShowAD));
  for (size_t i = 0; i < modeButtons.size(); ++i)
    if (modeButtons[i]) Own(modeButtons[i]->OnClick([this, i] { ChooseMode(int(i)); }));
  // A store-page button shows only when its link is set.
  const ServiceSettings& links = ServiceConfig::Get();
  if (storeButton) {
    ScriptHelper::SetActive(storeButton, !links.STORE_URL_GAME.empty());
    Own(storeButton->OnClick([this] { OpenTQD(); }));
  }
  if (otherButton) {
    ScriptHelper::SetActive(otherButton, !links.STORE_URL_OTHER.empty());
    Own(otherButton->OnClick([this] { OpenRD(); }));
  }
}

void LoginCanvas::Start() {
  ScriptHelper::SetActive(mask, false);
  if (guildFocus) guildFocus->alpha = 0;
  // A returning player leaves here with the buttons untouched and the focus still invisible.
  if (!IsNewPlayer(PlayedRuns())) return;
  for (engine::Button* b : firstHide)
    if (b) b->SetInteractable(false);
  // Starts after 3 s and takes 0.5 s, so the focus is fully visible 3.5 s after Start.
  if (guildFocus) engine::UiTweens::Fade(guildFocus, 1, FOCUS_FADE).SetDelay(FOCUS_DELAY);
}

void LoginCanvas::OnDestroy() {
  // What this screen started goes with it; the overlay's animations are the overlay's.
  engine::Tweens::Kill(this);
  if (guildFocus) engine::Tweens::Kill(guildFocus);
}

void LoginCanvas::OnAnimationEvent(const std::string& name) {
  if (name == INTRO_END) AniEnd();
}

void LoginCanvas::ChooseMode(int mode) {
  // The index is cast straight to GameMode, so modeButtons must follow the enum's values; a
  // missing button needs a null entry, or the later ones would start the wrong mode.
  GameData::Mode = GameMode(mode);
  PlayClosingTransition();
  ScriptHelper::SetActive(mask, true);
}

void LoginCanvas::AniEnd() {
  if (MessageCanvas* m = MessageCanvas::Instance) {
    m->ShowLoot();
    m->ShowRes();
    m->ShowTask();
    m->ShowButton();
  }
  if (auto* animator = GetComponent<engine::Animator>())
    engine::Tweens::DelayedCall(ANIMATOR_OFF, [animator] { animator->SetEnabled(false); })
        .SetUpdate(true)
        .SetTarget(this);
  // The check may still be under way: then there is no tip on this visit.
  if (VersionManager::HasNew && MessageCanvas::Instance)
    MessageCanvas::Instance->ShowTip(GameTool::GetLanguage(TEXT_NEW_VERSION), ConstValue::SPRITE_SETTING, TIP_TIME);
}

void LoginCanvas::ShowAD() {
  // ShowLoot checks the advert, LootCount and whether the box is already up, so a repeated event
  // does not restart it.
  if (MessageCanvas* m = MessageCanvas::Instance) m->ShowLoot();
}

void LoginCanvas::OnMessage(const std::string& message) {
  if (message != QUIT_EVENT) return;
  TipPop* pop = TipPop::Instance;
  // Without a pop-up in the scene the request is dropped and the game stays open.
  if (!pop) return;
  pop->Open(GameTool::GetLanguage(TEXT_QUIT_TITLE), GameTool::GetLanguage(TEXT_QUIT_ABOUT),
            ConstValue::SPRITE_SETTING);
  // Every save is written whole when it happens, so leaving here loses nothing.
  pop->AddYes([] { engine::Platform::Quit(); });
  pop->AddBack();
}

void LoginCanvas::OpenTQD() { OpenLink(ServiceConfig::Get().STORE_URL_GAME); }

void LoginCanvas::OpenRD() { OpenLink(ServiceConfig::Get().STORE_URL_OTHER); }
