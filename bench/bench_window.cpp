// The proposal scene played in a window as a player sees it: from the level map (so the
// scene's creation is one of the frames), through the story page to the level panel, with
// the taps of the headless tour. Frames come at 60 a second on the real clock, each drawn
// by the window's renderer (SDL's offscreen driver: Mesa's OpenGL, no display needed), so
// the decode-ahead workers have the time between frames that they have in the player.
//
// Goals: no frame over 33.3 ms of logic plus drawing; the worst logic frame at most 8 ms;
// the game's own heap at most 40 MB. Each figure is the median of the iterations.
//
// The game's own heap is the allocator's bytes in use above what they were before the game
// first started (SDL, the window and its renderer made). Under Mesa's OpenGL (0) the driver's own
// allocations, its copies of the pictures and its per-frame work, are in that figure too;
// with SDL's software renderer in the window (1) the renderer's copies of the pictures
// stand for the driver's and nothing else is added.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessRun.h"
#include "RunOptions.h"
#include "app/GameEntry.h"
#include "gv/node/Scene.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/Application.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"
#include "support/OffscreenMain.h"

namespace {

constexpr int kWidth = 640, kHeight = 960;
constexpr double kBudgetMs = 1000.0 / 30;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Bytes the process's allocator hands out now: the game's heap, pictures included. The GL
// driver's code is mapped, not allocated, so it is not in it.
double heapMegabytes() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// The tour's own taps from the level map on, after the map's input lock.
std::string proposalFromTheMap() {
  std::ifstream in(GV_TOUR_SCRIPT);
  std::string line, script = "wait 2.3\n";
  bool onTheMap = false;
  while (std::getline(in, line)) {
    if (line.rfind("tap @btn0", 0) == 0) onTheMap = true;
    if (onTheMap) script += line + "\n";
  }
  return script;
}

bool reachesThePanel(const std::string& trace) {
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("\"congratulation2.mp3\"") != std::string::npos;
}

struct Frame {
  double at;
  double logicMs, drawMs;
  std::string screen;
};

// The game, drawn into the window after each of its frames and held to the real clock.
class DrawnGame : public gv::Application {
 public:
  DrawnGame(gv::Renderer& renderer, std::vector<Frame>& frames, double& heapPeak)
      : game_(createGameApplication("GamePlaySceneSelection")),
        renderer_(renderer),
        frames_(frames),
        heapPeak_(heapPeak) {}
  void initSurfaceAttributes() override { game_->initSurfaceAttributes(); }
  bool onLaunch() override {
    next_ = Clock::now();
    gv::Stage::get().setTickObserver([this](double seconds) { drawFrame(seconds * 1000); });
    return game_->onLaunch();
  }
  void onBackground() override { game_->onBackground(); }
  void onForeground() override { game_->onForeground(); }

 private:
  void drawFrame(double logicMs) {
    gv::Stage& stage = gv::Stage::get();
    const auto drawStart = Clock::now();
    stage.buildDrawList(list_);
    renderer_.drawFrame(list_, stage.getVisibleSize());
    renderer_.present();
    const gv::Scene* scene = stage.getRunningScene();
    frames_.push_back(
        {stage.getTime(), logicMs, since(drawStart), scene != nullptr ? scene->describe() : ""});
    heapPeak_ = std::max(heapPeak_, heapMegabytes());
    next_ += std::chrono::microseconds(int64_t(stage.getFrameInterval() * 1e6));
    const auto now = Clock::now();
    if (next_ > now) {
      std::this_thread::sleep_until(next_);
    } else {
      next_ = now;  // a late frame does not try to catch up, as in the player
    }
  }

  std::unique_ptr<gv::Application> game_;
  gv::Renderer& renderer_;
  std::vector<Frame>& frames_;
  double& heapPeak_;
  gv::DrawList list_;
  Clock::time_point next_;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

void BM_WindowProposalPlaythrough(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gv-bench-window-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string script = (folder / "proposal.script").string();
  std::ofstream(script) << proposalFromTheMap();
  const bool software = state.range(0) == 1;
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  std::unique_ptr<gv::Renderer> renderer =
      window != nullptr ? gv::Renderer::createForWindow(window, software) : nullptr;
  if (!renderer) {
    state.SkipWithError("no window renderer");
    return;
  }
  gv::setCaptureRenderer(renderer.get());
  RunOptions options;
  options.headless = true;
  options.scriptFile = script;
  options.traceFile = (folder / "trace.jsonl").string();
  options.seed = 7;

  {
    gv::DrawList empty;  // the renderer's own set-up is not the game's
    renderer->drawFrame(empty, {kWidth, kHeight});
    renderer->present();
  }
  // Measured once: a run's leftovers (the renderer's copies of its pictures, freed on the
  // next draw) are not the next run's baseline.
  const double heapBefore = heapMegabytes();
  std::vector<double> medians, p99s, worsts, logicMedians, logicWorsts, overBudget, heapPeaks,
      gameHeaps;
  std::string worstLogicAt;
  for (auto _ : state) {
    gv::SceneFile::clearCache();  // every iteration is a fresh start of the game
    std::vector<Frame> frames;
    double heapPeak = 0;
    DrawnGame game(*renderer, frames, heapPeak);
    const auto started = Clock::now();
    HeadlessRun run(options);
    if (run.run(game) != 0 || !reachesThePanel(options.traceFile)) {
      state.SkipWithError("the run did not reach the level panel");
      break;
    }
    std::vector<double> totals, logic;
    int over = 0;
    const Frame* worstLogic = &frames.front();
    for (const Frame& frame : frames) {
      totals.push_back(frame.logicMs + frame.drawMs);
      logic.push_back(frame.logicMs);
      over += totals.back() > kBudgetMs;
      if (frame.logicMs > worstLogic->logicMs) worstLogic = &frame;
    }
    medians.push_back(median(totals));
    p99s.push_back(percentile(totals, 0.99));
    worsts.push_back(*std::max_element(totals.begin(), totals.end()));
    logicMedians.push_back(median(logic));
    logicWorsts.push_back(worstLogic->logicMs);
    overBudget.push_back(over);
    heapPeaks.push_back(heapPeak);
    gameHeaps.push_back(heapPeak - heapBefore);
    worstLogicAt = worstLogic->screen;
    std::printf(
        "run %zu: %zu frames, total median %.2f p99 %.2f worst %.2f ms, %d over 33.3 ms; "
        "logic worst %.2f ms at %.2f s on %s; heap peak %.1f MB, the game's %.1f MB\n",
        medians.size(), frames.size(), medians.back(), p99s.back(), worsts.back(), over,
        worstLogic->logicMs, worstLogic->at, worstLogic->screen.c_str(), heapPeak,
        gameHeaps.back());
    std::vector<const Frame*> slowest;
    for (const Frame& frame : frames) slowest.push_back(&frame);
    const size_t shown = std::min<size_t>(5, slowest.size());
    std::partial_sort(slowest.begin(), slowest.begin() + ptrdiff_t(shown), slowest.end(),
                      [](const Frame* a, const Frame* b) {
                        return a->logicMs + a->drawMs > b->logicMs + b->drawMs;
                      });
    for (size_t i = 0; i < shown; ++i) {
      std::printf("  slow frame at %.2f s on %s: logic %.2f ms, drawing %.2f ms\n", slowest[i]->at,
                  slowest[i]->screen.c_str(), slowest[i]->logicMs, slowest[i]->drawMs);
    }
    std::fflush(stdout);
    state.SetIterationTime(since(started) / 1000);
  }
  gv::setCaptureRenderer(nullptr);
  renderer.reset();
  SDL_DestroyWindow(window);
  state.counters["frame_median_ms"] = median(medians);
  state.counters["frame_p99_ms"] = median(p99s);
  state.counters["frame_worst_ms"] = median(worsts);
  state.counters["frames_over_33ms"] = median(overBudget);
  state.counters["logic_median_ms"] = median(logicMedians);
  state.counters["logic_worst_ms"] = median(logicWorsts);
  state.counters["heap_peak_mb"] = median(heapPeaks);
  state.counters["game_heap_peak_mb"] = median(gameHeaps);
  state.SetLabel(std::string(software ? "software" : "OpenGL") + ", worst logic frame on " +
                 worstLogicAt);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WindowProposalPlaythrough)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return gv::bench::runOffscreenBenchmarks(argc, argv); }
