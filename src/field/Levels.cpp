/*
 * Runs the sequence of levels and decides which enemies appear, where and when. LevelEntity::Begin
 * switches on the first level and the forever level; a LevelGroupEntity that wakes draws a
 * LevelData, takes over its enemy groups and schedules them, and StartGroup launches a formation
 * and reschedules itself if the group loops. LevelEntity::FixedUpdate counts down the shared
 * LevelData::NextTime and, at zero, has the current LevelGroupEntity::Instance hand over to the
 * next level. MapEntity adds the map's effects and sounds, and extra time in Timed mode.
 */
#include "src/field/Levels.h"

#include <algorithm>

#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/tween/Tweens.h"
#include "src/core/ConstValue.h"
#include "src/core/EventManager.h"
#include "src/util/GameTool.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"
#include "src/core/PlayControl.h"
#include "src/core/PlayerData.h"
#include "src/field/GameCanvas.h"
#include "src/services/SDKManager.h"
#include "src/util/GameTool.h"
#include "src/util/ScriptHelper.h"

namespace {

const engine::RegisteredReset reset{[] {
  LevelData::Now = nullptr;
  LevelData::NextTime = 0;
}};
constexpr int SITE_MIN = 1, SITE_MAX = 6;
constexpr float LONG = 10;          // longStart / longLoop multiply their delays by this
constexpr float SPEED_SPREAD = 0.1f;  // normal (with speedRange) and random formations
constexpr const char* FOREVER = "Forever";

void Spawn(const std::string& name, float speed, int site, float depth) {
  if (PlayControl::Instance) PlayControl::Instance->CreateEnemy(name, speed, site, depth);
}
void Spawn(const std::vector<std::string>& names, float speed, int site, float interval) {
  if (PlayControl::Instance) PlayControl::Instance->CreateEnemy(names, speed, site, interval);
}

// Each name repeated by its weight, in name order.
std::vector<std::string> Weighted(const EnemyGroup* g) {
  std::vector<std::string> out;
  // Names and weights pair up by index, and entries without a partner are ignored. Names A, B, C
  // with weights 2, 0, 1 give A, A, C.
  size_t n = std::min(g->enemyName.size(), g->enemyWeight.size());
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < g->enemyWeight[i]; ++k) out.push_back(g->enemyName[i]);
  return out;
}

template <class T>
T* DrawOne(const std::vector<T*>& list) {
  if (list.empty()) return nullptr;
  // The integer draw can return its upper bound, hence size - 1.
  return list[size_t(GameTool::LBRandom(0, int(list.size()) - 1))];
}
}  // namespace

// --- EnemyGroup and LevelData ----------------------------------------------------------------

void EnemyGroup::Fields(engine::FieldVisitor& f) {
  f("speedAdd", speedAdd);
  f("speedRange", speedRange);
  f("bornRange", bornRange);
  f("enemyName", enemyName);
  f("enemyWeight", enemyWeight);
  f("longStart", longStart);
  f("startTimeMin", startTimeMin);
  f("startTimeMax", startTimeMax);
  f("loop", loop);
  f("longLoop", longLoop);
  f("loopTimeMin", loopTimeMin);
  f("loopTimeMax", loopTimeMax);
  f("follow", follow);
  f("followOffset", followOffset);
  f("team", team);
  f("teamInterval", teamInterval);
  f("line", line);
  f("lineInterval", lineInterval);
  f("lineRandomTurn", lineRandomTurn);
  f("lineSpace", lineSpace);
  f("sequence", sequence);
  f("sequenceInterval", sequenceInterval);
  f("sequenceRandomTurn", sequenceRandomTurn);
  f("random", random);
  f("randomRange", randomRange);
}

engine::AssetProblem EnemyGroup::Check() const {
  if (enemyName.empty()) return {"enemyName", "lists no enemy"};
  if (enemyWeight.size() != enemyName.size())
    return {"enemyWeight", "has " + std::to_string(enemyWeight.size()) + " entries for " +
                               std::to_string(enemyName.size()) + " names in enemyName"};
  bool weighted = !team || line;  // every formation but a plain team draws by weight
  if (weighted && std::none_of(enemyWeight.begin(), enemyWeight.end(), [](int w) { return w > 0; }))
    return {"enemyWeight", "has no positive weight"};
  // There are six sites, so 6 leaves the whole line empty.
  if (lineSpace < 0 || lineSpace > 6) return {"lineSpace", "must be 0 to 6, found " + std::to_string(lineSpace)};
  if (startTimeMax < startTimeMin) return {"startTimeMax", "is below startTimeMin"};
  if (loopTimeMax < loopTimeMin) return {"loopTimeMax", "is below loopTimeMin"};
  // A looping group whose delay could be nothing but 0 would relaunch itself without a pause.
  if (loop && loopTimeMax <= 0) return {"loopTimeMax", "must be above 0 for a looping group"};
  return {};
}

// A null level sets the clock to 0, so the next unpaused FixedUpdate already moves past it.
void LevelData::SetNowLevel(LevelData* lv) {
  Now = lv;
  NextTime = lv ? float(lv->time) : 0;
}

void LevelData::Fields(engine::FieldVisitor& f) {
  f("time", time);
  f("enemyGroups", enemyGroups);
  f("languageID", languageID);
}

std::string LevelData::Title() const { return languageID >= 0 ? GameTool::GetLanguage(languageID) : Name; }

engine::AssetProblem LevelData::Check() const {
  if (time <= 0) return {"time", "must be above 0, found " + std::to_string(time)};
  if (enemyGroups.empty()) return {"enemyGroups", "lists no group"};
  for (size_t i = 0; i < enemyGroups.size(); ++i)
    if (!enemyGroups[i]) return {"enemyGroups", "entry " + std::to_string(i) + " is empty"};
  return {};
}

// --- LevelGroupEntity ------------------------------------------------------------------------

void LevelGroupEntity::Fields(engine::FieldVisitor& f) {
  f("groups", groups);
  f("chooseLvs", chooseLvs);
  f("isForever", isForever);
  f("nextLv", nextLv);
  f("isLevelUp", isLevelUp);
}

void LevelGroupEntity::OnEnable() {
  // Must come first, since it fills the groups that the loop below schedules.
  StartLevel();
  for (EnemyGroup* group : groups) {
    if (!group) continue;
    float d = GameTool::LBRandom(group->startTimeMin, group->startTimeMax);
    // A start range of 1 to 3 becomes 10 to 30 seconds.
    if (group->longStart) d *= LONG;
    engine::Tweens::DelayedCall(d, [this, group] { StartGroup(group); }).SetTarget(this);
  }
}

// Drops the group starts and loops still waiting, which are all targeted at this object. This is
// how leaving a level stops its spawning; the delayed spawns of RandomFormation have another
// target and go on.
void LevelGroupEntity::OnDisable() { engine::Tweens::Kill(this); }

void LevelGroupEntity::StartLevel() {
  LevelData* lv = DrawOne(chooseLvs);
  // The forever level runs beside the normal ones, so it returns before touching Instance or the
  // level clock. Otherwise it would take the place of the level that FixedUpdate is counting down.
  if (isForever) {
    groups = lv ? lv->enemyGroups : std::vector<EnemyGroup*>{};
    return;
  }
  Instance = this;
  LevelData::SetNowLevel(lv);
  groups = lv ? lv->enemyGroups : std::vector<EnemyGroup*>{};
  if (isLevelUp && MapEntity::Instance) MapEntity::Instance->LevelUp();
}

// The order matters: switching this node off cancels its pending groups, and switching the next on
// runs its StartLevel, which sets Instance, Now and NextTime. LvUp is sent last, so its listeners
// already find the new level in LevelData::Now.
void LevelGroupEntity::NextLevel() {
  GetNode()->SetActive(false);
  if (nextLv) nextLv->SetActive(true);
  EventManager::Do(GameEvent::LvUp);
}

void LevelGroupEntity::StartGroup(EnemyGroup* group) {
  // The first flag set wins, in this order. A group with both line and team set goes to
  // LineFormation, which checks team itself.
  if (group->line)
    LineFormation(group);
  else if (group->team)
    TeamFormation(group);
  else if (group->sequence)
    SequenceFormation(group);
  else if (group->random)
    RandomFormation(group);
  else
    NormalFormation(group);
  if (group->loop) {
    // Counted from the launch of the formation, not from its last spawn.
    float d = GameTool::LBRandom(group->loopTimeMin, group->loopTimeMax);
    if (group->longLoop) d *= LONG;
    engine::Tweens::DelayedCall(d, [this, group] { StartGroup(group); }).SetTarget(this);
  }
}

int LevelGroupEntity::GetSite(const EnemyGroup* group) const {
  if (!group->follow) return GameTool::LBRandom(SITE_MIN, SITE_MAX);
  int site = PlayerData::site;
  if (group->followOffset) site += GameTool::LBRandom(-1, 1);
  // The offset can step off the field: from site 6, +1 gives 7 and is brought back to 6.
  return std::clamp(site, SITE_MIN, SITE_MAX);
}

std::string LevelGroupEntity::GetRandomEnemy(const EnemyGroup* group) const {
  // The same draw as picking from the list of names repeated by their weights, without making it.
  size_t n = std::min(group->enemyName.size(), group->enemyWeight.size());
  // Draws a number below the sum of the weights and walks the list, subtracting until it falls
  // below zero. With weights 2, 0, 3 the sum is 5: a draw of 0 or 1 picks the first name, and 3
  // goes to 1, 1, then -2 and picks the third. Negative weights count as 0, and a sum of 0 gives
  // an empty name.
  int total = 0;
  for (size_t i = 0; i < n; ++i) total += std::max(group->enemyWeight[i], 0);
  if (total == 0) return {};
  int at = GameTool::LBRandom(0, total - 1);
  for (size_t i = 0; i < n; ++i) {
    at -= std::max(group->enemyWeight[i], 0);
    if (at < 0) return group->enemyName[i];
  }
  return {};
}

void LevelGroupEntity::NormalFormation(const EnemyGroup* group) {
  int site = GetSite(group);
  float speed = group->speedAdd;
  // Spreads the speed by a tenth either way: a speedAdd of 2 gives 1.8 to 2.2.
  if (group->speedRange)
    speed += GameTool::LBRandom(-SPEED_SPREAD * group->speedAdd, SPEED_SPREAD * group->speedAdd);
  std::string name = GetRandomEnemy(group);
  float depth = group->bornRange ? GameTool::LBRandom(0.0f, ConstValue::ENEMY_DOWNOFFSET) : 0.0f;
  Spawn(name, speed, site, depth);
}

// Sends the complete name list to one site, in list order and without looking at the weights.
void LevelGroupEntity::TeamFormation(const EnemyGroup* group) {
  int site = GetSite(group);
  Spawn(group->enemyName, group->speedAdd, site, group->teamInterval);
}

void LevelGroupEntity::LineFormation(const EnemyGroup* group) {
  // The clamp keeps the loop below finite: it collects distinct sites and there are just six to
  // find.
  int spaces = std::clamp(group->lineSpace, 0, SITE_MAX);
  std::vector<int> gaps;
  while (int(gaps.size()) < spaces) {
    int s = GameTool::LBRandom(SITE_MIN, SITE_MAX);
    if (!ScriptHelper::Contains(gaps, s)) gaps.push_back(s);
  }
  bool down = group->lineRandomTurn && GameTool::LBRandom(50);
  float depth = 0;
  for (int i = 0; i < SITE_MAX; ++i) {
    int site = down ? SITE_MAX - i : SITE_MIN + i;
    if (ScriptHelper::Contains(gaps, site)) continue;
    if (group->team)
      Spawn(group->enemyName, group->speedAdd, site, depth + group->teamInterval);
    else
      Spawn(GetRandomEnemy(group), group->speedAdd, site, depth);
    // Skipped sites add no depth, so gaps do not stretch the stagger. With an interval of 1 and a
    // gap at site 3, sites 1, 2 and 4 get depths 0, 1 and 2.
    depth += group->lineInterval;
  }
}

void LevelGroupEntity::SequenceFormation(const EnemyGroup* group) {
  // Unlike a weighted draw, this uses each name exactly as many times as its weight; chance
  // decides the order alone.
  std::vector<std::string> members = Weighted(group);
  members = ScriptHelper::RandomSort(members);
  int site = SITE_MIN, step = 1;
  if (group->sequenceRandomTurn && GameTool::LBRandom(50)) {
    site = SITE_MAX;
    step = -1;
  }
  for (size_t i = 0; i < members.size(); ++i) {
    // Turns around before leaving the field, without repeating the edge site: 1, 2, 3, 4, 5, 6, 5,
    // 4 and so on, or the mirror image when starting from 6.
    if (site + step > SITE_MAX || site + step < SITE_MIN) step = -step;
    Spawn(members[i], group->speedAdd, site, group->sequenceInterval * float(i));
    site += step;
  }
}

void LevelGroupEntity::RandomFormation(const EnemyGroup* group) {
  int cursor = GameTool::LBRandom(0, 5);
  size_t n = std::min(group->enemyName.size(), group->enemyWeight.size());
  for (size_t i = 0; i < n; ++i) {
    for (int k = 0; k < group->enemyWeight[i]; ++k) {
      // A step of 1 to 3 around six sites cannot land on the same one, so consecutive draws differ
      // in site. A cursor of 4 is site 5; adding 3 makes 7, which wraps to site 2.
      cursor += GameTool::LBRandom(1, 3);
      int site = cursor % 6 + 1;
      float speed =
          group->speedAdd + GameTool::LBRandom(-SPEED_SPREAD * group->speedAdd, SPEED_SPREAD * group->speedAdd);
      float delay = GameTool::LBRandom(0.0f, group->randomRange);
      // Real time and owned by the run controller, not the level: these still arrive while the
      // game is paused or after the level has changed, and end with the scene. (Groups are
      // authored assets and live as long as the process.)
      const std::string* name = &group->enemyName[i];
      engine::Tweens::DelayedCall(delay, [name, speed, site] { Spawn(*name, speed, site, 0); })
          .SetUpdate(true)
          .SetTarget(PlayControl::Instance);
    }
  }
}

// --- LevelEntity -----------------------------------------------------------------------------

void LevelEntity::Fields(engine::FieldVisitor& f) {
  f("startLv", startLv);
  f("foreverLv", foreverLv);
}

void LevelEntity::Awake() {
  // Idle until the run's opening is over. (A root that first wakes inside Begin stays on.)
  if (beginning_) return;
  Clear();
  GetNode()->SetActive(false);
}

void LevelEntity::FixedUpdate() {
  // The level clock stands still during a pause.
  if (GameData::IsPause) return;
  LevelData::NextTime -= engine::Time::FixedDeltaTime;
  if (LevelData::NextTime <= 0 && LevelGroupEntity::Instance) LevelGroupEntity::Instance->NextLevel();
}

// Starts a run from a clean tree. Clear comes before the root is switched on, so that levels left
// on by the previous run do not wake with it. The beginning_ flag covers just the activation,
// because a first Awake inside it would otherwise switch the root straight off again.
void LevelEntity::Begin() {
  GameData::Time = 0;
  Instance = this;
  beginning_ = true;
  Clear();
  GetNode()->SetActive(true);
  beginning_ = false;
  if (startLv) startLv->SetActive(true);
  if (foreverLv) foreverLv->SetActive(true);
  if (SDKManager* sdk = SDKManager::Instance) {
    sdk->AnalyticCount();
    sdk->AnalyticLevelBegin(GameData::Mode);
  }
}

void LevelEntity::End() {
  GetNode()->SetActive(false);
  if (SDKManager* sdk = SDKManager::Instance) sdk->AnalyticLevelComplete(GameData::Mode);
}

// The instances outlive nothing: a level tree that goes with its scene must not stay reachable.
void LevelEntity::OnDestroy() {
  // The check keeps an old object, destroyed late, from clearing the pointer to a newer one.
  if (Instance == this) Instance = nullptr;
}
void LevelGroupEntity::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LevelEntity::Clear() { ScriptHelper::CloseAll(GetNode(), FOREVER); }

// --- MapEntity -------------------------------------------------------------------------------

void MapEntity::Fields(engine::FieldVisitor& f) {
  f("ani", ani);
  f("effect", effect);
  f("sound", sound);
  f("levelUpSound", levelUpSound);
}

void MapEntity::OnEnable() {
  Instance = this;
  OwnWhileEnabled(EventManager::Subscribe(GameEvent::GameStart, this, &MapEntity::OnGameStart));
  OwnWhileEnabled(EventManager::Subscribe(GameEvent::GameOver, this, &MapEntity::OnGameOver));
  // Every run start shows the equipped map afresh (the map root hides all looks first), so this
  // is where a replay gets the map's opening state back.
  Restore();
}

void MapEntity::OnDisable() {
  if (Instance == this) Instance = nullptr;
}

void MapEntity::OnGameStart() {
  if (!GetNode()->ActiveInHierarchy()) Restore();
}

void MapEntity::OnGameOver() {
  if (sound) sound->SetActive(false);
}

void MapEntity::Restore() {
  if (ani && ani->controller) {
    const auto& c = ani->controller->Get();
    // Without a valid entry state the animator is left as it is; the effect and the sound are
    // still reset below.
    if (c.error.empty() && c.entry >= 0 && size_t(c.entry) < ani->controller->states.size())
      ani->Play(ani->controller->states[size_t(c.entry)]);
  }
  if (effect) effect->SetActive(false);
  if (sound) sound->SetActive(true);
}

// Called from StartLevel for levels marked isLevelUp, so on a change of level it runs before the
// LvUp event goes out.
void MapEntity::LevelUp() {
  if (effect) ScriptHelper::ReActive(effect);
  if (levelUpSound && GameControl::Instance) GameControl::Instance->AudioPlay(*levelUpSound, true);
  if (GameData::Mode == GameMode::Timed && GameCanvas::Instance) GameCanvas::Instance->ChangeTime(ConstValue::TIME_LEVELUP);
}
