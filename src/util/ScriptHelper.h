#pragma once
#include <algorithm>
#include <concepts>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"

// Stateless helpers over the scene graph and over lists and dictionaries.
class ScriptHelper {
 public:
  // Showing and hiding. A child's own active flag is what these read and write.
  static void SetActive(engine::Node* tf, bool b);
  // The same for the node that carries a component (labels, images, buttons, renderers...).
  template <class C>
    requires std::derived_from<C, engine::Component>
  static void SetActive(C* c, bool b) {
    if (c) SetActive(c->GetNode(), b);
  }
  // Hides and shows again, so that disable-time and enable-time behaviour runs again.
  static void ReActive(engine::Node* tf);
  // Every child, except those named `except` (when not empty).
  static void CloseAll(engine::Node* tf, const std::string& except = "");
  static void OpenAll(engine::Node* tf, const std::string& except = "");
  static void Clear(engine::Node* tf, const std::string& except = "");  // at the end of the frame

  // Child lists: the first child is the template of the others.
  static void ShowChild(engine::Node* tf, int count, bool destroy = false);
  static void ShowChild(engine::Node* tf, engine::Node* child, int count, bool destroy = false);
  static engine::Node* AddChild(engine::Node* tf, const engine::Node* templ);
  static engine::Node* AddChild(engine::Node* tf, int index = 0);
  static engine::Node* GetChildLast(engine::Node* tf);
  static engine::Node* GetChildDisable(engine::Node* tf);
  static int GetChildActiveCount(engine::Node* tf);
  static engine::Node* GetChildActive(engine::Node* tf, int index);

  // Other scene-graph helpers.
  static void SetParent(engine::Node* obj, engine::Node* p, int size = 1);
  static engine::Node* GetLastParent(engine::Node* tf);
  static engine::Node* GetLastParentCycle(engine::Node* tf);
  static void SetLayer(engine::Node* tf, int layer);
  static void LookAtSmooth(engine::Node* tf, const engine::Node* target, float smooth);
  // Disables a layout fitter and enables it again one fixed step of real time later, so that
  // the layout is recomputed.
  static void Refresh(engine::Component* one);
  static std::string RemoveLast(const std::string& s);

  // Collections; equality is the element type's own.
  template <class T>
  static bool Contains(const std::vector<T>& all, const T& one) {
    return std::find(all.begin(), all.end(), one) != all.end();
  }
  template <class T>
  static void AddOnly(std::vector<T>& list, const T& one) {
    if (!Contains(list, one)) list.push_back(one);
  }
  template <class Map, class K, class V>
  static void AddOnly(Map& dic, const K& key, const V& value) {
    dic[key] = value;
  }
  template <class Map, class K>
  static void AddPlus(Map& dic, const K& key, int value) {
    if (value == 0) return;
    auto it = dic.find(key);
    if (it == dic.end())
      dic.emplace(key, value);
    else
      it->second += value;
  }
  template <class K>
  static void Add(std::map<K, int>& dic, const std::map<K, int>& dic2) {
    for (const auto& [k, v] : dic2) AddPlus(dic, k, v);
  }
  template <class K>
  static void Add(std::unordered_map<K, int>& dic, const std::unordered_map<K, int>& dic2) {
    for (const auto& [k, v] : dic2) AddPlus(dic, k, v);
  }
  template <class T>
  static void Add(std::vector<T>& list, const std::vector<T>& list2) {
    list.insert(list.end(), list2.begin(), list2.end());
  }
  template <class T>
  static void Remove(std::vector<T>& list, const std::vector<T>& list2) {
    for (const T& t : list2)
      if (auto it = std::find(list.begin(), list.end(), t); it != list.end()) list.erase(it);
  }
  // Puts t at `index`; the item that was there moves to the end (not an insertion).
  template <class T>
  static void AddAt(std::vector<T>& list, int index, const T& t) {
    list.push_back(t);
    std::swap(list[size_t(index)], list.back());
  }
  template <class T>
  static const T& GetLast(const std::vector<T>& list) {
    return list.back();
  }
  template <class T>
  static int SameCount(const std::vector<T>& list, const T& t) {
    return int(std::count(list.begin(), list.end(), t));
  }
  // A new list of the items in random order; the given list is left empty.
  template <class T>
  static std::vector<T> RandomSort(std::vector<T>& list) {
    std::vector<T> out;
    out.reserve(list.size());
    while (!list.empty()) {
      size_t i = size_t(engine::Random::Int(0, int(list.size()) - 1));
      out.push_back(std::move(list[i]));
      list.erase(list.begin() + std::ptrdiff_t(i));
    }
    return out;
  }
  template <class T>
  static const T& RandomGet(const std::vector<T>& list) {
    return list[size_t(engine::Random::Int(0, int(list.size()) - 1))];
  }
};
