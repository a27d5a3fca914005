#pragma once
#include <cstring>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SafeList.h"
#include "engine/core/Subscription.h"
#include "src/core/GameEvent.h"

// A zero-argument callback identified by its receiver and its method: two values made separately
// for the same method of the same object are equal, so a listener can build a fresh one to remove
// itself. Plain functions are identified by their address.
class EventCallback {
 public:
  EventCallback() = default;

  // A plain (static or free) function.
  EventCallback(void (*fn)()) : invoke_(&CallFunction) {
    static_assert(sizeof(fn) <= sizeof(method_));
    std::memcpy(method_, &fn, sizeof(fn));
  }

  // A method of an object (also a method a class inherited). When the object is an
  // engine::Object, a raise skips it once it has been destroyed.
  template <class T, class M>
    requires std::is_base_of_v<M, T>
  EventCallback(T* receiver, void (M::*method)())
      : receiver_(static_cast<M*>(receiver)), invoke_(&CallMethod<M>) {
    static_assert(sizeof(method) <= sizeof(method_), "method pointer too large");
    std::memcpy(method_, &method, sizeof(method));
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      if (receiver) life_ = receiver->LifeToken();
    }
  }

  void operator()() const {
    if (!invoke_ || (life_ && !*life_)) return;
    invoke_(receiver_, method_);
  }
  explicit operator bool() const { return invoke_ != nullptr; }

  // Equal when made for the same function, or the same method of the same object.
  bool operator==(const EventCallback& o) const {
    return receiver_ == o.receiver_ && invoke_ == o.invoke_ &&
           std::memcmp(method_, o.method_, sizeof(method_)) == 0;
  }

 private:
  using Invoker = void (*)(void* receiver, const unsigned char* method);

  static void CallFunction(void*, const unsigned char* method) {
    void (*fn)();
    std::memcpy(&fn, method, sizeof(fn));
    fn();
  }
  template <class T>
  static void CallMethod(void* receiver, const unsigned char* method) {
    void (T::*m)();
    std::memcpy(&m, method, sizeof(m));
    (static_cast<T*>(receiver)->*m)();
  }

  void* receiver_ = nullptr;
  Invoker invoke_ = nullptr;
  // Big enough for any member-function pointer of the ABIs we build for (two words).
  alignas(void*) unsigned char method_[2 * sizeof(void*)] = {};
  std::shared_ptr<bool> life_;
};

// The game's one synchronous publish/subscribe bus of zero-argument callbacks.
//
// A raise runs the list as it found it: listeners may add or remove listeners (themselves
// included) while a raise is running, the change counting from the next raise, and raises may
// nest. Listeners of objects destroyed meanwhile are skipped.
//
// Components subscribe and let the token end it:
//   Own(EventManager::Subscribe(GameEvent::Attack, this, &GameCanvas::AddCombo));     // in Awake
//   OwnWhileEnabled(EventManager::Subscribe(GameEvent::GameStart, this, &X::Recycle)); // in OnEnable
class EventManager {
 public:
  // Registers after the listeners already there, for as long as the returned token lives.
  [[nodiscard]] static engine::Subscription Subscribe(GameEvent e, const EventCallback& action);
  template <class T, class M>
  [[nodiscard]] static engine::Subscription Subscribe(GameEvent e, T* receiver, void (M::*method)()) {
    return Subscribe(e, EventCallback(receiver, method));
  }

  // Registers after the listeners already there, until a Remove; the same callback twice runs twice.
  static void Add(GameEvent e, const EventCallback& action);
  template <class T, class M>
  static void Add(GameEvent e, T* receiver, void (M::*method)()) {
    Add(e, EventCallback(receiver, method));
  }
  // Removes the last registered callback equal to `action`; nothing when there is none.
  static void Remove(GameEvent e, const EventCallback& action);
  template <class T, class M>
  static void Remove(GameEvent e, T* receiver, void (M::*method)()) {
    Remove(e, EventCallback(receiver, method));
  }
  // Runs every listener of `e`, in registration order, before returning. `obj` is unused.
  static void Do(GameEvent e, const void* obj = nullptr);

  // Whether `e` ever had a listener (an entry stays once made, possibly empty).
  static bool HasEntry(GameEvent e);
  // Number of listeners of `e` now registered.
  static int Count(GameEvent e);

  // Forgets every listener (tokens still held end as no-ops). The game never does; tests do
  // between cases.
  static void Clear();

 private:
  using List = engine::SafeList<EventCallback>;
  static std::unordered_map<GameEvent, List>& allEvent();
};
