#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "src/core/GameTypes.h"

namespace engine {
class Button;
class Node;
class SoundData;
class Text;
class View;
}  // namespace engine
class ScrollReset;
struct Detail;

// The rankings: the local list or the online board (the area) of Classic or Timed (the mode), a
// hundred rows of place, character, name, score with run time, and date. Local lists show at
// once; the online area clears the rows, asks the leaderboard for the mode's board and fills them
// when the reply comes, marking the player's own entry. While a request is under way the screen
// says so; a failed one says so and shows the last board that came.
class RankCanvas : public engine::Component {
 public:
  static inline RankCanvas* Instance = nullptr;
  static constexpr int MAX = 100;

  engine::View* view = nullptr;
  engine::Node* listRoot = nullptr;    // parent of the rows; the first child is the template
  engine::Node* modeToggle = nullptr;  // tab i shows mode i; its child "On" lifts when chosen
  engine::Node* areaToggle = nullptr;  // tab 0 the local list, tab 1 the online board
  ScrollReset* scrollReset = nullptr;
  engine::SoundData* pageSound = nullptr;
  engine::Text* status = nullptr;      // "loading", "could not reach the board", "no one yet"

  int nowArea = 0;                     // kept between openings
  GameMode nowMode = GameMode::Classic;
  bool isShow = false;

  void Fields(engine::FieldVisitor& f) override;
  void Awake() override;
  void OnDestroy() override;

  void Show();
  void Hide();
  void ChangeArea(int area);
  void ChangeMode(GameMode mode);
  void RefreshRank();
  void ReadyRefreshRank();
  void RefreshOne(int rank, const Detail& detail, engine::Node* row);
  // Sends the read request of `mode`'s board; its reply fills that mode's online list.
  void GetOnlineRank(const std::string& url, GameMode mode);
  // Reads a reply into `mode`'s online list, then draws.
  void Parse(GameMode mode, std::string_view reply);

  // Whether a request for the mode is still under way, and whether its last one failed.
  bool Loading(GameMode mode) const { return pending_[Index(mode)] > 0; }
  bool Failed(GameMode mode) const { return failed_[Index(mode)]; }

 private:
  static int Index(GameMode mode) { return mode == GameMode::Timed ? 1 : 0; }
  void MarkTabs(engine::Node* toggle, int chosen, bool animate);
  void RefreshStatus(size_t shown);
  int pending_[2] = {0, 0};
  bool failed_[2] = {false, false};
};
