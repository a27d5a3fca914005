/*
 * Draws one fixed set of rows from whichever list the chosen area and mode point at. Showing the
 * screen or pressing a tab either draws the local list directly or blanks the rows and sends a
 * request. A reply goes into RankData first and RefreshRank then reads it from there, so the last
 * list survives a failed request or a closed screen. Pending counts and failure flags, kept per
 * mode, decide the status line.
 */
#include "src/screens/RankCanvas.h"

#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/View.h"
#include "src/core/GameControl.h"
#include "src/progress/RankData.h"
#include "src/progress/SettingData.h"
#include "src/screens/OverlayCover.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"
#include "src/util/ScrollReset.h"

using engine::Node;

namespace {

constexpr int TEXT_LOADING = 565;
constexpr int TEXT_FAILED = 566;
constexpr int TEXT_EMPTY = 567;
// Rows from this place on appear without their entrance.
constexpr int ANIMATED_ROWS = 20;

// Gives null when the parent, the child or the component is missing, so callers test only the
// result.
template <class C>
C* Child(Node* parent, const char* name) {
  Node* n = parent ? parent->FindChild(name) : nullptr;
  return n ? n->GetComponent<C>() : nullptr;
}

// Gives null for any other role, and RefreshOne then leaves the row's icon untouched.
const char* RoleSprite(const std::string& role) {
  if (role == "P1") return "商品_熊猫";
  if (role == "P2") return "商品_狐狸";
  if (role == "P3") return "商品_小浣熊";
  return nullptr;
}

// The name a row shows: the entry's, or the player's own for their local entries, without the
// number after the '@'.
std::string ShownName(const std::string& name) {
  // "Fox@42" shows as "Fox"; without an '@' find gives npos and substr keeps the whole name.
  const std::string& full = name.empty() ? SettingData::Setting_Name : name;
  return full.substr(0, full.find('@'));
}

// The renderer draws no turn about the vertical axis, so a row turning in shows it as the width
// a card has when seen at that angle.
void TurnIn(Node* info, float delay) {
  // The tween's callbacks can run after the row is gone, so they hold it weakly.
  engine::Weak<Node> weak(info);
  info->SetLocalEuler({0, 90, info->LocalRotation()});
  // Width 0 matches the starting angle, as the cosine of 90 degrees is 0; at 60 degrees the row is
  // half as wide, at 0 it is full.
  info->SetLocalScale({0, 1, 1});
  engine::Tweens::LocalEuler(info, {0, 0, info->LocalRotation()}, 0.4f)
      .SetDelay(delay)
      .SetUpdate(true)
      .OnUpdate([weak] {
        if (Node* n = weak.Get()) n->SetLocalScale({std::cos(n->LocalEuler().y * 3.14159265f / 180.0f), 1, 1});
      })
      .OnComplete([weak] {
        if (Node* n = weak.Get()) n->SetLocalScale({1, 1, 1});
      });
}

}  // namespace

void RankCanvas::Fields(engine::FieldVisitor& f) {
  f("view", view);
  f("listRoot", listRoot);
  f("modeToggle", modeToggle);
  f("areaToggle", areaToggle);
  f("scrollReset", scrollReset);
  f("pageSound", pageSound);
  f("status", status);
}

void RankCanvas::Awake() {
  Instance = this;
  if (listRoot) {
    ScriptHelper::ShowChild(listRoot, MAX, false);
    for (int i = 0; i < MAX && i < listRoot->ChildCount(); ++i) {
      Node* row = listRoot->Child(i);
      if (auto* num = Child<engine::Text>(row, "Num")) num->SetText(std::to_string(i + 1));
      // Striped: odd places on a faint shade.
      if (auto* back = row->GetComponent<engine::Image>())
        back->SetColor(engine::Color(0, 0, 0, (i + 1) % 2 == 1 ? 10.0f / 255.0f : 0.0f));
      // The top three on their medals.
      if (Node* medal = row->FindChild("Medal")) {
        medal->SetActive(i < 3);
        if (i < 3)
          if (auto* img = medal->GetComponent<engine::Image>())
            img->SetSprite(GameControl::Instance ? GameControl::Instance->GetSprite("rank_" + std::to_string(i + 1))
                                                 : nullptr);
      }
    }
  }
  if (view) {
    Own(view->Subscribe(engine::View::Event::ShowStarted, [this] { Show(); }));
    Own(view->Subscribe(engine::View::Event::HideStarted, [this] { Hide(); }));
  }
  for (Node* toggle : {areaToggle, modeToggle}) {
    if (!toggle) continue;
    for (int i = 0; i < toggle->ChildCount(); ++i)
      if (auto* b = toggle->Child(i)->GetComponent<engine::Button>()) {
        // The tab's index is used directly as the area or cast to GameMode, so the order of the
        // tabs in the scene must follow those values.
        const bool area = toggle == areaToggle;
        Own(b->OnClick([this, area, i] {
          if (area)
            ChangeArea(i);
          else
            ChangeMode(GameMode(i));
        }));
      }
  }
  MarkTabs(areaToggle, nowArea, false);
  MarkTabs(modeToggle, int(nowMode), false);
}

void RankCanvas::OnDestroy() {
  // Another instance may have taken the pointer in its own Awake; that one must stay.
  if (Instance == this) Instance = nullptr;
}

void RankCanvas::Show() {
  // Has to come before ChangeArea: RefreshRank draws nothing while this is false, and a local list
  // would stay undrawn.
  isShow = true;
  OverlayCover::Cover(this);
  ChangeArea(nowArea);
}

void RankCanvas::Hide() {
  isShow = false;
  OverlayCover::Uncover(this);
}

void RankCanvas::MarkTabs(Node* toggle, int chosen, bool animate) {
  if (!toggle) return;
  for (int i = 0; i < toggle->ChildCount(); ++i) {
    Node* on = toggle->Child(i)->FindChild("On");
    if (!on) continue;
    const engine::Vec3 to = i == chosen ? engine::Vec3{10, 10, 10} : engine::Vec3{0, 0, 0};
    // An earlier slide still running would go on pulling the tab towards its old place.
    engine::Tweens::Kill(on);
    if (animate)
      engine::Tweens::LocalMove(on, to, 0.5f).SetUpdate(true);
    else
      on->SetLocalPosition(to);
    ScriptHelper::SetActive(on->FindChild("Lit"), i == chosen);
  }
}

void RankCanvas::ChangeArea(int area) {
  nowArea = area;
  MarkTabs(areaToggle, area, false);
  if (area == 1)
    ReadyRefreshRank();
  else
    RefreshRank();
}

void RankCanvas::ChangeMode(GameMode mode) {
  // Set before the refresh, which picks its list, its request and its status by this value.
  nowMode = mode;
  if (nowArea == 1)
    ReadyRefreshRank();
  else
    RefreshRank();
  MarkTabs(modeToggle, int(mode), true);
}

void RankCanvas::ReadyRefreshRank() {
  const Detail empty;
  // An entry without a role hides its row's contents, so the previous board is not seen under the
  // new tab while the request runs.
  if (listRoot)
    for (int i = 0; i < listRoot->ChildCount(); ++i) RefreshOne(i + 1, empty, listRoot->Child(i));
  GetOnlineRank(RankData::GetLBUrl(nowMode), nowMode);
  // Comes after the request, which has raised the pending count by now, so the line can read as
  // loading.
  RefreshStatus(0);
}

void RankCanvas::GetOnlineRank(const std::string& url, GameMode mode) {
  GameControl* gc = GameControl::Instance;
  if (!gc) return;
  const int m = Index(mode);
  // A count, not a flag: leaving a tab and coming back can put two requests for one mode under
  // way. The first reply takes 2 down to 1 and the mode still counts as loading until the second
  // ends.
  ++pending_[m];
  failed_[m] = false;
  engine::Weak<RankCanvas> self(this);
  StartRoutine(gc->WWW(
      url,
      [self, mode](const std::string& reply) {
        if (RankCanvas* r = self.Get()) {
          --r->pending_[Index(mode)];
          r->Parse(mode, reply);
        }
      },
      [self, mode] {
        RankCanvas* r = self.Get();
        if (!r) return;
        // Lowered before the redraw, since RefreshStatus puts loading ahead of failure and would
        // otherwise hide the message.
        --r->pending_[Index(mode)];
        r->failed_[Index(mode)] = true;
        // The last board that came stays in view.
        if (r->nowArea == 1 && r->nowMode == mode) r->RefreshRank();
      }));
}

void RankCanvas::Parse(GameMode mode, std::string_view reply) {
  RankData::ParseReply(mode, reply);
  // A reply for the mode no longer shown fills its list and leaves the rows alone.
  if (nowArea == 1 && nowMode != mode) return;
  RefreshRank();
}

void RankCanvas::RefreshRank() {
  // A reply can arrive after the screen has closed; its list is already stored, and the next Show
  // draws afresh.
  if (!isShow) return;
  if (scrollReset) scrollReset->Work();
  const std::vector<Detail>& list = nowArea == 1 ? RankData::Global(nowMode) : RankData::Local(nowMode);
  if (!list.empty() && pageSound) engine::SoundManager::Play(*pageSound);
  const Detail empty;
  // Rows beyond the list get the empty entry, which clears what a longer list left there: with 3
  // entries, rows from the fourth on are hidden.
  for (int i = 0; listRoot && i < MAX && i < listRoot->ChildCount(); ++i)
    RefreshOne(i + 1, size_t(i) < list.size() ? list[size_t(i)] : empty, listRoot->Child(i));
  RefreshStatus(list.size());
}

void RankCanvas::RefreshStatus(size_t shown) {
  if (!status) return;
  // 0 means no message. The order of the cases matters: a failed request is reported even when an
  // older board fills the rows, and local lists can only be reported as empty.
  int text = 0;
  if (nowArea == 1 && Loading(nowMode))
    text = TEXT_LOADING;
  else if (nowArea == 1 && Failed(nowMode))
    text = TEXT_FAILED;
  else if (shown == 0)
    text = TEXT_EMPTY;
  ScriptHelper::SetActive(status, text != 0);
  if (text) status->SetText(GameTool::GetLanguage(text));
}

void RankCanvas::RefreshOne(int rank, const Detail& detail, Node* row) {
  if (!row) return;
  // Rows are reused between lists, so the mark is taken off first and put back at the end only for
  // a matching entry.
  ScriptHelper::SetActive(row->FindChild("Self"), false);
  Node* info = row->FindChild("Info");
  if (!info) return;
  info->SetActive(!detail.role.empty());
  if (detail.role.empty()) return;
  // Finishes the entrance of an earlier draw, so that its fade and turn don't run against the ones
  // started below.
  engine::Tweens::Complete(info);
  if (const char* sprite = RoleSprite(detail.role))
    if (auto* icon = Child<engine::Image>(info, "Icon"); icon && GameControl::Instance)
      icon->SetSprite(GameControl::Instance->GetSprite(sprite));
  if (auto* name = Child<engine::Text>(info, "Name")) name->SetText(ShownName(detail.name));
  if (auto* score = Child<engine::Text>(info, "Score"))
    score->SetText(std::to_string(detail.score) + "\n<size=80%><#0E87B0>" +
                    GameTool::GetLanguage(GameTool::SECONDS_TEXT, {GameTool::GetFormatTime2(detail.time)}));
  if (auto* time = Child<engine::Text>(info, "Time")) time->SetText(detail.date);
  // Places 1 to 19 come in one after the other: the first waits 0.05 s, the nineteenth 0.95 s.
  if (rank < ANIMATED_ROWS) {
    if (auto* group = info->GetComponent<engine::CanvasGroup>()) {
      group->SetAlpha(0);
      // The fade acts on the group but is filed under the info node, so the Complete call above
      // reaches it on the next draw.
      engine::UiTweens::Fade(group, 1, 0.4f).SetDelay(float(rank) * 0.05f).SetUpdate(true).SetTarget(info);
    }
    TurnIn(info, float(rank) * 0.05f);
  }
  // The player's own online entry, by the full name the device sent; never by an empty name.
  if (nowArea == 1 && !SettingData::Setting_Name.empty() && detail.name == SettingData::Setting_Name)
    ScriptHelper::SetActive(row->FindChild("Self"), true);
}
