#pragma once
// A tiny offline synthesiser: oscillators, envelopes, filters and a mixer working on float
// buffers at 44.1 kHz. Everything is deterministic (own noise generator, no clocks).
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline size_t samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
  double next() {  // uniform in [-1, 1]
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return (s_ / 4294967295.0) * 2.0 - 1.0;
  }

 private:
  uint32_t s_;
};

enum class Wave { Sine, Triangle, Square, Saw, Pulse25 };

// Naive waveforms softened by the caller's filters; phase in cycles.
double wave(Wave w, double phase);

// Envelope shapes over a note's life, t in seconds since note start.
struct Env {
  double attack = 0.005;
  double decay = 0.1;     // time constant of the exponential fall towards sustain
  double sustain = 0.0;   // level held while the note is on
  double release = 0.05;  // linear fade after the note's length
  double at(double t, double length) const;
};

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;
  static Biquad lowpass(double hz, double q = 0.707);
  static Biquad highpass(double hz, double q = 0.707);
  static Biquad bandpass(double hz, double q = 1.0);
  double process(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// A pitched note: frequency may glide (hz(t)), vibrato in semitones.
struct Tone {
  Wave shape = Wave::Sine;
  std::function<double(double)> hz;  // t -> Hz
  double length = 0.2;               // seconds before release
  Env env;
  double gain = 0.5;
  double vibratoHz = 0, vibratoDepth = 0;  // depth in semitones
  double lowpassHz = 0;                    // 0 = off
};

// Mixes a tone into buf starting at time t0 (seconds).
void addTone(Buffer& buf, double t0, const Tone& tone);
// Filtered noise burst; centreHz(t) sweeps a band-pass (0 = white).
void addNoise(Buffer& buf, double t0, double length, const Env& env, double gain, uint32_t seed,
              const std::function<double(double)>& centreHz = nullptr, double q = 1.0, double highpassHz = 0);
// Bell-ish note: a few inharmonic sine partials with their own decays.
void addBell(Buffer& buf, double t0, double hz, double decay, double gain);

// Processing on whole buffers.
void applyEcho(Buffer& buf, double delaySeconds, double feedback, double mix, bool circular);
void removeDc(Buffer& buf, bool circular);
void normalize(Buffer& buf, double peak);
void softClip(Buffer& buf, double drive);
void fadeEdges(Buffer& buf, double inSeconds, double outSeconds);
// Rotates a loop so that it starts (and so ends) at a zero crossing near its start.
void rotateToZeroCrossing(Buffer& buf, size_t searchSamples);

// 16-bit PCM mono WAV.
void writeWav(const std::string& path, const Buffer& buf);

}  // namespace soundgen
