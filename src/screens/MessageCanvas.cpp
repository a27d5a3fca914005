/*
 * Keeps one overlay alive across scenes and shows its pieces on request: tip, loot box, diamond
 * balance, task panel, progress toast, button row and shop hint. Every scene load hides them, and
 * screens then call the Show methods they want. Events and the hooks set in Awake keep the pieces
 * current, while Update polls the loot box. Animations carry tags or targets so that a new showing
 * can end the old one first; saveDiamond and saveOpen carry the balance display's state between
 * calls.
 */
#include "src/screens/MessageCanvas.h"

#include <cmath>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiTweens.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/core/GameControl.h"
#include "src/progress/DailyData.h"
#include "src/progress/ProgressNotices.h"
#include "src/progress/StoreData.h"
#include "src/progress/TaskData.h"
#include "src/screens/TipPop.h"
#include "src/services/SDKManager.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

using engine::Node;
using engine::Tweens;
using engine::UiTweens;

namespace {

constexpr int TEXT_LOOT_TIP = 37;
constexpr int TEXT_LOOT_ABOUT = 38;
constexpr int TEXT_LOOT_TITLE = 39;
constexpr float TIP_TIME = 3;
// The loot box's look is checked every this many frames.
constexpr int LOOT_CHECK_FRAMES = 10;

bool AdReady() { return SDKManager::Instance && SDKManager::Instance->IsReadyAD(); }

engine::Sprite* SpriteNamed(const std::string& name) {
  return GameControl::Instance ? GameControl::Instance->GetSprite(name) : engine::AssetDatabase::Find<engine::Sprite>(name);
}

// Null when the parent, the child or the component is missing, so callers can pass the result
// straight to SetLabel.
template <class C>
C* ChildComponent(Node* parent, const char* name) {
  Node* n = parent ? parent->FindChild(name) : nullptr;
  return n ? n->GetComponent<C>() : nullptr;
}

void SetLabel(engine::Text* t, const std::string& s) {
  if (t) t->SetText(s);
}

// "2/5" with the goal tinted teal and drawn a little larger.
std::string CountText(const TaskEntity& t) {
  // The tags stay open because nothing follows the goal. A task without data shows a goal of 0.
  return std::to_string(t.count) + "/<#008080><size=120%>" + std::to_string(t.data ? t.data->goal : 0);
}

// The diamonds are paid first and do not depend on the overlay; only the tip needs it.
void GrantLoot(int diamonds) {
  StoreData::ChangeDiamond(diamonds);
  if (MessageCanvas* m = MessageCanvas::Instance)
    m->ShowTip(GameTool::GetLanguage(TEXT_LOOT_TIP, {std::to_string(diamonds)}), ConstValue::SPRITE_DIAMOND, TIP_TIME);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Screen buttons

void ScreenButton::Fields(engine::FieldVisitor& f) { f("eventName", eventName); }

engine::AssetProblem ScreenButton::Check() const {
  if (eventName.empty()) return {"eventName", "the UI event that opens the button's screen"};
  return {};
}

void ScreenButton::Awake() {
  if (auto* b = GetComponent<engine::Button>()) Own(b->OnClick([this] { Open(); }));
}

// A screen counts as present while something listens for its event; ShowButton uses this to hide
// buttons that would open nothing.
bool ScreenButton::HasScreen() const { return engine::UiEvents::ListenerCount(eventName) > 0; }

void ScreenButton::Open() { engine::UiEvents::Send(eventName); }

// ---------------------------------------------------------------------------------------------
// Life

void MessageCanvas::Fields(engine::FieldVisitor& f) {
  f("lootRoot", lootRoot);
  f("lootAni", lootAni);
  f("lootEffect", lootEffect);
  f("lootTime", lootTime);
  f("resRoot", resRoot);
  f("resBody", resBody);
  f("diamondLabel", diamondLabel);
  f("tipRoot", tipRoot);
  f("tipLabel", tipLabel);
  f("tipImage", tipImage);
  f("taskRoot", taskRoot);
  f("taskNew", taskNew);
  f("taskList", taskList);
  f("taskProgress", taskProgress);
  f("taskName", taskName);
  f("taskValue", taskValue);
  f("taskComplete", taskComplete);
  f("buttonRoot", buttonRoot);
  f("storeNew", storeNew);
  f("shopTip", shopTip);
  f("piecesGroup", piecesGroup);
  f("balanceCanvas", balanceCanvas);
}

void MessageCanvas::Awake() {
  // One overlay for the whole process: a second copy (its scene loaded again) goes at once.
  if (Instance && Instance != this) {
    Node::Destroy(GetNode());
    // Returning here keeps the copy from taking Instance, the subscriptions and the hooks away
    // from the overlay already running.
    return;
  }
  Instance = this;
  GetNode()->DontDestroyOnLoad();
  HideAll();
  Own(EventManager::Subscribe(GameEvent::Diamond, this, &MessageCanvas::RefresRes));
  // A new balance can also change the answer of CanBuy, so the shop mark follows the same event.
  Own(EventManager::Subscribe(GameEvent::Diamond, this, &MessageCanvas::RefreshShop));
  Own(EventManager::Subscribe(GameEvent::TaskReset, this, &MessageCanvas::TaskNew));
  // Texts the overlay composes itself follow the language like the fixed labels do.
  Own(EventManager::Subscribe(GameEvent::Language, this, &MessageCanvas::RefreshTaskList));
  Own(engine::SceneManager::OnSceneLoaded([this](engine::Scene&) { HideAll(); }));
  // The hooks are static and not released by Own, so they hold a weak reference and OnDestroy
  // clears them.
  engine::Weak<MessageCanvas> self(this);
  if (lootRoot) Own(lootRoot->OnClick([this] { OpenLoot(); }));
  ProgressNotices::OnShowTip = [self](const std::string& about, const std::string& sprite, float time) {
    if (MessageCanvas* m = self.Get()) m->ShowTip(about, sprite, time);
  };
  ProgressNotices::OnShowTaskProgress = [self](TaskEntity* t) {
    if (MessageCanvas* m = self.Get()) m->ShowTaskProgress(t);
  };
  TipPop::ShowResTemp = [self](bool b) {
    if (MessageCanvas* m = self.Get()) m->ShowResTemp(b);
  };
}

void MessageCanvas::Update() {
  if (engine::Time::FrameCount % LOOT_CHECK_FRAMES == 0) RefreshLoot();
  // While a pop-up is up nothing else can be pressed: the overlay's buttons let touches through
  // to the pop-up's backdrop.
  if (piecesGroup) piecesGroup->blocksRaycasts = engine::UiNavigation::PopupCount() == 0;
}

void MessageCanvas::OnDestroy() {
  // A second copy going away must leave Instance and the hooks to the overlay that stays.
  if (!Keeps()) return;
  ProgressNotices::OnShowTip = nullptr;
  ProgressNotices::OnShowTaskProgress = nullptr;
  TipPop::ShowResTemp = nullptr;
  Instance = nullptr;
}

void MessageCanvas::HideAll() {
  ScriptHelper::SetActive(shopTip, false);
  ScriptHelper::SetActive(lootRoot, false);
  ScriptHelper::SetActive(tipRoot, false);
  ScriptHelper::SetActive(resRoot, false);
  ScriptHelper::SetActive(taskRoot, false);
  ScriptHelper::SetActive(buttonRoot, false);
  ScriptHelper::SetActive(taskProgress, false);
}

// ---------------------------------------------------------------------------------------------
// Tip

void MessageCanvas::ShowTip(const std::string& about, const std::string& spriteName, float time) {
  if (!tipRoot) return;
  SetLabel(tipLabel, about);
  if (tipImage) tipImage->SetSprite(SpriteNamed(spriteName));
  ScriptHelper::SetActive(tipRoot, true);
  // A tip still on screen ends at once; its pending hide must not cut the new one short.
  Tweens::Complete(TIP_TAG);
  Tweens::Kill(TIP_HIDE_TAG);
  Node* node = tipRoot->GetNode();
  // The resets come after Complete, which has just put the old tip's alpha and scale at their end
  // values.
  tipRoot->SetAlpha(0);
  UiTweens::Fade(tipRoot, 1, 0.5f).SetId(TIP_TAG);
  // The fade-out is timed to end with the hide: for 3 s it runs from 2.5 to 3. A time under 0.5 s
  // is clamped to no delay instead of a negative one.
  UiTweens::Fade(tipRoot, 0, 0.5f).SetDelay(std::max(0.0f, time - 0.5f)).SetId(TIP_TAG);
  node->SetLocalScale({0, 0, 1});
  Tweens::Scale(node, 1, 0.5f).SetEase(engine::Ease::OutBack).SetId(TIP_TAG);
  // Real seconds: the tip goes on time even while the game is paused.
  Tweens::DelayedCall(time, [node] { node->SetActive(false); }).SetUpdate(true).SetTarget(node).SetId(TIP_HIDE_TAG);
}

// ---------------------------------------------------------------------------------------------
// Loot box

void MessageCanvas::ShowLoot() {
  // Each test makes the call do nothing: no box, no advert, none left, or a box already up, whose
  // animation would otherwise restart.
  if (!lootRoot || !AdReady() || DailyData::LootCount == 0 || lootRoot->GetNode()->ActiveSelf()) return;
  // The box opens its offer in the scene's pop-up; without one it would be a dead button.
  if (!TipPop::Instance) return;
  Node* node = lootRoot->GetNode();
  node->SetActive(true);
  // RefreshLoot ignores an inactive box, so the node is activated first; the refresh then sets the
  // look before the box grows in.
  RefreshLoot();
  node->SetLocalScale({0, 0, 1});
  Tweens::Scale(node, 1, 0.5f).SetEase(engine::Ease::OutBack).SetUpdate(true);
}

void MessageCanvas::RefreshLoot() {
  if (!lootRoot || !lootRoot->GetNode()->ActiveSelf()) return;
  if (DailyData::LootCount == 0) {
    lootRoot->GetNode()->SetActive(false);
    return;
  }
  const int t = DailyData::GetLastTime();
  // Only a negative time means ready; at exactly 0 the box still shows its countdown and cannot be
  // pressed.
  const bool ready = t < 0;
  ScriptHelper::SetActive(lootEffect, ready);
  ScriptHelper::SetActive(lootTime, !ready);
  if (lootAni) lootAni->SetEnabled(ready);
  lootRoot->SetInteractable(ready);
  if (ready) return;
  SetLabel(lootTime, GameTool::GetFormatTime3(t));
  // The wobble stopped somewhere in its swing.
  if (Node* icon = lootRoot->GetNode()->FindChild("Icon")) {
    icon->SetLocalScale({1, 1, 1});
    icon->SetLocalRotation(0);
  }
}

// Offers two ways to take the box: doubled after an advert, or the plain reward without one. The
// handlers capture nothing and look up the managers again when pressed, so they do not depend on
// this object.
void MessageCanvas::OpenLoot() {
  TipPop* pop = TipPop::Instance;
  if (!pop) {
    engine::Log::Warning("MessageCanvas: no pop-up dialog in this scene to offer the loot box in");
    return;
  }
  pop->Open(GameTool::GetLanguage(TEXT_LOOT_TITLE), GameTool::GetLanguage(TEXT_LOOT_ABOUT), ConstValue::SPRITE_LOOT);
  pop->AddDouble([] {
    // Without the manager the press pays nothing and GetLoot is not called.
    if (!SDKManager::Instance) return;
    // Whatever the advert reports, once it calls back the doubled box is paid.
    SDKManager::Instance->ShowAD(ADTiming::Loot, [](bool) {
      GrantLoot(ConstValue::LOOT_REWARDDOUBLE);
      DailyData::GetLoot();
      engine::UiNavigation::Back();
    });
  });
  pop->AddGet([] {
    DailyData::GetLoot();
    GrantLoot(ConstValue::LOOT_REWARD);
  });
}

// ---------------------------------------------------------------------------------------------
// Diamond display

void MessageCanvas::ShowRes() {
  if (!resRoot) return;
  Node* node = resRoot->GetNode();
  node->SetActive(true);
  // saveDiamond is where the next count starts, so it has to match the number put on the label.
  saveDiamond = StoreData::Diamond;
  SetLabel(diamondLabel, std::to_string(StoreData::Diamond));
  resRoot->SetAlpha(0);
  UiTweens::Fade(resRoot, 1, 0.5f).SetUpdate(true);
  // It flips in about the horizontal axis. The renderer draws no x rotation, so the flip shows as
  // the height a card turning towards the viewer has.
  if (Node* body = resBody ? resBody : node) {
    engine::Weak<Node> flipping(body);
    body->SetLocalEuler({90, 0, body->LocalRotation()});
    Tweens::LocalEuler(body, {0, 0, body->LocalRotation()}, 0.5f)
        .SetUpdate(true)
        .OnUpdate([flipping] {
          if (Node* b = flipping.Get()) {
            engine::Vec3 s = b->LocalScale();
            // The height follows the cosine of the angle: 0 at 90 degrees, half at 60, full at 0.
            s.y = std::cos(b->LocalEuler().x * 3.14159265f / 180.0f);
            b->SetLocalScale(s);
          }
        });
  }
}

// Lifts the balance over a pop-up and puts it back afterwards. Calls must alternate: a second true
// before the false would record the temporary showing in saveOpen, and the false would then leave
// the display on screen.
void MessageCanvas::ShowResTemp(bool b) {
  if (!resRoot) return;
  Node* node = resRoot->GetNode();
  if (balanceCanvas) balanceCanvas->sortOrder = b ? BALANCE_OVER_POPUPS : PIECES_ORDER;
  if (!b) {
    node->SetActive(saveOpen);
    return;
  }
  saveOpen = node->ActiveSelf();
  // A count still running is left to reach its target; a label set here would only be overwritten
  // by its next step.
  if (!saveOpen && !Tweens::IsTweening(RES_TAG)) {
    // Hidden, the display may have missed changes: it comes up on the balance of now.
    saveDiamond = StoreData::Diamond;
    SetLabel(diamondLabel, std::to_string(StoreData::Diamond));
  }
  resRoot->SetAlpha(1);
  node->SetActive(true);
}

// Counts the label from the last settled balance to the new one: from 100 to 150 it reads 125
// after half a second. If a further change to 170 arrives mid-count, completing the first count
// sets saveDiamond to 170, so the second runs from 170 to 170 and the label settles there.
void MessageCanvas::RefresRes() {
  // A count still running ends on its target first, so a second change within the count shows
  // the final balance.
  Tweens::Complete(RES_TAG);
  if (!resRoot) return;
  Tweens::PunchScale(resRoot->GetNode(), {0.1f, 0.1f, 0.1f}, 1, 10, 1).SetUpdate(true).SetId(RES_TAG);
  engine::Weak<MessageCanvas> self(this);
  const int to = StoreData::Diamond;
  Tweens::Value(float(saveDiamond), float(to), 1,
                [self](float v) {
                  if (MessageCanvas* m = self.Get()) SetLabel(m->diamondLabel, std::to_string(int(v)));
                })
      .SetEase(engine::Ease::Linear)
      .SetUpdate(true)
      .SetTarget(this)
      .SetId(RES_TAG)
      .OnComplete([self] {
        if (MessageCanvas* m = self.Get()) m->saveDiamond = StoreData::Diamond;
      });
}

// ---------------------------------------------------------------------------------------------
// Tasks

void MessageCanvas::ShowTask() {
  // No tasks today (their definitions gone from the game): no empty panel.
  if (!taskRoot || DailyData::taskList.empty()) return;
  Node* node = taskRoot->GetNode();
  node->SetActive(true);
  TaskNew();
  RefreshTaskList();
  auto* rt = engine::RectTransform::Of(node);
  if (rt) {
    rt->SetAnchoredPosition({TASK_FROM_X, TASK_Y});
    UiTweens::AnchorPosX(rt, TASK_TO_X, 0.5f).SetUpdate(true);
  }
  taskRoot->SetAlpha(0);
  UiTweens::Fade(taskRoot, 1, 0.5f).SetUpdate(true);
}

void MessageCanvas::TaskNew() { ScriptHelper::SetActive(taskNew, DailyData::TaskNew()); }

void MessageCanvas::RefreshTaskList() {
  if (!taskList || taskList->ChildCount() == 0) return;
  const auto& tasks = DailyData::taskList;
  // ShowChild must leave at least one row for each task, since the loop takes rows by the task's
  // index.
  ScriptHelper::ShowChild(taskList, int(tasks.size()));
  for (size_t i = 0; i < tasks.size(); ++i) {
    Node* row = taskList->Child(int(i));
    const TaskEntity* t = tasks[i].get();
    if (!t || !t->data) continue;
    SetLabel(ChildComponent<engine::Text>(row, "About"), GameTool::GetLanguage(t->data->about));
    SetLabel(ChildComponent<engine::Text>(row, "Num"), CountText(*t));
    // Every state other than Doing gets the mark, while the toast below marks Complete alone.
    ScriptHelper::SetActive(row->FindChild("Done"), t->state != TaskState::Doing);
  }
}

void MessageCanvas::ShowTaskProgress(TaskEntity* taskE) {
  // A toast still up is replaced where it stands; its hide must not end the new one.
  Tweens::Kill(TASK_PROGRESS_TAG);
  if (!taskProgress || !taskE || !taskE->data) return;
  SetLabel(taskName, GameTool::GetLanguage(taskE->data->about));
  SetLabel(taskValue, CountText(*taskE));
  ScriptHelper::SetActive(taskComplete, taskE->state == TaskState::Complete);
  // The panel lists the day's tasks too, so its counts move along with the toast when it is on
  // screen.
  if (taskRoot && taskRoot->GetNode()->ActiveSelf()) {
    TaskNew();
    RefreshTaskList();
  }
  Node* node = taskProgress->GetNode();
  taskProgress->SetAlpha(0);
  node->SetActive(true);
  UiTweens::Fade(taskProgress, 1, 0.4f).SetId(TASK_PROGRESS_TAG);
  engine::Weak<Node> toast(node);
  // In by 0.4 s, out from 1.8 s to 2.0 s, then deactivated. The weak reference covers a node
  // destroyed in the meantime.
  UiTweens::Fade(taskProgress, 0, 0.2f).SetDelay(1.8f).SetId(TASK_PROGRESS_TAG).OnComplete([toast] {
    if (Node* n = toast.Get()) n->SetActive(false);
  });
}

void MessageCanvas::HideTaskProgress() {
  Tweens::Kill(TASK_PROGRESS_TAG);
  ScriptHelper::SetActive(taskProgress, false);
}

// ---------------------------------------------------------------------------------------------
// Button row and shop hint

void MessageCanvas::ShowButton() {
  RefreshShop();
  if (!buttonRoot) return;
  for (int i = 0; i < buttonRoot->ChildCount(); ++i) {
    Node* child = buttonRoot->Child(i);
    // Judged at each showing, so a screen has to be listening before the row comes up; children
    // without a ScreenButton keep the state they have.
    if (auto* sb = child->GetComponent<ScreenButton>()) child->SetActive(sb->HasScreen());
  }
  buttonRoot->SetActive(true);
}

void MessageCanvas::HideButton() { ScriptHelper::SetActive(buttonRoot, false); }

void MessageCanvas::RefreshShop() { ScriptHelper::SetActive(storeNew, StoreData::CanBuy()); }

void MessageCanvas::ShowShopTip() {
  if (!shopTip || !StoreData::CanBuy()) return;
  Node* node = shopTip->GetNode();
  // The scale tweens run on the node and the fade on the group, so both targets are cleared before
  // a restart.
  Tweens::Kill(node);
  Tweens::Kill(shopTip);
  node->SetActive(true);
  shopTip->SetAlpha(1);
  node->SetLocalScale({0, 0, 1});
  Tweens::Scale(node, 1, 0.5f).SetUpdate(true);
  // Grown by 0.5 s, held to 2.5 s, then swelling to 1.1 while it fades, and off at 3 s.
  Tweens::Scale(node, 1.1f, 0.5f).SetDelay(2.5f).SetUpdate(true);
  engine::Weak<Node> hint(node);
  UiTweens::Fade(shopTip, 0, 0.5f).SetDelay(2.5f).SetUpdate(true).OnComplete([hint] {
    if (Node* n = hint.Get()) n->SetActive(false);
  });
}
