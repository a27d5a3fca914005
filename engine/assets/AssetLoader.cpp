/*
 * Turns JSON into assets, prefab trees and scenes, and reports bad data through Fail with the
 * file, node path and field. Each load works in passes: objects are created, ValueReader fills
 * plain values and asset names, and for node trees RefReader then resolves paths between nodes and
 * components. Both readers are driven by the object's own Fields method, so one field list serves
 * both passes. Asset names are looked up in AssetDatabase during the first pass, so data files and
 * prefabs must be loaded before the trees that name them.
 */
#include "AssetLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/JsonReader.h"
#include "engine/core/ColorText.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Prefix for Path. It is the working directory until SetRoot is called.
std::string gRoot = ".";

// Built on first call, so a registration that runs during static initialisation finds the map
// ready.
std::map<std::string, AssetTypeRegistry::Factory>& AssetTypes() {
  static std::map<std::string, AssetTypeRegistry::Factory> m;
  return m;
}
std::map<std::string, std::string>& AssetTypeNames() {  // mangled type name -> registered name
  static std::map<std::string, std::string> m;
  return m;
}

using Kind = DataError::Kind;

// Marked noreturn so that readers which end in a failure, such as ReadColor and FindAsset, need no
// dummy return value.
[[noreturn]] void Fail(Kind kind, const std::string& where, const std::string& what) { ThrowDataError(kind, where, what); }

Json ReadJson(const std::string& path) { return JsonReader::ReadFile(path); }
const char* KindOf(const Json& j) { return JsonReader::KindOf(j); }
float ReadFloat(const Json& j, const std::string& where) { return JsonReader::Float(j, where); }
int ReadInt(const Json& j, const std::string& where) { return JsonReader::Int(j, where); }

// Accepts minCount to 3 numbers and fills a missing z with defaultZ. With a minCount of 2, [2, 3]
// becomes (2, 3, 0) for a position and (2, 3, 1) for a scale, where a z of 0 would flatten the
// node.
Vec3 ReadVec(const Json& j, const std::string& where, int minCount, float defaultZ) {
  if (!j.is_array() || int(j.size()) < minCount || j.size() > 3)
    Fail(Kind::WrongType, where, "expected an array of " + std::to_string(minCount) + (minCount < 3 ? " or 3" : "") + " numbers");
  Vec3 v{ReadFloat(j[0], where), ReadFloat(j[1], where), defaultZ};
  if (j.size() == 3) v.z = ReadFloat(j[2], where);
  return v;
}

// Array components are taken as written, with no range check, and alpha is 1 when only three are
// given.
Color ReadColor(const Json& j, const std::string& where) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    Color c;
    if (ParseHexColor(s, c)) return c;
    Fail(Kind::WrongType, where, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\", \"#RGB\" or \"#RGBA\", found \"" + s + "\"");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    Color c{ReadFloat(j[0], where), ReadFloat(j[1], where), ReadFloat(j[2], where), 1};
    if (j.size() == 4) c.a = ReadFloat(j[3], where);
    return c;
  }
  Fail(Kind::WrongType, where, std::string("expected a colour, found ") + KindOf(j));
}

// An empty array gives a curve without keys. Tangents left out keep the defaults of Keyframe.
AnimationCurve ReadCurve(const Json& j, const std::string& where) {
  if (!j.is_array()) Fail(Kind::WrongType, where, "expected a curve: an array of [time, value, inTangent, outTangent]");
  AnimationCurve c;
  for (auto& k : j) {
    if (!k.is_array() || k.size() < 2 || k.size() > 4) Fail(Kind::WrongType, where, "a curve key is [time, value(, inTangent, outTangent)]");
    Keyframe f;
    f.time = ReadFloat(k[0], where);
    f.value = ReadFloat(k[1], where);
    if (k.size() > 2) f.inTangent = ReadFloat(k[2], where);
    if (k.size() > 3) f.outTangent = ReadFloat(k[3], where);
    // Only a step back in time is refused; equal times pass. Keys at 0, 1, 1 load, while 0, 1, 0.5
    // fails at the third key.
    if (!c.keys.empty() && f.time < c.keys.back().time) Fail(Kind::Invalid, where, "curve keys must be in time order");
    c.keys.push_back(f);
  }
  return c;
}

// Assets of different types may share a name: the first one the slot accepts wins, and the lookup
// fails only when none of them fits.
Asset* FindAsset(const Json& j, const std::string& where, const std::function<bool(const Asset*)>& accepts,
                 const char* typeName) {
  if (!j.is_string()) Fail(Kind::WrongType, where, std::string("expected an asset name, found ") + KindOf(j));
  std::string name = j.get<std::string>();
  for (Asset* a : AssetDatabase::FindAll(name))
    if (accepts(a)) return a;
  Fail(Kind::BrokenReference, where, std::string("no ") + typeName + " named \"" + name + "\"");
}

// Gives a type name for error messages only. Registered names are tried first; NameOf answers an
// empty string for an unknown type, hence the tests of the first character.
std::string Demangled(const std::type_info& t) {
  // Names of registered components read better than mangled ones.
  const char* reg = ComponentRegistry::NameOf(t);
  if (*reg) return reg;
  reg = AssetTypeRegistry::NameOf(t);
  if (*reg) return reg;
  std::string n = t.name();
  // Strip the usual Itanium length prefixes for a readable hint.
  std::string out;
  // Each length prefix is read and its name skipped whole, so digits inside a name are not taken
  // for a length. "N6engine6PrefabE" yields "engine", then "Prefab", and the last one stays in
  // out.
  for (size_t i = 0; i < n.size();) {
    if (std::isdigit(static_cast<unsigned char>(n[i]))) {
      size_t len = 0;
      while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) len = len * 10 + size_t(n[i++] - '0');
      out = n.substr(i, len);  // the innermost name reads best
      i += len;
    } else {
      ++i;
    }
  }
  // A name without any length prefix, such as that of a built-in type, is returned as it is.
  return out.empty() ? n : out;
}

// Resolves node paths inside the file being built.
struct TreeScope {
  // When this is set, sceneRoots is ignored.
  Node* prefabRoot = nullptr;              // prefab files: "." is this node
  std::vector<Node*> sceneRoots;           // scene files: the first segment names a root
  // Returns null when nothing matches; the caller turns that into an error. In a prefab "./A/B" is
  // looked up as "A/B" below the root; in a scene "Main/UI" means "UI" below the root named
  // "Main".
  Node* Find(const std::string& path) const {
    if (prefabRoot) {
      if (path.empty() || path == ".") return prefabRoot;
      std::string p = path.rfind("./", 0) == 0 ? path.substr(2) : path;
      return prefabRoot->Find(p);
    }
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    // The first root with the name decides. A later root of the same name is not tried, even if
    // the rest of the path exists only there.
    for (Node* r : sceneRoots)
      if (r->Name() == first) return slash == std::string::npos ? r : r->Find(std::string_view(path).substr(slash + 1));
    return nullptr;
  }
};

// First pass: plain values and asset references. Node and component references are checked for
// shape only and resolved once the whole tree exists.
class ValueReader final : public FieldVisitor {
 public:
  // Keeps a reference to obj, so the JSON must outlive the reader.
  ValueReader(const Json& obj, std::string where, bool allowNodeRefs)
      : obj_(obj), where_(std::move(where)), allowNodeRefs_(allowNodeRefs) {}
  // Keys the object asked for, filled by Get. CheckUnknownKeys refuses the others after Fields has
  // run.
  std::set<std::string> used;

  // As in the other overloads, an absent key leaves the field untouched, so the value set by the
  // object's constructor is the default.
  void Visit(const char* n, bool& v) override {
    if (const Json* j = Get(n)) {
      v = JsonReader::Bool(*j, At(n));
    }
  }
  void Visit(const char* n, int& v) override {
    if (const Json* j = Get(n)) v = ReadInt(*j, At(n));
  }
  void Visit(const char* n, float& v) override {
    if (const Json* j = Get(n)) v = ReadFloat(*j, At(n));
  }
  void Visit(const char* n, std::string& v) override {
    if (const Json* j = Get(n)) {
      v = JsonReader::String(*j, At(n));
    }
  }
  void Visit(const char* n, Vec2& v) override {
    if (const Json* j = Get(n)) v = ReadVec(*j, At(n), 2, 0).XY();
  }
  // Two numbers are enough, but z then becomes 0 and does not keep the field's earlier value.
  void Visit(const char* n, Vec3& v) override {
    if (const Json* j = Get(n)) v = ReadVec(*j, At(n), 2, 0);
  }
  void Visit(const char* n, Color& v) override {
    if (const Json* j = Get(n)) v = ReadColor(*j, At(n));
  }
  void Visit(const char* n, AnimationCurve& v) override {
    if (const Json* j = Get(n)) v = ReadCurve(*j, At(n));
  }
  void Visit(const char* n, std::vector<int>& v) override { ReadList(n, v, [&](const Json& e) { return ReadInt(e, At(n)); }); }
  void Visit(const char* n, std::vector<float>& v) override {
    ReadList(n, v, [&](const Json& e) { return ReadFloat(e, At(n)); });
  }
  void Visit(const char* n, std::vector<std::string>& v) override {
    ReadList(n, v, [&](const Json& e) {
      if (!e.is_string()) Fail(Kind::WrongType, At(n), std::string("expected strings, found ") + KindOf(e));
      return e.get<std::string>();
    });
  }
  // Nothing is stored here, but the key must still be marked as used, or CheckUnknownKeys would
  // refuse it.
  void VisitNode(const char* n, Node*&) override { CheckRef(n, false); }
  void VisitNodes(const char* n, std::vector<Node*>&) override { CheckRef(n, true); }
  void VisitComponent(const char* n, ComponentSlot&) override { CheckRef(n, false); }
  void VisitComponents(const char* n, ComponentListSlot&) override { CheckRef(n, true); }
  // Resolved at once, so the named asset must already be in the database. An explicit null clears
  // the slot, whereas an absent key keeps it.
  void VisitAsset(const char* n, AssetSlot& slot) override {
    if (const Json* j = Get(n)) {
      if (j->is_null()) { slot.Set(nullptr); return; }
      slot.Set(FindAsset(*j, At(n), [&](const Asset* a) { return slot.Accepts(a); }, Demangled(slot.Type()).c_str()));
    }
  }
  void VisitAssets(const char* n, AssetListSlot& slot) override {
    if (const Json* j = Get(n)) {
      if (!j->is_array()) Fail(Kind::WrongType, At(n), std::string("expected an array of asset names, found ") + KindOf(*j));
      slot.Clear();
      for (auto& e : *j) {
        // A null keeps its place in the list, so the positions of the other entries still match
        // the file.
        if (e.is_null()) { slot.Push(nullptr); continue; }
        slot.Push(FindAsset(e, At(n), [&](const Asset* a) { return slot.Accepts(a); }, Demangled(slot.Type()).c_str()));
      }
    }
  }

 private:
  const Json* Get(const char* n) {
    auto it = obj_.find(n);
    if (it == obj_.end()) return nullptr;
    used.insert(n);
    return &*it;
  }
  std::string At(const char* n) const { return where_ + "." + n; }
  template <class T, class F>
  void ReadList(const char* n, std::vector<T>& v, F read) {
    if (const Json* j = Get(n)) {
      if (!j->is_array()) Fail(Kind::WrongType, At(n), std::string("expected an array, found ") + KindOf(*j));
      v.clear();
      for (auto& e : *j) v.push_back(read(e));
    }
  }
  // Checks the shape of a reference. RefReader relies on this: its NodeAt reads whatever is not
  // null as a string without testing it again.
  void CheckRef(const char* n, bool list) {
    const Json* j = Get(n);
    if (!j) return;
    // Tested before the value, so in a data asset even a null here is an error.
    if (!allowNodeRefs_) Fail(Kind::Invalid, At(n), "data assets cannot refer to scene nodes");
    auto okOne = [](const Json& e) { return e.is_null() || e.is_string(); };
    if (list) {
      if (!j->is_array()) Fail(Kind::WrongType, At(n), std::string("expected an array of node paths, found ") + KindOf(*j));
      for (auto& e : *j)
        if (!okOne(e)) Fail(Kind::WrongType, At(n), std::string("expected node paths, found ") + KindOf(e));
    } else if (!okOne(*j)) {
      Fail(Kind::WrongType, At(n), std::string("expected a node path, found ") + KindOf(*j));
    }
  }
  const Json& obj_;
  std::string where_;
  bool allowNodeRefs_;
};

// Whether `n` is `root` or lies under it.
bool Within(const Node* n, const Node* root) {
  // A node counts as within itself, and a null node is within nothing.
  for (; n; n = n->Parent())
    if (n == root) return true;
  return false;
}

// Second pass: node and component references, by path inside the file. A plain pointer field may
// point only into its holder's own subtree, which goes with the holder and is remapped when the
// holder is copied; anything else can be destroyed before the holder (or be left behind by a
// copy), so the field must be Weak.
class RefReader final : public FieldVisitor {
 public:
  // The holder is the node that carries the component being read. Scope and obj are held by
  // reference and must outlive the reader.
  RefReader(const Json& obj, std::string where, const TreeScope& scope, const Node* holder)
      : obj_(obj), where_(std::move(where)), scope_(scope), holder_(holder) {}
  // Plain values and assets were stored in the first pass, so these overloads do nothing when
  // Fields runs a second time.
  void Visit(const char*, bool&) override {}
  void Visit(const char*, int&) override {}
  void Visit(const char*, float&) override {}
  void Visit(const char*, std::string&) override {}
  void Visit(const char*, Vec2&) override {}
  void Visit(const char*, Vec3&) override {}
  void Visit(const char*, Color&) override {}
  void Visit(const char*, AnimationCurve&) override {}
  void Visit(const char*, std::vector<int>&) override {}
  void Visit(const char*, std::vector<float>&) override {}
  void Visit(const char*, std::vector<std::string>&) override {}
  void VisitAsset(const char*, AssetSlot&) override {}
  void VisitAssets(const char*, AssetListSlot&) override {}
  void VisitNode(const char* n, Node*& v) override {
    if (const Json* j = Get(n)) v = Held(NodeAt(*j, n), *j, n);
  }
  void VisitNodes(const char* n, std::vector<Node*>& v) override {
    if (const Json* j = Get(n)) {
      v.clear();
      for (auto& e : *j) v.push_back(Held(NodeAt(e, n), e, n));
    }
  }
  // No Held check here: a weak reference may point to any node the scope can find.
  void VisitWeakNode(const char* n, Node*& v) override {
    if (const Json* j = Get(n)) v = NodeAt(*j, n);
  }
  void VisitWeakNodes(const char* n, std::vector<Node*>& v) override {
    if (const Json* j = Get(n)) {
      v.clear();
      for (auto& e : *j) v.push_back(NodeAt(e, n));
    }
  }
  void VisitComponent(const char* n, ComponentSlot& slot) override {
    if (const Json* j = Get(n)) {
      Component* c = ComponentAt(*j, n, slot.Type(), [&](Component* c) { return slot.Accepts(c); });
      // Called only for its check; the returned node is not needed.
      if (c && !slot.HoldsWeak()) Held(c->GetNode(), *j, n);
      slot.Set(c);
    }
  }
  void VisitComponents(const char* n, ComponentListSlot& slot) override {
    if (const Json* j = Get(n)) {
      slot.Clear();
      for (auto& e : *j) {
        Component* c = ComponentAt(e, n, slot.Type(), [&](Component* c) { return slot.Accepts(c); });
        if (c && !slot.HoldsWeak()) Held(c->GetNode(), e, n);
        slot.Push(c);
      }
    }
  }

 private:
  // Does not record the key, since unknown fields were already refused in the first pass.
  const Json* Get(const char* n) {
    auto it = obj_.find(n);
    return it == obj_.end() ? nullptr : &*it;
  }
  // Null and the empty string both mean no reference. A prefab therefore names its own root with
  // ".", although TreeScope::Find would also take an empty path for it.
  Node* NodeAt(const Json& j, const char* n) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return nullptr;
    std::string path = j.get<std::string>();
    Node* node = scope_.Find(path);
    if (!node) Fail(Kind::BrokenReference, where_ + "." + n, "no node at path \"" + path + "\"");
    return node;
  }
  template <class Accept>
  Component* ComponentAt(const Json& j, const char* n, const std::type_info& type, Accept accepts) {
    Node* node = NodeAt(j, n);
    if (!node) return nullptr;
    // Takes the first component on the node that the slot accepts. When a node carries two that
    // fit, a path can reach only the first.
    for (auto& c : node->Components())
      if (accepts(c.get())) return c.get();
    Fail(Kind::BrokenReference, where_ + "." + n, "node \"" + j.get<std::string>() + "\" has no " + Demangled(type));
  }
  // Passes the target through, or fails if it lies outside the holder's subtree. For a holder at
  // "A/B", the targets "A/B" and "A/B/C" pass, while "A" and "A/D" are refused.
  Node* Held(Node* target, const Json& j, const char* n) const {
    if (target && holder_ && !Within(target, holder_))
      Fail(Kind::Invalid, where_ + "." + n,
           "\"" + j.get<std::string>() + "\" lies outside this object's own tree, so it can be destroyed "
           "first: the field must be a Weak reference");
    return target;
  }
  const Json& obj_;
  std::string where_;
  const TreeScope& scope_;
  const Node* holder_;
};

// One component waiting for the second pass. Both pointers are borrowed: the component belongs to
// the tree and the JSON to the parsed document, so both must live until ResolveRefs is done.
struct PendingRefs {
  Component* component;
  const Json* json;
  std::string where;
};

// Makes a misspelt key an error, where it would otherwise silently leave the default in place.
// Reserved holds keys that the loader itself reads, such as "type".
void CheckUnknownKeys(const Json& obj, const std::set<std::string>& used, const std::set<std::string>& reserved,
                      const std::string& where) {
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (!used.count(it.key()) && !reserved.count(it.key())) Fail(Kind::UnknownField, where, "unknown field \"" + it.key() + "\"");
}

struct TreeBuilder {
  std::string file;
  // Grows over every BuildNode call on this builder, so one ResolveRefs covers all the roots of a
  // scene.
  std::vector<PendingRefs> pending;

  // Builds a node and, by recursion, its children, all detached from any scene. References between
  // nodes are only queued, because their targets may come later in the file.
  std::unique_ptr<Node> BuildNode(const Json& j, const std::string& parentPath) {
    if (!j.is_object()) Fail(Kind::WrongType, file + ": " + parentPath, std::string("a node must be an object, found ") + KindOf(j));
    static const std::set<std::string> nodeKeys{"name", "active", "layer", "position", "rotation", "scale",
                                                "components", "children", "prefab"};
    if (j.contains("name") && !j["name"].is_string()) Fail(Kind::WrongType, file + ": " + parentPath, "\"name\" must be a string");
    std::string name = j.contains("name") ? j["name"].get<std::string>() : "";
    std::unique_ptr<Node> node;
    // The prefab is the starting point, and the keys below are applied on top of it. It must be
    // loaded already.
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) Fail(Kind::WrongType, file + ": " + parentPath, "\"prefab\" must be a prefab name");
      std::string pname = j["prefab"].get<std::string>();
      Prefab* p = AssetDatabase::Find<Prefab>(pname);
      if (!p) Fail(Kind::MissingPrefab, file + ": " + parentPath + (parentPath.empty() ? "" : "/") + (name.empty() ? pname : name),
                   "no prefab named \"" + pname + "\"");
      // Works on a copy, so many nodes can use one prefab and the overrides below do not reach the
      // prefab itself.
      node = Node::CloneDetached(p->root.get());
      // An instance without a name, or with an empty one, takes the name of the prefab's root.
      if (name.empty()) name = node->Name();
    } else {
      if (!j.contains("name")) Fail(Kind::MissingField, file + ": " + parentPath, "a node needs a \"name\"");
      node = Node::CreateDetached(name);
    }
    node->SetName(name);
    // Path and where serve the messages: a child "Bar" of "HUD" in hud.json is reported as
    // "hud.json: HUD/Bar".
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    std::string where = file + ": " + path;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!nodeKeys.count(it.key())) Fail(Kind::UnknownField, where, "unknown node field \"" + it.key() + "\"");
    // This and the following keys are optional. One left out keeps the node's present value, which
    // for a prefab instance is the prefab's own.
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) Fail(Kind::WrongType, where + ".active", "expected true or false");
      node->SetActive(j["active"].get<bool>());
    }
    if (j.contains("layer")) {
      int layer = ReadInt(j["layer"], where + ".layer");
      if (layer < 0 || layer > 31) Fail(Kind::OutOfRange, where + ".layer", "layer must be 0..31");
      node->SetLayer(layer);
    }
    if (j.contains("position")) node->SetLocalPosition(ReadVec(j["position"], where + ".position", 2, 0));
    if (j.contains("rotation")) {
      const Json& r = j["rotation"];
      // A single number is one rotation angle; an array is read as Euler angles and must hold
      // exactly three numbers.
      if (r.is_number()) node->SetLocalRotation(ReadFloat(r, where + ".rotation"));
      else node->SetLocalEuler(ReadVec(r, where + ".rotation", 3, 0));
    }
    if (j.contains("scale")) {
      const Json& s = j["scale"];
      // A single number scales all three axes alike: 2 becomes (2, 2, 2).
      if (s.is_number()) { float f = ReadFloat(s, where + ".scale"); node->SetLocalScale({f, f, f}); }
      else node->SetLocalScale(ReadVec(s, where + ".scale", 2, 1));
    }
    if (j.contains("components")) {
      const Json& comps = j["components"];
      if (!comps.is_array()) Fail(Kind::WrongType, where + ".components", "expected an array of components");
      for (auto& cj : comps) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          Fail(Kind::MissingField, where + ".components", "each component needs a \"type\"");
        std::string type = cj["type"].get<std::string>();
        // Each entry creates a new component. On a prefab instance it comes on top of the
        // components already there and does not change their fields.
        std::unique_ptr<Component> c = ComponentRegistry::Create(type);
        if (!c) Fail(Kind::UnknownType, where, "unknown component type \"" + type + "\"");
        std::string cwhere = where + ": " + type;
        if (cj.contains("enabled")) {
          if (!cj["enabled"].is_boolean()) Fail(Kind::WrongType, cwhere + ".enabled", "expected true or false");
          c->SetEnabled(cj["enabled"].get<bool>());
        }
        ValueReader reader(cj, cwhere, true);
        c->Fields(reader);
        CheckUnknownKeys(cj, reader.used, {"type", "enabled"}, cwhere);
        // Runs before ResolveRefs, so a component's Check can judge values and assets but not its
        // node and component references, which are still unset.
        if (AssetProblem p = c->Check()) Fail(Kind::Invalid, cwhere + "." + p.field, p.what);
        // Ownership moves to the node, so the raw pointer is kept for the second pass.
        Component* raw = node->AddComponent(std::move(c));
        pending.push_back({raw, &cj, cwhere});
      }
    }
    if (j.contains("children")) {
      const Json& ch = j["children"];
      if (!ch.is_array()) Fail(Kind::WrongType, where + ".children", "expected an array of nodes");
      // Children are added to those a prefab instance brought along.
      for (auto& cj : ch) node->AdoptDetached(BuildNode(cj, path));
    }
    return node;
  }

  // Call it once the whole tree, or every root of a scene, is built; otherwise a path to a later
  // node would be reported as broken.
  void ResolveRefs(const TreeScope& scope) {
    for (auto& p : pending) {
      RefReader refs(*p.json, p.where, scope, p.component->GetNode());
      p.component->Fields(refs);
    }
  }
};

// Lists the files directly in dir, without subfolders. The extension must be exactly ".json".
std::vector<std::string> JsonFilesIn(const std::string& dir) {
  std::vector<std::string> out;
  // With an error code is_directory does not throw, so a missing folder is reported as a DataError
  // like other bad data.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) Fail(Kind::Unreadable, dir, "folder not found");
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().string());
  // Directory iteration has no fixed order. Sorting makes the load order the same everywhere,
  // which matters to prefabs that use other prefabs.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Defined where Node is a complete type, as the owned root needs for its deletion.
Prefab::~Prefab() = default;

// Fills both directions: name to factory for loading, and type to name for messages. Adding a name
// again replaces its factory.
void AssetTypeRegistry::Add(const char* name, const std::type_info& type, Factory factory) {
  AssetTypes()[name] = factory;
  AssetTypeNames()[type.name()] = name;
}
// The returned text belongs to the map entry, so it stays valid until that type is registered
// again.
const char* AssetTypeRegistry::NameOf(const std::type_info& type) {
  auto it = AssetTypeNames().find(type.name());
  return it == AssetTypeNames().end() ? "" : it->second.c_str();
}
std::unique_ptr<Asset> AssetTypeRegistry::Create(const std::string& name) {
  auto it = AssetTypes().find(name);
  return it == AssetTypes().end() ? nullptr : it->second();
}
bool AssetTypeRegistry::Has(const std::string& name) { return AssetTypes().count(name) > 0; }

void AssetLoader::SetRoot(const std::string& assetsDir) { gRoot = assetsDir; }
const std::string& AssetLoader::Root() { return gRoot; }
std::string AssetLoader::Path(const std::string& relative) { return gRoot + "/" + relative; }

// Loads the folder as one batch, so its files may refer to each other in either direction,
// whatever their order.
void AssetLoader::LoadDataDir(const std::string& dir) { LoadDataFiles(JsonFilesIn(dir)); }

namespace {
// Data files already parsed, with the labels that name them in messages.
void LoadDataDocs(const std::vector<Json>& docs, const std::vector<std::string>& paths) {
  // An asset created but not yet filled. It owns nothing: the JSON pointer leads into docs, which
  // must stay unchanged until the last loop ends.
  struct Item {
    Asset* asset;
    const Json* json;
    std::string where;
  };
  std::vector<Item> items;
  // Create every asset first so that references by name resolve across files.
  for (size_t i = 0; i < docs.size(); ++i) {
    const Json& d = docs[i];
    const std::string& file = paths[i];
    if (!d.is_object() || !d.contains("type") || !d["type"].is_string())
      Fail(Kind::MissingField, file, "a data file needs a \"type\" naming its asset type");
    std::string type = d["type"].get<std::string>();
    if (!AssetTypeRegistry::Has(type)) Fail(Kind::UnknownType, file, "unknown asset type \"" + type + "\"");
    if (!d.contains("assets") || !d["assets"].is_array()) Fail(Kind::MissingField, file, "a data file needs an \"assets\" array");
    // Starts afresh for each file, so this test finds duplicates within one file only, not the
    // same name used in another.
    std::set<std::string> names;
    for (auto& a : d["assets"]) {
      if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || a["name"].get<std::string>().empty())
        Fail(Kind::MissingField, file, "every asset needs a non-empty \"name\"");
      std::string name = a["name"].get<std::string>();
      if (!names.insert(name).second) Fail(Kind::Invalid, file + ": " + name, "two assets share this name");
      std::unique_ptr<Asset> asset = AssetTypeRegistry::Create(type);
      asset->Name = name;
      // Added before its fields are read, so that two assets which name each other both resolve in
      // the next loop.
      items.push_back({AssetDatabase::Add(std::move(asset)), &a, file + ": " + name});
    }
  }
  for (auto& it : items) {
    ValueReader reader(*it.json, it.where, false);
    it.asset->Fields(reader);
    CheckUnknownKeys(*it.json, reader.used, {"name"}, it.where);
  }
  // A loop of its own, so that a Check which follows a reference meets an asset whose fields are
  // already filled.
  for (auto& it : items)
    if (AssetProblem p = it.asset->Check()) Fail(Kind::Invalid, it.where + "." + p.field, p.what);
}
}  // namespace

void AssetLoader::LoadDataFiles(const std::vector<std::string>& paths) {
  std::vector<Json> docs;
  docs.reserve(paths.size());
  // Every file is parsed before any asset is created, so a syntax error in the last file stops the
  // load before the database is touched.
  for (auto& p : paths) docs.push_back(ReadJson(p));
  LoadDataDocs(docs, paths);
}

// A batch of one document: its names must resolve within it or among assets loaded earlier.
void AssetLoader::LoadDataString(const std::string& json, const std::string& fileLabel) {
  LoadDataDocs({JsonReader::Parse(json, fileLabel)}, {fileLabel});
}

// Loads one prefab at a time in sorted order, so a prefab can use only those loaded before it.
// Enemy.json can use the prefab in Bullet.json, but not the other way round unless that one was
// loaded earlier.
void AssetLoader::LoadPrefabDir(const std::string& dir) {
  for (auto& p : JsonFilesIn(dir)) LoadPrefab(p);
}

Prefab* AssetLoader::LoadPrefab(const std::string& path) {
  Json j = ReadJson(path);
  TreeBuilder b{path, {}};
  std::unique_ptr<Node> root = b.BuildNode(j, "");
  TreeScope scope;
  scope.prefabRoot = root.get();
  b.ResolveRefs(scope);
  auto prefab = std::make_unique<Prefab>();
  // The prefab is found by its root node's name, not by its file name.
  prefab->Name = root->Name();
  prefab->root = std::move(root);
  // Entered last, once the tree is complete and its references are resolved, so a file that fails
  // leaves no half-built prefab behind.
  return static_cast<Prefab*>(AssetDatabase::Add(std::move(prefab)));
}

// Builds like LoadPrefab, with "." as the root, but enters nothing in the database: the caller
// owns the tree.
std::unique_ptr<Node> AssetLoader::BuildTreeFromString(const std::string& json, const std::string& fileLabel) {
  Json j = JsonReader::Parse(json, fileLabel);
  TreeBuilder b{fileLabel, {}};
  std::unique_ptr<Node> root = b.BuildNode(j, "");
  TreeScope scope;
  scope.prefabRoot = root.get();
  b.ResolveRefs(scope);
  return root;
}

namespace {
// Builds all the roots without touching a scene, which lets loading and validation share it. The
// "name" key is allowed but not used.
std::vector<std::unique_ptr<Node>> BuildSceneRoots(const Json& j, const std::string& path) {
  if (!j.is_object() || !j.contains("roots") || !j["roots"].is_array()) Fail(Kind::MissingField, path, "a scene needs a \"roots\" array");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "roots" && it.key() != "name") Fail(Kind::UnknownField, path, "unknown scene field \"" + it.key() + "\"");
  TreeBuilder b{path, {}};
  std::vector<std::unique_ptr<Node>> roots;
  TreeScope scope;
  for (auto& r : j["roots"]) {
    roots.push_back(b.BuildNode(r, ""));
    scope.sceneRoots.push_back(roots.back().get());
  }
  // After the loop, so a weak reference in the first root can point into the last one.
  b.ResolveRefs(scope);
  return roots;
}
}  // namespace

void AssetLoader::BuildScene(const std::string& path, Scene& scene) {
  // The whole file is built first. If it is bad, this throws before any root has reached the
  // scene.
  auto roots = BuildSceneRoots(ReadJson(path), path);
  LifecycleBatch batch;
  for (auto& r : roots) scene.AddRoot(std::move(r));
}

// Does the full build and drops the result, so the prefabs and assets the scene names must be
// loaded here too. Success is simply the absence of an exception.
void AssetLoader::ValidateScene(const std::string& path) { (void)BuildSceneRoots(ReadJson(path), path); }

void AssetLoader::ValidateSceneString(const std::string& json, const std::string& fileLabel) {
  (void)BuildSceneRoots(JsonReader::Parse(json, fileLabel), fileLabel);
}

// Returns the scene files in the order of the build list, so an index means the same scene in
// both. The files are not opened here, only when a scene is built.
std::vector<std::string> AssetLoader::LoadBuildList(const std::string& path) {
  Json j = ReadJson(path);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) Fail(Kind::MissingField, path, "expected { \"scenes\": [ ... ] }");
  std::vector<SceneManager::Entry> entries;
  std::vector<std::string> files;
  for (auto& s : j["scenes"]) {
    if (!s.is_string()) Fail(Kind::WrongType, path, "scene entries are file paths");
    // The root is joined now, so a later SetRoot does not affect these entries. With the root
    // "assets", "scenes/Menu.json" becomes "assets/scenes/Menu.json" and the scene is named
    // "Menu".
    std::string file = Path(s.get<std::string>());
    std::string name = fs::path(file).stem().string();
    // The lambda needs its own copy of the path: it runs long after this loop, and the local
    // string is moved away on the next line.
    entries.push_back({name, [file](Scene& scene) { AssetLoader::BuildScene(file, scene); }});
    files.push_back(std::move(file));
  }
  // Set only after every entry has passed, so a bad file leaves the previous build list in place.
  SceneManager::SetBuildList(std::move(entries));
  return files;
}

}  // namespace engine
