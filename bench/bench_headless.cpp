// Headless runs against real time: the proposal scene played to its level panel by the
// suite's own script (the taps land where the scene's nodes are, when its input is open),
// once in the process and as a whole process from exec to exit; the headless tour; and the
// whole story, as the suite's StoryRun plays it.
//
// Goals: a 60 s run of the whole process at least 1000 times faster than real time (60 ms)
// without shots, at least 300 times with them; the headless tour's resident peak at most
// 60 MB.
//
// Beside it, the photo capture of a real scene at a phone's 1080 x 1920: the proposal scene
// after its intro, through the default software renderer and through a window's
// accelerated one (SDL's offscreen driver). Goals: a capture under 50 ms from request to
// completion; its main thread's share (main_draw_ms plus main_finish_ms) at most 8 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessRun.h"
#include "RunOptions.h"
#include "app/GameEntry.h"
#include "gv/host/HeadlessHost.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/Application.h"
#include "gv/texture/Texture.h"
#include "support/OffscreenMain.h"

extern char** environ;

namespace {

constexpr double kRunSeconds = 60;
// A loopback port that refuses at once: the feed falls back as offline, and no name lookup
// of the real server's host (seconds when the resolver is slow) lands in a figure.
constexpr const char* kNoPromotionServer = "http://127.0.0.1:9";
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool traceReachesThePanel(const std::string& trace) {
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("\"congratulation2.mp3\"") != std::string::npos;
}

// In the process: the first iteration finds every scene file unparsed (cold); the later
// ones find them in the cache (warm), as a second visit of the scene does.
void BM_HeadlessProposalToItsPanel(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gv-bench-headless";
  std::filesystem::create_directories(folder);
  RunOptions options;
  options.headless = true;
  options.startScreen = "GamePlaySceneProposal";
  options.scriptFile = GV_PROPOSAL_SCRIPT;
  options.traceFile = (folder / "trace.jsonl").string();
  options.seed = 7;
  gv::SceneFile::clearCache();
  std::vector<double> times;
  const uint64_t decodesBefore = gv::Texture::decodeCount();
  for (auto _ : state) {
    std::unique_ptr<gv::Application> application = createGameApplication(options.startScreen);
    const auto start = Clock::now();
    HeadlessRun run(options);
    const int code = run.run(*application);
    times.push_back(millisecondsSince(start));
    state.SetIterationTime(times.back() / 1000);
    if (code != 0 || !traceReachesThePanel(options.traceFile)) {
      state.SkipWithError("the run did not reach the level panel");
    }
  }
  const double cold = times.front();
  std::vector<double> warm(times.begin() + 1, times.end());
  std::sort(warm.begin(), warm.end());
  const double warmMedian = warm.empty() ? cold : warm[warm.size() / 2];
  state.counters["cold_ms"] = cold;
  state.counters["warm_median_ms"] = warmMedian;
  // A run without shots draws nothing, so it should decode no picture at all.
  state.counters["pictures_decoded"] =
      double(gv::Texture::decodeCount() - decodesBefore) / double(times.size());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessProposalToItsPanel)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// Runs the runner with `words`, its output thrown away, and waits for it; true when it
// exited with 0. `usage` is the finished child's own accounting.
bool runQuietly(std::vector<std::string> words, rusage& usage) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int status = 0;
  const bool ran = posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0 &&
                   wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&quiet);
  return ran;
}

// Runs the runner with `words` once, traced, and gives the game time of its trace's last
// event (0 if it failed): what a script really plays, not what its waits add up to.
double gameSecondsOf(std::vector<std::string> words, const std::filesystem::path& trace) {
  words.insert(words.end(), {"--trace", trace.string()});
  rusage usage{};
  if (!runQuietly(words, usage)) return 0;
  std::ifstream lines(trace);
  std::string last;
  for (std::string line; std::getline(lines, line);) last = line;
  const size_t at = last.find("\"t\":");
  return at == std::string::npos ? 0 : std::atof(last.c_str() + at + 4);
}

// Runs the runner with `words` as a person starts it, from exec to exit, once an iteration;
// reports the median against `simulatedSeconds` of game time and the resident peak.
void timeWholeProcess(benchmark::State& state, const std::vector<std::string>& words,
                      double simulatedSeconds) {
  std::vector<double> times;
  long peakKilobytes = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    rusage usage{};
    if (!runQuietly(words, usage)) {
      state.SkipWithError("the runner failed");
      break;
    }
    times.push_back(millisecondsSince(start));
    state.SetIterationTime(times.back() / 1000);
    peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
  }
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  state.counters["x_real_time"] = simulatedSeconds * 1000 / times[times.size() / 2];
  // The whole process's resident peak, libraries included.
  state.counters["peak_rss_mb"] = double(peakKilobytes) / 1024;
}

// A 60 s run of the proposal, without shots (0) or with the script's shots and a contact
// sheet (1).
void BM_WholeProcessRunOfSixtySeconds(benchmark::State& state) {
  const bool shots = state.range(0) != 0;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gv-bench-process";
  std::filesystem::create_directories(folder);
  std::vector<std::string> words = {GV_PLAYER,     "--headless",
                                    "--start",     "GamePlaySceneProposal",
                                    "--script",    GV_PROPOSAL_SCRIPT,
                                    "--until",     "60",
                                    "--seed",      "7",
                                    "--promo-url", kNoPromotionServer};
  if (shots) {
    words.insert(words.end(), {"--shots", (folder / "shots").string(), "--sheet",
                               (folder / "sheet.png").string()});
  }
  timeWholeProcess(state, words, kRunSeconds);
  state.SetLabel(shots ? "with shots and a sheet" : "no shots");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WholeProcessRunOfSixtySeconds)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The headless tour of scripts/play (the start, the menus, the level map, the proposal to
// its panel) with its shots and contact sheet. Goal: a resident peak of at most 60 MB.
void BM_WholeProcessHeadlessTour(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gv-bench-tour";
  std::filesystem::create_directories(folder);
  const std::vector<std::string> words = {GV_PLAYER,      "--headless",      "--script",
                                          GV_TOUR_SCRIPT, "--seed",          "7",
                                          "--promo-url",  kNoPromotionServer};
  const double gameSeconds = gameSecondsOf(words, folder / "tour.jsonl");
  if (gameSeconds <= 0) {
    state.SkipWithError("the tour did not run");
  } else {
    std::vector<std::string> withShots = words;
    withShots.insert(withShots.end(), {"--shots", (folder / "shots").string(), "--sheet",
                                       (folder / "sheet.png").string()});
    timeWholeProcess(state, withShots, gameSeconds);
    state.counters["game_seconds"] = gameSeconds;
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WholeProcessHeadlessTour)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The whole story of the suite's StoryRun, from the launch call through the ten scenes to
// the photo scene and home, as a whole process: without shots (0) or with its 127 shots
// and one contact sheet (1). Its game time is read off one traced run first.
void BM_WholeProcessStory(benchmark::State& state) {
  const bool shots = state.range(0) != 0;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gv-bench-story-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // No writable folder given: each run gets a fresh one of its own, as the suite's does.
  const auto words = [](std::vector<std::string> more) {
    std::vector<std::string> all = {
        GV_PLAYER,     "--headless",       "--script", GV_STORY_SCRIPT,   "--seed",
        "7",           "--ad-close",       "0.5",      "--banner-height", "48",
        "--promo-url", kNoPromotionServer, "--window", "640x960"};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const double gameSeconds = gameSecondsOf(words({}), folder / "story.jsonl");
  if (gameSeconds <= 0) {
    state.SkipWithError("the story did not run");
    std::filesystem::remove_all(folder);
    return;
  }
  std::vector<std::string> more;
  if (shots) more = {"--sheet", (folder / "sheet.png").string()};
  timeWholeProcess(state, words(more), gameSeconds);
  state.counters["game_seconds"] = gameSeconds;
  state.SetLabel(shots ? "with shots and a sheet" : "no shots");
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WholeProcessStory)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_CaptureOfTheProposalScene(benchmark::State& state) {
  const bool accelerated = state.range(0) == 1;
  gv::HostOptions hostOptions;
  hostOptions.window = {1080, 1920};
  gv::HeadlessHost host(hostOptions);
  std::unique_ptr<gv::Application> application = createGameApplication("GamePlaySceneProposal");
  host.launch(*application);
  host.advance(7);  // past the intro: both characters on stage, the trees idling
  SDL_Window* window = nullptr;
  std::unique_ptr<gv::Renderer> renderer;
  if (accelerated) {
    window = SDL_CreateWindow("bench", 0, 0, 1080, 1920, SDL_WINDOW_HIDDEN);
    if (window != nullptr) renderer = gv::Renderer::createForWindow(window);
    if (!renderer) {
      state.SkipWithError("no accelerated renderer");
      return;
    }
    gv::setCaptureRenderer(renderer.get());
  }
  bool done = false, succeeded = false;
  const auto request = [&] {
    done = false;
    gv::captureScreen("GalleryImageName.png", [&](bool ok, const std::string&) {
      done = true;
      succeeded = ok;
    });
  };
  std::vector<double> drawMs, finishMs;
  for (auto _ : state) {
    request();
    while (!done) host.step();
    // The main thread's share, apart: the frame that draws the picture, then (after the
    // worker has had the time that frames give it in a window) the frame that completes it.
    state.PauseTiming();
    request();
    const auto start = Clock::now();
    host.step();
    drawMs.push_back(millisecondsSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto finish = Clock::now();
    while (!done) host.step();
    finishMs.push_back(millisecondsSince(finish));
    state.ResumeTiming();
  }
  std::sort(drawMs.begin(), drawMs.end());
  std::sort(finishMs.begin(), finishMs.end());
  if (!drawMs.empty()) {
    state.counters["main_draw_ms"] = drawMs[drawMs.size() / 2];
    state.counters["main_finish_ms"] = finishMs[finishMs.size() / 2];
  }
  if (!succeeded) state.SkipWithError("the capture failed");
  state.SetLabel(accelerated ? "1080x1920 accelerated" : "1080x1920 software");
  renderer.reset();
  if (window != nullptr) SDL_DestroyWindow(window);
}
BENCHMARK(BM_CaptureOfTheProposalScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return gv::bench::runOffscreenBenchmarks(argc, argv); }
