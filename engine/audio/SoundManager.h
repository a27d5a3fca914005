#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

// One authored sound: which database (channel group) it belongs to, the clip file, its volume and
// whether it loops. Sounds loaded from the databases file are named "<Database>/<Sound>" in the
// AssetDatabase, so prefabs refer to them as e.g. "Effect/Hit1".
class SoundData : public Asset {
 public:
  std::string Database;  // "Music" plays on the music channel; every other database on effects
  std::string Sound;     // the sound's name inside its database
  std::string File;      // clip path, relative to the sounds folder, or absolute (as loaded records keep it)
  float Volume = 1.0f;   // 0..1, the sound's own level before the controller's and the mixer's
  bool Loop = false;     // music loops whatever this says
  void Fields(FieldVisitor& f) override;
  bool IsMusic() const { return Database == "Music"; }
};

class SoundManager;

// The handle of one started sound. It stays "playing" from Play until the clip ends (never, for a
// looping sound) or Stop is called; a paused sound still counts as playing, so lists of tracked
// sounds keep it and can resume it. Safe to keep after the sound ended or the manager shut down.
class SoundController {
 public:
  bool IsPlaying() const;
  bool IsPaused() const;
  void Pause();
  void Resume();
  void Stop();
  void SetVolume(float v /*0..1*/);
  float Volume() const;
  float Length() const;  // seconds of one pass through the clip; 0 when unknown
  float Position() const;  // seconds into the clip
  bool IsMusic() const;
  const std::string& Database() const;
  const std::string& Sound() const;

  struct State;
  explicit SoundController(std::shared_ptr<State> state);
  ~SoundController();

 private:
  std::shared_ptr<State> state_;
};

class SoundManager {
 public:
  // Opens the real audio device through SDL_mixer. Returns false (with a logged reason) when no
  // device could be opened; the manager then runs silent.
  static bool InitDevice();
  // InitDevice in two steps, so that the start goes on while the device opens (a tenth of a
  // second where SDL's drivers look for one that is not there): BeginInitDevice opens it on a
  // thread of its own; FinishInitDevice waits for that and returns what InitDevice would.
  // Nothing else of SDL's audio may be used in between; the manager runs silent meanwhile.
  static void BeginInitDevice();
  static bool FinishInitDevice();
  // No device: sounds keep their timing (playing for the clip's length) but make no noise.
  static void UseSilentBackend();
  static bool HasDevice();
  // Frames of sound (at the device's 44.1 kHz) the device has mixed since it opened, 0 without
  // one: where in the output a sound started now begins, within one buffer.
  static std::int64_t MixedFrames();
  // Stops everything, frees clips and closes the device.
  static void Shutdown();

  // Reads a databases file ({"databases": {"<db>": {"<sound>": {"file": ..., "volume": ...,
  // "loop": ...}}}}); clip paths are relative to `soundsDir` (default: the file's folder). The
  // records are added to the AssetDatabase. Throws DataError naming file and key on bad data.
  static void LoadDatabases(const std::string& jsonPath, const std::string& soundsDir = "");
  static const SoundData* Find(const std::string& database, const std::string& sound);

  // Starts a sound. An unknown name logs a warning and returns a controller that is not playing;
  // the result is never null.
  static std::shared_ptr<SoundController> Play(const std::string& database, const std::string& sound);
  static std::shared_ptr<SoundController> Play(const SoundData& record);
  static void StopAll();

  // The mixer's exposed parameters: "MusicVolume" and "AudioVolume" in decibels (-80 = silent,
  // 0 = full), "MusicPitch" (1 = normal). Unknown names log a warning and read as 0.
  static void SetParameter(const std::string& name, float value);
  static float GetParameter(const std::string& name);

  static float DecibelsToGain(float db);  // 10^(db/20); -80 dB and below give 0
};

}  // namespace engine
