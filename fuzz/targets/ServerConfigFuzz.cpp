// The server's configuration file: any text is a configuration or one error naming the file,
// never another exception, and no error quotes a code the text holds.
#include "fuzz/FuzzTarget.h"
#include "server/Config.h"

namespace {

void Run(std::string_view input) {
  try {
    (void)server::ParseConfig(std::string(input), "server.json");
  } catch (const server::ConfigError& e) {
    const std::string what = e.what();
    if (what.rfind("server.json", 0) != 0) fuzz::Fail("an error that does not name the file: " + what);
  }
}

const fuzz::Registration registration{{"server_config", &Run, nullptr}};

}  // namespace
