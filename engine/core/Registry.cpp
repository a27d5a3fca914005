/*
 * Keeps two maps that Add fills together: a name leads to a type, and a type leads to the entry
 * holding its factory. Creating by name goes through both maps, while creating by type and NameOf
 * need only the second. An unknown name or type creates null.
 */
#include "Registry.h"

#include <typeindex>
#include <unordered_map>

#include "Component.h"

namespace engine {
namespace {
struct Entry {
  std::string name;
  ComponentRegistry::Factory factory;
};
std::unordered_map<std::type_index, Entry>& ByType() {
  static std::unordered_map<std::type_index, Entry> m;
  return m;
}
std::unordered_map<std::string, std::type_index>& ByName() {
  static std::unordered_map<std::string, std::type_index> m;
  return m;
}
}  // namespace

// Registering a type again under another name replaces its entry, so NameOf gives the new name
// while the old one still creates the type.
void ComponentRegistry::Add(const char* name, const std::type_info& type, Factory factory) {
  ByType().insert_or_assign(std::type_index(type), Entry{name, factory});
  ByName().insert_or_assign(name, std::type_index(type));
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = ByName().find(std::string(name));
  if (it == ByName().end()) return nullptr;
  return ByType().at(it->second).factory();
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::type_info& type) {
  auto it = ByType().find(std::type_index(type));
  return it == ByType().end() ? nullptr : it->second.factory();
}

const char* ComponentRegistry::NameOf(const std::type_info& type) {
  auto it = ByType().find(std::type_index(type));
  return it == ByType().end() ? "" : it->second.name.c_str();
}

bool ComponentRegistry::Has(std::string_view name) { return ByName().count(std::string(name)) > 0; }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [n, t] : ByName()) out.push_back(n);
  return out;
}

}  // namespace engine
