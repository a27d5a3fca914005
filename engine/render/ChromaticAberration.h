#pragma once
struct SDL_Texture;

namespace engine {

// Chromatic aberration of a whole picture, as a camera pass draws it: the red channel pushed
// left and the blue channel pushed right by `offsetPixels`, green in place. The columns uncovered
// at the edges repeat the picture's edge, so no side loses a channel. With a frame, covers the
// whole screen with it, replacing what was there (a few quads of additive drawing); with none
// (headless), moves the channels of the software screen in place, by whole pixels.
void DrawChromaticAberration(SDL_Texture* frame, float offsetPixels);

// The offset of an aberration of `intensity` (0..1) on a screen `screenWidth` pixels wide: 5 %
// of the width at full intensity, so the look is the same at every resolution.
float ChromaticAberrationOffset(float intensity, int screenWidth);

}  // namespace engine
