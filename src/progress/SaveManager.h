#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// All persistent data of the game: one map of string keys to string values, written whole to one
// text file of "key,value" lines (save.sav). Other parts keep their values under their own keys;
// nothing reaches the disk until SaveAsset.
//
// The file lives in $XDG_DATA_HOME/polestrike (default ~/.local/share/polestrike) unless
// SetDirectory points elsewhere.
class SaveManager {
 public:
  using Entry = std::pair<std::string, std::string>;

  static bool Contain(const std::string& key);

  // Store a value's text form, replacing the old value or adding the key at the end.
  static void Save(const std::string& key, int v);
  static void Save(const std::string& key, float v);
  static void Save(const std::string& key, bool v);
  static void Save(const std::string& key, const std::string& v);
  static void Save(const std::string& key, const char* v);  // a literal is a string, not a bool
  // Adds to the stored integer (a missing key, or one that does not read as an integer, counts 0).
  static void SaveAdd(const std::string& key, int v);

  // Read a value; a missing key (or text that does not read as the type) gives "", 0, 0.0, false.
  static void Load(const std::string& key, std::string& v);
  static void Load(const std::string& key, int& v);
  static void Load(const std::string& key, float& v);
  static void Load(const std::string& key, bool& v);

  // Writes the file (atomically: the old file stays whole if anything fails). Nothing is written
  // before LoadAsset ran. Returns whether the file now holds the store.
  static bool SaveAsset();
  // Reads the file into the store; a missing file leaves the store as it is.
  static void LoadAsset();

  // While one lives, SaveAsset only notes that a write is due (and returns false: the file does
  // not hold the store yet); when the last one goes, that one write is made. For changes that
  // must reach the file together, such as the first start's defaults: a kill in between leaves
  // the old file, never a part of the new state.
  class WriteTogether {
   public:
    WriteTogether();
    ~WriteTogether();
    WriteTogether(const WriteTogether&) = delete;
    WriteTogether& operator=(const WriteTogether&) = delete;
  };

  // Where the save file lives; empty restores the default directory.
  static void SetDirectory(const std::string& path);
  static std::string Directory();
  static std::string FilePath();

  static bool IsLoad();
  // Entries in the order their keys were first added.
  static const std::vector<Entry>& Entries();

  // Forgets the store and the loaded flag (tests, between cases). The directory stays.
  static void Reset();

  // Text forms of numbers, independent of the process locale.
  static std::string ToText(int v);
  static std::string ToText(float v);  // general form, at most 7 significant digits
  static bool ParseInt(const std::string& text, int& v);
  static bool ParseFloat(const std::string& text, float& v);

  // Files larger than this are not read (damage, not a save of ours).
  static constexpr std::size_t MAX_FILE_SIZE = 4u << 20;
};
