/*
 * Keeps play events in a numbered queue, in memory and on disk, and posts them one batch at a
 * time. The event methods go through Record, which numbers an event, queues it and adds it to the
 * file. Update, run by the frame hook, calls Send when no request is open and the retry time has
 * come; the reply then either removes the batch or leaves it queued for a longer wait. All of this
 * shares one State, and events reported before Start has succeeded are dropped.
 */
#include "src/services/Analytics.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "AppVersion.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Http.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Platform.h"
#include "src/progress/SaveManager.h"
#include "src/services/InstallId.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Event {
  std::int64_t seq = 0;
  std::string line;  // the event as sent, one JSON object
};

struct State {
  bool started = false;
  std::string appId, channel, url;
  std::string folder;
  Analytics::Profile profile;
  std::int64_t nextSeq = 1;
  std::deque<Event> queue;
  std::shared_ptr<engine::HttpRequest> inFlight;
  double nextTry = 0;  // unscaled time
  double retry = Analytics::FIRST_RETRY_SECONDS;
};

State& S() {
  static State s;
  return s;
}
const engine::RegisteredReset reset{&Analytics::Reset};

std::string QueuePath() { return S().folder + "/queue.jsonl"; }
std::string SeqPath() { return S().folder + "/seq"; }

// Replaces a file whole, so a crash leaves the old one or the new one.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    // The inner block ends the stream before the rename, so the buffered text is written out and
    // the file is closed by then.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!(out << text)) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

// The queue whole, and the next event number: once events leave the queue, the counter file is
// what keeps their numbers from being handed out again.
void WriteQueue() {
  State& s = S();
  // The counter goes first: if the run ends between the two writes, the old queue may be sent
  // again, but no number is given to two events.
  if (!WriteWhole(SeqPath(), std::to_string(s.nextSeq) + "\n"))
    engine::Log::Warning("analytics: cannot write the event counter in the data folder");
  std::string text;
  for (const Event& e : s.queue) text += e.line + "\n";
  if (!WriteWhole(QueuePath(), text)) engine::Log::Warning("analytics: cannot write the queue in the data folder");
}

void ReadQueue() {
  State& s = S();
  std::ifstream seqIn(SeqPath());
  long long seq = 0;
  if (seqIn >> seq && seq > 0) s.nextSeq = seq;
  std::ifstream in(QueuePath(), std::ios::binary);
  std::size_t bad = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // The false turns exceptions off, so a half-written last line comes back as discarded and is
    // just counted as damaged.
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("seq") || !j["seq"].is_number_integer() ||
        !j.contains("name") || !j["name"].is_string()) {
      ++bad;
      continue;
    }
    Event e{j["seq"].get<std::int64_t>(), j.dump()};
    // Record appends events without touching the counter file, so the queue can be ahead of it: a
    // counter of 8 and a last event 9 give 10 as the next number.
    s.nextSeq = std::max(s.nextSeq, e.seq + 1);
    s.queue.push_back(std::move(e));
  }
  if (bad) engine::Log::Warning("analytics: %zu damaged lines of the queue dropped", bad);
  while (s.queue.size() > Analytics::MAX_QUEUED) s.queue.pop_front();
}

bool Active() {
  State& s = S();
  return s.started && !s.url.empty() && Analytics::IsEnabled();
}

void Record(Json event) {
  State& s = S();
  if (!Active()) return;
  event["seq"] = s.nextSeq++;
  event["time"] = engine::Clock::UtcNow().SecondsSince1970();
  // Appended: the queue file itself keeps the number (a whole rewrite per event costs a flush).
  Event e{event["seq"].get<std::int64_t>(), event.dump()};
  s.queue.push_back(e);
  // An append cannot take the oldest event out of the file, so once the queue is full each new
  // event rewrites it whole.
  if (s.queue.size() > Analytics::MAX_QUEUED) {
    s.queue.pop_front();
    WriteQueue();
    return;
  }
  std::ofstream out(QueuePath(), std::ios::binary | std::ios::app);
  out << e.line << "\n";
}

// The first events of the queue that fit in one batch, and the batch's text.
std::string Batch(std::size_t& count) {
  State& s = S();
  auto str = [](const std::string& v) { return Json(v).dump(); };
  const std::string prefix = "{\"app\":" + str(s.appId) + ",\"install\":" + str(InstallId::Get()) +
                             ",\"version\":" + str(APP_VERSION) + ",\"channel\":" + str(s.channel) +
                             ",\"events\":[";
  std::string body = prefix;
  count = 0;
  for (const Event& e : s.queue) {
    if (count == Analytics::MAX_BATCH_EVENTS) break;
    // The 3 is for the comma and the closing "]}". With 65000 bytes so far, a line of 533 just
    // fits the limit of 65536, and one of 534 waits for the next batch.
    if (body.size() + e.line.size() + 3 > Analytics::MAX_BATCH_BYTES) break;
    if (count) body += ",";
    body += e.line;
    ++count;
  }
  return body + "]}";
}

// Needs a queue that is not empty, which Update checks: both paths below use its front.
void Send() {
  State& s = S();
  std::size_t count = 0;
  std::string body = Batch(count);
  if (count == 0) {
    // An event bigger than a batch can never be taken.
    s.queue.pop_front();
    WriteQueue();
    return;
  }
  const std::int64_t first = s.queue.front().seq, last = s.queue[count - 1].seq;
  engine::HttpOptions options;
  options.ConnectTimeout = 5;
  options.Timeout = 15;
  options.MaxBodyBytes = 4096;
  options.LogFailures = false;  // said once below, not at every retry
  s.inFlight = engine::Http::Post(
      s.url, std::move(body), {"Content-Type: application/json"}, options, [first, last](const engine::HttpRequest& r) {
        State& s = S();
        s.inFlight.reset();
        const int status = r.Status();
        const bool taken = r.Ok();
        const bool refused = status == 400 || status == 413;
        if (taken || refused) {
          // Removed by number, not by count, because Record may drop the front and append at the
          // back while the request is out. For a batch of 5 to 8 whose 5 has been dropped
          // meanwhile, 6 to 8 go and 9 stays.
          std::erase_if(s.queue, [&](const Event& e) { return e.seq >= first && e.seq <= last; });
          WriteQueue();
          if (refused) engine::Log::Warning("analytics: the service refused a batch (HTTP %d); it is dropped", status);
          s.retry = Analytics::FIRST_RETRY_SECONDS;
          s.nextTry = 0;
          return;
        }
        // The delay has its first value only at the first failure of a series, so a long time
        // offline logs one message.
        if (s.retry == Analytics::FIRST_RETRY_SECONDS)
          engine::Log::Info("analytics: %s; the events stay queued for later (%s)", r.ErrorText().c_str(),
                            r.Origin().c_str());
        // The wait uses the delay before it is doubled: 15, 30, 60, 120, 240, 480 and from then on
        // 900 seconds, the cap.
        s.nextTry = engine::Time::UnscaledTime + s.retry;
        s.retry = std::min(s.retry * 2, Analytics::MAX_RETRY_SECONDS);
      });
}

}  // namespace

void Analytics::Start(const std::string& appId, const std::string& channel, const std::string& url) {
  State& s = S();
  if (s.started) return;
  // The sender looks once a frame, late in it; the hook stays for the whole process.
  static const int hook = engine::App::AddHook(engine::FramePhase::LateUpdate, 100, [] { Analytics::Update(); });
  (void)hook;
  s.appId = appId;
  s.channel = channel;
  s.url = url;
  s.profile = Profile{};
  s.profile.accountId = InstallId::Get();
  s.profile.anonymous = true;
  try {
    s.folder = engine::Platform::DataDir() + "/analytics";
    fs::create_directories(s.folder);
  } catch (const std::exception& e) {
    engine::Log::Warning("analytics: no data folder (%s); switched off for this run", e.what());
    return;
  }
  // Set only once the folder exists, so after a failure above Active stays false and Record
  // ignores events. It must come before the Active test below.
  s.started = true;
  ReadQueue();
  if (!Active() && !s.queue.empty()) {
    // Switched off since: what was queued is not sent.
    s.queue.clear();
    WriteQueue();
  }
}

bool Analytics::IsStarted() { return S().started; }
Analytics::Profile& Analytics::GetProfile() { return S().profile; }

void Analytics::Count(int count, int level) { Record({{"name", "count"}, {"count", count}, {"level", level}}); }
void Analytics::MissionBegin(const std::string& mission) { Record({{"name", "level_begin"}, {"mode", mission}}); }
void Analytics::MissionComplete(const std::string& mission) {
  Record({{"name", "level_complete"}, {"mode", mission}});
}

bool Analytics::IsEnabled() {
  if (!SaveManager::Contain(SAVE_ENABLED)) return true;
  bool on = true;
  SaveManager::Load(SAVE_ENABLED, on);
  return on;
}

void Analytics::SetEnabled(bool on) {
  SaveManager::Save(SAVE_ENABLED, on);
  SaveManager::SaveAsset();
  State& s = S();
  // Before Start there is no queue in memory and no folder to write to; the saved setting is
  // enough, since Active reads it each time.
  if (on || !s.started) return;
  if (s.inFlight) s.inFlight->Cancel();
  s.inFlight.reset();
  s.queue.clear();
  WriteQueue();
}

void Analytics::Update() {
  State& s = S();
  // One request at a time keeps the batches from overlapping, as sent events stay in the queue
  // until the reply.
  if (!Active() || s.inFlight || s.queue.empty() || engine::Time::UnscaledTime < s.nextTry) return;
  Send();
}

std::size_t Analytics::QueuedCount() { return S().queue.size(); }

void Analytics::Reset() {
  State& s = S();
  // The request is cancelled while the state still holds it. Clearing started lets Start run again
  // and read the queue back from the files.
  if (s.inFlight) s.inFlight->Cancel();
  s = State{};
}
