#include "SoundManager.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>
#include "engine/assets/JsonReader.h"
#include <stdexcept>

#include "MusicResampler.h"
#include "QuietAlsa.h"
#include "WavInfo.h"
#include "engine/core/App.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void SoundData::Fields(FieldVisitor& f) {
  f("database", Database);
  f("sound", Sound);
  f("file", File);
  f("volume", Volume);
  f("loop", Loop);
}

enum class SoundStatus { Playing, Paused, Stopped };

struct SoundController::State {
  std::string database, sound;
  float volume = 1.0f;
  bool loop = false;
  bool music = false;
  double length = 0;
  SoundStatus status = SoundStatus::Stopped;
  // Play time is kept by the manager for both backends, so the silent one ends sounds when the
  // real one would; it advances with the frame loop's real time, faster or slower with pitch.
  double position = 0;
  double lastReal = 0;
  int channel = -1;  // device effects only
};

namespace {

using State = SoundController::State;

constexpr float MIN_DB = -80.0f;
constexpr float MAX_DB = 20.0f;
constexpr int DEVICE_RATE = 44100;
constexpr int DEVICE_CHANNELS = 2;
constexpr int START_CHANNELS = 32;
constexpr int MAX_CHANNELS = 128;

struct Clip {
  Mix_Chunk* chunk = nullptr;  // device only
  double length = 0;
  bool ok = false;
};

// What the audio thread reads to play music; everything in it is guarded by `mutex`.
struct MusicStream {
  std::mutex mutex;
  MusicResampler resampler;
  bool active = false;
  bool paused = false;
  double rate = 1.0;
  float gain = 1.0f;
};

struct Manager {
  bool device = false;
  std::filesystem::path soundsDir;
  std::map<std::string, std::map<std::string, std::unique_ptr<SoundData>>> databases;
  std::map<std::string, Clip> clips;  // by resolved path
  // The clip of each record's file as written, so that playing a sound builds no path.
  std::unordered_map<std::string, const Clip*> clipOfFile;
  std::vector<std::shared_ptr<State>> live;  // started and not yet seen stopped
  // Every controller handed out with its state, so that one nobody holds any more serves the
  // next sound instead of two new allocations each time a sound plays.
  std::vector<std::pair<std::shared_ptr<SoundController>, std::shared_ptr<State>>> handedOut;
  std::vector<State*> channelOwner;
  std::shared_ptr<State> music;
  float musicDb = 0, audioDb = 0, pitch = 1;
  MusicStream stream;
};

Manager& M();

void SDLCALL MusicHook(void* udata, Uint8* bytes, int len) {
  auto* s = static_cast<MusicStream*>(udata);
  std::lock_guard lock(s->mutex);
  if (!s->active || s->paused) return;  // the buffer already holds silence
  const std::size_t frames = std::size_t(len) / (sizeof(std::int16_t) * DEVICE_CHANNELS);
  s->resampler.Render(reinterpret_cast<std::int16_t*>(bytes), frames, s->rate, s->gain);
}

float MusicGain(const State& st) { return std::clamp(st.volume, 0.0f, 1.0f) * SoundManager::DecibelsToGain(M().musicDb); }
float EffectGain(const State& st) { return std::clamp(st.volume, 0.0f, 1.0f) * SoundManager::DecibelsToGain(M().audioDb); }

void ApplyVolume(State& st) {
  Manager& m = M();
  if (!m.device || st.status == SoundStatus::Stopped) return;
  if (st.music) {
    if (m.music.get() != &st) return;
    std::lock_guard lock(m.stream.mutex);
    m.stream.gain = MusicGain(st);
  } else if (st.channel >= 0 && m.channelOwner[std::size_t(st.channel)] == &st) {
    Mix_Volume(st.channel, int(std::lround(EffectGain(st) * MIX_MAX_VOLUME)));
  }
}

void MarkStopped(State& st) {
  Manager& m = M();
  st.status = SoundStatus::Stopped;
  if (st.channel >= 0 && std::size_t(st.channel) < m.channelOwner.size() && m.channelOwner[std::size_t(st.channel)] == &st)
    m.channelOwner[std::size_t(st.channel)] = nullptr;
  st.channel = -1;
  if (m.music.get() == &st) {
    {
      std::lock_guard lock(m.stream.mutex);
      m.stream.active = false;
      m.stream.resampler = {};
    }
    m.music.reset();
  }
}

// Brings a sound's play time up to the frame clock and notices its end.
void Refresh(State& st) {
  if (st.status == SoundStatus::Stopped) return;
  const double now = Time::RealtimeSinceStartup;
  if (st.status == SoundStatus::Playing) {
    const double rate = st.music ? double(M().pitch) : 1.0;
    st.position += std::max(0.0, now - st.lastReal) * rate;
  }
  st.lastReal = now;
  Manager& m = M();
  if (m.device && !st.music) {
    const bool owned = st.channel >= 0 && m.channelOwner[std::size_t(st.channel)] == &st;
    if (!owned || !Mix_Playing(st.channel)) MarkStopped(st);
  } else if (m.device && st.music) {
    if (m.music.get() != &st) st.status = SoundStatus::Stopped;
  } else if (!st.loop && st.position >= st.length) {
    MarkStopped(st);
  }
}

void Halt(State& st) {
  Manager& m = M();
  if (m.device && !st.music && st.channel >= 0 && m.channelOwner[std::size_t(st.channel)] == &st)
    Mix_HaltChannel(st.channel);
  MarkStopped(st);
}

void FreeClips() {
  for (auto& [path, clip] : M().clips)
    if (clip.chunk) Mix_FreeChunk(clip.chunk);
  M().clips.clear();
  M().clipOfFile.clear();
}

// Counted on the audio thread after each mix.
std::atomic<std::int64_t> gMixedFrames{0};
void CountMixed(void*, Uint8*, int bytes) { gMixedFrames += bytes / int(sizeof(std::int16_t) * DEVICE_CHANNELS); }

void CloseDevice() {
  Manager& m = M();
  if (!m.device) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  FreeClips();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m.channelOwner.clear();
  m.device = false;
}

void ResetParameters() {
  Manager& m = M();
  m.musicDb = m.audioDb = 0;
  m.pitch = 1;
  std::lock_guard lock(m.stream.mutex);
  m.stream.rate = 1;
}

Manager& M() {
  static Manager* m = [] {
    auto* made = new Manager();  // never freed: the audio thread may read it until process end
    App::AddResetHandler([] {
      SoundManager::StopAll();
      ResetParameters();
    });
    return made;
  }();
  return *m;
}

const Clip& LoadClip(const std::string& path) {
  Manager& m = M();
  auto it = m.clips.find(path);
  if (it != m.clips.end()) return it->second;
  Clip clip;
  if (m.device) {
    clip.chunk = Mix_LoadWAV(path.c_str());
    if (clip.chunk) {
      clip.length = double(clip.chunk->alen) / (sizeof(std::int16_t) * DEVICE_CHANNELS * DEVICE_RATE);
      clip.ok = true;
    } else {
      Log::Warning("sound clip %s could not be loaded: %s", path.c_str(), Mix_GetError());
    }
  } else {
    std::string error;
    if (auto info = ReadWavInfo(path, &error)) {
      clip.length = info->Seconds();
      clip.ok = true;
    } else {
      Log::Warning("sound clip %s could not be read: %s", path.c_str(), error.c_str());
    }
  }
  return m.clips.emplace(path, clip).first->second;
}

std::string ResolvePath(const std::string& file) {
  std::filesystem::path p(file);
  if (p.is_absolute() || M().soundsDir.empty()) return p.string();
  return (M().soundsDir / p).string();
}

const Clip& ClipOfFile(const std::string& file) {
  Manager& m = M();
  if (auto it = m.clipOfFile.find(file); it != m.clipOfFile.end()) return *it->second;
  const Clip& clip = LoadClip(ResolvePath(file));
  m.clipOfFile.emplace(file, &clip);
  return clip;
}

void PruneLive() {
  auto& live = M().live;
  // Brought up to date first: a sound nobody asks after only learns here that it has ended.
  std::erase_if(live, [](const std::shared_ptr<State>& s) {
    Refresh(*s);
    return s->status == SoundStatus::Stopped;
  });
}

bool StartOnDevice(State& st, const Clip& clip, const std::shared_ptr<State>& owner) {
  Manager& m = M();
  if (st.music) {
    if (m.music) MarkStopped(*m.music);  // one music at a time
    m.music = owner;
    std::lock_guard lock(m.stream.mutex);
    m.stream.resampler = {};
    m.stream.resampler.Source = reinterpret_cast<const std::int16_t*>(clip.chunk->abuf);
    m.stream.resampler.SourceFrames = clip.chunk->alen / (sizeof(std::int16_t) * DEVICE_CHANNELS);
    m.stream.resampler.Channels = DEVICE_CHANNELS;
    m.stream.resampler.Loop = true;
    m.stream.active = true;
    m.stream.paused = false;
    m.stream.rate = m.pitch;
    m.stream.gain = MusicGain(st);
    return true;
  }
  int ch = Mix_PlayChannel(-1, clip.chunk, st.loop ? -1 : 0);
  if (ch < 0 && int(m.channelOwner.size()) < MAX_CHANNELS) {
    const int more = std::min(MAX_CHANNELS, int(m.channelOwner.size()) * 2);
    Mix_AllocateChannels(more);
    m.channelOwner.resize(std::size_t(more), nullptr);
    ch = Mix_PlayChannel(-1, clip.chunk, st.loop ? -1 : 0);
  }
  if (ch < 0) {
    Log::Warning("sound %s/%s not started: %s", st.database.c_str(), st.sound.c_str(), Mix_GetError());
    return false;
  }
  if (State* prev = m.channelOwner[std::size_t(ch)]; prev && prev != &st) MarkStopped(*prev);
  m.channelOwner[std::size_t(ch)] = &st;
  st.channel = ch;
  Mix_Volume(ch, int(std::lround(EffectGain(st) * MIX_MAX_VOLUME)));
  return true;
}

[[noreturn]] void Fail(DataError::Kind kind, const std::string& file, const std::string& key, const std::string& what) {
  ThrowDataError(kind, key.empty() ? file : file + ": " + key, what);
}

}  // namespace

// --- SoundController -------------------------------------------------------------------------

SoundController::SoundController(std::shared_ptr<State> state) : state_(std::move(state)) {}
SoundController::~SoundController() = default;

bool SoundController::IsPlaying() const {
  Refresh(*state_);
  return state_->status != SoundStatus::Stopped;
}

bool SoundController::IsPaused() const {
  Refresh(*state_);
  return state_->status == SoundStatus::Paused;
}

void SoundController::Pause() {
  Refresh(*state_);
  if (state_->status != SoundStatus::Playing) return;
  state_->status = SoundStatus::Paused;
  Manager& m = M();
  if (!m.device) return;
  if (state_->music) {
    std::lock_guard lock(m.stream.mutex);
    m.stream.paused = true;
  } else {
    Mix_Pause(state_->channel);
  }
}

void SoundController::Resume() {
  Refresh(*state_);
  if (state_->status != SoundStatus::Paused) return;
  state_->status = SoundStatus::Playing;
  Manager& m = M();
  if (!m.device) return;
  if (state_->music) {
    std::lock_guard lock(m.stream.mutex);
    m.stream.paused = false;
  } else {
    Mix_Resume(state_->channel);
  }
}

void SoundController::Stop() {
  Refresh(*state_);
  if (state_->status != SoundStatus::Stopped) Halt(*state_);
}

void SoundController::SetVolume(float v) {
  state_->volume = std::clamp(v, 0.0f, 1.0f);
  Refresh(*state_);
  ApplyVolume(*state_);
}

float SoundController::Volume() const { return state_->volume; }
float SoundController::Length() const { return float(state_->length); }

float SoundController::Position() const {
  Refresh(*state_);
  const double len = state_->length;
  if (len <= 0) return 0;
  return float(state_->loop ? std::fmod(state_->position, len) : std::min(state_->position, len));
}

bool SoundController::IsMusic() const { return state_->music; }
const std::string& SoundController::Database() const { return state_->database; }
const std::string& SoundController::Sound() const { return state_->sound; }

// --- SoundManager ----------------------------------------------------------------------------

namespace {

// What opening the device said: nothing when it opened.
struct DeviceOpening {
  bool opened = false;
  std::string problem;
};
// SDL's audio left running after a device could not be opened: quitting it there waits for
// SDL's device thread, which wakes in steps of a tenth of a second, so it is quit at the end.
bool gAudioLeftUp = false;
std::future<DeviceOpening>& Opening() {
  static std::future<DeviceOpening> f;
  return f;
}

// The slow part of opening the device (SDL's audio drivers, the device itself), touching
// nothing of the manager, so it can run on a thread of its own.
DeviceOpening OpenDevice() {
  QuietAlsa();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return {false, std::string("audio: no audio subsystem (") + SDL_GetError() + "); sounds are silent"};
  // SDL_mixer marks a paused channel with the tick count of the pause: a pause at tick 0 (the
  // first millisecond after SDL started) would not hold.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder library; OGG is welcome where present
  // Fixed device format: clips are converted to it on load, and the music resampler relies on it.
  if (Mix_OpenAudioDevice(DEVICE_RATE, AUDIO_S16SYS, DEVICE_CHANNELS, 1024, nullptr, 0) != 0) {
    DeviceOpening failed{false, std::string("audio: no audio device (") + Mix_GetError() + "); sounds are silent"};
    Mix_Quit();
    gAudioLeftUp = true;
    return failed;
  }
  gAudioLeftUp = false;  // closing the device quits it
  return {true, ""};
}

// A device still opening when the manager is told to go silent or shut down is closed again.
void AbandonOpening() {
  if (!Opening().valid()) return;
  if (Opening().get().opened) {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

}  // namespace

bool SoundManager::InitDevice() {
  BeginInitDevice();
  return FinishInitDevice();
}

void SoundManager::BeginInitDevice() {
  if (M().device || Opening().valid()) return;
  Opening() = std::async(std::launch::async, [] {
    DeviceOpening done = OpenDevice();
    SDL_TLSCleanup();  // SDL's per-thread data (its error text) would outlive this thread
    return done;
  });
}

bool SoundManager::FinishInitDevice() {
  Manager& m = M();
  if (m.device) return true;
  if (!Opening().valid()) return false;
  const DeviceOpening opening = Opening().get();
  if (!opening.opened) {
    Log::Warning("%s", opening.problem.c_str());
    return false;
  }
  StopAll();
  m.clips.clear();  // silent clips hold no samples
  m.clipOfFile.clear();
  m.channelOwner.assign(std::size_t(Mix_AllocateChannels(START_CHANNELS)), nullptr);
  Mix_HookMusic(MusicHook, &m.stream);
  gMixedFrames = 0;
  Mix_SetPostMix(CountMixed, nullptr);
  m.device = true;
  return true;
}

void SoundManager::UseSilentBackend() {
  AbandonOpening();
  StopAll();
  CloseDevice();
  M().clips.clear();
  M().clipOfFile.clear();
}

bool SoundManager::HasDevice() { return M().device; }

std::int64_t SoundManager::MixedFrames() { return M().device ? gMixedFrames.load() : 0; }

void SoundManager::Shutdown() {
  AbandonOpening();
  StopAll();
  CloseDevice();
  M().clips.clear();
  M().clipOfFile.clear();
  if (gAudioLeftUp) {
    gAudioLeftUp = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SoundManager::LoadDatabases(const std::string& jsonPath, const std::string& soundsDir) {
  using Kind = DataError::Kind;
  const Json root = JsonReader::ReadFile(jsonPath);
  // Absolute, so that clip paths kept below never resolve against the folder a second time.
  const std::filesystem::path dir = std::filesystem::absolute(
      soundsDir.empty() ? std::filesystem::path(jsonPath).parent_path() : std::filesystem::path(soundsDir));
  if (!root.is_object()) Fail(Kind::WrongType, jsonPath, "", "expected an object at the top");
  for (auto& [key, value] : root.items())
    if (key != "databases") Fail(Kind::UnknownField, jsonPath, key, "unknown field");
  if (!root.contains("databases") || !root["databases"].is_object())
    Fail(Kind::MissingField, jsonPath, "databases", "expected an object of sound databases");

  // Everything is checked before anything is kept, so a bad file changes nothing.
  decltype(Manager::databases) loaded;
  for (auto& [dbName, db] : root["databases"].items()) {
    const std::string dbKey = "databases." + dbName;
    if (!db.is_object()) Fail(Kind::WrongType, jsonPath, dbKey, "expected an object of sounds");
    for (auto& [soundName, entry] : db.items()) {
      const std::string key = dbKey + "." + soundName;
      if (!entry.is_object()) Fail(Kind::WrongType, jsonPath, key, "expected an object with \"file\"");
      auto rec = std::make_unique<SoundData>();
      rec->Name = dbName + "/" + soundName;
      rec->Database = dbName;
      rec->Sound = soundName;
      for (auto& [field, v] : entry.items()) {
        if (field == "file") {
          if (!v.is_string() || v.get<std::string>().empty())
            Fail(Kind::WrongType, jsonPath, key + ".file", "expected a file name");
          rec->File = v.get<std::string>();
        } else if (field == "volume") {
          if (!v.is_number()) Fail(Kind::WrongType, jsonPath, key + ".volume", "expected a number");
          const double volume = v.get<double>();
          if (!(volume >= 0.0 && volume <= 1.0)) Fail(Kind::OutOfRange, jsonPath, key + ".volume", "expected 0 to 1");
          rec->Volume = float(volume);
        } else if (field == "loop") {
          if (!v.is_boolean()) Fail(Kind::WrongType, jsonPath, key + ".loop", "expected true or false");
          rec->Loop = v.get<bool>();
        } else {
          Fail(Kind::UnknownField, jsonPath, key + "." + field, "unknown field");
        }
      }
      if (rec->File.empty()) Fail(Kind::MissingField, jsonPath, key + ".file", "missing");
      const std::filesystem::path clip =
          (std::filesystem::path(rec->File).is_absolute() ? std::filesystem::path(rec->File) : dir / rec->File)
              .lexically_normal();
      if (!std::filesystem::is_regular_file(clip))
        Fail(Kind::BrokenReference, jsonPath, key + ".file", "no such file " + clip.string());
      // Every clip is checked here, at the start, not the first time it plays.
      std::string wavError;
      if (!ReadWavInfo(clip.string(), &wavError))
        Fail(Kind::Invalid, jsonPath, key + ".file", clip.string() + " is not a sound the game can play: " + wavError);
      // Kept absolute, so a record never resolves against another databases file's folder.
      rec->File = clip.string();
      loaded[dbName][soundName] = std::move(rec);
    }
  }

  Manager& m = M();
  m.soundsDir = dir;
  m.clipOfFile.clear();  // the same names may resolve elsewhere now
  for (auto& [dbName, sounds] : loaded) {
    for (auto& [soundName, rec] : sounds) {
      // The asset database gets its own copy, found by "<db>/<sound>" from prefabs; a reload
      // updates it in place.
      SoundData* asset = AssetDatabase::Find<SoundData>(rec->Name);
      if (!asset) {
        auto copy = std::make_unique<SoundData>();
        copy->Name = rec->Name;
        asset = static_cast<SoundData*>(AssetDatabase::Add(std::move(copy)));
      }
      asset->Database = rec->Database;
      asset->Sound = rec->Sound;
      asset->File = rec->File;
      asset->Volume = rec->Volume;
      asset->Loop = rec->Loop;
      m.databases[dbName][soundName] = std::move(rec);
    }
  }
}

const SoundData* SoundManager::Find(const std::string& database, const std::string& sound) {
  auto& dbs = M().databases;
  auto db = dbs.find(database);
  if (db == dbs.end()) return nullptr;
  auto it = db->second.find(sound);
  return it == db->second.end() ? nullptr : it->second.get();
}

std::shared_ptr<SoundController> SoundManager::Play(const std::string& database, const std::string& sound) {
  if (const SoundData* rec = Find(database, sound)) return Play(*rec);
  Log::Warning("sound %s/%s is not in the sound databases", database.c_str(), sound.c_str());
  auto st = std::make_shared<State>();
  st->database = database;
  st->sound = sound;
  return std::make_shared<SoundController>(st);
}

std::shared_ptr<SoundController> SoundManager::Play(const SoundData& record) {
  Manager& m = M();
  PruneLive();
  std::shared_ptr<SoundController> controller;
  std::shared_ptr<State> st;
  // Held by nobody but this list (and the controller): neither playing nor asked after.
  for (auto& [c, s] : m.handedOut)
    if (c.use_count() == 1 && s.use_count() == 2) {
      controller = c;
      st = s;
      // The names keep their room; everything else starts afresh.
      std::string database = std::move(st->database), sound = std::move(st->sound);
      *st = State{};
      st->database = std::move(database);
      st->sound = std::move(sound);
      break;
    }
  if (!controller) {
    st = std::make_shared<State>();
    controller = std::make_shared<SoundController>(st);
    m.handedOut.emplace_back(controller, st);
  }
  st->database = record.Database;
  st->sound = record.Sound;
  st->volume = std::clamp(record.Volume, 0.0f, 1.0f);
  st->music = record.IsMusic();
  st->loop = record.Loop || st->music;

  const Clip& clip = ClipOfFile(record.File);
  if (!clip.ok) return controller;
  st->length = clip.length;
  if (!st->loop && st->length <= 0) return controller;  // an empty clip is over before it starts
  st->lastReal = Time::RealtimeSinceStartup;
  st->status = SoundStatus::Playing;
  if (m.device) {
    if (!StartOnDevice(*st, clip, st)) {
      st->status = SoundStatus::Stopped;
      return controller;
    }
  } else if (st->music) {
    if (m.music) MarkStopped(*m.music);
    m.music = st;
  }
  m.live.push_back(st);
  return controller;
}

void SoundManager::StopAll() {
  auto live = std::move(M().live);
  M().live.clear();
  for (auto& st : live) Halt(*st);
  if (M().music) MarkStopped(*M().music);
}

void SoundManager::SetParameter(const std::string& name, float value) {
  Manager& m = M();
  if (name == "MusicVolume") {
    m.musicDb = std::clamp(value, MIN_DB, MAX_DB);
    if (m.music) ApplyVolume(*m.music);
  } else if (name == "AudioVolume") {
    m.audioDb = std::clamp(value, MIN_DB, MAX_DB);
    for (auto& st : m.live)
      if (!st->music) ApplyVolume(*st);
  } else if (name == "MusicPitch") {
    // Bank the play time at the old rate before the new one applies.
    for (auto& st : m.live) Refresh(*st);
    m.pitch = std::clamp(value, 0.01f, 10.0f);
    std::lock_guard lock(m.stream.mutex);
    m.stream.rate = m.pitch;
  } else {
    Log::Warning("audio: unknown mixer parameter %s", name.c_str());
  }
}

float SoundManager::GetParameter(const std::string& name) {
  const Manager& m = M();
  if (name == "MusicVolume") return m.musicDb;
  if (name == "AudioVolume") return m.audioDb;
  if (name == "MusicPitch") return m.pitch;
  Log::Warning("audio: unknown mixer parameter %s", name.c_str());
  return 0;
}

float SoundManager::DecibelsToGain(float db) {
  if (db <= MIN_DB) return 0.0f;
  return std::pow(10.0f, db / 20.0f);
}

}  // namespace engine
