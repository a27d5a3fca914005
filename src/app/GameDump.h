#pragma once
#include <string>
#include <vector>

#include "src/app/Runner.h"

class EnemyEntity;

// What a headless run reports of the game: the dump sections and the results line.
class GameDump {
 public:
  using Json = HeadlessRunner::Json;

  // Adds the game's sections to the runner's state dump.
  static void AddSections();
  static void Fill(Json& j);
  // The results of the last run and the bests, as printed when a headless run ends.
  static Json Results();

  // Enemies alive on the field (not dying), in tree order.
  static void LiveEnemies(std::vector<EnemyEntity*>& out);
  static const char* StateName();
};
