/*
 * Turns what the screens currently show into JSON for the runner's state dump. AddSections
 * registers Fill with HeadlessRunner, and each dump then calls it with the object being built. The
 * goods are always written, while a screen's key appears only if that screen exists and is shown,
 * so a missing key means it was not up. Texts and flags are mostly read from the nodes themselves
 * rather than from the data behind them.
 */
#include "src/app/ScreenDump.h"

#include <cmath>
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextTyper.h"
#include "engine/ui/View.h"
#include "src/core/PlayControl.h"
#include "src/progress/GoodData.h"
#include "src/progress/StoreData.h"
#include "src/progress/DailyData.h"
#include "src/progress/TaskData.h"
#include "src/progress/RankData.h"
#include "src/screens/GuildCanvas.h"
#include "src/screens/RankCanvas.h"
#include "src/screens/StoreCanvas.h"
#include "src/screens/TaskCanvas.h"

namespace {

// A missing child counts as off, the same as an inactive one.
bool On(const engine::Node* row, const char* child) {
  const engine::Node* n = row->FindChild(child);
  return n && n->ActiveSelf();
}

// The character, map and trail the field shows, and the upgrades in force.
ScreenDump::Json Goods() {
  ScreenDump::Json g;
  // Filled from the nodes on the field where possible: the first child of the player root, and the
  // last active child of the map root, since that loop does not stop at a match. Left empty, each
  // falls back to the stored choice below.
  std::string role, map;
  if (PlayControl* pc = PlayControl::Instance) {
    if (pc->playerRoot && pc->playerRoot->ChildCount() > 0) role = pc->playerRoot->Child(0)->Name();
    if (pc->mapRoot)
      for (int i = 0; i < pc->mapRoot->ChildCount(); ++i)
        if (pc->mapRoot->Child(i)->ActiveSelf()) map = pc->mapRoot->Child(i)->Name();
  }
  g["role"] = role.empty() ? StoreData::Role : role;
  g["map"] = map.empty() ? StoreData::Map : map;
  g["trail"] = StoreData::Trail;
  g["diamondMax"] = StoreData::DiamondMax;
  g["crit"] = StoreData::Crit;
  g["comboAdd"] = StoreData::ComboAdd;
  g["bombAdd"] = StoreData::BombAdd;
  return g;
}

ScreenDump::Json Store(const StoreCanvas& s) {
  ScreenDump::Json j;
  j["page"] = s.nowStore;
  ScreenDump::Json rows = ScreenDump::Json::array();
  // Stops at the shorter of the goods list and the rows built for it, because row i is described
  // by good i.
  for (size_t i = 0; i < s.nowList.size() && s.listRoot && int(i) < s.listRoot->ChildCount(); ++i) {
    const engine::Node* row = s.listRoot->Child(int(i));
    ScreenDump::Json r;
    r["good"] = s.nowList[i]->Name;
    r["equipped"] = On(row, "Equiped");
    r["buy"] = On(row, "Buy");
    r["equip"] = On(row, "Equip");
    const engine::Node* price = row->FindChild("Price");
    // An active Price node must carry a Text, since the component is used without a check. A
    // hidden price gives an empty string.
    r["price"] = price && price->ActiveSelf() ? price->GetComponent<engine::Text>()->GetText() : "";
    rows.push_back(std::move(r));
  }
  j["rows"] = std::move(rows);
  j["focus"] = s.saveFocus ? s.saveFocus->Name() : "";
  return j;
}

const char* StateName(TaskState s) {
  switch (s) {
    case TaskState::Doing: return "Doing";
    case TaskState::Complete: return "Complete";
    case TaskState::Finish: return "Finish";
  }
  return "?";
}

ScreenDump::Json Tasks(const TaskCanvas& t) {
  ScreenDump::Json j;
  ScreenDump::Json rows = ScreenDump::Json::array();
  const auto& tasks = DailyData::taskList;
  // Rows and tasks are paired by index, and a skipped row does not shift the rest: with row 0
  // hidden, row 1 still reads task 1.
  for (int i = 0; t.taskGrid && i < t.taskGrid->ChildCount(); ++i) {
    const engine::Node* row = t.taskGrid->Child(i);
    if (!row->ActiveSelf() || size_t(i) >= tasks.size()) continue;
    const TaskEntity& e = *tasks[size_t(i)];
    ScreenDump::Json r;
    r["task"] = e.data ? e.data->Name : "";
    r["count"] = e.count;
    r["goal"] = e.data ? e.data->goal : 0;
    r["state"] = StateName(e.state);
    const auto* group = row->GetComponent<engine::CanvasGroup>();
    // Two decimals keep a fade readable, 0.4567 becoming 0.46. A row without a group counts as
    // fully opaque.
    r["alpha"] = group ? std::round(double(group->alpha) * 100) / 100 : 1.0;
    const engine::Node* num = row->FindChild("Num");
    r["num"] = num ? num->GetComponent<engine::Text>()->GetText() : "";
    rows.push_back(std::move(r));
  }
  j["rows"] = std::move(rows);
  j["renew"] = t.adButton && t.adButton->IsInteractable();
  j["blocked"] = t.mask && t.mask->ActiveSelf();
  return j;
}

ScreenDump::Json Rank(const RankCanvas& r) {
  ScreenDump::Json j;
  j["area"] = r.nowArea;
  j["mode"] = ToString(r.nowMode);
  ScreenDump::Json rows = ScreenDump::Json::array();
  for (int i = 0; r.listRoot && i < r.listRoot->ChildCount() && i < RankCanvas::MAX; ++i) {
    const engine::Node* row = r.listRoot->Child(i);
    const engine::Node* info = row->FindChild("Info");
    if (!info || !info->ActiveSelf()) continue;
    auto label = [&](const char* name) {
      const engine::Node* n = info->FindChild(name);
      return n ? n->GetComponent<engine::Text>()->GetText() : std::string();
    };
    // The place comes from the row's position in the list, not from the rows written so far, so if
    // the second row is hidden the places read 1, 3.
    rows.push_back({{"place", i + 1}, {"name", label("Name")}, {"score", label("Score")}, {"date", label("Time")},
                    {"self", On(row, "Self")}});
  }
  j["rows"] = std::move(rows);
  j["status"] = r.status && r.status->GetNode()->ActiveSelf() ? r.status->GetText() : "";
  return j;
}

}  // namespace

void ScreenDump::AddSections() {
  // Has to be called again after ClearDumpSections, which drops this section with the others.
  HeadlessRunner::AddDumpSection([](Json& j) { Fill(j); });
}

void ScreenDump::Fill(Json& j) {
  j["goods"] = Goods();
  if (StoreCanvas* s = StoreCanvas::Instance; s && s->isShow) j["store"] = Store(*s);
  if (TaskCanvas* t = TaskCanvas::Instance; t && t->isShow) j["tasks"] = Tasks(*t);
  if (RankCanvas* r = RankCanvas::Instance; r && r->isShow) j["rank"] = Rank(*r);
  if (GuildCanvas* g = GuildCanvas::Instance; g && g->view && g->view->IsVisible()) {
    // The typer's own node holds the label; without either, the step is still reported, with an
    // empty text.
    const engine::Text* label = g->textAni ? g->textAni->GetComponent<engine::Text>() : nullptr;
    j["guide"] = {{"step", g->nowIndex}, {"text", label ? label->GetText() : ""}};
  }
}
