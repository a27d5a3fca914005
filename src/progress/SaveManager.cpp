#include "src/progress/SaveManager.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "src/progress/SaveFormat.h"

namespace {

struct Store {
  std::vector<SaveManager::Entry> entries;
  std::unordered_map<std::string, size_t> index;
  bool isLoad = false;
  std::string directory;  // empty: the default data directory
  bool writeFailing = false;  // one log line per streak of failed writes
  int together = 0;           // WriteTogether scopes alive
  bool writeDue = false;      // a SaveAsset asked for inside them
};

Store& S() {
  static Store store;
  return store;
}

const char* FILE_NAME = "save.sav";

const engine::RegisteredReset reset{&SaveManager::Reset};

void Put(const std::string& key, std::string value) {
  Store& s = S();
  if (auto it = s.index.find(key); it != s.index.end()) {
    s.entries[it->second].second = std::move(value);
    return;
  }
  s.index.emplace(key, s.entries.size());
  s.entries.emplace_back(key, std::move(value));
}

const std::string* Find(const std::string& key) {
  Store& s = S();
  auto it = s.index.find(key);
  return it == s.index.end() ? nullptr : &s.entries[it->second].second;
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A free name "save.sav.bad-<time>" beside the save file.
std::string BadFilePath(const std::string& file) {
  std::string base = file + ".bad-" + TimeStamp();
  std::string path = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(path, ec); ++n) path = base + "-" + std::to_string(n);
  return path;
}

// Temporary files of a write that was killed before its rename; the save file itself is whole.
void RemoveStaleTemporaries(const std::string& dir) {
  std::error_code ec;
  const std::string prefix = std::string(FILE_NAME) + ".tmp-";
  std::vector<std::filesystem::path> stale;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().starts_with(prefix)) stale.push_back(e.path());
  for (const auto& p : stale) std::filesystem::remove(p, ec);
}

bool ReadAll(const std::string& path, std::string& out, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
    if (out.size() > SaveManager::MAX_FILE_SIZE) {  // grew while we read it
      error = "file too large";
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Writes `text` to `path` through a temporary file in the same directory, flushed to the disk
// and renamed over the old file, so that a crash, a kill or a full disk never leaves a cut file.
// On failure the old file is untouched and `error` says why.
bool AtomicWrite(const std::string& path, const std::string& text, std::string& error) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    error = "cannot create a temporary file in " + dir + ": " + std::strerror(errno);
    return false;
  }
  auto fail = [&](const char* what) {
    error = std::string(what) + " " + tmp + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };
  if (!WriteAll(fd, text.data(), text.size())) return fail("cannot write");
  if (::fsync(fd) != 0) return fail("cannot flush");
  if (::close(fd) != 0) {
    error = "cannot close " + tmp + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

bool SaveManager::Contain(const std::string& key) { return Find(key) != nullptr; }

void SaveManager::Save(const std::string& key, int v) { Put(key, ToText(v)); }
void SaveManager::Save(const std::string& key, float v) { Put(key, ToText(v)); }
void SaveManager::Save(const std::string& key, bool v) { Put(key, v ? "1" : "0"); }
void SaveManager::Save(const std::string& key, const std::string& v) { Put(key, v); }
void SaveManager::Save(const std::string& key, const char* v) { Put(key, v ? v : ""); }

void SaveManager::SaveAdd(const std::string& key, int v) {
  int old = 0;
  Load(key, old);
  // An edited count near the limit stops there instead of wrapping round to a negative one.
  Save(key, int(std::clamp<long long>(static_cast<long long>(old) + v, INT_MIN, INT_MAX)));
}

void SaveManager::Load(const std::string& key, std::string& v) {
  const std::string* text = Find(key);
  v = text ? *text : std::string();
}

void SaveManager::Load(const std::string& key, int& v) {
  const std::string* text = Find(key);
  if (!text || !ParseInt(*text, v)) v = 0;
}

void SaveManager::Load(const std::string& key, float& v) {
  const std::string* text = Find(key);
  if (!text || !ParseFloat(*text, v)) v = 0;
}

void SaveManager::Load(const std::string& key, bool& v) {
  const std::string* text = Find(key);
  v = text && *text == "1";
}

std::string SaveManager::ToText(int v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string SaveManager::ToText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  return std::string(buf, r.ptr);
}

bool SaveManager::ParseInt(const std::string& text, int& v) {
  int out = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, out);
  if (r.ec != std::errc() || r.ptr != end) return false;
  v = out;
  return true;
}

bool SaveManager::ParseFloat(const std::string& text, float& v) {
  float out = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, out, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(out)) return false;
  v = out;
  return true;
}

void SaveManager::SetDirectory(const std::string& path) { S().directory = path; }

std::string SaveManager::Directory() {
  if (!S().directory.empty()) return S().directory;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored, as the XDG rules say.
  std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : HomeDirectory() + "/.local/share";
  return base + "/polestrike";
}

std::string SaveManager::FilePath() { return Directory() + "/" + FILE_NAME; }

bool SaveManager::IsLoad() { return S().isLoad; }

const std::vector<SaveManager::Entry>& SaveManager::Entries() { return S().entries; }

void SaveManager::Reset() {
  Store& s = S();
  s.entries.clear();
  s.index.clear();
  s.isLoad = false;
  s.writeFailing = false;
  s.together = 0;
  s.writeDue = false;
}

namespace {

enum class ReadResult { Text, Missing, Unreadable, MovedAside };

// Reads the save file whole. A missing file is a first start; a file far larger than any save of
// ours is damage, moved aside rather than parsed or overwritten; anything that exists but cannot
// be read may hold progress and must never be replaced. Each failure is logged here, once.
ReadResult ReadSaveFile(const std::string& path, std::string& content) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    engine::Log::Error("save file %s cannot be read (%s); this session will not be saved",
                       path.c_str(), std::strerror(errno));
    return ReadResult::Unreadable;
  }

  if (std::uint64_t(st.st_size) > SaveManager::MAX_FILE_SIZE) {
    std::string bad = BadFilePath(path);
    if (std::rename(path.c_str(), bad.c_str()) != 0) {
      engine::Log::Error("save file %s is too large (%lld bytes) and cannot be moved aside (%s); "
                         "this session will not be saved",
                         path.c_str(), static_cast<long long>(st.st_size), std::strerror(errno));
      return ReadResult::Unreadable;
    }
    engine::Log::Error("save file %s is too large (%lld bytes, limit %zu); kept as %s, starting "
                       "with an empty store",
                       path.c_str(), static_cast<long long>(st.st_size), SaveManager::MAX_FILE_SIZE, bad.c_str());
    return ReadResult::MovedAside;
  }

  std::string error;
  if (!S_ISREG(st.st_mode)) error = "not a regular file";
  if (error.empty() && !ReadAll(path, content, error) && error.empty()) error = "read failed";
  if (!error.empty()) {
    engine::Log::Error("save file %s cannot be read (%s); this session will not be saved",
                       path.c_str(), error.c_str());
    return ReadResult::Unreadable;
  }
  return ReadResult::Text;
}

// Printable form of a key for the log: bytes outside printable ASCII as \xHH.
std::string Printable(const std::string& key) {
  std::string out;
  for (unsigned char c : key) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

void SaveManager::LoadAsset() {
  Store& s = S();
  const std::string path = FilePath();
  RemoveStaleTemporaries(Directory());

  std::string content;
  switch (ReadSaveFile(path, content)) {
    case ReadResult::Unreadable: return;
    case ReadResult::Missing:     // first start: an empty store
    case ReadResult::MovedAside: s.isLoad = true; return;
    case ReadResult::Text: break;
  }
  s.isLoad = true;

  SaveFormat::Parsed parsed = SaveFormat::Parse(content);
  for (auto& [key, value] : parsed.entries) Put(key, std::move(value));

  if (parsed.Damaged()) {
    // The skipped lines would be gone at the next write: keep the file as it was.
    std::string bad = BadFilePath(path);
    std::string keepError;
    const bool keptAside = AtomicWrite(bad, content, keepError);
    std::string kept = keptAside ? "original kept as " + bad : "original could not be kept: " + keepError;
    engine::Log::Warning("save file %s: %d damaged line(s) skipped (first: line %d, %s), %d repeated "
                         "key(s) took their last value; %s",
                         path.c_str(), parsed.skipped, parsed.firstBadLine, parsed.firstBadReason,
                         parsed.duplicates, kept.c_str());
    // The repaired file at once, so the next start finds no damage and keeps no second copy. Only
    // with the original safe aside: its skipped lines are in that copy alone.
    if (keptAside) SaveAsset();
  }
}

SaveManager::WriteTogether::WriteTogether() { ++S().together; }

SaveManager::WriteTogether::~WriteTogether() {
  Store& s = S();
  if (--s.together > 0 || !s.writeDue) return;
  s.writeDue = false;
  SaveAsset();
}

bool SaveManager::SaveAsset() {
  Store& s = S();
  if (!s.isLoad) return false;
  if (s.together > 0) {
    s.writeDue = true;
    return false;
  }

  std::vector<std::string> leftOut;
  std::string text = SaveFormat::Write(s.entries, &leftOut);
  for (const std::string& key : leftOut)
    engine::Log::Error("save key \"%s\" cannot be written (a comma, a line break or not UTF-8); left out",
                       Printable(key).c_str());

  const std::string dir = Directory();
  const std::string path = FilePath();
  std::string error;
  bool ok = false;
  if (text.size() > MAX_FILE_SIZE) {
    // It could not be read back; keep the previous file instead.
    error = "the store has grown to " + std::to_string(text.size()) + " bytes, over the limit";
  } else {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
      error = "cannot create " + dir + ": " + ec.message();
    else
      ok = AtomicWrite(path, text, error);
  }

  if (!ok) {
    if (!s.writeFailing)
      engine::Log::Error("save file %s not written, the previous one is kept: %s", path.c_str(),
                         error.c_str());
    s.writeFailing = true;
    return false;
  }
  if (s.writeFailing) engine::Log::Info("save file %s written again", path.c_str());
  s.writeFailing = false;
  return true;
}
