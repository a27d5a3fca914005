/*
 * Checks how settings reach the save store and come back. Init on an empty store writes each key
 * with its default, in a fixed order, straight to the file; Load then fills the static fields from
 * the store. The two tests cover that full round trip and the reading of single missing or damaged
 * values, where the fallback depends on the key.
 */
#include "ProgressFixture.h"

namespace {

using SettingDataTest = ProgressTest;

TEST_F(SettingDataTest, FirstStartWritesTheDefaultsInOrderAndTheNextStartReadsThemBack) {
  SettingData::Init();
  std::vector<std::string> keys;
  // Entries come in the order they were written, so this comparison fixes the order as well as the
  // values.
  for (auto& [k, v] : SaveManager::Entries()) keys.push_back(k + "=" + v);
  EXPECT_EQ(keys, (std::vector<std::string>{"SET_N=", "SET_M=1", "SET_A=1", "SET_T=0", "SET_V=1", "SET_H=1", "SET_S=1",
                                            "SET_L=-1", "SET_SEN=0.5", "SET_KEYS=1073741904&97|1073741903&100|32&1073741906|1073741905&115|27&112"}));
  EXPECT_EQ(FileText(), "SET_N,\nSET_M,1\nSET_A,1\nSET_T,0\nSET_V,1\nSET_H,1\nSET_S,1\nSET_L,-1\nSET_SEN,0.5\nSET_KEYS,1073741904&97|1073741903&100|32&1073741906|1073741905&115|27&112\n");

  // The file is read again without a save in between, so Init itself must have written it.
  // Resetting the settings too makes sure the values below come from Load.
  SaveManager::Reset();
  SaveManager::LoadAsset();
  SettingData::Reset();
  SettingData::Load();
  EXPECT_EQ(SettingData::Setting_Name, "");
  EXPECT_TRUE(SettingData::Setting_Music);
  EXPECT_TRUE(SettingData::Setting_Audio);
  EXPECT_FALSE(SettingData::Setting_Time);
  EXPECT_TRUE(SettingData::Setting_VFX);
  EXPECT_TRUE(SettingData::Setting_Shake);
  EXPECT_EQ(SettingData::Setting_Handle, 1);
  EXPECT_EQ(SettingData::Setting_Langage, -1);
  EXPECT_FLOAT_EQ(SettingData::Setting_Sensitivity, 0.5f);
}

TEST_F(SettingDataTest, MissingAndDamagedValues) {
  struct Case {
    const char* key;
    const char* stored;  // nullptr: the key is missing
    int handle, langage;
    float sensitivity;
    bool music;
    bool logged;
  };
  // Process-start values before each Load: handle 1, language -1, sensitivity 0, music on. A
  // missing scheme is the swipe scheme; damage falls back to the default.
  const Case cases[] = {
      {"SET_SEN", nullptr, 1, 0, 0.5f, false, false},  // an older save without the sensitivity
      {"SET_M", nullptr, 1, 0, 0.5f, false, false},    // a missing switch reads as off
      {"SET_SEN", "0.25", 1, 0, 0.25f, false, false},
      {"SET_SEN", "abc", 1, 0, 0.5f, false, true},
      {"SET_SEN", "1", 1, 0, 1.0f, false, false},
      {"SET_SEN", "1.5", 1, 0, 0.5f, false, true},     // beyond the slider
      {"SET_SEN", "-0.25", 1, 0, 0.5f, false, true},
      {"SET_H", "3", 3, 0, 0.5f, false, false},
      {"SET_H", "x", 1, 0, 0.5f, false, true},
      {"SET_H", "9", 1, 0, 0.5f, false, true},         // no such control scheme
      {"SET_H", "0", 1, 0, 0.5f, false, true},
      {"SET_L", "-1", 1, -1, 0.5f, false, false},
      {"SET_L", "1e3", 1, -1, 0.5f, false, true},
      {"SET_M", "true", 1, 0, 0.5f, false, false},     // only "1" is on
      {"SET_M", "1", 1, 0, 0.5f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(missing)"));
    // Both stores are static, so without these resets a key or value from the row before would
    // carry over.
    SaveManager::Reset();
    SettingData::Reset();
    log.Clear();
    if (c.stored) SaveManager::Save(c.key, std::string(c.stored));
    SettingData::Load();
    EXPECT_EQ(SettingData::Setting_Handle, c.handle);
    EXPECT_EQ(SettingData::Setting_Langage, c.langage);
    EXPECT_FLOAT_EQ(SettingData::Setting_Sensitivity, c.sensitivity);
    EXPECT_EQ(SettingData::Setting_Music, c.music);
    // A missing key is normal and stays silent; only a value that was refused is logged, once,
    // with its key in the message.
    EXPECT_EQ(LogCount(c.key), c.logged ? 1 : 0);
  }
}

}  // namespace
