#include "WindowRun.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "AudioDevice.h"
#include "FrameStats.h"
#include "InputRecorder.h"
#include "ShotRecorder.h"
#include "SimulatedJava.h"
#include "StatsOverlay.h"
#include "TraceFile.h"
#include "UrlOpener.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/KeyCode.h"
#include "gv/event/Touch.h"
#include "gv/host/HeadlessHost.h"
#include "gv/host/Trace.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
#include "gv/service/Application.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/FileUtils.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/MainThreadQueue.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

struct WindowCloser {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// Keeps SDL initialised for the player's lifetime.
class SdlSession {
 public:
  SdlSession() : ok_(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
  ~SdlSession() {
    if (ok_) SDL_Quit();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

std::string userDataFolder() {
  char* path = SDL_GetPrefPath("GlimmerVeil", "player");
  std::string folder = path != nullptr ? path : "";
  SDL_free(path);
  return folder.empty() ? (std::filesystem::temp_directory_path() / "glimmerveil").string()
                        : folder;
}

// The design's 2 : 3 shape, at 640 x 960 where the screen has room, smaller where not.
gv::Size defaultWindowSize() {
  constexpr int kWidth = 640, kHeight = 960;
  constexpr int kRoom = 48;  // for a title bar and a panel the usable bounds may not count
  SDL_Rect usable{0, 0, kWidth, kHeight + kRoom};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {kWidth, kHeight};
  const double scale =
      std::min({1.0, double(usable.w) / kWidth, double(std::max(usable.h - kRoom, 3)) / kHeight});
  const int third = std::max(1, int(kHeight * scale) / 3);
  return {float(2 * third), float(3 * third)};
}

}  // namespace

int WindowRun::run(gv::Application& application) {
  SdlSession sdl;
  if (!sdl.ok()) {
    std::fprintf(stderr, "gv_player: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  TraceFile traceFile;
  if (!options_.traceFile.empty() && !traceFile.open(options_.traceFile)) {
    std::fprintf(stderr, "gv_player: cannot write trace %s\n", options_.traceFile.c_str());
    return 1;
  }
  const gv::Size size = options_.windowGiven ? options_.window : defaultWindowSize();
  const int width = int(size.width), height = int(size.height);
  std::unique_ptr<SDL_Window, WindowCloser> window(
      SDL_CreateWindow("GlimmerVeil", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window) {
    std::fprintf(stderr, "gv_player: cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  std::unique_ptr<gv::Renderer> renderer = gv::Renderer::createForWindow(window.get());
  if (!renderer) return 1;
  // Photos are drawn by the window's own renderer, at the window's pixels.
  gv::setCaptureRenderer(renderer.get());

  gv::Stage& stage = gv::Stage::create();
  traceFile.follow(stage.trace());
  stage.files().setResourceRoot(options_.assetDir.empty() ? gv::HeadlessHost::defaultResourceRoot()
                                                          : options_.assetDir);
  stage.files().setWritablePath(options_.writableDir.empty() ? userDataFolder()
                                                             : options_.writableDir);
  stage.store().open(stage.files().getWritablePath());
  stage.setView(std::make_unique<gv::View>(
      "player", gv::Size{float(renderer->outputWidth()), float(renderer->outputHeight())}));
  gv::setLogSink([](const std::string& tag, const std::string& line) {
    if (gv::Stage::exists()) gv::Stage::get().trace().record("log", tag, line);
  });
  if (auto sound = openAudioDevice()) stage.audio().setBackend(std::move(sound));
  stage.setUrlHandler(
      [opener = UrlOpener::forWindow()](const std::string& url) { opener.open(url); });
  if (options_.seed) srand48(*options_.seed);
  std::printf("gv_player: window %dx%d, writable folder %s\n", width, height,
              stage.files().getWritablePath().c_str());
  std::fflush(stdout);

  const std::string storeFound = InputRecorder::storeFile(stage.files().getWritablePath());
  auto java = std::make_unique<SimulatedJava>(options_.java);
  application.initSurfaceAttributes();
  if (!application.onLaunch()) {
    java.reset();
    traceFile.stop();
    gv::Stage::destroy();
    return 1;
  }

  // Opened once the game has set its frame step, which the recording's waits count in.
  InputRecorder recorder;
  const gv::Size frame{float(renderer->outputWidth()), float(renderer->outputHeight())};
  if (!options_.recordFile.empty() &&
      !recorder.open(options_.recordFile, options_, frame, stage.getFrameInterval())) {
    std::fprintf(stderr, "gv_player: cannot write recording %s\n", options_.recordFile.c_str());
    java.reset();
    traceFile.stop();
    gv::Stage::destroy();
    return 1;
  }
  recorder.startStore(storeFound);

  ShotRecorder shots;
  FrameStats stats;
  StatsOverlay overlay;
  shots.setOverlay([&java](gv::DrawList& drawn) { java->draw(drawn); });
  gv::DrawList list;
  std::optional<gv::Touch> touch;
  bool pressOnAd = false;  // the held button closed the ad: its touch reaches nothing
  int touchId = 0;
  bool frozen = false;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  auto milliseconds = [frequency](Uint64 ticks) {
    return double(ticks) * 1000 / double(frequency);
  };
  Uint64 next = SDL_GetPerformanceCounter();

  // Window coordinates to design units, through the output's pixels (high-DPI safe).
  auto toDesign = [&](int x, int y) {
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window.get(), &windowW, &windowH);
    const gv::Vec2 pixel{float(x) * float(renderer->outputWidth()) / float(windowW),
                         float(y) * float(renderer->outputHeight()) / float(windowH)};
    return stage.getView()->pixelToDesign(pixel);
  };

  while (!stage.hasEnded()) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          stage.end(0);
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (event.button.button != SDL_BUTTON_LEFT) break;
          // Input is recorded on the frame the game sees it, however late this frame is.
          recorder.down(stage.getFrameCount(), toDesign(event.button.x, event.button.y));
          // A press on the full-screen ad closes it; the game hears none of that touch.
          if (java->isAdShowing()) {
            java->clickAd();
            pressOnAd = true;
            break;
          }
          touch.emplace(touchId++, toDesign(event.button.x, event.button.y));
          stage.trace().record("touch", "down");
          stage.postTouch(gv::TouchPhase::Began, *touch);
          break;
        case SDL_MOUSEMOTION:
          // Moves with no button down reach nothing and are not recorded; every other one
          // is, since rubs count moves.
          if (!touch) break;
          touch->moveTo(toDesign(event.motion.x, event.motion.y));
          recorder.move(stage.getFrameCount(), touch->getLocation());
          stage.postTouch(gv::TouchPhase::Moved, *touch);
          break;
        case SDL_MOUSEBUTTONUP:
          if (event.button.button != SDL_BUTTON_LEFT) break;
          if (pressOnAd) {
            recorder.up(stage.getFrameCount(), toDesign(event.button.x, event.button.y));
            pressOnAd = false;
          }
          if (!touch) break;
          touch->moveTo(toDesign(event.button.x, event.button.y));
          recorder.up(stage.getFrameCount(), touch->getLocation());
          stage.trace().record("touch", "up");
          stage.postTouch(gv::TouchPhase::Ended, *touch);
          touch.reset();
          break;
        case SDL_KEYUP:
          if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE ||
              event.key.keysym.sym == SDLK_AC_BACK) {
            stage.trace().record("key", "back");
            // The game acts on the release; a replay's back presses and releases at once.
            recorder.back(stage.getFrameCount());
            stage.postKey(gv::KeyCode::Back, false);
          } else if (event.key.keysym.sym == SDLK_F3 && options_.stats) {
            overlay.toggle();
          } else if (event.key.keysym.sym == SDLK_F12 && !frozen) {
            frozen = true;
            const std::string dir =
                options_.shotsDir.empty() ? stage.files().getWritablePath() : options_.shotsDir;
            std::filesystem::create_directories(dir);
            const std::string path = (std::filesystem::path(dir) / "frozen.png").string();
            stage.trace().record("shot", "frozen", shots.shoot(path, "frozen") ? path : "failed");
            std::fflush(stdout);
          }
          break;
        case SDL_KEYDOWN:
          if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE) {
            stage.postKey(gv::KeyCode::Back, true);
          }
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            recorder.background(stage.getFrameCount());
            application.onBackground();
          }
          if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
            recorder.foreground(stage.getFrameCount());
            application.onForeground();
          }
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            stage.getView()->setFrameSize(
                {float(renderer->outputWidth()), float(renderer->outputHeight())});
            if (recorder.isOpen() && (renderer->outputWidth() != int(frame.width) ||
                                      renderer->outputHeight() != int(frame.height))) {
              recorder.note("the window became " + std::to_string(renderer->outputWidth()) + "x" +
                            std::to_string(renderer->outputHeight()) + " after frame " +
                            std::to_string(stage.getFrameCount()) +
                            "; a replay keeps the first size");
            }
          }
          break;
        default:
          break;
      }
    }
    if (stage.hasEnded()) break;
    const bool running = stage.isLoopRunning() && !frozen;
    // While recording, network answers wait for their frame as on the runner (the frame
    // after the request), so the replay sees them on the same frames; the window holds
    // still meanwhile, at most as long as the runner would.
    const double settle = gv::HostOptions{}.settleSeconds;
    if (running && recorder.isOpen() && !stage.mainThreadQueue()->waitUntilSettled(settle))
      gv::log("player", "network work still running after %.0f s; stepping on", settle);
    const Uint64 tickStart = SDL_GetPerformanceCounter();
    if (running) stage.tick(stage.getFrameInterval());
    const Uint64 drawStart = SDL_GetPerformanceCounter();
    if (stage.isLoopRunning() || frozen) {
      stage.buildDrawList(list);
      java->draw(list);
      renderer->drawFrame(list, stage.getVisibleSize());
      overlay.draw(
          renderer->sdlRenderer(), [&stats] { return stats.summary(); }, stage.getTime());
      // Counted through the present: an accelerated driver does much of its drawing there.
      renderer->present();
      if (options_.stats && running) {
        const gv::Scene* scene = stage.getRunningScene();
        stats.add(stage.getTime(), scene != nullptr ? scene->describe() : "",
                  milliseconds(drawStart - tickStart),
                  milliseconds(SDL_GetPerformanceCounter() - drawStart));
      }
    }
    // Real time: one frame every interval; a late frame does not try to catch up.
    next += Uint64(stage.getFrameInterval() * double(frequency));
    const Uint64 now = SDL_GetPerformanceCounter();
    if (next > now) {
      SDL_Delay(Uint32((next - now) * 1000 / frequency));
    } else {
      next = now;
    }
  }
  recorder.end(stage.getFrameCount());
  const int code = stage.getExitCode();
  if (options_.stats) std::fputs(stats.report().c_str(), stdout);
  java.reset();
  gv::setLogSink(nullptr);
  renderer.reset();
  traceFile.stop();
  gv::Stage::destroy();
  return code;
}
