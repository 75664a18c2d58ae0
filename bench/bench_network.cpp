// Speed of the engine's network layer against a real loopback server: an HTTP round trip,
// a 200 kB picture download (checked as a picture before it is renamed into place), and
// the main thread's frame time while downloads run.
//
// Goal: no frame of the main thread longer than 2 ms because of network work. The frame
// benchmark runs real frames (no headless settling) of a busy scene while eight 200 kB
// downloads are always in flight, and reports the median and the worst frame; the same
// scene without downloads is the baseline. Run: scripts/bench (or
// build/release/bench/bench_network after building the release preset).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackHttpServer.h"
#include "gv/action/MoveBy.h"
#include "gv/action/RepeatForever.h"
#include "gv/host/HeadlessHost.h"
#include "gv/network/Downloader.h"
#include "gv/network/HttpClient.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace {

using namespace gv;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 30;
// Frames come this far apart in the frame benchmark: faster than a device's 33 ms, so a
// run sees many downloads finish, slow enough that the workers are busy during frames.
constexpr auto kBetweenFrames = std::chrono::milliseconds(2);

// A PNG of about 200 kB: noise does not compress.
std::string noisePng() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 245, 245, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<uint32_t*>(surface->pixels);
  uint32_t state = 12345;
  for (int i = 0; i < surface->w * surface->h; ++i) {
    state = state * 1664525u + 1013904223u;
    pixels[i] = state | 0xff000000u;
  }
  const std::string path = "/tmp/gv-bench-noise.png";
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  FILE* file = std::fopen(path.c_str(), "rb");
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  std::remove(path.c_str());
  return bytes;
}

double threadCpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

struct World {
  World() {
    setLogEcho(false);
    host = std::make_unique<HeadlessHost>();
    scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    // A screen's worth of moving nodes, so a frame has its usual work.
    for (int i = 0; i < 200; ++i) {
      Node* node = Node::create();
      node->setPosition(float(i % 20) * 32, float(i / 20) * 96);
      node->runAction(RepeatForever::create(MoveBy::create(1, {10, 0})));
      layer->addChild(node);
    }
    host->runScene(scene);
    png = noisePng();
    server.put("/rules.txt", "a=on|b=off|c=3|d=5|e=1|f=w,x,y,z|g=|h=k|i=");
    server.put("/picture.png", png, "image/png");
  }
  ~World() { host.reset(); }
  // A real frame, as the window player runs it: no waiting for the network.
  void frame() { host->stage().tick(kFrame); }

  test::LoopbackHttpServer server;
  std::unique_ptr<HeadlessHost> host;
  Scene* scene = nullptr;
  std::string png;
};

void BM_HttpRoundTrip(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    bool answered = false;
    HttpRequest* request = HttpRequest::create();
    request->setUrl(world.server.url("/rules.txt"));
    request->setResponseCallback(
        [&answered](HttpClient*, HttpResponse* response) { answered = response->isSucceed(); });
    HttpClient::getInstance()->send(request);
    while (!answered) world.host->stage().tick(0);
  }
}
BENCHMARK(BM_HttpRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_Download200kB(benchmark::State& state) {
  World world;
  Downloader downloader;
  downloader.setExpectedContent(DownloadContent::Picture);
  bool done = false;
  downloader.onFileTaskSuccess = [&done](const std::string&, const std::string&,
                                         const std::string&) { done = true; };
  downloader.onTaskError = [](const DownloadError& error) {
    std::fprintf(stderr, "download failed: %s\n", error.message.c_str());
    std::abort();
  };
  const std::string url = world.server.url("/picture.png");
  const std::string path = world.host->writableFolder() + "picture.png";
  for (auto _ : state) {
    done = false;
    downloader.createDownloadFileTasks({{url, {url, path, url}}}, "bench");
    while (!done) world.host->stage().tick(0);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(world.png.size()));
  state.counters["picture_kB"] = double(world.png.size()) / 1024;
}
BENCHMARK(BM_Download200kB)->Unit(benchmark::kMillisecond);

// Frames of the busy scene; with `downloads` > 0 that many 200 kB downloads are kept in
// flight, a new one starting as each reports.
void frameTimes(benchmark::State& state, int downloads) {
  World world;
  Downloader downloader;
  downloader.setExpectedContent(DownloadContent::Picture);
  int running = 0, finished = 0;
  downloader.onFileTaskSuccess = [&](const std::string&, const std::string&, const std::string&) {
    --running;
    ++finished;
  };
  downloader.onTaskError = [&](const DownloadError&) { --running; };
  const std::string url = world.server.url("/picture.png");
  std::vector<double> frames;
  double worstCpu = 0;  // the main thread's own CPU time in its longest frame
  int next = 0;
  for (auto _ : state) {
    // Starting the next downloads is main-thread work too, so it counts in the frame.
    const auto start = Clock::now();
    const double cpuStart = threadCpuMicros();
    while (running < downloads) {
      const std::string path = world.host->writableFolder() + "p" + std::to_string(next++ % 16);
      downloader.createDownloadFileTasks({{url, {url, path, url}}}, "bench");
      ++running;
    }
    world.frame();
    const double wall = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (frames.empty() || wall > *std::max_element(frames.begin(), frames.end()))
      worstCpu = threadCpuMicros() - cpuStart;
    frames.push_back(wall);
    // Between frames the workers run on, as they do while a device waits for its next frame.
    state.PauseTiming();
    std::this_thread::sleep_for(kBetweenFrames);
    state.ResumeTiming();
  }
  std::sort(frames.begin(), frames.end());
  state.counters["median_us"] = frames[frames.size() / 2];
  state.counters["worst_us"] = frames.back();
  state.counters["worst_cpu_us"] = worstCpu;
  state.counters["downloads_done"] = finished;
}

void BM_FrameWithoutDownloads(benchmark::State& state) { frameTimes(state, 0); }
void BM_FrameWhileDownloading(benchmark::State& state) { frameTimes(state, 8); }
BENCHMARK(BM_FrameWithoutDownloads)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_FrameWhileDownloading)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace

BENCHMARK_MAIN();
