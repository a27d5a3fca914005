#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// Data that does not check out — data files, prefabs, scenes, atlases, the physics, sound and
// service settings — stops loading with one of these: one message naming the file, the path
// inside it and the field, never a crash later in play. Code that must tell errors apart tests
// the kind, never the message's text.
class DataError : public std::runtime_error {
 public:
  enum class Kind {
    Unreadable,       // the file or folder cannot be opened or read
    Syntax,           // not valid JSON (a number beyond the range of doubles included)
    WrongType,        // a value of another type than the field takes
    OutOfRange,       // a number, size or index outside what the field takes
    UnknownField,     // a key the type does not have
    MissingField,     // a key the type needs
    UnknownType,      // a component or asset type nobody registered
    MissingPrefab,    // a prefab named but not loaded (yet)
    BrokenReference,  // a node, component, asset or file named but not found
    Invalid,          // a rule of the type broken (a duplicate name, keys out of order...)
  };

  DataError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Throws DataError(kind, where + ": " + what).
[[noreturn]] void ThrowDataError(DataError::Kind kind, const std::string& where, const std::string& what);

}  // namespace engine
