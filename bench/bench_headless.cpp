// A headless run against real time: the proposal scene played by a 60-second script with
// two shots, through the same runner the player uses (virtual clock, software shots, trace).
//
// Goal: at least 500 times faster than real time, so the 60 s run takes under 120 ms.
//
// Beside it, the photo capture of a real scene at a phone's 1080 x 1920: the proposal scene
// after its intro, through the default software renderer and through a window's
// accelerated one (SDL's offscreen driver). Goal: a capture under 50 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "HeadlessRun.h"
#include "RunOptions.h"
#include "app/GameEntry.h"
#include "gv/host/HeadlessHost.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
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
  for (auto _ : state) {
    done = false;
    gv::captureScreen("GalleryImageName.png", [&](bool ok, const std::string&) {
      done = true;
      succeeded = ok;
    });
    while (!done) host.step();
  }
  if (!succeeded) state.SkipWithError("the capture failed");
  state.SetLabel(accelerated ? "1080x1920 accelerated" : "1080x1920 software");
  renderer.reset();
  if (window != nullptr) SDL_DestroyWindow(window);
}
BENCHMARK(BM_CaptureOfTheProposalScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The accelerated renderer without a display: SDL's offscreen driver (Mesa's OpenGL).
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) std::fprintf(stderr, "no video: %s\n", SDL_GetError());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
