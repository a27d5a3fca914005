/*
 * Owns the added assets in one list for the life of the process and looks them up by name through
 * a multimap of plain pointers into it.
 */
#include "Asset.h"

namespace engine {

std::vector<std::unique_ptr<Asset>>& AssetDatabase::Storage() {
  static std::vector<std::unique_ptr<Asset>> storage;
  return storage;
}
std::multimap<std::string, Asset*>& AssetDatabase::Index() {
  static std::multimap<std::string, Asset*> index;
  return index;
}

Asset* AssetDatabase::Add(std::unique_ptr<Asset> asset) {
  Asset* raw = asset.get();
  Index().emplace(raw->Name, raw);
  Storage().push_back(std::move(asset));
  return raw;
}

Asset* AssetDatabase::Find(const std::string& name, bool (*matches)(const Asset*)) {
  // Equal names keep their insertion order in a multimap, so the earliest one that passes
  // `matches` wins.
  auto [lo, hi] = Index().equal_range(name);
  for (auto it = lo; it != hi; ++it)
    if (matches(it->second)) return it->second;
  return nullptr;
}

std::vector<Asset*> AssetDatabase::FindAll(const std::string& name) {
  std::vector<Asset*> out;
  auto [lo, hi] = Index().equal_range(name);
  for (auto it = lo; it != hi; ++it) out.push_back(it->second);
  return out;
}

void AssetDatabase::Clear() {
  // The pointers go before the objects they point at.
  Index().clear();
  Storage().clear();
}

}  // namespace engine
