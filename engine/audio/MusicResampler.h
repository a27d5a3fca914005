#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

// Plays interleaved 16-bit frames at a variable rate (rate 2 = an octave up and twice as fast),
// with linear interpolation; the music channel's pitch is done this way.
struct MusicResampler {
  const std::int16_t* Source = nullptr;
  std::size_t SourceFrames = 0;
  int Channels = 2;
  double Position = 0;  // in source frames
  bool Loop = true;

  // Writes `frames` frames into `out` (overwriting), scaled by `gain`. Returns false once a
  // non-looping source has ended; the rest of `out` is silence.
  bool Render(std::int16_t* out, std::size_t frames, double rate, float gain);
};

}  // namespace engine
