/*
 * Leads the player through a guide, one step at a time. Showing the view starts at index 0; Begin
 * plays that step's text and activates its node, which waits for the right move or click. The step
 * then calls Success on GuildCanvas::Instance, and after a pause the next step begins, or the view
 * closes if none is left. Hiding the view at any step marks the guide as seen, saves that and lets
 * the level begin.
 */
#include "src/screens/GuildCanvas.h"

#include <cmath>
#include <string>

#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TextTyper.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/View.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/core/PlayControl.h"
#include "src/field/GameCanvas.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

using engine::Node;

namespace {

constexpr int TEXT_RIGHT = 27;
constexpr float STEP_PAUSE = 1;  // real seconds between a step's success and the next step

}  // namespace

// ---------------------------------------------------------------------------------------------
// The guide

void GuildCanvas::Fields(engine::FieldVisitor& f) {
  f("view", view);
  f("guildText", guildText);
  f("stepList", stepList);
  f("ani", ani);
  f("textAni", textAni);
}

void GuildCanvas::Awake() {
  Instance = this;
  for (Node* step : stepList) ScriptHelper::SetActive(step, false);
  if (view) {
    Own(view->Subscribe(engine::View::Event::ShowStarted, [this] { OnShow(); }));
    Own(view->Subscribe(engine::View::Event::HideFinished, [this] { OnHide(); }));
  }
}

void GuildCanvas::OnDestroy() {
  // Cleared only if it still points here, so a guide that has since taken over stays reachable.
  if (Instance == this) Instance = nullptr;
}

void GuildCanvas::OnShow() {
  nowIndex = 0;
  // A step change still pending from an earlier showing would move nowIndex on and skip the first
  // step.
  next_.Kill();
  for (Node* step : stepList) ScriptHelper::SetActive(step, false);
  Begin();
  EventManager::Do(GameEvent::GuildStart);
}

void GuildCanvas::Begin() {
  // The number of texts sets the number of steps. stepList may be shorter; a step beyond it shows
  // its text without a node.
  if (nowIndex < 0 || nowIndex >= int(guildText.size())) return;
  if (ani) ani->Play("ShowText");
  if (textAni) textAni->Play(GameTool::GetLanguage(guildText[size_t(nowIndex)]));
  if (size_t(nowIndex) < stepList.size()) ScriptHelper::SetActive(stepList[size_t(nowIndex)], true);
}

void GuildCanvas::Success() {
  if (ani) ani->Play("Success");
  // A second Success within the pause replaces the pending call, so the guide moves on by one step
  // and the pause starts again.
  next_.Kill();
  // The canvas may be destroyed during the pause; the weak reference then gives null and the call
  // does nothing.
  engine::Weak<GuildCanvas> self(this);
  next_ = engine::Tweens::DelayedCall(STEP_PAUSE, [self] {
            GuildCanvas* g = self.Get();
            if (!g) return;
            ++g->nowIndex;
            // With three texts, the third Success raises nowIndex to 3, no text is left and the
            // guide closes.
            if (g->nowIndex < int(g->guildText.size())) {
              g->Begin();
              return;
            }
            // The last step: the guide closes by the back action, as any view on top would.
            if (g->view && engine::UiNavigation::TopView() == g->view && engine::UiNavigation::PopupCount() == 0)
              engine::UiNavigation::Back();
            else if (g->view)
              g->view->Hide();
          })
              .SetUpdate(true)
              .SetTarget(this);
}

void GuildCanvas::OnHide() {
  // Without this, a guide closed during the pause would begin its next step while hidden.
  next_.Kill();
  for (Node* step : stepList) ScriptHelper::SetActive(step, false);
  // Seen, even if the game stops before this run ends.
  SaveManager::Save(SaveKey::Guild(), true);
  SaveManager::SaveAsset();
  if (PlayControl::Instance) PlayControl::Instance->LevelBeginSure();
  EventManager::Do(GameEvent::GuildEnd);
}

// ---------------------------------------------------------------------------------------------
// Steps

void GuildStep::Praise() {
  // Text and sound are independent: without a game canvas the sound still plays, and without a
  // sound the text still shows.
  if (GameCanvas::Instance) GameCanvas::Instance->ShowText(GameTool::GetLanguage(TEXT_RIGHT), engine::Color(0, 1, 0, 1));
  if (!rightSound) return;
  if (GameControl::Instance)
    GameControl::Instance->AudioPlay(*rightSound, true);
  else
    engine::SoundManager::Play(*rightSound);
}

void GuildMovePair::Done(bool& part) {
  // Repeating a move already made gives neither praise nor progress. For Left, Left, Right the
  // first is praised, the second ignored, and the third completes the step.
  if (part) return;
  // The argument is a reference to finishStep1 or finishStep2, so it must be set before both are
  // tested.
  part = true;
  if (finishStep1 && finishStep2) {
    if (GuildCanvas::Instance) GuildCanvas::Instance->Success();
    GetNode()->SetActive(false);
  }
  Praise();
}

void Guild1::Fields(engine::FieldVisitor& f) { f("rightSound", rightSound); }

void Guild1::OnEnable() {
  // Subscribed on enabling and not in Awake, so moves made before this step is shown do not count.
  OwnWhileEnabled(EventManager::Subscribe(GameEvent::Left, this, &Guild1::Left));
  OwnWhileEnabled(EventManager::Subscribe(GameEvent::Right, this, &Guild1::Right));
}

void Guild1::Left() { Done(finishStep1); }
void Guild1::Right() { Done(finishStep2); }

void Guild2::Fields(engine::FieldVisitor& f) { f("rightSound", rightSound); }

void Guild2::OnEnable() {
  OwnWhileEnabled(EventManager::Subscribe(GameEvent::Up, this, &Guild2::Up));
  OwnWhileEnabled(EventManager::Subscribe(GameEvent::Down, this, &Guild2::Down));
}

void Guild2::Up() { Done(finishStep1); }
void Guild2::Down() { Done(finishStep2); }

void Guild3::Fields(engine::FieldVisitor& f) {
  f("rightSound", rightSound);
  f("guild", guild);
  f("successButton", successButton);
}

void Guild3::Awake() {
  if (successButton) Own(successButton->OnClick([this] { Success(); }));
}

void Guild3::OnEnable() { ScriptHelper::SetActive(guild, true); }

void Guild3::Success() {
  // The button is a separate reference and may be clicked while this step is hidden. Since the
  // step switches itself off below, a second click ends here too.
  if (!GetNode()->ActiveInHierarchy()) return;
  Praise();
  if (GuildCanvas::Instance) GuildCanvas::Instance->Success();
  GetNode()->SetActive(false);
}

void Guild4::Fields(engine::FieldVisitor& f) {
  f("rightSound", rightSound);
  f("handleList", handleList);
  f("successButton", successButton);
}

void Guild4::Awake() {
  if (successButton) Own(successButton->OnClick([this] { Success(); }));
}

void Guild4::OnEnable() {
  // Start of the MIN_TIME wait that Success checks, taken in real time.
  saveTime = float(engine::Time::RealtimeSinceStartup);
  // Success shrinks the node to 0, so a repeated showing has to restore its size first.
  GetNode()->SetLocalScale({1, 1, 1});
  if (!handleList) return;
  for (int k = 0; k < handleList->ChildCount(); ++k) {
    Node* item = handleList->Child(k);
    // Items appear one after another: the fourth (k = 3) starts after 0.6 seconds and is done at
    // 1.1.
    const float delay = 0.2f * float(k);
    // Tweens left from an earlier showing would work against the new ones on the same item.
    engine::Tweens::Kill(item);
    // A canvas group is preferred, and a graphic is faded only when there is none. An item with
    // neither still turns in.
    if (auto* group = item->GetComponent<engine::CanvasGroup>()) {
      engine::Tweens::Kill(group);
      group->SetAlpha(0);
      engine::UiTweens::Fade(group, 1, 0.5f).SetDelay(delay);
    } else if (auto* graphic = item->GetComponent<engine::Graphic>()) {
      engine::Tweens::Kill(graphic);
      graphic->SetAlpha(0);
      engine::UiTweens::Fade(graphic, 1, 0.5f).SetDelay(delay);
    }
    // Turning in about the vertical axis, drawn as the width it shows at that angle.
    engine::Weak<Node> weak(item);
    item->SetLocalEuler({0, 90, 0});
    // Width 0 matches the starting angle, so the item stays unseen during its delay. The cosine
    // then widens it: 0.5 at 60 degrees, 1 at 0.
    item->SetLocalScale({0, 1, 1});
    engine::Tweens::LocalEuler(item, {0, 0, 0}, 0.5f).SetDelay(delay).OnUpdate([weak] {
      if (Node* n = weak.Get()) n->SetLocalScale({std::cos(n->LocalEuler().y * 3.14159265f / 180.0f), 1, 1});
    });
  }
}

void Guild4::Success() {
  if (!GetNode()->ActiveInHierarchy()) return;
  // An early click is dropped, not remembered; the player has to click again once MIN_TIME has
  // passed.
  if (float(engine::Time::RealtimeSinceStartup) < saveTime + MIN_TIME) return;
  if (GuildCanvas::Instance) GuildCanvas::Instance->Success();
  Node* node = GetNode();
  engine::Weak<Node> weak(node);
  // The node stays active while it shrinks and is switched off only at the end, through a weak
  // reference in case it is destroyed first.
  engine::Tweens::Scale(node, 0, 0.5f).OnComplete([weak] {
    if (Node* n = weak.Get()) n->SetActive(false);
  });
}
