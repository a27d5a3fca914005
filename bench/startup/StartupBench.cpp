// Start-up of the real program to its first interactive menu frame, in a window and headless,
// against a bare SDL program that opens the same window and shows one frame. Every start is a
// process of its own, measured from its launch to the end of that frame; the bare program and
// the game run in turns in the same run, so both meet the same machine.
//
//   bench_startup [--reps N] [--size WxH]
//
// The game's children run Program::Run as polestrike does, with a data folder whose save has a
// language chosen (so the start goes straight to the menu), and stop at the end of the first frame
// drawn in the menu.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "src/app/CommandLine.h"
#include "src/app/Program.h"
#include "src/core/GameControl.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// The child: the real program, stopped once the menu has shown a frame.
int RunGame(const std::vector<std::string>& args, bool stopAtMenu) {
  std::string error;
  std::optional<CommandLine> cl = CommandLine::Parse(args, error);
  if (!cl) {
    std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
    return 2;
  }
  const bool headless = cl->headless;
  if (stopAtMenu) engine::App::AddHook(engine::FramePhase::EndOfFrame, 100000, [headless] {
    const bool menu = engine::SceneManager::Active().BuildIndex() == GameControl::MENU_SCENE;
    if (menu && (headless || engine::RenderSystem::DrawsEveryFrame())) _exit(0);
  });
  return Program::Run(*cl);
}

double RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  auto t1 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunGame({argv + 2, argv + argc}, true);
  if (argc > 1 && std::strcmp(argv[1], "--first-start") == 0) return RunGame({argv + 2, argv + argc}, false);
  int reps = 11;
  std::string size = "540x960";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--reps") == 0) reps = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--size") == 0) size = argv[i + 1];
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string bare = (fs::path(self).parent_path() / "bench_bare_window").string();
  const fs::path dir = fs::temp_directory_path() / ("polestrike_bench_startup_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string data = dir.string();
  // A first start writes its defaults; with a language and a name chosen, later starts open the
  // menu at once.
  if (RunChild({self, "--first-start", "--headless", "--frames", "2", "--data-dir", data}) < 0) return 1;
  {
    std::ifstream in(dir / "save.sav");
    std::string save((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto [from, to] : {std::pair{"SET_L,-1", "SET_L,0"}, std::pair{"SET_N,\n", "SET_N,bench@1\n"}})
      if (auto at = save.find(from); at != std::string::npos) save.replace(at, std::strlen(from), to);
    std::ofstream(dir / "save.sav") << save;
  }

  std::vector<double> bareMs, windowMs, headlessMs;
  for (int i = 0; i < reps; ++i) {
    bareMs.push_back(RunChild({bare, size}));
    windowMs.push_back(RunChild({self, "--child", "--data-dir", data, "--size", size}));
    headlessMs.push_back(RunChild({self, "--child", "--headless", "--data-dir", data, "--size", size}));
  }
  fs::remove_all(dir);
  for (auto* v : {&bareMs, &windowMs, &headlessMs})
    if (std::count(v->begin(), v->end(), -1.0) > 0) {
      std::fprintf(stderr, "bench_startup: a start failed (is there a display?)\n");
      return 1;
    }
  const double b = Median(bareMs), w = Median(windowMs), h = Median(headlessMs);
  std::printf("start-up to the first menu frame, %s, median of %d starts each\n", size.c_str(), reps);
  std::printf("  bare SDL window:  %7.1f ms\n", b);
  std::printf("  game, window:     %7.1f ms  (%.2fx the bare program)\n", w, w / b);
  std::printf("  game, headless:   %7.1f ms\n", h);
  return 0;
}
