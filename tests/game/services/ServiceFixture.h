/*
 * Gives tests a real HTTP server on the loopback address, an address where connections fail, and a
 * fixture that resets engine, save and service state around a test. The server answers on its own
 * threads: its handler stores the request and sends the status and reply last set with Answer,
 * while the test reads copies, one mutex guarding both sides. The test meanwhile drives frames
 * with StepUntil until a condition holds, such as a request count. Settings start out at their
 * defaults, so a test that wants its service asked puts the address into ServiceConfig itself.
 */
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Platform.h"
#include "src/progress/SaveManager.h"
#include "src/services/ServiceConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace servicetest {

// A service on 127.0.0.1 at an ephemeral port that records what it is sent and answers with the
// status the test sets (200 by default).
class LocalService {
 public:
  // Holds copies of the values, since httplib's own request object is gone once the handler
  // returns.
  struct Request {
    std::string method, path, body;
    httplib::Headers headers;
  };

  LocalService() {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      requests_.push_back({req.method, req.path, req.body, req.headers});
      res.status = status_;
      res.set_content(reply_, "text/plain");
    };
    server_.Get(".*", record);
    server_.Post(".*", record);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The port is already known here, so Url is right before the loop runs. The constructor then
    // waits for the loop, so neither a request nor the destructor's stop can come too early.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalService() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Answer(int status, std::string reply = "{}") {
    std::lock_guard lock(mutex_);
    status_ = status;
    reply_ = std::move(reply);
  }
  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards requests_, status_ and reply_, which the handler touches on a server thread; mutable so
  // that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  int status_ = 200;
  std::string reply_ = "{}";
};

// An address where nobody listens: a port bound for a moment and let go.
inline std::string ClosedUrl(const std::string& path) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address asks for port 0, so the system picks a free one and getsockname reads back
  // which, in network byte order.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

// A data folder of the test's own, service settings with every address empty, the log captured.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::App::Reset();
    engine::Platform::SetDataDir(dir.String());
    SaveManager::Reset();
    SaveManager::SetDirectory(dir.String());
    SaveManager::LoadAsset();
    ServiceConfig::Set(ServiceSettings{});
  }
  void TearDown() override {
    engine::App::Reset();
    engine::Http::Shutdown();
    ServiceConfig::Reset();
    SaveManager::Reset();
    SaveManager::SetDirectory("");
    engine::Platform::SetDataDir("");
  }

  // Frames until `done` holds (real time between them, for replies to come), at most ten seconds.
  bool StepUntil(const std::function<bool()>& done) {
    // A steady clock, so a change of the system time can't stretch or cut the limit. The condition
    // is tested before the first frame: if it holds already, no frame runs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::App::Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::vector<std::string> Log() const {
    std::vector<std::string> out;
    for (const auto& l : log.Lines()) out.push_back(l.text);
    return out;
  }
  bool Logged(const std::string& part) const { return log.Has(part); }

  // Outlives TearDown, which points the platform and SaveManager away from the folder before it
  // goes.
  testsupport::TempDir dir{"polestrike_services"};
  testsupport::LogCapture log;
};

}  // namespace servicetest
