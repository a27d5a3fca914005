#include "src/progress/SettingData.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "src/progress/KeyBindings.h"
#include "src/progress/SaveManager.h"

namespace {

const engine::RegisteredReset reset{&SettingData::Reset};

// A stored number that does not read as one, or lies outside min..max, is damage: the setting
// takes `fallback`, and the log says so. A missing key reads as `missing`.
void LoadInt(const char* key, std::int32_t& field, std::int32_t missing, std::int32_t fallback, int min, int max) {
  if (!SaveManager::Contain(key)) {
    field = missing;
    return;
  }
  std::string text;
  SaveManager::Load(key, text);
  int v = 0;
  if (!SaveManager::ParseInt(text, v) || v < min || v > max) {
    engine::Log::Warning("settings: saved %s is damaged; using %d", key, int(fallback));
    field = fallback;
    return;
  }
  field = v;
}

}  // namespace

void SettingData::Init() {
  Setting_Time = false;
  Setting_Shake = true;
  Setting_Langage = -1;
  Setting_Sensitivity = 0.5f;
  Save();
}

void SettingData::Load() {
  SaveManager::Load("SET_N", Setting_Name);
  SaveManager::Load("SET_M", Setting_Music);
  SaveManager::Load("SET_A", Setting_Audio);
  SaveManager::Load("SET_T", Setting_Time);
  SaveManager::Load("SET_V", Setting_VFX);
  SaveManager::Load("SET_S", Setting_Shake);
  // No scheme at all (a save older than the setting) is the swipe scheme too: scheme 0 would
  // leave every swipe ignored.
  LoadInt("SET_H", Setting_Handle, 1, 1, 1, 4);
  // Damage asks for the language again. Whether the index names a table is the start-up's to
  // judge.
  LoadInt("SET_L", Setting_Langage, 0, -1, -1, 1 << 20);
  if (SaveManager::Contain("SET_SEN")) {
    std::string text;
    SaveManager::Load("SET_SEN", text);
    float v = 0;
    // The slider gives 0..1; beyond it the swipe threshold would turn negative.
    if (SaveManager::ParseFloat(text, v) && v >= 0 && v <= 1)
      Setting_Sensitivity = v;
    else {
      Setting_Sensitivity = 0.5f;
      engine::Log::Warning("settings: saved SET_SEN is not a number from 0 to 1; using 0.5");
    }
  } else {
    Setting_Sensitivity = 0.5f;
  }
  KeyBindings::Table keys = KeyBindings::Defaults();
  if (SaveManager::Contain("SET_KEYS")) {
    std::string text;
    SaveManager::Load("SET_KEYS", text);
    if (!KeyBindings::Decode(text, keys)) {
      keys = KeyBindings::Defaults();
      engine::Log::Warning("settings: saved SET_KEYS is damaged; using the default keys");
    }
  }
  KeyBindings::Keys = keys;
  KeyBindings::Apply();
}

void SettingData::Save() {
  SaveManager::Save("SET_N", Setting_Name);
  SaveManager::Save("SET_M", Setting_Music);
  SaveManager::Save("SET_A", Setting_Audio);
  SaveManager::Save("SET_T", Setting_Time);
  SaveManager::Save("SET_V", Setting_VFX);
  SaveManager::Save("SET_H", int(Setting_Handle));
  SaveManager::Save("SET_S", Setting_Shake);
  SaveManager::Save("SET_L", int(Setting_Langage));
  SaveManager::Save("SET_SEN", Setting_Sensitivity);
  SaveManager::Save("SET_KEYS", KeyBindings::Encode(KeyBindings::Keys));
  SaveManager::SaveAsset();
}

void SettingData::Reset() {
  Setting_Name.clear();
  Setting_Music = Setting_Audio = true;
  Setting_Time = true;
  Setting_VFX = true;
  Setting_Shake = false;
  Setting_Handle = 1;
  Setting_Langage = -1;
  Setting_Sensitivity = 0;
}
