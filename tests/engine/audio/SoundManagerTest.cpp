/*
 * Checks playback rules, mixer parameters and database loading on the silent backend, where sounds
 * advance with App::Step, so a clip's end can be tested to the frame without a device or real
 * waiting. The fixture writes small clips and a databases file to a temporary directory, loads
 * them, and resets the app around each test. Most tests then play a sound, step some frames and
 * read the controller they got back. The last test leaves the fixture and loads the game's own
 * databases.
 */
#include "engine/audio/SoundManager.h"
#include "engine/assets/DataError.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestWav.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace {

using engine::App;
using engine::SoundManager;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line reads it.
void WriteText(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// Sounds at 60 frames per second: Hit1 is 0.5 s (30 frames), Loop1 0.25 s looping, Bgm and
// Bgm2 are 2 s of music.
class SilentAudio : public ::testing::Test {
 protected:
  testsupport::TempDir dir{"sounds"};
  std::filesystem::path json;

  void SetUp() override {
    App::Reset();
    SoundManager::UseSilentBackend();
    testwav::Write(dir.Path() / "Effect/Hit1.wav", testwav::Tone{8000, 1, 0.5});
    testwav::Write(dir.Path() / "Effect/Loop1.wav", testwav::Tone{8000, 1, 0.25});
    testwav::Write(dir.Path() / "Music/Bgm.wav", testwav::Tone{8000, 2, 2.0});
    testwav::Write(dir.Path() / "Music/Bgm2.wav", testwav::Tone{8000, 2, 2.0});
    json = dir.Path() / "databases.json";
    WriteText(json, R"({ "databases": {
      "Effect": { "Hit1": { "file": "Effect/Hit1.wav", "volume": 0.8 },
                  "Loop1": { "file": "Effect/Loop1.wav", "loop": true } },
      "Music": { "Bgm": { "file": "Music/Bgm.wav" }, "Bgm2": { "file": "Music/Bgm2.wav", "volume": 0.5 } } } })");
    // Comes last because loading opens the clips: a missing or unreadable one makes it throw.
    SoundManager::LoadDatabases(json.string());
  }
  void TearDown() override { App::Reset(); }
};

TEST_F(SilentAudio, EffectPlaysForItsClipLengthOnFrameTime) {
  auto c = SoundManager::Play("Effect", "Hit1");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_FALSE(c->IsMusic());
  EXPECT_NEAR(c->Length(), 0.5f, 1e-4f);
  // 29 of the clip's 30 frames. The two steps that follow reach frame 31, so neither check sits
  // right on the end, where rounding of the summed frame times could decide it.
  App::Step(29);
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_NEAR(c->Position(), 29.0f / 60.0f, 1e-3f);
  App::Step(2);
  EXPECT_FALSE(c->IsPlaying());
  // The position stops at the clip's length and doesn't run on to 31 / 60 = 0.517.
  EXPECT_FLOAT_EQ(c->Position(), 0.5f);
}

// A headless run plays effects for minutes without asking after them: those that ended are let
// go, not kept until the next reset.
TEST_F(SilentAudio, EndedSoundsNobodyAsksAfterAreLetGo) {
  // The returned controller is dropped at once. With one sound started per frame and 30 frames to
  // a sound, about 30 overlap at any moment.
  auto play = [](int frames) {
    for (int i = 0; i < frames; ++i) {
      SoundManager::Play("Effect", "Hit1");
      App::Step();
    }
  };
  // A warm-up of 2 s: the number of live sounds has levelled off before the heap is measured, so
  // their normal storage isn't counted as growth.
  play(120);
  const size_t before = mallinfo2().uordblks;
  play(3000);
  // The sizes are unsigned. Subtracting the smaller of the two makes a heap that shrank count as 0
  // growth instead of wrapping to a huge number.
  const size_t grown = mallinfo2().uordblks - std::min(before, mallinfo2().uordblks);
  // 64 KiB over 3000 sounds is about 22 bytes for each, so keeping an object per sound would show.
  EXPECT_LT(grown, 64u * 1024) << "bytes still held after 3000 sounds of half a second";
}

// A controller nobody holds any more serves a later sound; one still held (even of an ended
// sound) is never handed out again, and a new sound starts with none of an old one's state.
TEST_F(SilentAudio, ControllersStillHeldAreNeverHandedOutAgain) {
  auto looping = SoundManager::Play("Effect", "Loop1");
  // A volume of 0.1 and a pause are easy to recognise if they leak into a later sound that reuses
  // a controller.
  looping->SetVolume(0.1f);
  looping->Pause();
  auto ended = SoundManager::Play("Music", "Bgm2");
  SoundManager::Play("Effect", "Hit1");  // let go at once
  App::Step(40);                          // Hit1 is over
  ended->Stop();
  // c is released at the end of each round, so later rounds may get the same controller again. The
  // checks on volume, pause and position would catch anything left over from the round before.
  for (int i = 0; i < 5; ++i) {
    auto c = SoundManager::Play("Effect", "Hit1");
    EXPECT_NE(c, looping);
    EXPECT_NE(c, ended);
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_FALSE(c->IsPaused());
    EXPECT_FLOAT_EQ(c->Volume(), 0.8f);
    EXPECT_FLOAT_EQ(c->Position(), 0);
    EXPECT_EQ(c->Sound(), "Hit1");
    App::Step(31);
    EXPECT_FALSE(c->IsPlaying());
  }
  EXPECT_EQ(looping->Sound(), "Loop1");
  EXPECT_TRUE(looping->IsPaused());
  EXPECT_FLOAT_EQ(looping->Volume(), 0.1f);
  EXPECT_EQ(ended->Sound(), "Bgm2");
  EXPECT_FALSE(ended->IsPlaying());
}

TEST_F(SilentAudio, PauseHoldsTheSoundAsPlayingAndFreezesItsTime) {
  auto c = SoundManager::Play("Effect", "Hit1");
  // Half of the 30 frames. The pause must keep the other 15, so after Resume the sound still plays
  // at 14 more and is over at 16.
  App::Step(15);
  c->Pause();
  EXPECT_TRUE(c->IsPaused());
  App::Step(120);  // far past the clip's end
  EXPECT_TRUE(c->IsPlaying()) << "a paused sound stays in lists of playing sounds";
  c->Pause();  // twice is harmless
  // Pauses don't nest: one Resume undoes both.
  c->Resume();
  EXPECT_FALSE(c->IsPaused());
  App::Step(14);
  EXPECT_TRUE(c->IsPlaying());
  App::Step(2);
  EXPECT_FALSE(c->IsPlaying());
}

TEST_F(SilentAudio, StopEndsForGoodAndResumeCannotRevive) {
  auto looping = SoundManager::Play("Effect", "Loop1");
  auto paused = SoundManager::Play("Effect", "Hit1");
  paused->Pause();
  // One second, four times the length of Loop1.
  App::Step(60);
  EXPECT_TRUE(looping->IsPlaying()) << "a looping sound outlives its clip";
  looping->Stop();
  paused->Stop();
  // Resume and a step after Stop show that a stopped sound isn't merely held, even if it was
  // paused when it was stopped.
  looping->Resume();
  paused->Resume();
  App::Step(1);
  EXPECT_FALSE(looping->IsPlaying());
  EXPECT_FALSE(paused->IsPlaying());
  EXPECT_FALSE(paused->IsPaused());
}

TEST_F(SilentAudio, MusicLoopsOnOneChannelAndFollowsPitch) {
  auto first = SoundManager::Play("Music", "Bgm");
  EXPECT_TRUE(first->IsMusic());
  App::Step(180);  // 3 s of a 2 s clip
  EXPECT_TRUE(first->IsPlaying());
  // The record sets no loop flag, yet music starts over: 3 s into a 2 s clip is 1 s into the
  // second pass.
  EXPECT_NEAR(first->Position(), 1.0f, 1e-3f);

  auto second = SoundManager::Play("Music", "Bgm2");
  EXPECT_FALSE(first->IsPlaying()) << "new music replaces the old";
  EXPECT_TRUE(second->IsPlaying());
  SoundManager::SetParameter("MusicPitch", 0.5f);
  App::Step(60);
  // 60 frames are 1 s, and at half pitch the clip moves on by 0.5 s.
  EXPECT_NEAR(second->Position(), 0.5f, 1e-3f);
  auto effect = SoundManager::Play("Effect", "Hit1");
  App::Step(31);
  // At half pitch a frame moves the music by 1/120 s. The effect keeps its normal speed and ends
  // within 31 frames; at half speed it would need 60.
  EXPECT_NEAR(second->Position(), 0.5f + 31.0f / 120.0f, 1e-3f);
  EXPECT_FALSE(effect->IsPlaying()) << "pitch is the music channel's only";
}

TEST_F(SilentAudio, ControllerVolumeStartsAtTheRecordsAndIsClamped) {
  auto c = SoundManager::Play("Effect", "Hit1");
  EXPECT_FLOAT_EQ(c->Volume(), 0.8f);
  // Pairs of the volume set and the volume read back: values outside 0 to 1 are pulled to the
  // nearer end.
  for (auto [set, read] : std::vector<std::pair<float, float>>{{0.65f, 0.65f}, {1.5f, 1.0f}, {-1.0f, 0.0f}}) {
    c->SetVolume(set);
    EXPECT_FLOAT_EQ(c->Volume(), read) << set;
  }
  EXPECT_FLOAT_EQ(SoundManager::Play("Music", "Bgm2")->Volume(), 0.5f);
}

TEST_F(SilentAudio, UnknownSoundGivesAStoppedControllerAndAWarning) {
  std::vector<std::string> lines;
  // The sink refers to the local vector, so the old one is put back before an ASSERT can leave the
  // test early.
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
  auto c = SoundManager::Play("Effect", "Nope");
  engine::Log::SetSink(old);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->IsPlaying());
  // Callers get a usable controller even for an unknown sound, so these calls must do nothing
  // rather than fail.
  c->Pause();
  c->Resume();
  c->Stop();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Effect/Nope"), std::string::npos);
}

TEST_F(SilentAudio, RecordsAreAssetsAndPlayableByRecord) {
  // Assets are keyed by database and sound name, joined with a slash.
  const auto* asset = engine::AssetDatabase::Find<engine::SoundData>("Effect/Hit1");
  ASSERT_TRUE(asset);
  // The databases file gives a relative path; loading joins it to that file's own directory.
  EXPECT_EQ(asset->File, (dir.Path() / "Effect/Hit1.wav").string());
  EXPECT_FLOAT_EQ(asset->Volume, 0.8f);
  auto c = SoundManager::Play(*asset);
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_EQ(c->Database(), "Effect");
  EXPECT_EQ(c->Sound(), "Hit1");

  // A record made in code with an absolute clip path.
  engine::SoundData custom;
  custom.Database = "UI";
  custom.Sound = "Click";
  custom.File = (dir.Path() / "Effect/Loop1.wav").string();
  auto d = SoundManager::Play(custom);
  // This record uses Loop1's clip but leaves its loop setting alone, so the sound ends after 0.25
  // s: it still plays at frame 14 of 15 and is over at 16.
  App::Step(14);
  EXPECT_TRUE(d->IsPlaying());
  App::Step(2);
  EXPECT_FALSE(d->IsPlaying());
}

TEST_F(SilentAudio, MixerParametersInDecibels) {
  struct Case {
    float db, gain;
  } gains[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-5, 0.562341f}, {-80, 0}, {-120, 0}, {6.0206f, 2}};
  // The gain is 10^(dB / 20): -5 gives 10^-0.25 = 0.562341. From -80 down the expected gain is 0,
  // which is full silence.
  for (auto c : gains) EXPECT_NEAR(SoundManager::DecibelsToGain(c.db), c.gain, 1e-4f) << c.db;

  EXPECT_FLOAT_EQ(SoundManager::GetParameter("MusicVolume"), 0.0f);
  EXPECT_FLOAT_EQ(SoundManager::GetParameter("AudioVolume"), 0.0f);
  EXPECT_FLOAT_EQ(SoundManager::GetParameter("MusicPitch"), 1.0f);
  SoundManager::SetParameter("MusicVolume", -20);
  SoundManager::SetParameter("AudioVolume", -200);
  SoundManager::SetParameter("MusicPitch", 0.9f);
  EXPECT_FLOAT_EQ(SoundManager::GetParameter("MusicVolume"), -20.0f);
  // Volumes are limited when they are stored: -200 reads back as -80.
  EXPECT_FLOAT_EQ(SoundManager::GetParameter("AudioVolume"), -80.0f);
  EXPECT_FLOAT_EQ(SoundManager::GetParameter("MusicPitch"), 0.9f);

  auto music = SoundManager::Play("Music", "Bgm");
  // A reset also returns the mixer parameters to their defaults, which keeps one test's volume or
  // pitch out of the next.
  App::Reset();
  EXPECT_FALSE(music->IsPlaying()) << "a reset stops every sound";
  EXPECT_FLOAT_EQ(SoundManager::GetParameter("MusicVolume"), 0.0f);
  EXPECT_FLOAT_EQ(SoundManager::GetParameter("MusicPitch"), 1.0f);
}

// A failed load must throw a DataError whose text holds the path of the databases file and the
// part at fault, written as a dotted key where there is one.
TEST_F(SilentAudio, BadDatabaseFilesNameFileAndKeyAndChangeNothing) {
  struct Case {
    const char* name;
    const char* text;
    const char* mention;
  } cases[] = {
      {"not JSON", "{ \"databases\": ", "not valid JSON"},
      {"no databases", R"({ "sounds": {} })", "sounds: unknown field"},
      {"database not an object", R"({ "databases": { "Effect": [] } })", "databases.Effect: expected an object"},
      {"missing file", R"({ "databases": { "Effect": { "Hit9": { "volume": 1 } } } })", "databases.Effect.Hit9.file: missing"},
      {"clip not on disk", R"({ "databases": { "Effect": { "Hit9": { "file": "Effect/Hit9.wav" } } } })",
       "databases.Effect.Hit9.file: no such file"},
      {"volume out of range", R"({ "databases": { "UI": { "Hit9": { "file": "Effect/Hit1.wav", "volume": 2 } } } })",
       "databases.UI.Hit9.volume: expected 0 to 1"},
      {"volume beyond the doubles", R"({ "databases": { "UI": { "Hit9": { "file": "Effect/Hit1.wav", "volume": 1e400 } } } })",
       "not valid JSON"},
      {"volume not a number", R"({ "databases": { "UI": { "Hit9": { "file": "Effect/Hit1.wav", "volume": "loud" } } } })",
       "databases.UI.Hit9.volume: expected a number"},
      {"loop not a bool", R"({ "databases": { "UI": { "Hit9": { "file": "Effect/Hit1.wav", "loop": 1 } } } })",
       "databases.UI.Hit9.loop"},
      {"unknown field", R"({ "databases": { "UI": { "Hit9": { "file": "Effect/Hit1.wav", "pitch": 1 } } } })",
       "databases.UI.Hit9.pitch: unknown field"},
  };
  // One path serves all the cases; opening it for writing discards the text of the case before.
  const auto bad = dir.Path() / "bad.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(bad, c.text);
    try {
      SoundManager::LoadDatabases(bad.string());
      // Records a failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const engine::DataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(bad.string()), std::string::npos) << what;
      EXPECT_NE(what.find(c.mention), std::string::npos) << what;
    }
    EXPECT_FALSE(SoundManager::Find("UI", "Hit9"));
  }
  EXPECT_THROW(SoundManager::LoadDatabases((dir.Path() / "none.json").string()), engine::DataError);
  // The record loaded by the fixture is still there after all the failed loads.
  EXPECT_TRUE(SoundManager::Find("Effect", "Hit1"));
}

// A databases file named by a relative path (as a relative --assets gives) finds its clips.
TEST_F(SilentAudio, ARelativeDatabasesPathFindsItsClips) {
  // Relative to the current directory, which is where a file opened by a relative path is looked
  // up.
  const auto relative = std::filesystem::relative(json);
  ASSERT_TRUE(relative.is_relative()) << relative;
  SoundManager::LoadDatabases(relative.string());
  // Starts after the load, so that what is counted comes from Play.
  testsupport::LogCapture log;
  auto c = SoundManager::Play("Effect", "Hit1");
  EXPECT_TRUE(c->IsPlaying()) << log.All();
  EXPECT_EQ(log.Lines().size(), 0u) << log.All();
}

// A clip that is not a sound stops the load, naming the record and the file; one spoiled after the
// load only warns when played.
TEST_F(SilentAudio, UnreadableClipStopsTheLoadAndOneSpoiledLaterWarns) {
  WriteText(dir.Path() / "Effect/Broken.wav", "not a wave file at all");
  WriteText(json, R"({ "databases": { "Effect": { "Broken": { "file": "Effect/Broken.wav" } } } })");
  try {
    SoundManager::LoadDatabases(json.string());
    ADD_FAILURE() << "loaded";
  } catch (const engine::DataError& e) {
    const std::string what = e.what();
    EXPECT_EQ(e.kind(), engine::DataError::Kind::Invalid);
    // The message starts its location with the databases file, then the record's key; the next
    // check looks for the clip and the reason.
    EXPECT_NE(what.find(json.string() + ": databases.Effect.Broken.file: "), std::string::npos) << what;
    EXPECT_NE(what.find("Broken.wav is not a sound the game can play: not a RIFF/WAVE file"), std::string::npos) << what;
  }
  EXPECT_FALSE(SoundManager::Find("Effect", "Broken"));

  // A good clip at the same path lets the load pass. Spoiling it afterwards makes Play meet the
  // bad bytes, where it must warn and return a stopped controller instead of throwing.
  testwav::Write(dir.Path() / "Effect/Broken.wav", testwav::Tone{8000, 1, 0.5});
  SoundManager::LoadDatabases(json.string());
  WriteText(dir.Path() / "Effect/Broken.wav", "spoiled after the start");
  std::vector<std::string> lines;
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
  auto c = SoundManager::Play("Effect", "Broken");
  engine::Log::SetSink(old);
  EXPECT_FALSE(c->IsPlaying());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("Broken.wav"), std::string::npos);
}

}  // namespace

namespace {

// The game's own sound databases load and every clip in them plays for a while.
TEST(ShippedSounds, EveryRecordLoadsAndHasALength) {
  App::Reset();
  // Drops the records loaded by other tests in this process, which would otherwise turn up in the
  // list of all sounds below.
  engine::AssetDatabase::Clear();
  SoundManager::UseSilentBackend();
  const std::string json = std::string(POLESTRIKE_ASSETS_DIR) + "/sounds/databases.json";
  ASSERT_NO_THROW(SoundManager::LoadDatabases(json));
  auto records = engine::AssetDatabase::All<engine::SoundData>();
  ASSERT_FALSE(records.empty());
  bool music = false;
  for (const auto* rec : records) {
    SCOPED_TRACE(rec->Name);
    auto c = SoundManager::Play(*rec);
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_GT(c->Length(), 0.0f);
    // Remembers whether at least one record was music; the check after the loop fails if the
    // databases hold effects alone.
    music |= rec->IsMusic();
    c->Stop();
  }
  EXPECT_TRUE(music);
  EXPECT_TRUE(SoundManager::Find("Effect", "Hit1"));
  App::Reset();
}

}  // namespace
