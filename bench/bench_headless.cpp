// A headless run against real time: the proposal scene played by a 60-second script with
// two shots, through the same runner the player uses (virtual clock, software shots, trace).
//
// Goal: at least 500 times faster than real time, so the 60 s run takes under 120 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "HeadlessRun.h"
#include "RunOptions.h"
#include "app/GameEntry.h"
#include "gv/service/Application.h"

namespace {

constexpr double kScriptSeconds = 60;

// Taps at the scene's places every few seconds, as a player would, with two shots.
std::string writeScript(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "bench.script";
  std::ofstream script(path);
  script << "wait 6\ntap 320 480\nwait 14\n";
  for (int i = 0; i < 5; ++i) script << "tap 324 468\nwait 0.2\n";
  script << "shot phone\nwait 19\ntap 320 110\nwait 3\ntap 352 547\nwait 2\ntap 352 547\n";
  script << "shot restaurants\nwait 14.8\n";
  return path.string();
}

void BM_HeadlessRunOfSixtySeconds(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "gv-bench-headless";
  std::filesystem::create_directories(folder);
  RunOptions options;
  options.headless = true;
  options.startScreen = "GamePlaySceneProposal";
  options.scriptFile = writeScript(folder);
  options.shotsDir = (folder / "shots").string();
  options.until = kScriptSeconds;
  double seconds = 0;
  for (auto _ : state) {
    std::unique_ptr<gv::Application> application = createGameApplication(options.startScreen);
    const auto start = std::chrono::steady_clock::now();
    HeadlessRun run(options);
    const int code = run.run(*application);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (code != 0) state.SkipWithError("the headless run failed");
  }
  state.counters["x_real_time"] = kScriptSeconds / seconds;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HeadlessRunOfSixtySeconds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
