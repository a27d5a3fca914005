#pragma once
#include <deque>
#include <functional>

namespace engine {

// A list of listeners. Listeners added or removed while the list is being called take effect on
// the next call: an added one is not called now, a removed one is not called again.
template <class... Args>
class CallbackList {
 public:
  using Fn = std::function<void(Args...)>;

  int Add(Fn fn) {
    int id = nextId_++;
    entries_.push_back({id, std::move(fn), true});
    return id;
  }
  void Remove(int id) {
    for (auto& e : entries_)
      if (e.id == id) e.live = false;
    Compact();
  }
  void Clear() {
    for (auto& e : entries_) e.live = false;
    Compact();
  }
  bool Empty() const {
    for (auto& e : entries_)
      if (e.live) return false;
    return true;
  }
  int Count() const {
    int n = 0;
    for (auto& e : entries_) n += e.live;
    return n;
  }
  void Invoke(Args... args) {
    ++depth_;
    // A deque keeps references stable while a listener adds more.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (e.live && e.fn) e.fn(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    int id;
    Fn fn;
    bool live;
  };
  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
  }
  std::deque<Entry> entries_;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine
