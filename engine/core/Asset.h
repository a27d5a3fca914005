#pragma once
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Object.h"

namespace engine {

class FieldVisitor;

// What Asset::Check found wrong: the field and the problem; empty when the asset holds.
struct AssetProblem {
  std::string field;
  std::string what;
  explicit operator bool() const { return !what.empty(); }
};

// An authored, named piece of data (a level definition, a good, a sprite, a sound, a prefab...).
// Assets live in the AssetDatabase for the whole process and are referred to by name.
class Asset : public Object {
 public:
  std::string Name;
  virtual void Fields(FieldVisitor&) {}
  // Rules the field types cannot say (digits only, a value that must parse, a chain that must stay
  // in its line). The data loader runs it once every asset of the load has its fields, so it may
  // look at other assets, and stops loading with the problem.
  virtual AssetProblem Check() const { return {}; }
};

class AssetDatabase {
 public:
  // Takes ownership; an asset of the same type and name replaces nothing: both stay, the first is
  // found first.
  static Asset* Add(std::unique_ptr<Asset> asset);
  static Asset* Find(const std::string& name, bool (*matches)(const Asset*));
  template <class T>
  static T* Find(const std::string& name) {
    return static_cast<T*>(Find(name, [](const Asset* a) { return dynamic_cast<const T*>(a) != nullptr; }));
  }
  static std::vector<Asset*> FindAll(const std::string& name);
  template <class T>
  static std::vector<T*> All() {
    std::vector<T*> out;
    for (auto& a : Storage())
      if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
    return out;
  }
  static void Clear();

 private:
  static std::vector<std::unique_ptr<Asset>>& Storage();
  static std::multimap<std::string, Asset*>& Index();
};

}  // namespace engine
