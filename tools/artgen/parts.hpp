#pragma once
// Sprite groups, one function per family; each adds its frames to a sheet.
#include "common.hpp"

namespace artgen {

enum class Eyes { Open, Blink, Happy, Strain, Dizzy, Cross };
enum class Mouth { Smile, Open, Grin, Wobbly, O };

struct Species {
  int id;  // 1 panda, 2 fox, 3 raccoon
  Col fur, furShade, belly, limbs, ear, inner, nose;
};
const Species& species(int id);

// Draws a character head centred at c with radius r (shared by sprites and store portraits).
void drawHead(cairo_t* cr, const Species& sp, P c, double r, Eyes eyes, Mouth mouth, double tiltDeg);

void addCharacters(Sheet& game, Sheet& ui);
void addEnemies(Sheet& game);
void addEffects(Sheet& game);
void addPole(Sheet& game);
void addMaps(Sheet& maps, Sheet& ui);
void addUi(Sheet& ui);
void addIcons(Sheet& ui);
void addMenuArt(Sheet& ui);
void addScreenArt(Sheet& ui);
void addPromptArt(Sheet& ui);
// The program's icon at every size a desktop asks for: DIR/polestrike-<size>.png.
void writeAppIcons(const std::filesystem::path& dir);

// Small shared pictures used by several families.
// Without hands when `hands` is false (a face whose hand is a sprite of its own).
void drawClockFace(cairo_t* cr, P c, double r, Col rim, double handDeg, bool hands = true);
void drawDiamond(cairo_t* cr, P c, double r, Col base);
void drawBambooLeaf(cairo_t* cr, P base, double length, double width, double angleDeg, Col col, double line);
void drawGiftBox(cairo_t* cr, P c, double size, Col box, Col ribbon);
void drawFlame(cairo_t* cr, P base, double h, double w, double sway, Col outer, Col inner, double line);
void drawChevron(cairo_t* cr, P c, double w, double h, bool up, Col col, double line);
void drawGear(cairo_t* cr, P c, double r, Col col);
void drawLightning(cairo_t* cr, P c, double s, Col col);
void drawShieldCrest(cairo_t* cr, P c, double s, Col col);
// The round button face of the UI's icon buttons (size x size).
void drawRoundButton(cairo_t* cr, double size, Col col);

}  // namespace artgen
