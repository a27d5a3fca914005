/*
 * Fills a buffer by stepping a fractional Position through the source and blending the two frames
 * around it; Position outlives the call, so successive buffers join without a jump.
 */
#include "MusicResampler.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool MusicResampler::Render(std::int16_t* out, std::size_t frames, double rate, float gain) {
  const std::size_t ch = std::size_t(std::max(1, Channels));
  if (!Source || SourceFrames == 0) {
    std::fill(out, out + frames * ch, std::int16_t(0));
    return false;
  }
  const double length = double(SourceFrames);
  for (std::size_t f = 0; f < frames; ++f) {
    if (Position >= length) {
      if (!Loop) {
        std::fill(out + f * ch, out + frames * ch, std::int16_t(0));
        return false;
      }
      // Keeps the overshoot: 10.5 in a 10-frame loop resumes at 0.5.
      Position = std::fmod(Position, length);
    }
    const std::size_t i = std::size_t(Position);
    const double frac = Position - double(i);
    std::size_t next = i + 1;
    // Nothing past the source is read: the last frame blends into frame 0 when looping, else into
    // itself.
    if (next >= SourceFrames) next = Loop ? 0 : i;
    const std::int16_t* a = Source + i * ch;
    const std::int16_t* b = Source + next * ch;
    for (std::size_t c = 0; c < ch; ++c) {
      const double v = (a[c] + (b[c] - a[c]) * frac) * gain;
      // A gain above 1 can exceed 16 bits; clamping prevents wrap-around.
      out[f * ch + c] = std::int16_t(std::clamp(std::lround(v), -32768L, 32767L));
    }
    Position += rate;
  }
  return true;
}

}  // namespace engine
