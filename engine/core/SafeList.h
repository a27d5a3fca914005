#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Subscription.h"

namespace engine {

// The one list the engine walks while the things it calls may change it (listeners, live
// components, hooks, routines, drawers). The rule, everywhere:
//  - an entry added during a walk is first reached by the next walk;
//  - an entry removed during a walk is not reached again (ForEach), or, for a raise that runs
//    the list as it found it, still reached by the walks that began before the removal
//    (ForEachAsFound);
//  - walks may nest, and a walk left by an exception still ends (its Guard does it).
// Entries stay in place while any walk is under way (a removal only marks its entry), so a
// reference to an entry stays good during its call even when that call adds more; the room of
// removed entries is reclaimed once no walk is left. After warm-up, adding and removing reuse
// that room and allocate nothing.
template <class T>
class SafeList {
 public:
  using Id = std::uint64_t;  // 0 names no entry

  SafeList() = default;
  SafeList(const SafeList&) = delete;
  SafeList& operator=(const SafeList&) = delete;
  ~SafeList() {
    if (life_) *life_ = false;
  }

  // Held while the list is walked, or while code keeps references into it: changes made
  // meanwhile are settled when the last guard goes.
  class Guard {
   public:
    explicit Guard(SafeList& list) : list_(&list) { ++list.depth_; }
    ~Guard() {
      if (--list_->depth_ == 0) list_->Settle();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    SafeList* list_;
  };

  // Appends `value` after every entry there.
  Id Add(T value) {
    Id id = nextId_++;
    if (size_ == capacity_) {
      blocks_.push_back(std::make_unique<Entry[]>(BLOCK));
      capacity_ += BLOCK;
    }
    Entry& e = At(size_);
    e.value = std::move(value);
    e.id = id;
    e.removed = 0;
    ++size_;
    ++live_;
    return id;
  }

  // An entry that is removed when the returned token ends.
  Subscription Subscribe(T value) {
    if (!life_) life_ = std::make_shared<bool>(true);
    return Subscription(life_, this, &CancelEntry, Add(std::move(value)));
  }

  // Removes the entry `id`; false when there is none (any more).
  bool Remove(Id id) {
    size_t i = IndexOf(id);
    if (i == NONE) return false;
    MarkRemoved(i);
    SettleIfIdle();
    return true;
  }

  // Removes the last entry for which match(value) holds; false when none does.
  template <class Match>
  bool RemoveLast(Match match) {
    for (size_t i = size_; i-- > 0;) {
      if (At(i).removed || !match(At(i).value)) continue;
      MarkRemoved(i);
      SettleIfIdle();
      return true;
    }
    return false;
  }

  void Clear() {
    for (size_t i = 0; i < size_; ++i)
      if (!At(i).removed) MarkRemoved(i);
    SettleIfIdle();
  }

  bool Contains(Id id) const { return IndexOf(id) != NONE; }
  int Count() const { return live_; }
  bool Empty() const { return live_ == 0; }
  bool Walking() const { return depth_ > 0; }

  // Calls f(value) for each entry there when the walk began that is still there when reached.
  template <class F>
  void ForEach(F&& f) {
    Walk([&](Entry& e) {
      if (!e.removed) f(e.value);
    });
  }

  // The same walk, calling f(id, value), for code that removes the entry it is on.
  template <class F>
  void ForEachEntry(F&& f) {
    Walk([&](Entry& e) {
      if (!e.removed) f(e.id, e.value);
    });
  }

  // Calls f(value) for each entry there when the walk began, also those removed since: the
  // walk runs the list it found.
  template <class F>
  void ForEachAsFound(F&& f) {
    const std::uint64_t since = removals_;
    Walk([&](Entry& e) {
      if (!e.removed || e.removed > since) f(e.value);
    });
  }

  // Reads every entry without changing the list (f must not change it either).
  template <class F>
  void Each(F&& f) const {
    for (size_t i = 0; i < size_; ++i)
      if (!At(i).removed) f(At(i).value);
  }

  // Reorders the entries (stable) by `less`; with no walk under way only (otherwise nothing: sort
  // again once the walk is over). For the few lists whose order is not the order of adding.
  template <class Less>
  void Sort(Less less) {
    if (depth_ > 0) return;
    Compact();
    bool sorted = true;
    for (size_t i = 1; i < size_ && sorted; ++i) sorted = !less(At(i).value, At(i - 1).value);
    if (sorted) return;  // the usual case
    // An insertion sort: stable, in place, and these lists are short.
    for (size_t i = 1; i < size_; ++i)
      for (size_t j = i; j > 0 && less(At(j).value, At(j - 1).value); --j) std::swap(At(j), At(j - 1));
    inIdOrder_ = false;
  }

 private:
  struct Entry {
    T value{};
    Id id = 0;
    std::uint64_t removed = 0;  // 0 while listed; else the removal's number
  };
  static constexpr size_t NONE = size_t(-1);
  // Entries in fixed blocks, so that they stay put while the list grows.
  static constexpr size_t BLOCK = 64;

  static void CancelEntry(void* list, std::uint64_t id) { static_cast<SafeList*>(list)->Remove(id); }

  Entry& At(size_t i) { return blocks_[i / BLOCK][i % BLOCK]; }

  // Visits the entries there when the walk began, block by block.
  template <class Visit>
  void Walk(Visit&& visit) {
    Guard guard(*this);
    const size_t n = size_;
    for (size_t first = 0; first < n; first += BLOCK) {
      // Read again for every block: a visit may have added blocks (their entries stay put).
      Entry* block = blocks_[first / BLOCK].get();
      const size_t count = std::min(BLOCK, n - first);
      for (size_t k = 0; k < count; ++k) visit(block[k]);
    }
  }
  const Entry& At(size_t i) const { return blocks_[i / BLOCK][i % BLOCK]; }

  size_t IndexOf(Id id) const {
    if (id == 0) return NONE;
    size_t i = NONE;
    if (inIdOrder_) {
      // Appends come in id order and compaction keeps the order: a binary search finds it.
      size_t lo = 0, hi = size_;
      while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (At(mid).id < id) lo = mid + 1;
        else hi = mid;
      }
      if (lo < size_ && At(lo).id == id) i = lo;
    } else {
      for (size_t k = 0; k < size_ && i == NONE; ++k)
        if (At(k).id == id) i = k;
    }
    return i == NONE || At(i).removed ? NONE : i;
  }

  void MarkRemoved(size_t i) {
    At(i).removed = ++removals_;
    --live_;
    ++holes_;
  }

  void SettleIfIdle() {
    if (depth_ == 0) Settle();
  }

  void Settle() {
    // Removed entries are cheap to skip: reclaim their room once they add up, so that a wave of
    // removals does not pay for a pass over the whole list each.
    if (holes_ >= 64 || holes_ * 4 >= size_) Compact();
  }

  void Compact() {
    if (holes_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < size_; ++r) {
      if (At(r).removed) continue;
      if (w != r) At(w) = std::move(At(r));
      ++w;
    }
    // The room stays for later entries; what the old values held goes now.
    for (size_t k = w; k < size_; ++k) At(k) = Entry{};
    size_ = w;
    holes_ = 0;
  }

  std::vector<std::unique_ptr<Entry[]>> blocks_;
  size_t capacity_ = 0;
  size_t size_ = 0;   // entries in use; the ones past it are room kept for later
  size_t holes_ = 0;  // removed entries not yet reclaimed
  int live_ = 0;
  int depth_ = 0;
  bool inIdOrder_ = true;
  Id nextId_ = 1;
  std::uint64_t removals_ = 0;
  std::shared_ptr<bool> life_;  // made on the first Subscribe; false once the list is gone
};

}  // namespace engine
