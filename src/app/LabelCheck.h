#pragma once
#include "src/app/Runner.h"

// The screen as a player reads it: every label shown is checked for text that needs more room than
// its rectangle has (or that lies off the screen), and for text that stands out too little from
// what is drawn behind it. Draws the frame twice (as it is, and without any text) to see what lies
// behind each label.
class LabelCheck {
 public:
  // Contrast ratio (as for web text: from 1 to 21) below which a label reads poorly: its colour
  // against its outline or shadow, or else against four fifths of what is behind it. Labels of a
  // button that cannot be pressed now are dimmed on purpose and not held to it.
  static constexpr float MIN_CONTRAST = 2.2f;

  // {"labels": N, "misfits": [{"path", "text", "needs", "has"}...],
  //  "lowContrast": [{"path", "text", "ratio"}...]}
  static HeadlessRunner::Json Run();

  // Relative luminance and contrast ratio (sRGB), for the check and its tests.
  static float Luminance(float r, float g, float b);
  static float Contrast(float l1, float l2);
};
