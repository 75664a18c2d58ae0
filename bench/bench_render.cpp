// Drawing speed. A busy frame (a full-screen background, 60 sprites, two sets of small
// additive quads, the fade's overlay) drawn through the engine on the window's accelerated
// renderer (SDL's offscreen driver) and on the software renderer; beside it the same quads
// handed to SDL directly, which is as fast as the engine could ever be; and one capture.
//
// Goals: 1080 x 1920 accelerated at most 8 ms a frame and 1.2 x the direct figure; a capture
// under 50 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

#include "gv/host/HeadlessHost.h"
#include "gv/node/Scene.h"
#include "gv/node/Sprite.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
#include "gv/stage/Stage.h"
#include "gv/texture/Texture.h"

namespace {

using gv::Vec2;

enum Target : int64_t { kAccelerated = 0, kSoftware = 1 };

// A soft disc on a transparent square, like most game art: alpha everywhere at the edges.
gv::Texture* discTexture(int width, int height, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<Uint8*>(surface->pixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float dx = (x + 0.5f) / width - 0.5f, dy = (y + 0.5f) / height - 0.5f;
      const float edge = std::clamp((0.5f - std::sqrt(dx * dx + dy * dy)) * 8, 0.0f, 1.0f);
      Uint8* p = pixels + y * surface->pitch + x * 4;
      p[0] = Uint8(r * (0.6f + 0.4f * x / width));
      p[1] = Uint8(g * (0.6f + 0.4f * y / height));
      p[2] = b;
      p[3] = Uint8(edge * 255);
    }
  }
  return gv::Texture::createFromSurface(surface, "disc");
}

gv::Texture* backgroundTexture() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
  auto* pixels = static_cast<Uint8*>(surface->pixels);
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 640; ++x) {
      Uint8* p = pixels + y * surface->pitch + x * 4;
      p[0] = Uint8(x / 3);
      p[1] = Uint8(y / 4);
      p[2] = Uint8(128 + ((x / 40 + y / 40) % 2) * 60);
      p[3] = 255;
    }
  }
  return gv::Texture::createFromSurface(surface, "background");
}

gv::Sprite* spriteOf(gv::Texture* texture, Vec2 position) {
  gv::Sprite* sprite = gv::Sprite::create();
  sprite->setTexture(texture);
  sprite->setPosition(position);
  return sprite;
}

// The busy scene on a headless stage of `frame` pixels, a quarter into a fade.
class BusyWorld {
 public:
  explicit BusyWorld(gv::Size frame) : host_(options(frame)) {
    gv::Scene* scene = gv::Scene::create();
    scene->addChild(spriteOf(backgroundTexture(), {320, 480}));
    gv::Texture* kinds[6];
    for (int k = 0; k < 6; ++k)
      kinds[k] = discTexture(96, 128, Uint8(60 + 30 * k), 200, Uint8(250 - 35 * k));
    for (int i = 0; i < 60; ++i) {
      gv::Sprite* sprite =
          spriteOf(kinds[i % 6], {float(50 + (i % 6) * 108), float(60 + (i / 6) * 90)});
      // A third turned (swinging arms, clock hands), the rest upright, as in the game's scenes.
      if (i % 3 == 0) sprite->setRotation(float((i * 23) % 360));
      sprite->setScale(0.8f + 0.05f * float(i % 9));
      sprite->setOpacity(Uint8(180 + i));
      scene->addChild(sprite);
    }
    for (int set = 0; set < 2; ++set) {
      gv::Texture* spark = discTexture(16, 16, 255, Uint8(200 - 80 * set), 80);
      for (int i = 0; i < 150; ++i) {
        const float angle = float(i) * 2 * std::numbers::pi_v<float> / 150;
        const float radius = 120.0f + 90.0f * set + float(i % 13) * 6;
        gv::Sprite* dot =
            spriteOf(spark, {320 + radius * std::cos(angle), 480 + radius * std::sin(angle)});
        dot->setBlendMode(gv::BlendMode::Additive);
        dot->setRotation(float(i * 7));
        dot->setScale(1.5f);
        scene->addChild(dot);
      }
    }
    host_.runScene(scene);
    host_.step();
    // A long fade held at a quarter (overlay half black), so frames stepped by a capture
    // do not move it on.
    gv::Stage& stage = gv::Stage::get();
    stage.replaceScene(gv::Scene::create(), 4000);
    stage.tick(1000);
  }

  gv::HeadlessHost& host() { return host_; }

 private:
  static gv::HostOptions options(gv::Size frame) {
    gv::HostOptions o;
    o.window = frame;
    return o;
  }
  gv::HeadlessHost host_;
};

// A hidden window with the renderer SDL picks, or the software renderer, at w x h.
struct Output {
  SDL_Window* window = nullptr;
  std::unique_ptr<gv::Renderer> renderer;

  Output(int width, int height, Target target) {
    if (target == kSoftware) {
      renderer = gv::Renderer::createSoftware(width, height);
      return;
    }
    window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    if (window != nullptr) renderer = gv::Renderer::createForWindow(window);
  }
  ~Output() {
    renderer.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
  }
};

// Reading one pixel back waits for the GPU, so the figure is the drawing, not the queueing.
void finishFrame(SDL_Renderer* renderer) {
  Uint32 pixel = 0;
  const SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
  benchmark::DoNotOptimize(pixel);
  SDL_RenderPresent(renderer);
}

void label(benchmark::State& state, int width, int height, Target target) {
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) +
                 (target == kSoftware ? " software" : " accelerated"));
}

void BM_EngineFrame(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  const auto target = Target(state.range(2));
  BusyWorld world({float(width), float(height)});
  Output output(width, height, target);
  if (!output.renderer) {
    state.SkipWithError("no renderer");
    return;
  }
  gv::DrawList list;
  const gv::Size design = gv::Stage::get().getVisibleSize();
  for (auto _ : state) {
    gv::Stage::get().buildDrawList(list);
    output.renderer->drawFrame(list, design);
    finishFrame(output.renderer->sdlRenderer());
  }
  state.counters["quads"] = double(list.commands().size());
  state.counters["calls"] = double(output.renderer->lastGeometryCalls());
  label(state, width, height, target);
}

// The same quads, already in pixels and grouped into the same runs, straight into SDL.
void BM_DirectSdlFrame(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  const auto target = Target(state.range(2));
  BusyWorld world({float(width), float(height)});
  Output output(width, height, target);
  if (!output.renderer) {
    state.SkipWithError("no renderer");
    return;
  }
  SDL_Renderer* sdl = output.renderer->sdlRenderer();
  gv::DrawList list;
  gv::Stage::get().buildDrawList(list);
  const gv::Size design = gv::Stage::get().getVisibleSize();
  struct Run {
    SDL_Texture* texture;
    SDL_BlendMode blend;
    int first, count;
  };
  std::vector<Run> runs;
  std::vector<SDL_Vertex> vertices;
  std::unordered_map<const gv::Texture*, SDL_Texture*> uploaded;
  auto order = list.commands();
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.globalZ < b.globalZ; });
  for (const gv::DrawCommand& command : order) {
    SDL_Texture* texture = nullptr;
    if (command.texture != nullptr) {
      auto [it, fresh] = uploaded.try_emplace(command.texture, nullptr);
      if (fresh) it->second = SDL_CreateTextureFromSurface(sdl, command.texture->getSurface());
      texture = it->second;
    }
    const SDL_BlendMode blend =
        command.blend == gv::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (runs.empty() || runs.back().texture != texture || runs.back().blend != blend) {
      runs.push_back({texture, blend, int(vertices.size()), 0});
    }
    for (uint32_t i = 0; i < command.vertexCount; ++i) {
      const gv::DrawVertex& v = list.vertices()[command.firstVertex + i];
      vertices.push_back(
          {{v.position.x * width / design.width, height - v.position.y * height / design.height},
           {v.color.r, v.color.g, v.color.b, v.color.a},
           {v.texCoord.x, v.texCoord.y}});
    }
    runs.back().count += int(command.vertexCount);
  }
  for (auto& [key, texture] : uploaded) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const Run& run : runs) {
      if (run.texture != nullptr) {
        SDL_SetTextureBlendMode(run.texture, run.blend);
      } else {
        SDL_SetRenderDrawBlendMode(sdl, run.blend);
      }
      SDL_RenderGeometry(sdl, run.texture, vertices.data() + run.first, run.count, nullptr, 0);
    }
    finishFrame(sdl);
  }
  for (auto& [key, texture] : uploaded) SDL_DestroyTexture(texture);
  state.counters["calls"] = double(runs.size());
  label(state, width, height, target);
}

// From the request to the completion, through the default software renderer (headless) or
// the window's accelerated one installed for captures; "draw_ms" is the frame that draws
// (the main thread's share), "finish_ms" the one that waits for the PNG and renames it.
void BM_Capture(benchmark::State& state) {
  const auto target = Target(state.range(0));
  BusyWorld world({1080, 1920});
  std::unique_ptr<Output> window;
  if (target == kAccelerated) {
    window = std::make_unique<Output>(1080, 1920, kAccelerated);
    if (!window->renderer) {
      state.SkipWithError("no renderer");
      return;
    }
    gv::setCaptureRenderer(window->renderer.get());
  }
  bool done = false, succeeded = false;
  double drawMs = 0, finishMs = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    done = false;
    gv::captureScreen("bench.png", [&](bool ok, const std::string&) {
      done = true;
      succeeded = ok;
    });
    const auto start = Clock::now();
    world.host().step();
    const auto drawn = Clock::now();
    while (!done) world.host().step();
    const auto end = Clock::now();
    drawMs += std::chrono::duration<double, std::milli>(drawn - start).count();
    finishMs += std::chrono::duration<double, std::milli>(end - drawn).count();
  }
  if (!succeeded) state.SkipWithError("the capture failed");
  state.counters["draw_ms"] = benchmark::Counter(drawMs, benchmark::Counter::kAvgIterations);
  state.counters["finish_ms"] = benchmark::Counter(finishMs, benchmark::Counter::kAvgIterations);
  state.SetLabel(target == kSoftware ? "1080x1920 software" : "1080x1920 accelerated");
}

void sizesAndTargets(benchmark::internal::Benchmark* b) {
  for (int64_t target : {kAccelerated, kSoftware}) {
    b->Args({640, 960, target});
    b->Args({1080, 1920, target});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EngineFrame)->Apply(sizesAndTargets);
BENCHMARK(BM_DirectSdlFrame)->Apply(sizesAndTargets);
BENCHMARK(BM_Capture)->Arg(kSoftware)->Arg(kAccelerated)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Without a display the offscreen driver still gives an accelerated (Mesa) renderer.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench_render: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
