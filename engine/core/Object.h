#pragma once
#include <memory>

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

// A non-owning reference that reads as null once its object is destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* p) : ptr_(p), life_(p ? p->LifeToken() : nullptr) {}
  T* Get() const { return (life_ && *life_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Is(const T* p) const { return ptr_ == p && Get() != nullptr; }
  void Reset() { ptr_ = nullptr; life_.reset(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> life_;
};

}  // namespace engine
