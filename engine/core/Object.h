#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// Base of nodes, components and assets: carries a liveness token, so that weak references held by
// timers, tweens, routines and listener lists can tell a destroyed object from a living one.
class Object {
 public:
  Object() : life_(std::make_shared<bool>(true)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { *life_ = false; }
  const std::shared_ptr<bool>& LifeToken() const { return life_; }

 private:
  std::shared_ptr<bool> life_;
};

// A non-owning reference that reads as null once its object is destroyed. It reads as a plain
// pointer (`ref->Call()`, `if (ref)`, passing it where a T* goes), so holding one instead of a raw
// pointer costs no change at the places of use. Hold one wherever the object can die first.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* p) : ptr_(p), life_(p ? p->LifeToken() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Weak(const Weak<U>& o) : Weak(static_cast<T*>(o.Get())) {}
  T* Get() const { return (life_ && *life_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  operator T*() const { return Get(); }
  bool Is(const T* p) const { return ptr_ == p && Get() != nullptr; }
  void Reset() { ptr_ = nullptr; life_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> life_;
};

}  // namespace engine
