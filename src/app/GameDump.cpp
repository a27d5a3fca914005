/*
 * Turns the live game's singletons and static data into JSON for headless runs. AddSections
 * registers Fill with the runner, and Fill writes the flat keys and nests the popup, overlay and
 * settings objects built by the helpers below. Results reads the same static data plus the saved
 * play count for the closing line. Game objects are reached through Instance pointers that can be
 * null, so each is tested first, and an absent one gives false, zero, an empty string or JSON null
 * instead of dropping its key.
 */
#include "src/app/GameDump.h"

#include <cmath>
#include <map>

#include "engine/audio/SoundManager.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "src/core/ConstValue.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/EnemyEntity.h"
#include "src/field/GameCanvas.h"
#include "src/field/HandleControl.h"
#include "src/field/Levels.h"
#include "src/progress/SaveKey.h"
#include "src/progress/SaveManager.h"
#include "src/progress/SettingData.h"
#include "src/progress/StoreData.h"
#include "src/screens/MessageCanvas.h"
#include "src/screens/TipPop.h"
#include "src/services/SDKManager.h"

namespace {

// Keeps three decimals: 12.34567 becomes 12.346.
double Rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

// A value outside the three listed falls through the switch and is reported as "?".
const char* AniName(PlayerAni a) {
  switch (a) {
    case PlayerAni::Idle: return "Idle";
    case PlayerAni::Up: return "Up";
    case PlayerAni::Down: return "Down";
  }
  return "?";
}

// Shown views of a subtree (the dialog is reported on its own).
void VisibleViews(const engine::Node* n, GameDump::Json& out) {
  // An inactive node ends the walk here, since nothing below it can be active in the hierarchy
  // either.
  if (!n->ActiveInHierarchy()) return;
  // Without a TipPop this stays null, which equals no live view, so the comparison below then
  // excludes nothing.
  const engine::PopupView* dialog = TipPop::Instance ? TipPop::Instance->tipPop : nullptr;
  for (auto& c : n->Components())
    if (auto* v = dynamic_cast<engine::View*>(c.get()); v && v != dialog && v->IsShown()) out.push_back(n->Name());
  // Parents are listed before their children, and a node's name appears once for each shown view
  // it holds.
  for (int i = 0; i < n->ChildCount(); ++i) VisibleViews(n->Child(i), out);
}

// JSON null means no dialog is up. Otherwise the title and the active buttons are given, in the
// fixed order of the list below, and a button that is visible but cannot be pressed is kept with
// interactable false.
GameDump::Json Popup() {
  TipPop* pop = TipPop::Instance;
  if (!pop || !pop->tipPop || !pop->tipPop->IsShown()) return nullptr;
  GameDump::Json p;
  p["title"] = pop->titleLabel ? pop->titleLabel->GetText() : "";
  GameDump::Json buttons = GameDump::Json::array();
  for (engine::Button* b : {pop->doubleButton, pop->getButton, pop->freeButton, pop->costButton, pop->backButton,
                            pop->yesButton})
    if (b && b->GetNode()->ActiveInHierarchy())
      buttons.push_back({{"name", b->GetNode()->Name()}, {"interactable", b->IsInteractable()}});
  p["buttons"] = std::move(buttons);
  return p;
}

// The overlay's pieces on screen, and the balance its display shows.
GameDump::Json Overlay() {
  // The names given to piece() are the dump's own and do not follow the node names. The node()
  // helper passes null through, so a piece that is not wired up simply counts as not shown.
  MessageCanvas* m = MessageCanvas::Instance;
  if (!m) return nullptr;
  GameDump::Json shown = GameDump::Json::array();
  auto piece = [&](const char* name, const engine::Node* n) {
    if (n && n->ActiveInHierarchy()) shown.push_back(name);
  };
  auto node = [](const engine::Component* c) { return c ? c->GetNode() : nullptr; };
  piece("loot", node(m->lootRoot));
  piece("balance", node(m->resRoot));
  piece("tip", node(m->tipRoot));
  piece("tasks", node(m->taskRoot));
  piece("taskProgress", node(m->taskProgress));
  piece("buttons", m->buttonRoot);
  piece("shopTip", node(m->shopTip));
  GameDump::Json o;
  o["shown"] = std::move(shown);
  o["balance"] = m->diamondLabel ? m->diamondLabel->GetText() : "";
  // The label can still hold text while its root is hidden, so the tip is read only when the root
  // is active. The balance above is read whether or not its display is on screen.
  o["tip"] = m->tipLabel && node(m->tipRoot) && node(m->tipRoot)->ActiveInHierarchy() ? m->tipLabel->GetText() : "";
  return o;
}

// The player's settings and the mixer levels they give. The name only up to its '@': the number
// after it comes from the clock, and dumps stay the same from run to run.
GameDump::Json Settings() {
  // "Ann@123" is reported as "Ann". Without an '@', find() returns npos and substr() keeps the
  // whole name.
  const std::string& name = SettingData::Setting_Name;
  GameDump::Json s;
  s["name"] = name.substr(0, name.find('@'));
  s["language"] = SettingData::Setting_Langage;
  s["music"] = SettingData::Setting_Music;
  s["sound"] = SettingData::Setting_Audio;
  s["handle"] = SettingData::Setting_Handle;
  // Read back from the mixer, not worked out from the settings, so a setting that has not reached
  // the mixer shows as a mismatch.
  s["musicVolume"] = Rounded(engine::SoundManager::GetParameter("MusicVolume"));
  s["audioVolume"] = Rounded(engine::SoundManager::GetParameter("AudioVolume"));
  return s;
}

}  // namespace

// Only registers the callback. The game's values are read when the runner calls it.
void GameDump::AddSections() {
  HeadlessRunner::AddDumpSection([](Json& j) { Fill(j); });
}

const char* GameDump::StateName() {
  switch (GameData::State) {
    case GameState::Logo: return "Logo";
    case GameState::Login: return "Login";
    case GameState::Game: return "Game";
    case GameState::GameOver: return "GameOver";
    case GameState::Test: return "Test";
  }
  return "?";
}

// The list is emptied first, so a caller gets no leftovers even when there is no field and the
// function returns early. The pointers are borrowed from the tree and must not be kept past a
// change to it.
void GameDump::LiveEnemies(std::vector<EnemyEntity*>& out) {
  out.clear();
  PlayControl* pc = PlayControl::Instance;
  if (!pc || !pc->enemyRoot) return;
  pc->enemyRoot->GetComponentsInChildren<EnemyEntity>(out, false);
  // Alive: on the enemy layer (a burning fire roll has left it) and not falling dead.
  std::erase_if(out, [](EnemyEntity* e) {
    return e->isDead || !e->GetNode()->ActiveInHierarchy() || e->GetNode()->Layer() != ConstValue::LAYER_ENEMY;
  });
}

void GameDump::Fill(Json& j) {
  j["mode"] = ToString(GameData::Mode);
  j["state"] = StateName();
  j["paused"] = GameData::IsPause;
  // With a sound device (never headless): how far its output has got, to find a sound in it.
  if (engine::SoundManager::HasDevice()) j["audioFrames"] = engine::SoundManager::MixedFrames();
  j["begun"] = PlayControl::Instance ? PlayControl::Instance->isBegin : false;
  j["hp"] = GameData::Hp;
  j["lastTime"] = Rounded(GameData::LastTime);
  j["runTime"] = Rounded(GameData::Time);
  j["score"] = GameData::Score;
  j["cacheScore"] = GameData::CacheScore;
  j["combo"] = GameCanvas::Instance ? GameCanvas::Instance->comboLv : "";
  j["diamonds"] = StoreData::Diamond;
  j["site"] = PlayerData::site;
  HandleControl* hc = HandleControl::Instance;
  // ActiveSelf() adds 1 or 0 for each child, so three trails with one switched off count as 2.
  int trails = 0;  // dive trails still following the player
  if (hc && hc->trailRoot)
    for (int i = 0; i < hc->trailRoot->ChildCount(); ++i) trails += hc->trailRoot->Child(i)->ActiveSelf();
  j["dive"] = {{"ani", AniName(PlayerData::ani)}, {"isDown", hc ? hc->isDown : false}, {"trails", trails}};
  j["states"] = PlayerData::nowState;
  std::vector<EnemyEntity*> live;
  LiveEnemies(live);
  // The map groups enemies by node name and sorts the names, so the order in which they stand in
  // the tree does not affect the counts: two "A" and one "B" give {"A": 2, "B": 1}.
  std::map<std::string, int> byName;
  for (EnemyEntity* e : live) ++byName[e->GetNode()->Name()];
  // Made an object from the start, so an empty field is dumped as {} and not as null.
  Json enemies = Json::object();
  for (auto& [name, n] : byName) enemies[name] = n;
  j["enemies"] = std::move(enemies);
  j["level"] = LevelData::Now ? LevelData::Now->Name : "";
  Json views = Json::array();
  // Views can live in either scene. Those of the active scene are listed first, then those of the
  // persistent one.
  for (engine::Scene* s : {&engine::SceneManager::Active(), &engine::SceneManager::Persistent()})
    for (int i = 0; i < s->RootCount(); ++i) VisibleViews(s->Root(i), views);
  j["views"] = std::move(views);
  j["popup"] = Popup();
  SDKManager* sdk = SDKManager::Instance;
  j["ad"] = {{"ready", sdk && sdk->IsReadyAD()}, {"showing", sdk && sdk->IsShowingAD()}};
  j["overlay"] = Overlay();
  j["settings"] = Settings();
}

GameDump::Json GameDump::Results() {
  // The play count is the one figure here fetched through SaveManager; the others are already in
  // memory.
  int playCount = 0;
  SaveManager::Load(SaveKey::PlayCount(), playCount);
  Json r;
  r["mode"] = ToString(GameData::Mode);
  // Whether the last run ended (its rank is set then) or was still going when the program stopped.
  r["over"] = GameData::State == GameState::GameOver;
  r["score"] = GameData::Score;
  r["time"] = Rounded(GameData::Time);
  r["bestScore"] = GameData::BestScore;
  r["longestTime"] = Rounded(GameData::LongTime);
  r["playCount"] = playCount;
  r["rank"] = GameData::NowRank;
  r["diamonds"] = StoreData::Diamond;
  Json out;
  out["results"] = std::move(r);
  return out;
}
