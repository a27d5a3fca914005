#pragma once
#include <string>
#include <string_view>

// A fuzz target: a function of any bytes that returns for every input. What it finds wrong (an
// exception that is not the expected error, a broken round trip, a bound not kept) ends the
// process through Fail, so libFuzzer records the input and the replay of the corpus stops on it.
namespace fuzz {

using Run = void (*)(std::string_view input);
using Init = void (*)();

struct Target {
  const char* name;
  Run run;
  Init init;  // once, before the first input; may be null
};

// Registers a target from a namespace-scope object of its file:
//   const fuzz::Registration registration{{"save_file", &Run, nullptr}};
struct Registration {
  explicit Registration(Target target);
};

const Target* Find(std::string_view name);
std::string Names();  // "a, b, c"

// Prints what went wrong and aborts.
[[noreturn]] void Fail(const std::string& what);

// The shipped assets folder (for targets that load the shipped content first).
std::string AssetsDir();

}  // namespace fuzz
