/*
 * Lets one Fields method serve every reader and writer of a component's or asset's fields. The
 * call operator of FieldVisitor picks a visit method from the field's C++ type at compile time.
 * Plain values go to the visitor by reference, while component and asset references are wrapped in
 * a slot, which hides the pointer type behind a base-class interface and checks it with
 * dynamic_cast on every write. Slots are made on the stack for one visit and refer straight to the
 * field, so a visitor must not keep them.
 */
#pragma once
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Asset.h"
#include "Math.h"
#include "Object.h"

namespace engine {

// Component.h includes this header, so both types are incomplete here. The templates below need
// the full types only where a Fields method uses them.
class Node;
class Component;

// A typed reference field to a component, seen through a type-erased slot.
class ComponentSlot {
 public:
  virtual ~ComponentSlot() = default;
  virtual const std::type_info& Type() const = 0;
  virtual Component* Get() const = 0;
  // False for null as well, although Set takes null and clears the field; a caller that checks
  // first has to treat null apart.
  virtual bool Accepts(const Component* c) const = 0;
  // Returns false (and leaves the field) when c is not of the field's type.
  virtual bool Set(Component* c) = 0;
  // A Weak field: it may point anywhere, since it reads as null once its target is gone.
  virtual bool HoldsWeak() const { return false; }
};

class ComponentListSlot {
 public:
  virtual ~ComponentListSlot() = default;
  virtual const std::type_info& Type() const = 0;
  virtual size_t Size() const = 0;
  // `i` must be below Size(): the typed slots index the vector without a check.
  virtual Component* Get(size_t i) const = 0;
  virtual bool Accepts(const Component* c) const = 0;
  virtual void Clear() = 0;
  // Null is added as an empty entry, so the other entries keep their positions. A component of the
  // wrong type returns false and leaves the list as it was.
  virtual bool Push(Component* c) = 0;
  virtual bool HoldsWeak() const { return false; }
};

class AssetSlot {
 public:
  virtual ~AssetSlot() = default;
  virtual const std::type_info& Type() const = 0;
  virtual Asset* Get() const = 0;
  virtual bool Set(Asset* a) = 0;
  // Whether an asset is of the field's type.
  virtual bool Accepts(const Asset* a) const = 0;
};

class AssetListSlot {
 public:
  virtual ~AssetListSlot() = default;
  virtual const std::type_info& Type() const = 0;
  virtual size_t Size() const = 0;
  virtual Asset* Get(size_t i) const = 0;
  virtual void Clear() = 0;
  // Follows the same rule as ComponentListSlot::Push: null becomes an entry, a wrong type is
  // refused.
  virtual bool Push(Asset* a) = 0;
  virtual bool Accepts(const Asset* a) const = 0;
};

// The one description of a component's (or data asset's) authored fields. The same walk serves the
// data loader (JSON to fields), copying (subtree clones) and reference remapping, so a field is
// declared once:
//   void Fields(FieldVisitor& f) override { f("speed", speed); f("target", target); }
// Node and component references may be plain pointers (into the holder's own subtree: it goes
// with the holder and a copy points at the copies) or Weak (anything else: it can be destroyed
// first), and lists of either. The loader holds authored data to that.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Visit(const char* name, bool& v) = 0;
  virtual void Visit(const char* name, int& v) = 0;
  virtual void Visit(const char* name, float& v) = 0;
  virtual void Visit(const char* name, std::string& v) = 0;
  virtual void Visit(const char* name, Vec2& v) = 0;
  virtual void Visit(const char* name, Vec3& v) = 0;
  virtual void Visit(const char* name, Color& v) = 0;
  virtual void Visit(const char* name, AnimationCurve& v) = 0;
  virtual void Visit(const char* name, std::vector<int>& v) = 0;
  virtual void Visit(const char* name, std::vector<float>& v) = 0;
  virtual void Visit(const char* name, std::vector<std::string>& v) = 0;
  // Nodes have a single field type, so the pointer itself is passed and no slot is needed to check
  // it.
  virtual void VisitNode(const char* name, Node*& v) = 0;
  virtual void VisitNodes(const char* name, std::vector<Node*>& v) = 0;
  // Weak<Node> fields, seen as plain ones unless a visitor tells them apart.
  virtual void VisitWeakNode(const char* name, Node*& v) { VisitNode(name, v); }
  virtual void VisitWeakNodes(const char* name, std::vector<Node*>& v) { VisitNodes(name, v); }
  virtual void VisitComponent(const char* name, ComponentSlot& slot) = 0;
  virtual void VisitComponents(const char* name, ComponentListSlot& slot) = 0;
  virtual void VisitAsset(const char* name, AssetSlot& slot) = 0;
  virtual void VisitAssets(const char* name, AssetListSlot& slot) = 0;

  // Called by Fields as f("name", field). It binds to the field itself, so what the visitor writes
  // lands in the object.
  template <class T>
  void operator()(const char* name, T& v);
};

namespace detail {
template <class T>
struct TypedComponentSlot final : ComponentSlot {
  // A reference to the pointer field, not a copy of it: Set changes the owner's field directly.
  T*& ref;
  explicit TypedComponentSlot(T*& r) : ref(r) {}
  // The declared type of the field, not that of the object it points at, so it is known for a null
  // field too.
  const std::type_info& Type() const override { return typeid(T); }
  Component* Get() const override { return ref; }
  bool Accepts(const Component* c) const override { return dynamic_cast<const T*>(c) != nullptr; }
  bool Set(Component* c) override {
    // Null is handled before the cast, because dynamic_cast also gives null for a wrong type and
    // the two must not be confused.
    if (!c) { ref = nullptr; return true; }
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    ref = t;
    return true;
  }
};
template <class T>
struct TypedComponentListSlot final : ComponentListSlot {
  // Refers to the owner's vector, so Clear and Push take effect at once. To replace a list, clear
  // it first and then push each entry.
  std::vector<T*>& ref;
  explicit TypedComponentListSlot(std::vector<T*>& r) : ref(r) {}
  const std::type_info& Type() const override { return typeid(T); }
  size_t Size() const override { return ref.size(); }
  Component* Get(size_t i) const override { return ref[i]; }
  bool Accepts(const Component* c) const override { return dynamic_cast<const T*>(c) != nullptr; }
  void Clear() override { ref.clear(); }
  bool Push(Component* c) override {
    if (!c) { ref.push_back(nullptr); return true; }
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    ref.push_back(t);
    return true;
  }
};
template <class T>
struct TypedAssetSlot final : AssetSlot {
  // Works as TypedComponentSlot does, with Asset as the base type.
  T*& ref;
  explicit TypedAssetSlot(T*& r) : ref(r) {}
  const std::type_info& Type() const override { return typeid(T); }
  Asset* Get() const override { return ref; }
  bool Accepts(const Asset* a) const override { return dynamic_cast<const T*>(a) != nullptr; }
  bool Set(Asset* a) override {
    if (!a) { ref = nullptr; return true; }
    T* t = dynamic_cast<T*>(a);
    if (!t) return false;
    ref = t;
    return true;
  }
};
template <class T>
struct TypedAssetListSlot final : AssetListSlot {
  std::vector<T*>& ref;
  explicit TypedAssetListSlot(std::vector<T*>& r) : ref(r) {}
  const std::type_info& Type() const override { return typeid(T); }
  size_t Size() const override { return ref.size(); }
  Asset* Get(size_t i) const override { return ref[i]; }
  void Clear() override { ref.clear(); }
  bool Accepts(const Asset* a) const override { return dynamic_cast<const T*>(a) != nullptr; }
  bool Push(Asset* a) override {
    // Kept apart from a failed cast, which must add nothing.
    if (!a) { ref.push_back(nullptr); return true; }
    T* t = dynamic_cast<T*>(a);
    if (!t) return false;
    ref.push_back(t);
    return true;
  }
};
// The same slots over Weak fields: they read as null once their target is gone.
template <class T>
struct TypedWeakComponentSlot final : ComponentSlot {
  Weak<T>& ref;
  explicit TypedWeakComponentSlot(Weak<T>& r) : ref(r) {}
  const std::type_info& Type() const override { return typeid(T); }
  Component* Get() const override { return ref.Get(); }
  bool Accepts(const Component* c) const override { return dynamic_cast<const T*>(c) != nullptr; }
  bool Set(Component* c) override {
    // Clearing a weak field is a success, as it is for a plain one.
    if (!c) { ref.Reset(); return true; }
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    ref = t;
    return true;
  }
  bool HoldsWeak() const override { return true; }
};
template <class T>
struct TypedWeakComponentListSlot final : ComponentListSlot {
  std::vector<Weak<T>>& ref;
  explicit TypedWeakComponentListSlot(std::vector<Weak<T>>& r) : ref(r) {}
  const std::type_info& Type() const override { return typeid(T); }
  size_t Size() const override { return ref.size(); }
  Component* Get(size_t i) const override { return ref[i].Get(); }
  bool Accepts(const Component* c) const override { return dynamic_cast<const T*>(c) != nullptr; }
  void Clear() override { ref.clear(); }
  bool Push(Component* c) override {
    // An empty Weak holds the place of a null entry, so a list of three with a null in the middle
    // still has three.
    if (!c) { ref.emplace_back(); return true; }
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    ref.emplace_back(t);
    return true;
  }
  bool HoldsWeak() const override { return true; }
};
// Type tests for the call operator. Elem exists only in the matching specialisation, so it may be
// named only inside a branch that has already tested `value`.
template <class T> struct IsWeak : std::false_type {};
template <class T> struct IsWeak<Weak<T>> : std::true_type { using Elem = T; };
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Elem = T; };
}  // namespace detail

template <class T>
void FieldVisitor::operator()(const char* name, T& v) {
  // Enums travel as int, so a visitor needs no overload for each enum type. The number goes
  // through a local and is cast back after the visit.
  if constexpr (std::is_enum_v<T>) {
    int i = static_cast<int>(v);
    Visit(name, i);
    v = static_cast<T>(i);
  } else if constexpr (std::is_same_v<T, Node*>) {
    // Tested before the general pointer branch, which takes only assets and components.
    VisitNode(name, v);
  } else if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_pointer_t<T>;
    if constexpr (std::is_base_of_v<Asset, P>) {
      detail::TypedAssetSlot<P> slot(v);
      VisitAsset(name, slot);
    } else {
      static_assert(std::is_base_of_v<Component, P>, "pointer fields must be nodes, components or assets");
      detail::TypedComponentSlot<P> slot(v);
      VisitComponent(name, slot);
    }
  } else if constexpr (std::is_same_v<T, Weak<Node>>) {
    // A Weak has no plain pointer to bind to, so the visitor works on a local one. It is written
    // back only if the visitor changed it; a visitor that just reads leaves the field alone.
    Node* n = v.Get();
    VisitWeakNode(name, n);
    if (n != v.Get()) v = n;
  } else if constexpr (detail::IsWeak<T>::value) {
    using P = typename detail::IsWeak<T>::Elem;
    static_assert(std::is_base_of_v<Component, P>, "weak fields must be nodes or components");
    // No local is needed here, since the slot reads and writes the Weak itself.
    detail::TypedWeakComponentSlot<P> slot(v);
    VisitComponent(name, slot);
  } else if constexpr (detail::IsVector<T>::value) {
    using E = typename detail::IsVector<T>::Elem;
    if constexpr (std::is_same_v<E, Node*>) {
      VisitNodes(name, v);
    } else if constexpr (std::is_same_v<E, Weak<Node>>) {
      // The list is unpacked to plain pointers and rebuilt after the visit. A target that is gone
      // reads as null but keeps its place: A, gone, B is handed over as A, null, B and comes back
      // with three entries.
      std::vector<Node*> nodes;
      nodes.reserve(v.size());
      for (auto& w : v) nodes.push_back(w.Get());
      VisitWeakNodes(name, nodes);
      v.assign(nodes.begin(), nodes.end());
    } else if constexpr (detail::IsWeak<E>::value) {
      detail::TypedWeakComponentListSlot<typename detail::IsWeak<E>::Elem> slot(v);
      VisitComponents(name, slot);
    } else if constexpr (std::is_pointer_v<E>) {
      using P = std::remove_pointer_t<E>;
      if constexpr (std::is_base_of_v<Asset, P>) {
        detail::TypedAssetListSlot<P> slot(v);
        VisitAssets(name, slot);
      } else {
        // A list of pointers to anything but components does not compile, because the slot's Get
        // has to convert the element to Component*.
        detail::TypedComponentListSlot<P> slot(v);
        VisitComponents(name, slot);
      }
    } else {
      // Lists of int, float and std::string have an overload; a list of another plain type is a
      // compile error here.
      Visit(name, v);
    }
  } else {
    // The overloads take non-const references, so nothing is converted: a double field does not
    // compile instead of passing as a float.
    Visit(name, v);
  }
}

}  // namespace engine
