#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;

// Component types by name: the data loader builds components by type name, and subtree clones
// make a fresh component of the same type. Each module registers its types once at start-up
// through an explicit Register...() function (static registrars would be dropped by the linker).
class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  template <class T>
  static void Register(const char* name) {
    Add(name, typeid(T), [] { return std::unique_ptr<Component>(new T()); });
  }
  static void Add(const char* name, const std::type_info& type, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  static std::unique_ptr<Component> Create(const std::type_info& type);
  static const char* NameOf(const std::type_info& type);  // "" when not registered
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace engine
