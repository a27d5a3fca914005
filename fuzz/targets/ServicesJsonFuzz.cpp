// The user's service settings file over the shipped defaults: it loads, or stops with a
// DataError that quotes no secret.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/assets/DataError.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzTarget.h"
#include "src/services/ServiceConfig.h"

namespace {

std::string& UserFile() {
  static std::string file;
  return file;
}

std::vector<std::string>& Secrets() {
  static std::vector<std::string> secrets;
  return secrets;
}

std::string Defaults() { return fuzz::AssetsDir() + "/config/services.json"; }

void Init() {
  engine::Log::SetMinimumLevel(engine::LogLevel::Error);
  UserFile() = (std::filesystem::temp_directory_path() / ("polestrike-fuzz-services-" + std::to_string(::getpid()) + ".json")).string();
  // The shipped secrets, to look for in every message.
  ServiceConfig::Load(Defaults(), "", nullptr);
  const ServiceSettings& s = ServiceConfig::Get();
  for (const std::string* v : {&s.LB_CLASSIC_PRIVATE, &s.LB_TIMED_PRIVATE, &s.AD_APP_KEY, &s.ANALYTICS_APP_ID, &s.CRASH_APP_ID})
    Secrets().push_back(v->substr(0, 10));
  ServiceConfig::Reset();
}

void Run(std::string_view input) {
  std::ofstream(UserFile(), std::ios::binary | std::ios::trunc).write(input.data(), std::streamsize(input.size()));
  try {
    ServiceConfig::Load(Defaults(), UserFile(), nullptr);
  } catch (const engine::DataError& e) {
    // The shipped defaults hold secrets; an error never shows one.
    const std::string what = e.what();
    for (const std::string& secret : Secrets())
      if (what.find(secret) != std::string::npos && input.find(secret) == std::string_view::npos)
        fuzz::Fail("a settings error quotes a secret: " + what);
  }
  ServiceConfig::Reset();
}

const fuzz::Registration registration{{"services_json", &Run, &Init}};

}  // namespace
