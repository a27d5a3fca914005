#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Sprite;
class SoundController;
class SoundData;
}  // namespace engine
class GoodData;
class LanguageData;
class TaskData;

// The one global controller: registry of the authored tables (goods, language tables, task
// definitions, sprites by name) and keeper of the sounds that are paused or stopped together.
// It lives in the first scene and survives scene loads.
class GameControl : public engine::Component {
 public:
  static inline GameControl* Instance = nullptr;

  engine::Sprite* loadTexture = nullptr;     // picture of the screen transitions
  std::vector<GoodData*> goods;              // the store's catalogue, in authored order
  std::vector<LanguageData*> language;       // one table per language, by the language setting
  std::vector<TaskData*> tasks;              // daily task definitions
  // Tracked sounds still playing, and the scratch list of their per-frame clean-up.
  std::vector<std::shared_ptr<engine::SoundController>> audioList;
  std::vector<std::shared_ptr<engine::SoundController>> temp;

  void Fields(engine::FieldVisitor& f) override;
  // The start-up sequence: the first controller stays for the whole process, reads the save file
  // (writing the defaults on a first start), loads everything that persists and, once a language
  // has been chosen, goes on to the menu.
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  // Reads the save file; on a first start writes the defaults of settings, store and rankings in
  // one write; then loads the store, the daily data, the settings and the rankings, in that order.
  static void LoadProgress();

  // Fills every table the authored fields left empty with all loaded assets of its type, in load
  // order, then checks the tables (throws engine::DataError when they cannot serve the game).
  void UseLoadedTables();
  void CheckTables() const;
  // The authored tables are checked when the scene is loaded, before any start-up runs.
  engine::AssetProblem Check() const override { return TablesProblem(); }
  engine::AssetProblem TablesProblem() const;

  // Plays a sound of a database; with saveList the controller is tracked until it stops.
  std::shared_ptr<engine::SoundController> AudioPlay(const std::string& database, const std::string& soundName,
                                                     bool saveList);
  std::shared_ptr<engine::SoundController> AudioPlay(const engine::SoundData& sound, bool saveList);
  // Pauses (true) or resumes (false) every tracked sound that is playing.
  void AudioPauseAll(bool b);
  // Stops every tracked sound, then forgets them.
  void AudioKillAll();

  // Makes table `index` current (GameData::language), stores it in the settings (saved with the
  // next settings save) and tells every label.
  void ChooseLanguage(int index);
  engine::Sprite* GetSprite(const std::string& name) const;
  TaskData* GetTask(const std::string& name) const;

  // An HTTP GET of `url`; the body goes to `callback` on success, to the log on failure (and then
  // `failed` runs, when given). Start it with StartRoutine on a component that outlives the request.
  engine::Routine WWW(std::string url, std::function<void(const std::string&)> callback,
                      std::function<void()> failed = nullptr);

  // Build index of the main menu, the one scene the code loads itself.
  static constexpr int MENU_SCENE = 1;
};
