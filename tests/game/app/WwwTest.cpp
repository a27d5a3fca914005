/*
 * Starts a real HTTP server on a loopback port in its own thread and has a GameControl routine
 * request two addresses from it, while the test steps the engine until an outcome shows. A good
 * reply has to arrive in the callback, a failed one as a single log line. The log sink is swapped
 * for the length of the test to make that line visible.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/net/Http.h"
#include "src/core/GameControl.h"
#include "src/core/GameData.h"

namespace {

using namespace std::chrono_literals;

TEST(WwwTest, TheBodyGoesToTheCallbackOnSuccessAndToTheLogOnFailure) {
  httplib::Server server;
  server.Get("/pipe/board", [](const httplib::Request&, httplib::Response& r) { r.set_content("AI 1|P1|120", "text/plain"); });
  server.Get("/add/secret-code", [](const httplib::Request&, httplib::Response& r) {
    r.status = 503;
    r.set_content("board closed for the night", "text/plain");
  });
  // The system picks a free port, and binding before the thread starts makes the number known when
  // the base address is built.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  engine::App::Reset();
  std::vector<std::string> log;
  auto oldSink = engine::Log::SetSink([&](engine::LogLevel, std::string_view l) { log.emplace_back(l); });
  GameData::State = GameState::Test;  // a controller without the start-up
  auto* gc = engine::Node::Create("GameControl")->AddComponent<GameControl>();

  struct Case {
    const char* path;
    std::optional<std::string> body;  // what the callback receives; none: not called
  };
  for (const Case& c : {Case{"/pipe/board", "AI 1|P1|120"}, Case{"/add/secret-code", std::nullopt}}) {
    SCOPED_TRACE(c.path);
    log.clear();
    std::optional<std::string> got;
    gc->StartRoutine(gc->WWW(base + c.path, [&got](const std::string& body) { got = body; }));
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Waits for the outcome the case expects: the callback's body for the first, a log line for
    // the second. An outcome of the other kind does not end the wait, which then fails at the ten
    // second limit.
    while (c.body ? !got : log.empty()) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "no reply";
      engine::App::Step(1);
      std::this_thread::sleep_for(1ms);
    }
    // For the failing address both sides are empty, which shows that the callback did not run.
    EXPECT_EQ(got, c.body);
    if (!c.body) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_NE(log[0].find("board closed for the night"), std::string::npos) << log[0];
      EXPECT_NE(log[0].find("503"), std::string::npos) << log[0];
      EXPECT_EQ(log[0].find("secret-code"), std::string::npos) << "the address's path stays out of the log";
    }
  }
  engine::Http::Shutdown();
  engine::App::Reset();
  // The sink writes into the local vector, so the old one goes back before that vector ends, but
  // after the engine's reset, whose messages can still be collected.
  engine::Log::SetSink(oldSink);
  server.stop();
  thread.join();
}

}  // namespace
