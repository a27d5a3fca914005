// artgen OUT_DIR — draws every sprite of the game as loose PNGs, one folder per atlas
// (OUT_DIR/game, OUT_DIR/maps, OUT_DIR/ui), each with the frames.json that atlaspack reads.
// artgen --app-icons DIR — the program's desktop icon at every size, DIR/polestrike-<size>.png.
#include <cstdio>
#include <exception>
#include <string>

#include "parts.hpp"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--app-icons") {
    try {
      artgen::writeAppIcons(argv[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "artgen: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen OUT_DIR | artgen --app-icons DIR\n");
    return 2;
  }
  try {
    // World sprites are trimmed (pivots follow); UI and backgrounds keep their exact sizes.
    artgen::Sheet game(argv[1], "game", 200, true);
    artgen::Sheet maps(argv[1], "maps", 100, false);
    artgen::Sheet ui(argv[1], "ui", 100, false);
    artgen::addCharacters(game, ui);
    artgen::addPole(game);
    artgen::addEnemies(game);
    artgen::addEffects(game);
    artgen::addMaps(maps, ui);
    artgen::addIcons(ui);
    artgen::addUi(ui);
    artgen::addMenuArt(ui);
    artgen::addScreenArt(ui);
    artgen::addPromptArt(ui);
    game.finish();
    maps.finish();
    ui.finish();
    std::printf("game %d, maps %d, ui %d sprites\n", game.count(), maps.count(), ui.count());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
