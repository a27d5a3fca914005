// artgen OUT_DIR — draws every sprite of the game as loose PNGs, one folder per atlas
// (OUT_DIR/game, OUT_DIR/maps, OUT_DIR/ui), each with the frames.json that atlaspack reads.
#include <cstdio>
#include <exception>

#include "parts.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen OUT_DIR\n");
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
