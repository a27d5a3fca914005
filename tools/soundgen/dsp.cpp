/*
 * Builds sounds in float buffers and writes them out as WAV. The add functions sum into what is
 * already there and grow the buffer to hold their release, so sounds can be layered in any order
 * and at any start time. The remaining functions work on the finished mix in place. Samples may
 * pass 1.0 while mixing; writeWav cuts off what is still beyond it, so normalize belongs before
 * writing.
 */
#include "dsp.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace soundgen {

double wave(Wave w, double phase) {
  // Taking off the floor keeps the fraction in 0 to 1 even for negative phases: -0.25 becomes
  // 0.75.
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return std::sin(2 * kPi * p);
    case Wave::Triangle:
      return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Square:
      return p < 0.5 ? 1.0 : -1.0;
    case Wave::Pulse25:
      // The low level is -1/3 so that the wave averages zero: 0.25 * 1 - 0.75 / 3 = 0.
      return p < 0.25 ? 1.0 : -1.0 / 3.0;
    case Wave::Saw:
      return 2 * p - 1;
  }
  return 0;
}

// Past the note's length the level at that moment is found by a second call with a longer length,
// which cannot reach the release branch again. A note shorter than its attack thus fades from
// where it got to: attack 0.04 and length 0.02 release from 0.5.
double Env::at(double t, double length) const {
  if (t < 0) return 0;
  double level;
  // With a zero attack this branch is never entered, so the division below needs no guard.
  if (t < attack) {
    level = t / attack;
  } else {
    const double d = t - attack;
    level = sustain + (1.0 - sustain) * (decay > 0 ? std::exp(-d / decay) : 0.0);
  }
  if (t > length) {
    const double r = (t - length) / std::max(release, 1e-4);
    if (r >= 1) return 0;
    // Level at release start fades linearly to zero.
    const double atRelease = at(length, length + 1);
    return atRelease * (1 - r);
  }
  return level;
}

// Divides everything by a0 so that Biquad::process can work without that term.
static Biquad design(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad q;
  q.b0 = b0 / a0;
  q.b1 = b1 / a0;
  q.b2 = b2 / a0;
  q.a1 = a1 / a0;
  q.a2 = a2 / a0;
  return q;
}

Biquad Biquad::lowpass(double hz, double qv) {
  // The corner is held at 0.45 of the rate, 19845 Hz, which keeps it below half the sample rate
  // where the formulas stop making sense.
  const double w = 2 * kPi * std::min(hz, kRate * 0.45) / kRate, c = std::cos(w), a = std::sin(w) / (2 * qv);
  return design((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::highpass(double hz, double qv) {
  const double w = 2 * kPi * std::min(hz, kRate * 0.45) / kRate, c = std::cos(w), a = std::sin(w) / (2 * qv);
  return design((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}
Biquad Biquad::bandpass(double hz, double qv) {
  const double w = 2 * kPi * std::min(hz, kRate * 0.45) / kRate, c = std::cos(w), a = std::sin(w) / (2 * qv);
  return design(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

static void ensure(Buffer& buf, size_t n) {
  if (buf.size() < n) buf.resize(n, 0.0f);
}

void addTone(Buffer& buf, double t0, const Tone& tone) {
  const double total = tone.length + tone.env.release;
  const size_t start = samples(t0), n = samples(total);
  ensure(buf, start + n);
  // Phase is summed sample by sample instead of computed as hz * t; otherwise a gliding pitch
  // would make the wave jump.
  double phase = 0;
  Biquad lp = Biquad::lowpass(tone.lowpassHz > 0 ? tone.lowpassHz : 20000);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double hz = tone.hz(t);
    if (tone.vibratoDepth > 0)
      hz *= std::pow(2.0, tone.vibratoDepth * std::sin(2 * kPi * tone.vibratoHz * t) / 12.0);
    phase += hz / kRate;
    double v = wave(tone.shape, phase);
    if (tone.lowpassHz > 0) v = lp.process(v);
    buf[start + i] += static_cast<float>(v * tone.env.at(t, tone.length) * tone.gain);
  }
}

void addNoise(Buffer& buf, double t0, double length, const Env& env, double gain, uint32_t seed,
              const std::function<double(double)>& centreHz, double q, double highpassHz) {
  const size_t start = samples(t0), n = samples(length + env.release);
  ensure(buf, start + n);
  Noise noise(seed);
  Biquad bp;
  Biquad hp = Biquad::highpass(highpassHz > 0 ? highpassHz : 10);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = noise.next();
    if (centreHz) {
      // True for i = 0 too, so the pass-through default of bp is replaced before the first sample
      // goes in.
      if (i % 32 == 0) {
        // Re-tune the band-pass as it sweeps, keeping its state.
        Biquad nb = Biquad::bandpass(std::max(40.0, centreHz(t)), q);
        nb.z1 = bp.z1;
        nb.z2 = bp.z2;
        bp = nb;
      }
      // A higher q lets a narrower band of noise through, which is quieter; sqrt(q) makes up for
      // it.
      v = bp.process(v) * std::sqrt(q) * 1.5;
    }
    if (highpassHz > 0) v = hp.process(v);
    buf[start + i] += static_cast<float>(v * env.at(t, length) * gain);
  }
}

void addBell(Buffer& buf, double t0, double hz, double decay, double gain) {
  const double ratios[] = {1.0, 2.0, 2.76, 5.4};
  const double levels[] = {1.0, 0.45, 0.3, 0.12};
  const double decays[] = {1.0, 0.7, 0.45, 0.25};
  for (int k = 0; k < 4; ++k) {
    Tone t;
    const double f = hz * ratios[k];
    // Partials too close to half the sample rate are left out: at 4000 Hz the 5.4 ratio would give
    // 21600 Hz.
    if (f > kRate * 0.45) continue;
    t.hz = [f](double) { return f; };
    // Four time constants bring the slowest partial down to about 2 % before its short release.
    t.length = decay * 4;
    t.env = Env{0.002, decay * decays[k], 0.0, 0.01};
    t.gain = gain * levels[k];
    addTone(buf, t0, t);
  }
}

void applyEcho(Buffer& buf, double delaySeconds, double feedback, double mix, bool circular) {
  const size_t d = samples(delaySeconds);
  if (d == 0 || buf.empty()) return;
  const size_t n = buf.size();
  Buffer wet(n, 0.0f);
  // For loops the echo runs over the loop several times so its tail wraps into the start.
  const int passes = circular ? 4 : 1;
  // A ring of d samples: the value read at pos was written d steps ago. It carries over from pass
  // to pass, and wet takes the last pass alone, when earlier rounds of the loop already sound in
  // it.
  Buffer line(d, 0.0f);
  size_t pos = 0;
  for (int p = 0; p < passes; ++p) {
    for (size_t i = 0; i < n; ++i) {
      const float delayed = line[pos];
      line[pos] = static_cast<float>(buf[i] + delayed * feedback);
      pos = (pos + 1) % d;
      if (p == passes - 1) wet[i] = delayed;
    }
  }
  if (!circular) {
    // Let the tail ring out past the end.
    for (size_t i = 0; i < d * 4; ++i) {
      const float delayed = line[pos];
      line[pos] = static_cast<float>(delayed * feedback);
      pos = (pos + 1) % d;
      // wet and buf must grow together, as the mix below walks both by the same index. The sound
      // ends up four delays longer.
      wet.push_back(delayed);
      buf.push_back(0.0f);
    }
  }
  for (size_t i = 0; i < buf.size(); ++i) buf[i] += static_cast<float>(wet[i] * mix);
}

// The mean goes first so the filter does not start with a jump, and again at the end because the
// filtered result need not average exactly zero.
void removeDc(Buffer& buf, bool circular) {
  if (buf.empty()) return;
  double mean = 0;
  for (float v : buf) mean += v;
  mean /= static_cast<double>(buf.size());
  for (float& v : buf) v = static_cast<float>(v - mean);
  // Gentle 20 Hz high-pass for rumble; for loops, warm it up over one pass first.
  Biquad hp = Biquad::highpass(20.0);
  if (circular)
    for (float v : buf) hp.process(v);
  for (float& v : buf) v = static_cast<float>(hp.process(v));
  mean = 0;
  for (float v : buf) mean += v;
  mean /= static_cast<double>(buf.size());
  for (float& v : buf) v = static_cast<float>(v - mean);
}

void normalize(Buffer& buf, double peak) {
  float m = 0;
  for (float v : buf) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  const double g = peak / m;
  for (float& v : buf) v = static_cast<float>(v * g);
}

void softClip(Buffer& buf, double drive) {
  // Dividing by tanh(drive) keeps full scale at full scale: with drive 1.2 an input of 1 stays 1,
  // while 0.5 rises to about 0.64. The drive must not be zero.
  const double norm = std::tanh(drive);
  for (float& v : buf) v = static_cast<float>(std::tanh(v * drive) / norm);
}

void fadeEdges(Buffer& buf, double inSeconds, double outSeconds) {
  const size_t a = std::min(buf.size(), samples(inSeconds)), b = std::min(buf.size(), samples(outSeconds));
  for (size_t i = 0; i < a; ++i) buf[i] *= static_cast<float>(static_cast<double>(i) / a);
  for (size_t i = 0; i < b; ++i) buf[buf.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / b);
}

void rotateToZeroCrossing(Buffer& buf, size_t searchSamples) {
  const size_t n = buf.size();
  if (n < 2) return;
  size_t best = 0;
  double bestScore = 1e9;
  for (size_t k = 0; k < std::min(searchSamples, n); ++k) {
    const float prev = buf[(k + n - 1) % n], cur = buf[k];
    // Keeps places where the sign changes or the sample is exactly zero. For k = 0 the neighbour
    // is the last sample, so the present seam competes too; if nothing qualifies, best stays 0 and
    // the buffer is unchanged.
    if ((prev < 0) == (cur < 0) && cur != 0) continue;
    const double score = std::fabs(cur) + std::fabs(prev);
    if (score < bestScore) {
      bestScore = score;
      best = k;
    }
  }
  std::rotate(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(best), buf.end());
}

void writeWav(const std::string& path, const Buffer& buf) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + path);
  auto u32 = [&](uint32_t v) {
    const char b[4] = {static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255), static_cast<char>((v >> 16) & 255),
                       static_cast<char>((v >> 24) & 255)};
    out.write(b, 4);
  };
  auto u16 = [&](uint16_t v) {
    const char b[2] = {static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)};
    out.write(b, 2);
  };
  const uint32_t dataBytes = static_cast<uint32_t>(buf.size() * 2);
  out.write("RIFF", 4);
  // The size counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk and 8 of the
  // data header, then the samples.
  u32(36 + dataBytes);
  out.write("WAVE", 4);
  out.write("fmt ", 4);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (float v : buf) {
    const long s = std::lround(std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0);
    u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
}

}  // namespace soundgen
