#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace server {

// The last answer of each board, kept with the board's version it was read at. Readers take a
// version from the store first and the entries after, so an answer is never filed under a
// version newer than what it shows.
class BoardCache {
 public:
  std::shared_ptr<const std::string> Get(const std::string& board, std::uint64_t version) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(board);
    return it != entries_.end() && it->second.version == version ? it->second.text : nullptr;
  }
  void Put(const std::string& board, std::uint64_t version, std::shared_ptr<const std::string> text) {
    std::lock_guard lock(mutex_);
    entries_[board] = {version, std::move(text)};
  }

 private:
  struct Entry {
    std::uint64_t version = 0;
    std::shared_ptr<const std::string> text;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace server
