#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/SafeList.h"
#include "engine/core/Subscription.h"

namespace engine {

// A list of listeners. Listeners added or removed while the list is being called take effect on
// the next call: an added one is not called now, a removed one is not called again.
template <class... Args>
class CallbackList {
 public:
  using Fn = std::function<void(Args...)>;

  // A listener until the returned token ends (see Component::Own).
  [[nodiscard]] Subscription Subscribe(Fn fn) { return list_.Subscribe(std::move(fn)); }
  // A listener until Remove(id) or Clear.
  int Add(Fn fn) { return int(list_.Add(std::move(fn))); }
  void Remove(int id) { list_.Remove(std::uint64_t(id)); }
  void Clear() { list_.Clear(); }
  bool Empty() const { return list_.Empty(); }
  int Count() const { return list_.Count(); }
  void Invoke(Args... args) {
    list_.ForEach([&](const Fn& fn) {
      if (fn) fn(args...);
    });
  }

 private:
  SafeList<Fn> list_;
};

}  // namespace engine
