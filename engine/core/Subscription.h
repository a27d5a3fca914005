#pragma once
#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

// A listener registration that ends when the token goes: destroyed, cancelled, or assigned over.
// Hand it to its owner (Component::Own, Component::OwnWhileEnabled) or keep it as a member, and
// no remove call has to mirror the add. Ending it after its list is gone does nothing.
//
// A token is two pointers, a liveness flag of the list and an id: making and ending one never
// allocates, so pooled objects may subscribe every time they are handed out.
class [[nodiscard]] Subscription {
 public:
  using CancelFn = void (*)(void* source, std::uint64_t id);

  Subscription() = default;
  Subscription(std::shared_ptr<bool> sourceLife, void* source, CancelFn cancel, std::uint64_t id)
      : life_(std::move(sourceLife)), source_(source), cancel_(cancel), id_(id) {}
  Subscription(Subscription&& o) noexcept { Take(o); }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Cancel();
      Take(o);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Cancel(); }

  // Ends the registration now; nothing when it has ended already.
  void Cancel() {
    if (cancel_ && life_ && *life_) cancel_(source_, id_);
    Release();
  }
  // Keeps the registration for good: the token forgets it without ending it.
  void Release() {
    life_.reset();
    source_ = nullptr;
    cancel_ = nullptr;
    id_ = 0;
  }
  // Holds a registration whose list still exists.
  explicit operator bool() const { return cancel_ && life_ && *life_; }

 private:
  void Take(Subscription& o) {
    life_ = std::move(o.life_);
    source_ = o.source_;
    cancel_ = o.cancel_;
    id_ = o.id_;
    o.Release();
  }

  std::shared_ptr<bool> life_;
  void* source_ = nullptr;
  CancelFn cancel_ = nullptr;
  std::uint64_t id_ = 0;
};

}  // namespace engine
