/*
 * Posts the crash reports found on disk one at a time and arms the handler that writes new ones.
 * Init installs the handler, trims the folder and fills the queue. SendNext then posts the front
 * entry, and the request's callback settles that report and calls SendNext again, so the chain
 * drives itself until the queue is empty or the service cannot be reached. Everything shared sits
 * in one static State, where a non-null inFlight means a chain is running.
 */
#include "src/services/CrashReporter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "AppVersion.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Platform.h"
#include "src/services/InstallId.h"

namespace fs = std::filesystem;

namespace {

struct State {
  std::string appId, url;
  std::vector<std::string> queue;  // reports still to send this start
  std::shared_ptr<engine::HttpRequest> inFlight;
};

State& S() {
  static State s;
  return s;
}
const engine::RegisteredReset reset{&CrashReporter::Reset};

void Remove(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void SendNext() {
  State& s = S();
  // The loop only skips reports that cannot go; the first one that can is posted and ends the
  // call, and its callback takes the chain further.
  while (!s.queue.empty()) {
    const std::string path = s.queue.front();
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // The size cannot be read, for instance because the file has gone since it was listed: it only
    // leaves the queue.
    if (ec) {
      s.queue.erase(s.queue.begin());
      continue;
    }
    if (size > CrashReporter::MAX_REPORT_BYTES) {
      engine::Log::Warning("crash report %s is too big to send; removed", fs::path(path).filename().c_str());
      Remove(path);
      s.queue.erase(s.queue.begin());
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream body;
    body << in.rdbuf();
    engine::HttpOptions options;
    options.ConnectTimeout = 5;
    options.Timeout = 20;
    options.MaxBodyBytes = 4096;
    options.MaxUploadBytes = CrashReporter::MAX_REPORT_BYTES;
    options.LogFailures = false;  // said below, without the headers (they hold the app id)
    // The callback outlives this call, so it holds its own copy of the path.
    s.inFlight = engine::Http::Post(
        s.url, body.str(), {"Content-Type: text/plain; charset=utf-8", "X-Crash-App: " + s.appId}, options,
        [path](const engine::HttpRequest& r) {
          State& s = S();
          s.inFlight.reset();
          const int status = r.Status();
          const std::string name = fs::path(path).filename().string();
          if (r.Ok()) {
            engine::Log::Info("crash report %s sent", name.c_str());
            Remove(path);
          } else if (status == 400 || status == 403 || status == 413) {
            engine::Log::Warning("the crash service refused report %s (HTTP %d); removed", name.c_str(), status);
            Remove(path);
          } else {
            engine::Log::Info("crash report %s kept for the next start: %s", name.c_str(), r.ErrorText().c_str());
            s.queue.clear();  // the service is away: the others wait too
            return;
          }
          // The front is still this report: nothing else takes from the queue while a post is out.
          s.queue.erase(s.queue.begin());
          SendNext();
        });
    return;
  }
}

}  // namespace

std::string CrashReporter::Folder() { return engine::Platform::DataDir() + "/crash"; }

std::vector<std::string> CrashReporter::Pending() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Folder(), ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name.rfind("crash-", 0) == 0 && e.path().extension() == ".txt")
      files.push_back(e.path().string());
  }
  // crash-<unix time>-<pid>.txt: by time, then pid.
  auto key = [](const std::string& p) {
    // Skips "crash-": crash-1700000000-42 leaves "1700000000-42", so the key is (1700000000, 42).
    // Compared as numbers, pid 9 comes before pid 10.
    const std::string n = fs::path(p).stem().string().substr(6);
    const auto dash = n.find('-');
    long long t = 0, pid = 0;
    // A name without a number keeps time 0, so it sorts as the oldest and is the first to go when
    // Init trims.
    try {
      t = std::stoll(n.substr(0, dash));
      pid = dash == std::string::npos ? 0 : std::stoll(n.substr(dash + 1));
    } catch (const std::exception&) {
    }
    return std::pair(t, pid);
  };
  std::sort(files.begin(), files.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  return files;
}

void CrashReporter::Init(const std::string& appId, const std::string& url) {
  State& s = S();
  std::string folder;
  try {
    folder = Folder();
    fs::create_directories(folder);
  } catch (const std::exception& e) {
    engine::Log::Warning("crash reports: no data folder (%s); off for this run", e.what());
    return;
  }
  const std::string keys = std::string("version: ") + APP_VERSION + "\ninstall: " + InstallId::Get() + "\n";
  if (!engine::CrashHandler::Install(folder, keys)) engine::Log::Warning("crash reports: the data folder's path is too long");

  if (s.inFlight) return;  // started again in the same process: the sending goes on
  s.appId = appId;
  s.url = url;
  std::vector<std::string> pending = Pending();
  // A crash at every start must not fill the disk: the newest few stay.
  while (pending.size() > MAX_KEPT) {
    // The list is oldest first: of 13 reports the first three are removed.
    Remove(pending.front());
    pending.erase(pending.begin());
  }
  // Checked after the trimming, so the limit also holds where nothing is sent.
  if (url.empty()) return;
  s.queue = std::move(pending);
  SendNext();
}

bool CrashReporter::IsSending() { return S().inFlight != nullptr; }

void CrashReporter::Reset() {
  State& s = S();
  // Cancelled first, because the next line drops the reference to the request.
  if (s.inFlight) s.inFlight->Cancel();
  s = State{};
}
