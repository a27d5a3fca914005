/*
 * Checks how service settings are put together from a defaults file, an optional user file and the
 * environment, with the later source winning key by key. Load takes all three and either fills the
 * shared settings, read back through Get and SourceOf, or throws an engine::DataError. The tests
 * feed it a made-up environment and files in a temporary directory, so the machine's own variables
 * play no part. They also hold error messages and the printed description to a rule: secret values
 * do not appear in them.
 */
#include "src/services/ServiceConfig.h"
#include "engine/assets/DataError.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string DEFAULTS = std::string(POLESTRIKE_ASSETS_DIR) + "/config/services.json";

// The configuration is static and outlives a test, so it is reset on both sides. Otherwise values
// loaded by one test could pass for the result of another.
class ServiceConfigTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir{"polestrike_services"};
  std::map<std::string, std::string> env;

  void SetUp() override { ServiceConfig::Reset(); }
  void TearDown() override { ServiceConfig::Reset(); }
  ServiceConfig::Getenv Env() {
    // An unset name gives a null pointer and a name set to nothing gives an empty string. The
    // tests rely on that difference, since an empty value is an override of its own. The pointer
    // belongs to the map entry and holds until that entry changes.
    return [this](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
  }
  std::string User(const std::string& json) {
    fs::path p = dir / "services.json";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned. A second call overwrites the first file.
    std::ofstream(p) << json;
    return p.string();
  }
};

TEST_F(ServiceConfigTest, ShippedDefaultsPointAtTheLocalService) {
  // The user file named here does not exist, which must count as no overrides and not as an error.
  ServiceConfig::Load(DEFAULTS, (dir / "none.json").string(), Env());
  const ServiceSettings& s = ServiceConfig::Get();
  EXPECT_EQ(s.LB_URL, "http://127.0.0.1:8642/lb/");
  EXPECT_EQ(s.VERSION_URL, "http://127.0.0.1:8642");
  // 45 is 44 characters and the closing slash; the public codes are 24 characters and the slash,
  // which makes 25.
  EXPECT_EQ(s.LB_CLASSIC_PRIVATE.size(), 45u);
  EXPECT_EQ(s.LB_TIMED_PUBLIC.size(), 25u);
  EXPECT_NE(s.LB_CLASSIC_PRIVATE, s.LB_TIMED_PRIVATE);
  EXPECT_NE(s.LB_CLASSIC_PUBLIC, s.LB_TIMED_PUBLIC);
  for (const std::string& key : ServiceConfig::Keys()) EXPECT_EQ(ServiceConfig::SourceOf(key), "defaults");
}

TEST_F(ServiceConfigTest, UserFileThenEnvironmentOverride) {
  std::string user = User(R"({ "LB_URL": "https://board.example/lb/", "CRASH_APP_ID": "0123456789" })");
  // LB_URL is now set in all three places and the environment must win. CRASH_APP_ID is set in the
  // file but not in the environment, so there the file wins.
  env["POLESTRIKE_LB_URL"] = "https://env.example:9000/lb/";
  env["POLESTRIKE_LB_TIMED_PUBLIC"] = "aaaaaaaaaaaaaaaaaaaaaaaa/";
  ServiceConfig::Load(DEFAULTS, user, Env());
  const ServiceSettings& s = ServiceConfig::Get();
  EXPECT_EQ(s.LB_URL, "https://env.example:9000/lb/");
  EXPECT_EQ(ServiceConfig::SourceOf("LB_URL"), "POLESTRIKE_LB_URL");
  EXPECT_EQ(s.CRASH_APP_ID, "0123456789");
  EXPECT_EQ(ServiceConfig::SourceOf("CRASH_APP_ID"), user);
  EXPECT_EQ(s.LB_TIMED_PUBLIC, "aaaaaaaaaaaaaaaaaaaaaaaa/");
  EXPECT_EQ(ServiceConfig::SourceOf("VERSION_URL"), "defaults");
}

TEST_F(ServiceConfigTest, AStoreLinkMayBeEmptyAndTheMenuThenShowsNoButtonForIt) {
  env["POLESTRIKE_STORE_URL_OTHER"] = "";
  ServiceConfig::Load(DEFAULTS, "", Env());
  EXPECT_TRUE(ServiceConfig::Get().STORE_URL_OTHER.empty());
  EXPECT_FALSE(ServiceConfig::Get().STORE_URL_GAME.empty());
}

TEST_F(ServiceConfigTest, ValuesOutOfShapeAreRefusedWithoutShowingSecrets) {
  struct Case {
    const char* key;
    std::string value;
  };
  // Several values miss by one detail, so a looser check would let them in. The second public code
  // has 23 characters before the slash where 24 are wanted, and the private one with a plus has
  // the right length of 45.
  const Case cases[] = {
      {"LB_URL", "http://127.0.0.1:8642/board/"},
      {"LB_URL", "ftp://127.0.0.1/lb/"},
      {"LB_URL", "http://a b/lb/"},
      {"LB_CLASSIC_PRIVATE", "tooShortSecretValue/"},
      {"LB_CLASSIC_PRIVATE", std::string(44, 'a')},                    // no final "/"
      {"LB_TIMED_PRIVATE", std::string(43, 'a') + "+/"},               // '+' is not URL-safe
      {"LB_CLASSIC_PUBLIC", "0123456789ABCDEF01234567/"},              // uppercase
      {"LB_TIMED_PUBLIC", "0123456789abcdef0123456/"},
      {"VERSION_URL", "127.0.0.1:8642"},
      {"STORE_URL_GAME", "store.example/polestrike"},
      {"AD_APP_KEY", "secret-with-dash-0123456789abcde"},
      {"ANALYTICS_APP_ID", "0123456789abcdef0123456789abcdef"},
      {"CRASH_APP_ID", "0123456789a"},
      {"ANALYTICS_URL", "127.0.0.1:8642/analytics"},
      {"CRASH_URL", "ftp://127.0.0.1/crash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // One bad value at a time: a leftover from the pass before could be the one that is refused.
    env.clear();
    env[std::string("POLESTRIKE_") + c.key] = c.value;
    try {
      ServiceConfig::Load(DEFAULTS, "", Env());
      ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
      std::string msg = e.what();
      // The message has to name the source first and then the key, as in POLESTRIKE_LB_URL:
      // LB_URL.
      EXPECT_NE(msg.find(std::string("POLESTRIKE_") + c.key + ": " + c.key), std::string::npos) << msg;
      // An empty value is left out because find reports an empty string at position 0, so the
      // check for its absence could not succeed.
      if (ServiceConfig::IsSecret(c.key) && !c.value.empty()) {
        EXPECT_EQ(msg.find(c.value), std::string::npos) << msg;
      }
    }
    EXPECT_FALSE(ServiceConfig::IsLoaded());
  }
}

TEST_F(ServiceConfigTest, BrokenUserFiles) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The last two hold a secret ahead of the fault, so a message that quoted the text around it
  // would give the key away. The final one is well formed, but 1e400 is too large for a double,
  // whose limit is about 1.8e308.
  const Case cases[] = {
      {R"({ "LB_URLS": "http://x/lb/" })", "unknown key \"LB_URLS\""},
      {R"({ "LB_URL": 5 })", "LB_URL: expected a string"},
      {R"([ "LB_URL" ])", "expected an object"},
      {R"({ "AD_APP_KEY": "SuperSecretKey0123456789abcdefgh" )", "not valid JSON"},
      {R"({ "AD_APP_KEY": "SuperSecretKey0123456789abcdefgh", "n": 1e400 })", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string user = User(c.json);
    try {
      ServiceConfig::Load(DEFAULTS, user, Env());
      ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(user), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
      // The search is for the start of the key, so a message that cut the value short would be
      // caught too.
      EXPECT_EQ(msg.find("SuperSecret"), std::string::npos) << msg;
    }
  }
}

TEST_F(ServiceConfigTest, DescribeNeverShowsSecrets) {
  ServiceConfig::Load(DEFAULTS, "", Env());
  const ServiceSettings s = ServiceConfig::Get();
  const std::string text = ServiceConfig::Describe();
  // The defaults must hold a value for each of these, since an empty one would be found in any
  // text. Public codes and addresses are expected to appear in full.
  for (const std::string& secret : {s.LB_CLASSIC_PRIVATE, s.LB_TIMED_PRIVATE, s.AD_APP_KEY, s.ANALYTICS_APP_ID,
                                    s.CRASH_APP_ID})
    EXPECT_EQ(text.find(secret), std::string::npos);
  EXPECT_NE(text.find("LB_CLASSIC_PRIVATE = (set)"), std::string::npos) << text;
  EXPECT_NE(text.find(s.LB_CLASSIC_PUBLIC), std::string::npos);
  EXPECT_NE(text.find(s.LB_URL), std::string::npos);
}

TEST_F(ServiceConfigTest, TheDefaultsFileMustHoldEveryKey) {
  // The single entry is valid, so the refusal is about the missing keys. The user file's path is
  // passed in the place of the defaults.
  std::string partial = User(R"({ "LB_URL": "http://127.0.0.1:8642/lb/" })");
  EXPECT_THROW(ServiceConfig::Load(partial, "", Env()), engine::DataError);
}

TEST_F(ServiceConfigTest, AnEmptyAnalyticsOrCrashAddressSwitchesThatServiceOff) {
  env["POLESTRIKE_ANALYTICS_URL"] = "";
  env["POLESTRIKE_CRASH_URL"] = "";
  ServiceConfig::Load(DEFAULTS, "", Env());
  EXPECT_EQ(ServiceConfig::Get().ANALYTICS_URL, "");
  EXPECT_EQ(ServiceConfig::Get().CRASH_URL, "");
  // The two empty addresses above are still set and have just been accepted, so the refusal can
  // only come from this one.
  env["POLESTRIKE_VERSION_URL"] = "";
  EXPECT_THROW(ServiceConfig::Load(DEFAULTS, "", Env()), engine::DataError) << "the others need an address";
}

}  // namespace
