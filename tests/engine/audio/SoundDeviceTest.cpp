// The real mixer on SDL's dummy audio driver: it pulls samples at the device's pace without any
// sound card, so what reaches the output can be measured.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "TestWav.h"
#include "tests/support/TempDir.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/App.h"

namespace {

using engine::App;
using engine::SoundManager;
using namespace std::chrono_literals;

// What the mixer hands the device, gathered on the audio thread.
struct Capture {
  // Guards samples: PostMix appends on the audio thread while Take clears and copies on the test's
  // thread.
  std::mutex mutex;
  std::vector<std::int16_t> samples;  // interleaved stereo
  static void SDLCALL PostMix(void* self, Uint8* stream, int len) {
    auto* c = static_cast<Capture*>(self);
    std::lock_guard lock(c->mutex);
    auto* s = reinterpret_cast<const std::int16_t*>(stream);
    // len is in bytes and a sample takes two, so 4096 bytes are 2048 samples, or 1024 stereo
    // frames.
    c->samples.insert(c->samples.end(), s, s + len / 2);
  }
  // Collects about `seconds` of output, after letting buffers mixed before a change drain.
  std::vector<std::int16_t> Take(double seconds) {
    std::this_thread::sleep_for(60ms);
    {
      std::lock_guard lock(mutex);
      samples.clear();
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    std::lock_guard lock(mutex);
    // The copy is made before the lock is released, so the audio thread can't grow the vector
    // halfway through.
    return samples;
  }
};

// Loudness over both channels together; an empty capture gives 0 instead of dividing by zero.
double Rms(const std::vector<std::int16_t>& v) {
  double sum = 0;
  for (auto s : v) sum += double(s) * s;
  return v.empty() ? 0 : std::sqrt(sum / double(v.size()));
}

// Zero crossings per second of the left channel: twice the tone's frequency.
double Hertz(const std::vector<std::int16_t>& v) {
  int crossings = 0;
  for (std::size_t i = 2; i < v.size(); i += 2)
    if ((v[i - 2] < 0) != (v[i] < 0)) ++crossings;
  // Takes the output to be stereo at 44100 frames per second. A 441 Hz tone held for 0.3 s is
  // 13230 frames with about 265 crossings, and 265 / 0.3 / 2 is close to 441.
  const double seconds = double(v.size() / 2) / 44100.0;
  return seconds > 0 ? crossings / seconds / 2 : 0;
}

// Polls every 5 ms until done() holds or the limit has passed. The condition is tried before the
// clock, so one that is already true succeeds at once.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class DeviceAudio : public ::testing::Test {
 protected:
  testsupport::TempDir dir{"device-sounds"};
  Capture capture;

  // The last argument 0 keeps a driver that is already set in the environment.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  void SetUp() override {
    App::Reset();
    // The clips must be on disk before LoadDatabases, which refuses a record whose file is
    // missing.
    testwav::Write(dir.Path() / "Effect/Blip.wav", testwav::Tone{22050, 1, 0.6, 440});
    testwav::Write(dir.Path() / "Music/Tone.wav", testwav::Tone{44100, 2, 1.0, 441});
    std::ofstream(dir.Path() / "databases.json") << R"({ "databases": {
      "Effect": { "Blip": { "file": "Effect/Blip.wav" } },
      "Music": { "Tone": { "file": "Music/Tone.wav" } } } })";
    SoundManager::LoadDatabases((dir.Path() / "databases.json").string());
    ASSERT_TRUE(SoundManager::InitDevice()) << SDL_GetError();
    ASSERT_TRUE(SoundManager::HasDevice());
    Mix_SetPostMix(Capture::PostMix, &capture);
  }
  void TearDown() override {
    // Unhooked first: the callback holds a pointer to this fixture's capture, which is destroyed
    // soon after TearDown.
    Mix_SetPostMix(nullptr, nullptr);
    App::Reset();
    SoundManager::Shutdown();
    EXPECT_FALSE(SoundManager::HasDevice());
  }
};

TEST_F(DeviceAudio, EffectSoundsForItsLengthThenEnds) {
  const auto start = std::chrono::steady_clock::now();
  auto c = SoundManager::Play("Effect", "Blip");
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_NEAR(c->Length(), 0.6f, 0.01f);
  // Take waits 60 ms and then records 100 ms, which is well inside the 600 ms clip.
  EXPECT_GT(Rms(capture.Take(0.1)), 1000) << "the clip reaches the device";
  ASSERT_TRUE(WaitFor([&] { return !c->IsPlaying(); }, 3000ms));
  // Leaves 50 ms of slack below the clip's 600 ms for the device's buffering.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 550ms);
  EXPECT_LT(Rms(capture.Take(0.1)), 1) << "silence once it ended";
}

TEST_F(DeviceAudio, PausedEffectOutlivesItsLengthUntilResumed) {
  auto c = SoundManager::Play("Effect", "Blip");
  c->Pause();
  // Longer than the whole 600 ms clip, so an effect whose time kept running would have ended by
  // now.
  std::this_thread::sleep_for(800ms);
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_TRUE(c->IsPaused());
  EXPECT_LT(Rms(capture.Take(0.1)), 1);
  c->Resume();
  ASSERT_TRUE(WaitFor([&] { return !c->IsPlaying(); }, 3000ms));
}

TEST_F(DeviceAudio, EffectVolumeFollowsAudioVolumeInDecibels) {
  auto c = SoundManager::Play("Effect", "Blip");
  c->Pause();  // hold it while measuring each level
  c->Resume();
  const double full = Rms(capture.Take(0.08));
  c->Stop();
  // 10^(-6.0206 / 20) is 0.5, so the second clip should measure half as loud as the first.
  SoundManager::SetParameter("AudioVolume", -6.0206f);
  auto d = SoundManager::Play("Effect", "Blip");
  const double half = Rms(capture.Take(0.08));
  // The clip is still running here: two captures of 140 ms each end at about 280 ms of its 600.
  // The silence therefore comes from the volume and not from the clip's end.
  SoundManager::SetParameter("AudioVolume", -80);
  const double muted = Rms(capture.Take(0.08));
  d->Stop();
  EXPECT_GT(full, 1000);
  EXPECT_NEAR(half / full, 0.5, 0.1);
  EXPECT_LT(muted, 1);
}

TEST_F(DeviceAudio, MusicLoopsAndPitchAndVolumeChangeWhatIsHeard) {
  auto m = SoundManager::Play("Music", "Tone");
  EXPECT_TRUE(m->IsMusic());
  const auto normal = capture.Take(0.3);
  EXPECT_NEAR(Hertz(normal), 441, 20);
  SoundManager::SetParameter("MusicPitch", 0.5f);
  EXPECT_NEAR(Hertz(capture.Take(0.3)), 220.5, 15);
  SoundManager::SetParameter("MusicPitch", 2.0f);
  EXPECT_NEAR(Hertz(capture.Take(0.3)), 882, 30);
  SoundManager::SetParameter("MusicPitch", 1.0f);

  SoundManager::SetParameter("MusicVolume", -20);
  // -20 dB is a gain of 10^(-20 / 20) = 0.1, measured against the first capture at 0 dB.
  EXPECT_NEAR(Rms(capture.Take(0.2)) / Rms(normal), 0.1, 0.03);
  SoundManager::SetParameter("MusicVolume", -80);
  EXPECT_LT(Rms(capture.Take(0.2)), 1);
  // Back to full level, so that the silence measured next can only come from the pause.
  SoundManager::SetParameter("MusicVolume", 0);

  m->Pause();
  EXPECT_LT(Rms(capture.Take(0.2)), 1);
  m->Resume();
  std::this_thread::sleep_for(1200ms);  // past the 1 s clip: it loops
  EXPECT_TRUE(m->IsPlaying());
  EXPECT_GT(Rms(capture.Take(0.2)), 1000);
  m->Stop();
  EXPECT_FALSE(m->IsPlaying());
  EXPECT_LT(Rms(capture.Take(0.2)), 1);
}

}  // namespace
