#pragma once
#include <SDL2/SDL_ttf.h>

#include <string>

namespace engine {

// The label faces, found through fontconfig: a Latin face first, then a CJK face; each character
// is drawn with the first face that has it, so mixed Chinese and Latin strings render.
class Fonts {
 public:
  static constexpr const char* LATIN_FAMILY = "DejaVu Sans";
  static constexpr const char* CJK_FAMILY = "WenQuanYi Micro Hei";

  // Finds the faces once; false (and one logged error) when none can be opened.
  static bool Ready();
  static int FaceCount();
  static const std::string& FaceFile(int face);
  // The first face providing the character (0 when none does).
  static int FaceFor(char32_t c);
  // An open font of that face at a pixel size; null when it cannot be opened.
  static TTF_Font* Get(int face, int pixelSize, bool bold);
  // Closes every open font (tests).
  static void CloseAll();
  // Why labels could not be drawn, "" when they can: no face found, or a face that does not open
  // or does not draw a glyph (a missing or cut font file). The start checks it, so that broken
  // fonts stop it with one message instead of showing up when text is first drawn.
  static std::string Problem();
  // Closes every font and lets go of SDL_ttf and fontconfig: the end of the program (also run at
  // exit once fonts were used, for programs that end without it).
  static void Shutdown();
};

}  // namespace engine
