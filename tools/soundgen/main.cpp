// soundgen OUT_DIR — synthesises every sound of the game into OUT_DIR/<Database>/<Name>.wav
// and writes OUT_DIR/databases.json listing them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "dsp.hpp"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// Wraps a constant pitch as a function of time, the form Tone::hz and the noise centre expect.
auto fixed(double hz) {
  return [hz](double) { return hz; };
}
// Exponential glide from a to b over `time` seconds, then holds b.
auto glide(double a, double b, double time) {
  // Equal times give equal musical intervals, not equal steps in Hz: halfway from 180 to 55 the
  // pitch is about 99.5. Both ends must be above zero.
  return [=](double t) { return a * std::pow(b / a, std::min(t / time, 1.0)); };
}

Tone tone(Wave w, std::function<double(double)> hz, double length, Env env, double gain, double lowpass = 0) {
  Tone t;
  t.shape = w;
  t.hz = std::move(hz);
  t.length = length;
  t.env = env;
  t.gain = gain;
  t.lowpassHz = lowpass;
  return t;
}

// Finishing touches for one-shot effects.
Buffer finish(Buffer b, double peak = 0.9, bool trim = true) {
  // Drop the inaudible end of long exponential tails.
  float m = 0;
  // The cut-off is relative to the loudest sample, so a quiet effect is trimmed by the same rule
  // as a loud one. In a silent buffer m is 0 and nothing is cut.
  for (float v : b) m = std::max(m, std::fabs(v));
  size_t end = b.size();
  while (trim && end > 0 && std::fabs(b[end - 1]) < m * 0.003f) --end;
  // Leaves 10 ms after the last audible sample as room for the fade; min stops the buffer from
  // growing when little was cut.
  b.resize(std::min(b.size(), end + samples(0.01)));
  removeDc(b, false);
  // Must follow removeDc, whose shift would otherwise lift the faded ends off zero again.
  fadeEdges(b, 0.002, 0.012);
  // The fades leave a tiny offset; take it out with a bump that is zero at both ends.
  double mean = 0, bump = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    // The weights are a squared half sine. Subtracting mean / bump times the weight removes
    // exactly the summed offset, mostly in the middle, and leaves the ends practically at zero.
    const double w = std::pow(std::sin(kPi * (i + 0.5) / b.size()), 2);
    mean += b[i];
    bump += w;
  }
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<float>(b[i] - mean / bump * std::pow(std::sin(kPi * (i + 0.5) / b.size()), 2));
  // Comes last because the steps above all change the peak.
  normalize(b, peak);
  return b;
}

// ---- effects ---------------------------------------------------------------------------

Buffer hit1() {
  // Four layers make the blow: a sine falling from 180 to 55 Hz for the weight, a noise burst
  // sweeping down with it, and two very short high blips for the edge. The second blip starts 4 ms
  // late so the two do not merge.
  Buffer b;
  addTone(b, 0, tone(Wave::Sine, glide(180, 55, 0.12), 0.08, Env{0.001, 0.07, 0, 0.05}, 0.9));
  addNoise(b, 0, 0.06, Env{0.001, 0.03, 0, 0.04}, 0.8, 11, glide(2500, 900, 0.06), 0.9);
  addTone(b, 0, tone(Wave::Square, fixed(3520), 0.012, Env{0.0005, 0.01, 0, 0.01}, 0.25, 9000));
  addTone(b, 0.004, tone(Wave::Sine, fixed(5274), 0.02, Env{0.0005, 0.015, 0, 0.01}, 0.3));
  return finish(b);
}

Buffer hurt() {
  Buffer b;
  addTone(b, 0, tone(Wave::Sine, glide(110, 45, 0.2), 0.12, Env{0.002, 0.1, 0, 0.08}, 0.9));
  addNoise(b, 0, 0.08, Env{0.002, 0.05, 0, 0.05}, 0.35, 21, fixed(400), 0.8);
  // The cry falls for 0.5 s, but note and release last 0.57 s, so it stays at 190 Hz for the final
  // moment. The vibrato bends it by half a semitone either way.
  Tone d = tone(Wave::Triangle, glide(660, 190, 0.5), 0.45, Env{0.01, 0.5, 0.4, 0.12}, 0.45, 3000);
  d.vibratoHz = 9;
  d.vibratoDepth = 0.5;
  addTone(b, 0.05, d);
  return finish(b);
}

Buffer step() {
  Buffer b;
  // A 40 ms attack lets the noise swell in instead of clicking, while its band rises for most of
  // the sound.
  addNoise(b, 0, 0.12, Env{0.04, 0.05, 0, 0.06}, 0.9, 31, glide(700, 3200, 0.16), 2.5);
  return finish(b, 0.8);
}

Buffer up() {
  Buffer b;
  Tone t = tone(Wave::Sine, glide(220, 880, 0.22), 0.22, Env{0.004, 0.2, 0.3, 0.1}, 0.7);
  t.vibratoHz = 14;
  t.vibratoDepth = 0.7;
  addTone(b, 0, t);
  // Starts and ends at twice the sine's pitch over the same 0.22 s, so it stays an octave above
  // all the way up, apart from the vibrato.
  addTone(b, 0, tone(Wave::Triangle, glide(440, 1760, 0.22), 0.18, Env{0.004, 0.1, 0, 0.08}, 0.2));
  addNoise(b, 0, 0.2, Env{0.05, 0.1, 0, 0.08}, 0.35, 41, glide(800, 4000, 0.25), 2.0);
  return finish(b, 0.85);
}

Buffer down() {
  Buffer b;
  // The reverse of up(): the noise band and the tone both fall. The sweep takes 0.35 s of the 0.38
  // s that note and release last together.
  addNoise(b, 0, 0.28, Env{0.03, 0.2, 0.2, 0.1}, 0.8, 51, glide(3500, 350, 0.35), 2.0);
  addTone(b, 0, tone(Wave::Sine, glide(600, 140, 0.3), 0.25, Env{0.004, 0.2, 0.2, 0.08}, 0.4));
  return finish(b, 0.85);
}

Buffer combo() {
  Buffer b;
  // Notes 88 and 95 are seven semitones apart, a fifth; the higher one enters 70 ms later and
  // rings longer.
  addBell(b, 0, midiHz(88), 0.18, 0.5);
  addBell(b, 0.07, midiHz(95), 0.25, 0.55);
  return finish(b, 0.85);
}

// A combo grade reached: two bells a fifth apart, a whole step higher each grade (E is 1).
template <int K>
Buffer grade() {
  Buffer b;
  // Grade 1 starts from note 81 and grade 6 from 91, two semitones per grade.
  const int root = 79 + 2 * K;
  addBell(b, 0, midiHz(root), 0.16, 0.5);
  addBell(b, 0.06, midiHz(root + 7), 0.2 + 0.02 * K, 0.55);
  // From grade 4 on a third bell, an octave above the root, completes the figure.
  if (K >= 4) addBell(b, 0.12, midiHz(root + 12), 0.22, 0.4);
  return finish(b, 0.8);
}

// The last seconds of the Timed clock: a dry wooden tick.
Buffer tick() {
  Buffer b;
  // The pitch drop fits into the first 30 ms, so the ear hears a knock more than a note; the
  // low-pass takes the buzz off the square.
  addTone(b, 0, tone(Wave::Square, glide(1900, 1300, 0.03), 0.05, Env{0.001, 0.03, 0, 0.02}, 0.35, 5000));
  addTone(b, 0, tone(Wave::Sine, fixed(950), 0.06, Env{0.001, 0.05, 0, 0.02}, 0.3));
  return finish(b, 0.7);
}

Buffer comboFull() {
  Buffer b;
  // A C major chord climbing over two octaves, C6 to G7.
  const int notes[] = {84, 88, 91, 96, 100, 103};
  // The bells start 60 ms apart and later ones ring longer, from 0.25 up to 0.40, so the run opens
  // out towards the top.
  for (int i = 0; i < 6; ++i) addBell(b, i * 0.06, midiHz(notes[i]), 0.25 + i * 0.03, 0.45);
  addNoise(b, 0.1, 0.5, Env{0.1, 0.3, 0, 0.2}, 0.12, 61, nullptr, 1.0, 7000);
  // The echo has to come before finish, which trims the tail it adds and sets the final level.
  applyEcho(b, 0.11, 0.3, 0.3, false);
  return finish(b, 0.85);
}

Buffer levelUp() {
  Buffer b;
  // Brassy triplet pickup, then a held major chord.
  auto brass = [&](double t0, int note, double len, double gain) {
    // The saw gives the bright edge and the softer square below fills it out; both are filtered to
    // keep the sound warm. The attack of 20 ms is slow enough to sound blown rather than struck.
    Tone t = tone(Wave::Saw, fixed(midiHz(note)), len, Env{0.02, 0.25, 0.6, 0.15}, gain, 2400);
    t.vibratoHz = 5.5;
    // Vibrato is for the held chord; on the 0.1 s pickup notes it would sound like a wrong pitch.
    t.vibratoDepth = len > 0.3 ? 0.15 : 0;
    addTone(b, t0, t);
    addTone(b, t0, tone(Wave::Square, fixed(midiHz(note)), len, Env{0.02, 0.25, 0.5, 0.15}, gain * 0.3, 1800));
  };
  // G, C and E lead up at even steps of 0.12 s, then the full C major chord lands at 0.38 with a
  // bass note two octaves under its root.
  brass(0.0, 67, 0.1, 0.3);
  brass(0.12, 72, 0.1, 0.3);
  brass(0.24, 76, 0.1, 0.3);
  for (int n : {72, 76, 79, 84}) brass(0.38, n, 0.5, 0.22);
  addTone(b, 0.38, tone(Wave::Triangle, fixed(midiHz(48)), 0.5, Env{0.01, 0.3, 0.5, 0.15}, 0.4));
  addNoise(b, 0.38, 0.4, Env{0.002, 0.25, 0, 0.2}, 0.15, 71, nullptr, 1, 6000);
  return finish(b, 0.88);
}

Buffer countdown() {
  // The buffer is given its full three seconds up front: the beeps fall on 0, 1 and 2 s, and the
  // silence after the last one is part of the timing.
  Buffer b(samples(3.0), 0.0f);
  for (int i = 0; i < 3; ++i) {
    addTone(b, i * 1.0, tone(Wave::Square, fixed(880), 0.16, Env{0.003, 0.3, 0.7, 0.04}, 0.35, 3500));
    addTone(b, i * 1.0, tone(Wave::Sine, fixed(1760), 0.1, Env{0.003, 0.08, 0, 0.04}, 0.2));
  }
  b.resize(samples(3.0));
  // Trimming is switched off here, otherwise the quiet rest of the third second would be cut away.
  return finish(b, 0.8, false);
}

Buffer timeEnd() {
  Buffer b;
  // Gong: inharmonic partials with long decays, plus a buzzer underneath.
  const double f0 = 98;
  const double ratios[] = {1.0, 1.51, 2.03, 2.71, 3.34, 4.2};
  for (int i = 0; i < 6; ++i) {
    // Higher partials are quieter and die sooner: the sixth has a decay of 0.9 / 3 = 0.3 s and a
    // gain of 0.5 / 3.5, about 0.14. The sound therefore darkens as it rings.
    Tone t = tone(Wave::Sine, fixed(f0 * ratios[i]), 1.2, Env{0.003, 0.9 / (1 + i * 0.4), 0, 0.2}, 0.5 / (1 + i * 0.5));
    t.vibratoHz = 3 + i;
    t.vibratoDepth = 0.05;
    addTone(b, 0, t);
  }
  addTone(b, 0, tone(Wave::Saw, fixed(110), 0.5, Env{0.005, 0.4, 0.6, 0.15}, 0.25, 900));
  // Set 6.5 Hz away from the saw above, so the two beat against each other and give the rough
  // buzz.
  addTone(b, 0, tone(Wave::Saw, fixed(116.5), 0.5, Env{0.005, 0.4, 0.6, 0.15}, 0.2, 900));
  addNoise(b, 0, 0.05, Env{0.001, 0.03, 0, 0.03}, 0.4, 81, fixed(1500), 1);
  return finish(b, 0.88);
}

Buffer fireBall() {
  Buffer b;
  addNoise(b, 0, 0.35, Env{0.05, 0.25, 0.3, 0.12}, 0.7, 91, glide(600, 1800, 0.3), 1.2);
  addTone(b, 0, tone(Wave::Saw, glide(90, 60, 0.4), 0.3, Env{0.02, 0.3, 0.3, 0.1}, 0.3, 400));
  // Crackle: scattered tiny clicks.
  Noise n(92);
  for (int i = 0; i < 18; ++i) {
    // Maps the noise value from -1..1 to 0..1, which puts the clicks between 0.03 and 0.41 s. The
    // seed is fixed, so they fall on the same spots in every run.
    const double t0 = 0.03 + (n.next() * 0.5 + 0.5) * 0.38;
    // A seed per click keeps the clicks from being copies of one another.
    addNoise(b, t0, 0.004, Env{0.0005, 0.003, 0, 0.003}, 0.5, 100 + i, nullptr, 1, 3000);
  }
  return finish(b, 0.85);
}

Buffer shield() {
  Buffer b;
  for (int i = 0; i < 3; ++i) {
    // Three voices a fifth apart, each climbing one octave. Staggered starts and vibrato rates of
    // 7, 8 and 9 Hz keep them from moving as one.
    Tone t = tone(Wave::Triangle, glide(midiHz(67 + i * 7), midiHz(79 + i * 7), 0.35), 0.35, Env{0.03, 0.3, 0.4, 0.2}, 0.25, 5000);
    t.vibratoHz = 7 + i;
    t.vibratoDepth = 0.2;
    addTone(b, i * 0.02, t);
  }
  addNoise(b, 0, 0.4, Env{0.1, 0.3, 0, 0.15}, 0.08, 111, nullptr, 1, 6000);
  applyEcho(b, 0.07, 0.35, 0.3, false);
  return finish(b, 0.85);
}

Buffer warn() {
  Buffer b;
  for (int i = 0; i < 2; ++i) {
    addTone(b, i * 0.14, tone(Wave::Square, fixed(1175), 0.07, Env{0.002, 0.1, 0.6, 0.03}, 0.3, 4000));
    // The bell sits about an octave above the 1175 Hz square and sounds with it in both beeps.
    addBell(b, i * 0.14, 2349, 0.08, 0.25);
  }
  return finish(b, 0.8);
}

Buffer pop() {
  Buffer b;
  // The drop from 950 to 220 Hz in 60 ms is what makes the pop; the noise adds a few milliseconds
  // of snap at its start.
  addTone(b, 0, tone(Wave::Sine, glide(950, 220, 0.06), 0.05, Env{0.001, 0.04, 0, 0.03}, 0.9));
  addNoise(b, 0, 0.008, Env{0.0005, 0.005, 0, 0.004}, 0.3, 121, fixed(3000), 1);
  return finish(b, 0.85);
}

// ---- the special enemies' effects -------------------------------------------------------

// A state given: a bright shimmer sweeping up.
Buffer flash() {
  Buffer b;
  // A G major chord from G6 up to G7, started 35 ms apart so that it blurs into a shimmer instead
  // of a tune.
  const int notes[] = {91, 95, 98, 103};
  for (int i = 0; i < 4; ++i) addBell(b, i * 0.035, midiHz(notes[i]), 0.3, 0.35);
  addNoise(b, 0, 0.35, Env{0.02, 0.2, 0, 0.12}, 0.22, 141, glide(3000, 9000, 0.3), 1.5);
  applyEcho(b, 0.09, 0.3, 0.3, false);
  return finish(b, 0.85);
}

// Faster: a quick rising zip with a spring in it.
Buffer speedUp() {
  Buffer b;
  Tone t = tone(Wave::Triangle, glide(330, 1320, 0.18), 0.18, Env{0.003, 0.15, 0.3, 0.06}, 0.55, 6000);
  // At 22 Hz the wobble is too fast to follow as vibrato and is heard as a spring-like flutter.
  t.vibratoHz = 22;
  t.vibratoDepth = 0.6;
  addTone(b, 0, t);
  // Enters halfway through the first glide and ends above it, which makes the rise seem to
  // quicken.
  addTone(b, 0.09, tone(Wave::Sine, glide(660, 1760, 0.12), 0.12, Env{0.002, 0.1, 0.2, 0.05}, 0.35));
  addNoise(b, 0, 0.18, Env{0.02, 0.1, 0, 0.06}, 0.25, 151, glide(1200, 6000, 0.18), 2.0);
  return finish(b, 0.85);
}

// Slower: a sagging wah.
Buffer speedDown() {
  Buffer b;
  Tone t = tone(Wave::Saw, glide(520, 130, 0.4), 0.36, Env{0.004, 0.3, 0.4, 0.08}, 0.4, 1500);
  t.vibratoHz = 6;
  t.vibratoDepth = 0.4;
  addTone(b, 0, t);
  // Starts an octave below the saw and ends at 70 Hz against the saw's 130, giving weight under
  // the filtered buzz.
  addTone(b, 0, tone(Wave::Sine, glide(260, 70, 0.4), 0.36, Env{0.004, 0.3, 0.4, 0.08}, 0.45));
  return finish(b, 0.85);
}

// Seconds won: two ticks and a clock's ding.
Buffer timeBonus() {
  Buffer b;
  for (int i = 0; i < 2; ++i)
    addNoise(b, i * 0.07, 0.01, Env{0.0005, 0.006, 0, 0.005}, 0.6, 161 + i, fixed(3800), 3);
  // Both bells strike at the same instant, a fifth apart, so they are heard as one ding.
  addBell(b, 0.15, midiHz(86), 0.4, 0.5);
  addBell(b, 0.15, midiHz(93), 0.3, 0.3);
  applyEcho(b, 0.1, 0.25, 0.25, false);
  return finish(b, 0.85);
}

// A spider lets itself down: a stretched, falling thread sound.
Buffer net() {
  Buffer b;
  Tone t = tone(Wave::Sine, glide(1400, 420, 0.5), 0.45, Env{0.03, 0.4, 0.5, 0.1}, 0.3);
  t.vibratoHz = 11;
  t.vibratoDepth = 0.8;
  addTone(b, 0, t);
  // A q of 6 narrows the noise to a thin, whistling band that falls along with the tone.
  addNoise(b, 0, 0.5, Env{0.05, 0.35, 0.3, 0.12}, 0.2, 171, glide(5000, 1500, 0.5), 6.0);
  return finish(b, 0.75);
}

// A salamander bursts into a rolling fire: a whoosh with a low roar and crackle.
Buffer fireRoll() {
  Buffer b;
  addNoise(b, 0, 0.5, Env{0.02, 0.35, 0.2, 0.15}, 0.8, 181, glide(400, 2200, 0.2), 1.0);
  addTone(b, 0, tone(Wave::Saw, glide(140, 55, 0.5), 0.45, Env{0.01, 0.4, 0.3, 0.1}, 0.35, 500));
  Noise n(182);
  for (int i = 0; i < 24; ++i) {
    // Spreads the clicks over 0.05 to 0.55 s, nearly the length of the whoosh.
    const double t0 = 0.05 + (n.next() * 0.5 + 0.5) * 0.5;
    addNoise(b, t0, 0.004, Env{0.0005, 0.003, 0, 0.003}, 0.45, 200 + i, nullptr, 1, 3000);
  }
  return finish(b, 0.85);
}

// ---- UI ---------------------------------------------------------------------------------

Buffer diamond() {
  Buffer b;
  addBell(b, 0, midiHz(95), 0.12, 0.5);
  addBell(b, 0.06, midiHz(100), 0.2, 0.5);
  // At note 107, about 3951 Hz, the highest partial is beyond addBell's limit, so this bell sounds
  // with three.
  addBell(b, 0.12, midiHz(107), 0.15, 0.25);
  applyEcho(b, 0.08, 0.25, 0.25, false);
  return finish(b, 0.85);
}

Buffer storeBuy() {
  Buffer b;
  // Drawer clack, then the "ching".
  addNoise(b, 0, 0.03, Env{0.001, 0.02, 0, 0.02}, 0.7, 131, fixed(1800), 2);
  addNoise(b, 0.05, 0.03, Env{0.001, 0.02, 0, 0.02}, 0.6, 132, fixed(2600), 2);
  // Three bells of a C major chord strike together at 0.1 s, once both clacks have started.
  addBell(b, 0.1, midiHz(96), 0.35, 0.5);
  addBell(b, 0.1, midiHz(100), 0.35, 0.4);
  addBell(b, 0.1, midiHz(103), 0.3, 0.3);
  addNoise(b, 0.1, 0.3, Env{0.002, 0.15, 0, 0.1}, 0.1, 133, nullptr, 1, 8000);
  return finish(b, 0.85);
}

Buffer click() {
  Buffer b;
  // Note and release take 25 ms in all, short enough to feel immediate under a button.
  addTone(b, 0, tone(Wave::Sine, glide(1800, 900, 0.02), 0.015, Env{0.0005, 0.012, 0, 0.01}, 0.7));
  addNoise(b, 0, 0.006, Env{0.0005, 0.004, 0, 0.003}, 0.3, 141, fixed(4000), 1.5);
  return finish(b, 0.75);
}

Buffer openSnd() {
  Buffer b;
  // Pitch and noise band both rise here; closeSnd uses the same envelopes with falling sweeps, so
  // the two sound like a pair.
  addTone(b, 0, tone(Wave::Triangle, glide(400, 1000, 0.12), 0.12, Env{0.005, 0.1, 0.3, 0.06}, 0.5, 4000));
  addNoise(b, 0, 0.12, Env{0.03, 0.08, 0, 0.05}, 0.2, 151, glide(1000, 4000, 0.15), 2);
  return finish(b, 0.75);
}

Buffer closeSnd() {
  Buffer b;
  addTone(b, 0, tone(Wave::Triangle, glide(900, 350, 0.12), 0.12, Env{0.005, 0.1, 0.3, 0.06}, 0.5, 4000));
  addNoise(b, 0, 0.12, Env{0.03, 0.08, 0, 0.05}, 0.2, 161, glide(3500, 900, 0.15), 2);
  return finish(b, 0.75);
}

Buffer loot() {
  Buffer b;
  const int notes[] = {79, 84, 88, 91, 96};
  // The run climbs every 80 ms and its last bell starts at 0.32 s, which leaves a gap before the
  // closing bell at 0.45.
  for (int i = 0; i < 5; ++i) addBell(b, i * 0.08, midiHz(notes[i]), 0.3, 0.45);
  // Jingle-bell shake.
  for (int i = 0; i < 10; ++i)
    addNoise(b, i * 0.045, 0.02, Env{0.001, 0.015, 0, 0.01}, 0.2, 170 + i, fixed(7000), 3);
  addBell(b, 0.45, midiHz(100), 0.45, 0.4);
  applyEcho(b, 0.1, 0.3, 0.25, false);
  return finish(b, 0.85);
}

Buffer task() {
  Buffer b;
  // One C first, then G and E together with a low C beneath them, so the second beat completes the
  // chord.
  addBell(b, 0, midiHz(84), 0.15, 0.5);
  addBell(b, 0.12, midiHz(91), 0.35, 0.55);
  addBell(b, 0.12, midiHz(88), 0.35, 0.35);
  addTone(b, 0.12, tone(Wave::Triangle, fixed(midiHz(60)), 0.25, Env{0.005, 0.2, 0.3, 0.1}, 0.25));
  return finish(b, 0.85);
}

// ---- music ------------------------------------------------------------------------------

// Melody lines: one token per eighth note; a note name starts a note, "." holds, "-" rests.
struct Note {
  // Start and length in beats from the beginning of the tune; the tempo is applied by the caller.
  double beat, beats;
  int midi;
};

// Expects a capital A to G, an optional # and an octave number; flats are not known. The table
// holds semitones above C, as octaves count from C: A4 gives 9 + 5 * 12 = 69.
int parseNote(const std::string& s) {
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  int n = base[s[0] - 'A'];
  size_t i = 1;
  if (i < s.size() && s[i] == '#') {
    ++n;
    ++i;
  }
  const int octave = std::stoi(s.substr(i));
  return n + (octave + 1) * 12;
}

std::vector<Note> parseLine(const std::string& text, double stepBeats) {
  std::vector<Note> out;
  std::string clean = text;
  // Bar lines are there for the reader alone and carry no time.
  for (char& c : clean)
    if (c == '|') c = ' ';
  std::istringstream in(clean);
  std::string tok;
  double beat = 0;
  while (in >> tok) {
    if (tok == ".") {
      // A hold lengthens the last note only if that note ends exactly here, so a "." after a rest
      // does nothing. Comparing doubles for equality works because steps of 0.5 add up exactly.
      // "E5 . G5" gives E5 for one beat and G5 for half a beat at beat 1.
      if (!out.empty() && out.back().beat + out.back().beats == beat) out.back().beats += stepBeats;
    } else if (tok != "-") {
      out.push_back({beat, stepBeats, parseNote(tok)});
    }
    // Holds and rests take up time as well, so a token missing from a line would pull forward all
    // that follows.
    beat += stepBeats;
  }
  return out;
}

// Mixes src into a loop buffer, wrapping anything past the end back to the start.
void foldInto(Buffer& loop, const Buffer& src, double gain) {
  // Nothing is lost at the seam: a note ringing past the end is heard at the start, as when the
  // loop plays again. The loop must already have its length.
  for (size_t i = 0; i < src.size(); ++i) loop[i % loop.size()] += static_cast<float>(src[i] * gain);
}

void kick(Buffer& b, double t) {
  // The fast fall from 160 to 48 Hz gives the punch, the noise click below the beater's attack.
  addTone(b, t, tone(Wave::Sine, glide(160, 48, 0.09), 0.1, Env{0.001, 0.12, 0, 0.08}, 1.0));
  addNoise(b, t, 0.004, Env{0.0005, 0.003, 0, 0.002}, 0.3, 7, fixed(2500), 1);
}
void snare(Buffer& b, double t, double gain, uint32_t seed) {
  // Callers pass a different seed per hit; the same noise each time would sound mechanical. The
  // tone's level follows gain, so quiet hits keep their balance.
  addNoise(b, t, 0.09, Env{0.001, 0.06, 0, 0.06}, gain, seed, fixed(2200), 0.7);
  addTone(b, t, tone(Wave::Triangle, glide(260, 180, 0.05), 0.05, Env{0.001, 0.05, 0, 0.03}, gain * 0.6));
}
void hat(Buffer& b, double t, double gain, bool open, uint32_t seed) {
  // Open and closed differ in length and decay alone; the high-pass at 7500 Hz makes both sound
  // like metal.
  addNoise(b, t, open ? 0.12 : 0.02, Env{0.0008, open ? 0.08 : 0.015, 0, 0.03}, gain, seed, nullptr, 1, 7500);
}

Buffer gameMusic() {
  const double bpm = 120, beat = 60.0 / bpm;
  const int bars = 16;
  // The loop has its final length from the start: 16 bars of 4 beats at 0.5 s make 32 s.
  Buffer loop(samples(bars * 4 * beat), 0.0f);

  // Eight tokens of half a beat fill a bar, and the tune must match the bar count that the chords
  // and drums use.
  const std::string melody =
      "E5 . G5 . A5 G5 E5 . | C5 . D5 E5 . - A4 . | C5 . A4 C5 D5 . C5 . | D5 . . - G4 A4 C5 D5 |"
      "E5 . G5 . A5 . C6 . | A5 G5 E5 . D5 . E5 . | C5 . D5 . A4 . C5 D5 | D5 . . . - - - - |"
      "A5 . A5 G5 A5 . C6 . | G5 . E5 . D5 . - - | E5 G5 E5 D5 E5 . G5 . | A5 . . . G5 . E5 . |"
      "C6 . A5 . G5 . A5 . | G5 . . E5 D5 . E5 G5 | E5 . D5 . C5 . D5 E5 | C5 . . . G4 . - - |";
  // Chord roots per bar (midi) and their quality (third above root in semitones).
  const int roots[bars] = {48, 45, 41, 43, 48, 45, 41, 43, 41, 43, 40, 45, 41, 43, 48, 43};
  // A 4 makes the bar's chord major and a 3 minor. Both tables need one entry per bar: bar 1 is C
  // major (48, 4), bar 2 A minor (45, 3).
  const int thirds[bars] = {4, 3, 4, 4, 4, 3, 4, 4, 4, 4, 3, 3, 4, 4, 4, 4};

  // The parts are kept apart so that each gets its own level when folded in, and so that the echo
  // can act on the lead alone.
  Buffer lead, bass, chords, drums;
  for (const Note& n : parseLine(melody, 0.5)) {
    // Sounding for 92 % of its written length leaves a small gap before the next note, so repeated
    // pitches stay distinct.
    Tone t = tone(Wave::Pulse25, fixed(midiHz(n.midi)), n.beats * beat * 0.92, Env{0.006, 0.18, 0.55, 0.06}, 0.32, 3200);
    t.vibratoHz = 5.5;
    t.vibratoDepth = n.beats >= 1 ? 0.12 : 0;
    addTone(lead, n.beat * beat, t);
    addTone(lead, n.beat * beat, tone(Wave::Triangle, fixed(midiHz(n.midi + 12)), n.beats * beat * 0.8, Env{0.004, 0.1, 0.2, 0.05}, 0.1));
  }
  for (int bar = 0; bar < bars; ++bar) {
    const double t0 = bar * 4 * beat;
    const int r = roots[bar];
    // Bouncy bass: root, root, fifth, octave pickup.
    const double steps[] = {0, 1.5, 2, 3.5};
    // r - 5 is a fifth above r - 12; the last note, r, is the octave that leads into the next bar.
    const int notes[] = {r - 12, r - 12, r - 5, r};
    for (int i = 0; i < 4; ++i)
      addTone(bass, t0 + steps[i] * beat,
              tone(Wave::Triangle, fixed(midiHz(notes[i])), (i == 0 || i == 2 ? 0.9 : 0.4) * beat, Env{0.004, 0.25, 0.5, 0.05}, 0.7, 1200));
    // Off-beat chord stabs.
    for (int k = 0; k < 4; ++k)
      for (int iv : {0, thirds[bar], 7})
        addTone(chords, t0 + (k + 0.5) * beat,
                tone(Wave::Square, fixed(midiHz(r + 12 + iv)), 0.16 * beat * 2, Env{0.003, 0.08, 0.2, 0.04}, 0.09, 2200));
    // Drums; fills at the end of each 8-bar phrase.
    for (int k = 0; k < 4; ++k) {
      if (k % 2 == 0) kick(drums, t0 + k * beat);
      // Every second bar gets an extra kick at beat 2.75, just ahead of the snare on beat 3,
      // counting from 0.
      if (k == 2 && bar % 2 == 1) kick(drums, t0 + (k + 0.75) * beat);
      // The seed is built from bar and beat so that no two of these hits share their noise.
      if (k % 2 == 1) snare(drums, t0 + k * beat, 0.55, 1000 + bar * 8 + k);
      for (int e = 0; e < 2; ++e)
        hat(drums, t0 + (k + e * 0.5) * beat, e ? 0.22 : 0.14, e == 1 && k == 3, 2000 + bar * 16 + k * 2 + e);
    }
    // Bars 8 and 16 end with four sixteenth-note snares that grow from 0.25 to 0.49 and lead into
    // the next phrase.
    if (bar % 8 == 7)
      for (int s = 0; s < 4; ++s) snare(drums, t0 + (3 + s * 0.25) * beat, 0.25 + s * 0.08, 3000 + bar * 4 + s);
  }
  applyEcho(lead, beat * 0.75, 0.3, 0.0, false);  // extend buffer so the echo tail can fold
  Buffer leadWet = lead;
  foldInto(loop, bass, 0.55);
  foldInto(loop, chords, 1.0);
  foldInto(loop, drums, 0.6);
  // The lead is folded to loop length first, so the circular echo wraps at the true seam and its
  // repeats carry from the end into the start.
  Buffer leadLoop(loop.size(), 0.0f);
  foldInto(leadLoop, leadWet, 1.0);
  applyEcho(leadLoop, beat * 0.75, 0.3, 0.25, true);
  for (size_t i = 0; i < loop.size(); ++i) loop[i] += leadLoop[i];
  removeDc(loop, true);
  // softClip bends by level, so the mix must be at a known peak before it. Bending an uneven wave
  // can shift its middle, which is why removeDc and normalize run once more afterwards.
  normalize(loop, 1.0);
  softClip(loop, 1.2);
  removeDc(loop, true);
  normalize(loop, 0.89);
  // Comes after all level changes, since they would move the crossing. Turning a loop leaves its
  // sound as it is and only changes where it begins, here by less than a quarter second.
  rotateToZeroCrossing(loop, samples(0.25));
  return loop;
}

Buffer menuMusic() {
  const double bpm = 90, beat = 60.0 / bpm;
  const int bars = 8;
  Buffer loop(samples(bars * 4 * beat), 0.0f);
  // Fmaj7 - Em7 - Dm7 - Cmaj7, twice; soft pad, plucked pentatonic melody, shaker.
  const int chordNotes[4][4] = {{53, 57, 60, 64}, {52, 55, 59, 62}, {50, 53, 57, 60}, {48, 52, 55, 59}};
  const std::string melody =
      "A5 . G5 . E5 . . - | G5 . E5 D5 . . - - | F5 . E5 . D5 . A4 . | C5 . . . . . - - |"
      "A5 . C6 . A5 G5 E5 . | G5 . . E5 D5 . E5 . | D5 . C5 . A4 . D5 . | C5 . . . . . - - |";
  Buffer pad, pluck, perc, bass;
  for (int bar = 0; bar < bars; ++bar) {
    const double t0 = bar * 4 * beat;
    // Four chords for eight bars, so the remainder plays the progression twice.
    const int* ch = chordNotes[bar % 4];
    for (int i = 0; i < 4; ++i) {
      // The note stops 0.25 s before the bar does but fades for 0.5 s, so neighbouring chords
      // overlap and the pad has no gaps.
      Tone t = tone(Wave::Triangle, fixed(midiHz(ch[i])), 4 * beat - 0.25, Env{0.35, 1.5, 0.7, 0.5}, 0.12, 1800);
      // Slightly different vibrato rates keep the four voices from swaying together.
      t.vibratoHz = 4.5 + i * 0.3;
      t.vibratoDepth = 0.08;
      addTone(pad, t0, t);
    }
    addTone(bass, t0, tone(Wave::Sine, fixed(midiHz(ch[0] - 12)), 1.8 * beat, Env{0.01, 0.8, 0.5, 0.2}, 0.5));
    // ch[0] - 5 is a fifth above the first bass note, which lies an octave below the chord's root.
    addTone(bass, t0 + 2.5 * beat, tone(Wave::Sine, fixed(midiHz(ch[0] - 5)), 1.2 * beat, Env{0.01, 0.6, 0.4, 0.2}, 0.35));
    for (int e = 0; e < 8; ++e)
      addNoise(perc, t0 + e * 0.5 * beat, 0.03, Env{0.008, 0.02, 0, 0.03}, e % 2 ? 0.12 : 0.07, 4000 + bar * 8 + e, nullptr, 1, 6000);
    addNoise(perc, t0 + 2 * beat, 0.05, Env{0.002, 0.04, 0, 0.05}, 0.18, 5000 + bar, fixed(1800), 1.2);
  }
  for (const Note& n : parseLine(melody, 0.5)) {
    // Longer notes ring longer: one beat gives a decay of 0.45 s, two beats 0.55 s.
    addBell(pluck, n.beat * beat, midiHz(n.midi), 0.35 + n.beats * 0.1, 0.25);
    addTone(pluck, n.beat * beat, tone(Wave::Triangle, fixed(midiHz(n.midi)), n.beats * beat * 0.8, Env{0.005, 0.3, 0.2, 0.1}, 0.12, 2500));
  }
  pluck.resize(pluck.size() + samples(2.0), 0.0f);
  pad.resize(pad.size() + samples(1.0), 0.0f);
  foldInto(loop, pad, 1.0);
  foldInto(loop, bass, 0.6);
  foldInto(loop, perc, 0.7);
  // Only the plucked melody gets the echo, so it needs a loop-sized buffer of its own; pad, bass
  // and percussion stay dry.
  Buffer pl(loop.size(), 0.0f);
  foldInto(pl, pluck, 1.0);
  applyEcho(pl, beat * 0.75, 0.35, 0.3, true);
  for (size_t i = 0; i < loop.size(); ++i) loop[i] += pl[i];
  removeDc(loop, true);
  normalize(loop, 1.0);
  softClip(loop, 1.1);
  removeDc(loop, true);
  normalize(loop, 0.85);
  rotateToZeroCrossing(loop, samples(0.25));
  return loop;
}

// A plain function pointer is enough because the sounds take no arguments; grade passes its number
// as a template parameter for that reason.
struct Entry {
  const char* db;
  const char* name;
  Buffer (*make)();
  // Not applied to the samples; it is written to databases.json beside the file's path.
  double volume;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  // The order here is also the order in databases.json, as ordered_json keeps insertion order. The
  // first string serves as folder and as group key.
  const Entry entries[] = {
      {"Effect", "Hit1", hit1, 1.0},          {"Effect", "Hurt", hurt, 1.0},
      {"Effect", "Step", step, 0.7},          {"Effect", "Up", up, 0.8},
      {"Effect", "Down", down, 0.8},          {"Effect", "Combo", combo, 0.9},
      {"Effect", "ComboFull", comboFull, 1.0}, {"Effect", "LevelUp", levelUp, 1.0},
      {"Effect", "Countdown", countdown, 1.0}, {"Effect", "TimeEnd", timeEnd, 1.0},
      {"Effect", "FireBall", fireBall, 0.9},  {"Effect", "Shield", shield, 0.9},
      {"Effect", "Warn", warn, 0.9},          {"Effect", "Pop", pop, 0.8},
      {"Effect", "Flash", flash, 0.9},        {"Effect", "SpeedUp", speedUp, 0.8},
      {"Effect", "SpeedDown", speedDown, 0.8}, {"Effect", "Time", timeBonus, 0.9},
      {"Effect", "Net", net, 0.6},            {"Effect", "FireRoll", fireRoll, 0.9},
      {"Effect", "Grade1", grade<1>, 0.8},    {"Effect", "Grade2", grade<2>, 0.8},
      {"Effect", "Grade3", grade<3>, 0.85},   {"Effect", "Grade4", grade<4>, 0.85},
      {"Effect", "Grade5", grade<5>, 0.9},    {"Effect", "Grade6", grade<6>, 0.9},
      {"Effect", "Tick", tick, 0.8},
      {"UI", "Diamond", diamond, 0.9},        {"UI", "StoreBuy", storeBuy, 1.0},
      {"UI", "Click", click, 0.8},            {"UI", "Open", openSnd, 0.8},
      {"UI", "Close", closeSnd, 0.8},         {"UI", "Loot", loot, 1.0},
      {"UI", "Task", task, 1.0},              {"Music", "Game", gameMusic, 0.7},
      {"Music", "Menu", menuMusic, 0.7},
  };
  try {
    nlohmann::ordered_json dbs = nlohmann::ordered_json::object();
    for (const Entry& e : entries) {
      fs::create_directories(out / e.db);
      // Joined with a plain slash so that the path stored in the JSON is the same on every
      // platform.
      const std::string rel = std::string(e.db) + "/" + e.name + ".wav";
      const Buffer b = e.make();
      writeWav((out / rel).string(), b);
      // Indexing creates the database's object on first use, so groups need no separate set-up.
      dbs[e.db][e.name] = {{"file", rel}, {"volume", e.volume}};
      std::printf("%-22s %6.2f s\n", rel.c_str(), static_cast<double>(b.size()) / kRate);
    }
    // Written after all sounds, so an exception on the way leaves no new list behind.
    std::ofstream f(out / "databases.json");
    f << nlohmann::ordered_json{{"databases", dbs}}.dump(2) << "\n";
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "soundgen: %s\n", ex.what());
    return 1;
  }
  return 0;
}
