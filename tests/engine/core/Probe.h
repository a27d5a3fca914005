#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

// A component that writes "<node>.<event>" for every lifecycle call it gets.
class Probe : public engine::Component {
 public:
  static inline std::vector<std::string> Calls;
  std::string label;

  static void Clear() { Calls.clear(); }
  // The calls of one kind only, in order ("Update" -> {"a", "b"}).
  static std::vector<std::string> Of(const std::string& event) {
    std::vector<std::string> out;
    for (auto& c : Calls) {
      auto dot = c.rfind('.');
      if (c.substr(dot + 1) == event) out.push_back(c.substr(0, dot));
    }
    return out;
  }

  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(const char* event) {
    std::string who = label.empty() ? (GetNode() ? GetNode()->Name() : std::string("?")) : label;
    Calls.push_back(who + "." + event);
  }
};
