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
  // Closes every open font (process end, tests).
  static void CloseAll();
};

}  // namespace engine
