// The outside services in the built program: offers paid by video under each scripted advert
// service, the house advert on screen, a crash report left by a killed run and sent by the next
// start, analytics kept offline and sent by a later start.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program; Start reads the inherited environment through it.
extern char** environ;

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as an empty string, so a caller cannot tell missing from
// empty. Binary mode keeps the bytes as written, for exact comparisons.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A local service on an ephemeral port: records every request, answers with the status set.
class LocalService {
 public:
  struct Request {
    std::string path, body;
    httplib::Headers headers;
  };
  // Binding comes first, so the port is known before the thread starts. The constructor returns
  // only once the server runs, so a test never hands out the Url of a server still starting and
  // the destructor has a running one to stop.
  LocalService() {
    // Runs on the server's own threads, hence the lock around both the list and the status. A
    // request is recorded before it is answered, so one refused with 503 counts in Requests() too.
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      requests_.push_back({req.path, req.body, req.headers});
      res.status = status_;
      res.set_content(status_ == 200 ? R"({"id": 1, "accepted": 1, "duplicates": 0})" : "busy", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // stop() makes listen_after_bind return, which lets the join finish. Without the join,
  // destroying the still joinable thread would end the test program.
  ~LocalService() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Answer(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  // Returns a copy made under the lock, so a test can walk through it while more requests come in.
  std::vector<Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
  int status_ = 200;
};

// The system picks the port number. The probe never gets to listen_after_bind, so it answers no
// request itself.
std::string ClosedUrl() {
  httplib::Server probe;
  const int port = probe.bind_to_any_port("127.0.0.1");
  probe.stop();
  return "http://127.0.0.1:" + std::to_string(port);
}

// How a run ended and what it printed. A normal exit sets exitCode and leaves signal at 0; a death
// by signal sets signal and leaves exitCode at -1. The results stay null when no results line was
// printed.
struct Outcome {
  int exitCode = -1;
  int signal = 0;
  std::vector<Json> dumps;
  Json results;
  std::string err;
};

// Runs the program on one data folder per test, so a later start finds what an earlier one left.
// The tag given to Start names the output files, and Wait and Err need the same tag to find them.
class ServicesE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Save writes into this folder, and an ofstream creates no directories.
    fs::create_directories(dir / "data");
    // Nothing of a run reaches a service the test did not start.
    env = {{"SDL_AUDIODRIVER", "dummy"},
           {"XDG_CACHE_HOME", (dir / "cache").string()},
           {"XDG_CONFIG_HOME", (dir / "config").string()},
           {"POLESTRIKE_VERSION_URL", ClosedUrl()},
           {"POLESTRIKE_LB_URL", ClosedUrl() + "/lb/"},
           {"POLESTRIKE_ANALYTICS_URL", ""},
           {"POLESTRIKE_CRASH_URL", ""}};
  }

  // Replaces the whole save. The temporary stream closes at the end of the statement, so the file
  // is complete before a Start that follows.
  void Save(const std::string& text) { std::ofstream(dir / "data" / "save.sav") << text; }
  // The counter gives each script its own file, script1.txt first, so a second one in the same
  // test does not overwrite it.
  fs::path Script(const std::string& text) {
    const fs::path p = dir / ("script" + std::to_string(++scripts) + ".txt");
    std::ofstream(p) << text;
    return p;
  }

  // Starts the program; its output goes to files in the test's folder.
  pid_t Start(std::vector<std::string> args, const std::string& tag) {
    // The common arguments go in front: {"--frames", "300"} becomes --headless --data-dir
    // <dir>/data --frames 300.
    args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string()});
    // No core file from the crash test.
    std::vector<std::string> argv = {"/bin/sh", "-c",
                                     "ulimit -c 0; exec \"$0\" \"$@\" >\"$OUT\" 2>\"$ERR\"", POLESTRIKE_BINARY};
    // After -c and its command, sh takes the next word as $0 and the rest as $@, so the arguments
    // need no quoting. The exec replaces the shell with the game under the same pid, so a signal
    // sent to that pid hits the game and its exit status is what Wait sees.
    argv.insert(argv.end(), args.begin(), args.end());
    // Keyed by name, so each variable reaches the program once and the last assignment wins:
    // inherited first, then env, then OUT and ERR.
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      all[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
    }
    // An empty value is passed on as set but empty, which is not the same as leaving the inherited
    // one in place.
    for (auto& [k, v] : env) all[k] = v;
    all["OUT"] = (dir / (tag + ".out")).string();
    all["ERR"] = (dir / (tag + ".err")).string();
    std::vector<std::string> envText;
    for (auto& [k, v] : all) envText.push_back(k + "=" + v);
    // These pointers lead into the strings of argv and envText, so neither vector may change
    // between here and the spawn. Both lists must end in a null pointer.
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : envText) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, cargv.data(), cenv.data()) != 0) return -1;
    return pid;
  }
  // Blocks until the process has ended and only then reads its files, so the output is complete.
  Outcome Wait(pid_t pid, const std::string& tag) {
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.err = ReadFile(dir / (tag + ".err"));
    std::istringstream lines(ReadFile(dir / (tag + ".out")));
    for (std::string l; std::getline(lines, l);) {
      // Parsing without exceptions turns a line that is not JSON into a discarded value, which
      // fails both tests below and is skipped. A line cut short by a kill does no harm.
      Json j = Json::parse(l, nullptr, false);
      if (j.contains("results")) r.results = j["results"];
      else if (j.is_object()) r.dumps.push_back(j);
    }
    return r;
  }
  Outcome Game(std::vector<std::string> args, const std::string& tag = "run") { return Wait(Start(std::move(args), tag), tag); }
  // A run that goes on until `done` holds (at most a minute), then is stopped as a player closing
  // the window mid-request would: what was not finished is left for the next start.
  bool RunUntil(const std::string& tag, const std::function<bool()>& done) {
    const pid_t pid = Start({"--frames", "100000000"}, tag);
    const auto end = std::chrono::steady_clock::now() + 60s;
    // Keeps the last answer of done(), taken while the program was still running; asking again
    // after the kill could give another.
    bool held = false;
    while (!(held = done()) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    // SIGKILL cannot be caught, so no shutdown code and no crash handler runs, and the stop itself
    // leaves no crash report.
    kill(pid, SIGKILL);
    Wait(pid, tag);
    return held;
  }
  // Can be read while the program runs, which is how RunUntil conditions watch the log.
  std::string Err(const std::string& tag) const { return ReadFile(dir / (tag + ".err")); }

  // The pointer leads into the dump and is valid only as long as the dump is. It is null when no
  // dialog is up or the dialog has no button of that name.
  static const Json* Button(const Json& dump, const std::string& name) {
    if (dump["popup"].is_null()) return nullptr;
    for (const Json& b : dump["popup"]["buttons"])
      if (b["name"] == name) return &b;
    return nullptr;
  }

  testsupport::TempDir dir{"polestrike_e2e_services"};
  // Laid over the inherited environment at each Start; a change made by a test counts from the
  // next start on.
  std::map<std::string, std::string> env;
  int scripts = 0;
};

// Into a Timed run, past the support offer, to the revive offer at the end of the clock.
const std::string TO_REVIVE = R"(wait 1
click Popups/TipPop/Popup/Buttons/Back
wait 62
dump
)";
// The support offer and the revive offer share this path, so the click takes the video of
// whichever is up.
constexpr const char* FREE = "click Popups/TipPop/Popup/Buttons/Free\n";

TEST_F(ServicesE2eTest, AReviveInTimedPaidByAVideo) {
  Outcome r = Game({"--mode", "timed", "--ads", "ready", "--seed", "4", "--script",
                Script(TO_REVIVE + FREE + "frames 1\ndump\nframes 1\ndump\nwait 0.5\ndump\n").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 4u);
  const Json& offer = r.dumps[0];
  ASSERT_FALSE(offer["popup"].is_null()) << offer;
  EXPECT_EQ(offer["popup"]["title"], "Hold on!");
  ASSERT_NE(Button(offer, "Free"), nullptr);
  EXPECT_TRUE((*Button(offer, "Free"))["interactable"].get<bool>());
  EXPECT_LE(offer["lastTime"].get<double>(), 0);
  // The click comes between frames; the service reports at once from its thread, and the reward
  // is paid in the next frame.
  const Json& revived = r.dumps[1];
  EXPECT_EQ(revived["frame"].get<int>(), offer["frame"].get<int>() + 1);
  EXPECT_EQ(revived["lastTime"], 30.0);
  EXPECT_TRUE(revived["popup"].is_null()) << "the dialog closed";
  EXPECT_EQ(revived["states"], Json::array()) << "the shine of the video is gone";
  // One frame later the clock still reads 30: the countdown holds it.
  EXPECT_EQ(r.dumps[2]["lastTime"], 30.0);
  EXPECT_TRUE(r.dumps[3]["paused"].get<bool>()) << "the resume countdown";
  EXPECT_FALSE(r.results["over"].get<bool>());
}

// No save is written, so the player has no diamonds; a balance still at 0 after the helper arrives
// shows that the video paid for it.
TEST_F(ServicesE2eTest, TheSupportOfferPaysAHelperByVideo) {
  Outcome r = Game({"--mode", "timed", "--ads", "ready", "--seed", "4", "--script",
                    Script("wait 1\ndump\n" + std::string(FREE) + "frames 1\ndump\nwait 4\ndump\n").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_EQ(r.dumps[0]["popup"]["title"], "Need a hand?") << "offered with no diamonds, as a video is ready";
  EXPECT_EQ(r.dumps[0]["states"], Json::array());
  EXPECT_TRUE(r.dumps[1]["popup"].is_null());
  EXPECT_EQ(r.dumps[1]["states"].size(), 1u) << "a helper, paid by the video";
  EXPECT_EQ(r.dumps[1]["diamonds"], 0);
  EXPECT_TRUE(r.dumps[2]["begun"].get<bool>());
  EXPECT_FALSE(r.dumps[2]["paused"].get<bool>()) << "the level runs after the resume countdown";
}

// With 100 diamonds the Cost button is usable, which shows that the missing video disables Free
// alone and not the whole dialog.
TEST_F(ServicesE2eTest, WithNoVideoTheOfferShowsItsVideoButtonDisabled) {
  Save("SET_L,0\nDIAMOND,100\n");
  Outcome r = Game({"--mode", "timed", "--ads", "none", "--seed", "4", "--script", Script(TO_REVIVE).string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  const Json& offer = r.dumps[0];
  ASSERT_FALSE(offer["popup"].is_null()) << offer;
  EXPECT_EQ(offer["popup"]["title"], "Hold on!");
  ASSERT_NE(Button(offer, "Free"), nullptr);
  EXPECT_FALSE((*Button(offer, "Free"))["interactable"].get<bool>());
  EXPECT_TRUE((*Button(offer, "Cost"))["interactable"].get<bool>());
  EXPECT_FALSE(offer["ad"]["ready"].get<bool>());
}

TEST_F(ServicesE2eTest, AVideoClosedEarlyGivesNoReviveAndTheBackButtonStillEndsTheRun) {
  Outcome r = Game({"--mode", "timed", "--ads", "close", "--seed", "4", "--script",
                Script(TO_REVIVE + FREE + "wait 0.5\ndump\nclick Popups/TipPop/Popup/Buttons/Back\nwait 4\ndump\n")
                    .string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  const Json& after = r.dumps[1];
  EXPECT_FALSE(after["popup"].is_null()) << "the offer is still up, usable";
  EXPECT_LE(after["lastTime"].get<double>(), 0) << "no revive";
  EXPECT_TRUE(r.results["over"].get<bool>()) << "the back button ended the run";
  // Searches the view list as text, so any view with Result in its name matches.
  EXPECT_NE(r.dumps[2]["views"].dump().find("Result"), std::string::npos) << r.dumps[2];
}

TEST_F(ServicesE2eTest, AVideoClosedEarlyLeavesTheRunStandingStillWithoutShineAndDiamondsStillRevive) {
  // The run goes on while the video plays, the player shining; a video closed before its end
  // takes both back, however often it is tried, and the offer's other buttons still work.
  Save("SET_L,0\nDIAMOND,100\n");
  Outcome r = Game({"--mode", "timed", "--ads", "close", "--seed", "4", "--script",
                    Script(TO_REVIVE + FREE + "wait 0.5\ndump\nwait 3\ndump\n" + FREE +
                           "wait 0.5\ndump\nclick Popups/TipPop/Popup/Buttons/Cost\nwait 0.5\ndump\n")
                        .string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 5u);
  // Dump 0 is the offer; 1 and 2 follow the first closed video, three seconds apart; 3 follows the
  // second video and 4 the purchase.
  for (int i : {1, 2, 3}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(r.dumps[i]["popup"].is_null()) << "the offer is still up";
    EXPECT_EQ(r.dumps[i]["states"], Json::array()) << "no shine once the video is closed";
  }
  EXPECT_EQ(r.dumps[2]["time"], r.dumps[1]["time"]) << "the field stands still behind the offer";
  EXPECT_EQ(r.dumps[2]["enemies"], r.dumps[1]["enemies"]);
  EXPECT_EQ(r.dumps[4]["lastTime"], 30.0) << "revived by the diamonds";
  // 100 less one price of 50: the two videos closed early cost nothing.
  EXPECT_EQ(r.dumps[4]["diamonds"], 50);
  EXPECT_EQ(r.dumps[4]["states"], Json::array()) << "no shine left for the rest of the run";
}

TEST_F(ServicesE2eTest, ARewardReportedLaterFromTheServicesThreadArrivesInALaterFrame) {
  Outcome r = Game({"--mode", "timed", "--ads", "delay:2", "--seed", "4", "--script",
                Script(TO_REVIVE + FREE + "frames 1\ndump\nwait 1.5\ndump\nwait 1\ndump\n").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 4u);
  // Dumps 1 and 2 fall one frame and about 1.5 s after the click, before the delay of 2 is over;
  // dump 3 comes at about 2.5 s, after it.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(r.dumps[i]["ad"]["showing"].get<bool>());
    EXPECT_LE(r.dumps[i]["lastTime"].get<double>(), 0);
  }
  EXPECT_EQ(r.dumps[3]["lastTime"], 30.0);
  EXPECT_TRUE(r.dumps[3]["popup"].is_null());
  EXPECT_FALSE(r.dumps[3]["ad"]["showing"].get<bool>());
}

TEST_F(ServicesE2eTest, TheHouseAdvertPlaysFullScreenAndPaysAtItsEnd) {
  // A full path, because Start sets no working directory and a bare name would land in the one the
  // tests run in.
  const fs::path shot = dir / "house.png";
  Outcome r = Game({"--mode", "timed", "--ads", "house", "--seed", "4", "--size", "1080x1920", "--script",
                Script("wait 62\ndump\n" + std::string(FREE) + "wait 4\ndump\nscreenshot " + shot.string() +
                       "\nwait 15\ndump\n").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_TRUE((*Button(r.dumps[0], "Free"))["interactable"].get<bool>()) << "loaded during the run";
  const Json& playing = r.dumps[1];
  EXPECT_NE(playing["views"].dump().find("HouseAdVideo"), std::string::npos) << playing;
  EXPECT_TRUE(playing["ad"]["showing"].get<bool>());
  EXPECT_EQ(playing["runTime"], r.dumps[0]["runTime"]) << "the run stands still behind it";
  EXPECT_TRUE(fs::exists(shot));
  // Not compared with 30 exactly: the script waits well past the end of the video, and the clock
  // may be running again by then.
  EXPECT_EQ(r.dumps[2]["lastTime"].get<double>() > 0, true) << "revived once the video closed";
  EXPECT_EQ(r.dumps[2]["views"].dump().find("HouseAdVideo"), std::string::npos);
}

TEST_F(ServicesE2eTest, AKilledRunLeavesACrashReportThatTheNextStartSends) {
  Save("SET_L,0\nDIAMOND,120\n");
  LocalService service;
  env["POLESTRIKE_CRASH_URL"] = service.Url("/crash");
  env["POLESTRIKE_CRASH_APP_ID"] = "0123456789";

  // A long run, killed once the reporter is armed.
  const pid_t pid = Start({"--frames", "100000000"}, "crash");
  // The crash folder appearing is the sign that the reporter is being set up; the short sleep
  // after the loop gives it time to finish.
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(dir / "data" / "crash") && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(200ms);
  // Read just before the signal, so that whatever the program saved during its start is part of
  // the comparison.
  const std::string saveBefore = ReadFile(dir / "data" / "save.sav");
  ASSERT_EQ(kill(pid, SIGSEGV), 0);
  Outcome crashed = Wait(pid, "crash");
  EXPECT_EQ(crashed.signal, SIGSEGV) << "the program still dies of its signal\n" << crashed.err;
  std::vector<fs::path> reports;
  for (auto& e : fs::directory_iterator(dir / "data" / "crash")) reports.push_back(e.path());
  // Exactly one entry, so no half-written or temporary file is left beside the report.
  ASSERT_EQ(reports.size(), 1u);
  const std::string report = ReadFile(reports[0]);
  // rfind with position 0 matches only at the very start of the text.
  EXPECT_EQ(report.rfind("polestrike-crash 1\nsignal: 11 SIGSEGV\ntime: ", 0), 0u) << report;
  EXPECT_NE(report.find("\nversion: " POLESTRIKE_VERSION "\n"), std::string::npos);
  // The first 32 characters are the id; anything after them in the file, such as a line end, is
  // left out.
  EXPECT_NE(report.find("\ninstall: " + ReadFile(dir / "data" / "install.id").substr(0, 32) + "\n"), std::string::npos);
  EXPECT_NE(report.find("\nstack:\n#0 "), std::string::npos);
  // Mangled C++ names start with _Z, so this finds a frame of the game's own binary resolved to a
  // function.
  EXPECT_NE(report.find("polestrike(_Z"), std::string::npos) << "frames with symbols\n" << report;
  EXPECT_NE(report.find("\nlog:\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "data" / "save.sav"), saveBefore) << "the save file is left alone";
  EXPECT_TRUE(service.Requests().empty()) << "nothing is sent from the handler";

  // The service is busy: the report stays for a later start.
  service.Answer(503);
  // Waits for the log line and not for the request: killing the program as soon as the request
  // arrived could come before it had dealt with the answer.
  ASSERT_TRUE(RunUntil("busy", [&] { return Err("busy").find("kept for the next start") != std::string::npos; }));
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_TRUE(fs::exists(reports[0]));

  // It takes it: sent as it was written, then removed.
  service.Answer(200);
  // The total of two is the refused request and this one, so each start sent the report once.
  ASSERT_TRUE(RunUntil("next", [&] { return !fs::exists(reports[0]); }));
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const LocalService::Request& sent = requests[1];
  EXPECT_EQ(sent.path, "/crash");
  EXPECT_EQ(sent.body, report);
  EXPECT_EQ(sent.headers.find("X-Crash-App")->second, "0123456789");
  EXPECT_EQ(sent.headers.find("Content-Type")->second, "text/plain; charset=utf-8");
  EXPECT_EQ(Err("next").find("0123456789"), std::string::npos) << "the app id stays out of the log";
}

TEST_F(ServicesE2eTest, EventsOfARunOfflineAreSentByALaterStartOnceTheServiceIsUp) {
  // An address that is set but does not answer, unlike the empty one from SetUp, so events are
  // queued for sending.
  env["POLESTRIKE_ANALYTICS_URL"] = ClosedUrl() + "/analytics";
  // A Timed run: a new player's first Classic run would spend these frames in the guide.
  Outcome offline = Game({"--mode", "timed", "--frames", "300"}, "offline");
  ASSERT_EQ(offline.exitCode, 0) << offline.err;
  const std::string queued = ReadFile(dir / "data" / "analytics" / "queue.jsonl");
  EXPECT_NE(queued.find("\"level_begin\""), std::string::npos) << queued;

  LocalService service;
  env["POLESTRIKE_ANALYTICS_URL"] = service.Url("/analytics");
  const fs::path queue = dir / "data" / "analytics" / "queue.jsonl";
  // A missing file also reads as empty, so the check above that the queue held an event is what
  // gives this wait its meaning.
  ASSERT_TRUE(RunUntil("online", [&] { return ReadFile(queue).empty(); })) << "sent and dropped from the queue";
  const auto requests = service.Requests();
  ASSERT_EQ(requests.size(), 1u);
  Json batch = Json::parse(requests[0].body);
  EXPECT_EQ(batch["channel"], "TapTap");
  EXPECT_EQ(batch["version"], POLESTRIKE_VERSION);
  EXPECT_EQ(batch["install"], ReadFile(dir / "data" / "install.id").substr(0, 32));
  std::vector<std::string> names;
  for (const Json& e : batch["events"]) names.push_back(e["name"]);
  // The list is exact: the later start is given no mode and adds no level_begin of its own to the
  // batch.
  EXPECT_EQ(names, (std::vector<std::string>{"count", "level_begin"}));
  EXPECT_EQ(batch["events"][1]["mode"], "Timed");
  EXPECT_EQ(Err("online").find("01EE30420E884A8BF25E33440B072F80"), std::string::npos) << "the app id stays out of the log";
}

}  // namespace
