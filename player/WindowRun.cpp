#include "WindowRun.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "AudioDevice.h"
#include "UrlOpener.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/KeyCode.h"
#include "gv/host/HeadlessHost.h"
#include "gv/host/Trace.h"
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

// Keeps SDL initialised for the player's lifetime.
class SdlSession {
 public:
  SdlSession() : ok_(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
  // SDL_Quit runs only after a successful start. run() declares the session first, so it is
  // destroyed last, after the window and renderer.
  ~SdlSession() {
    if (ok_) SDL_Quit();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// SDL_GetPrefPath can return null; the folder is then "glimmerveil" under the system's temporary
// directory.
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
  // The tighter of width and height decides, and the scale never exceeds 1. A usable area of 1366
  // x 728 leaves 680 of height, a scale of about 0.71; a third is then 226 and the window 452 x
  // 678. Building both sides from one whole third keeps the shape exactly 2 : 3, and the lower
  // limits keep the size above zero.
  const double scale =
      std::min({1.0, double(usable.w) / kWidth, double(std::max(usable.h - kRoom, 3)) / kHeight});
  const int third = std::max(1, int(kHeight * scale) / 3);
  return {float(2 * third), float(3 * third)};
}

bool isBackKey(SDL_Keycode key) {
  return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

// Without a display SDL falls back to a driver that draws nowhere, and the window would
// play unseen until killed; the run stops with one line instead. A driver chosen with
// SDL_VIDEODRIVER (the offscreen one of the benchmarks) is the caller's choice.
bool hasDisplay(const char* driver = nullptr) {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return true;
  const bool unseen =
      driver != nullptr
          ? std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0
          : std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  if (unseen) {
    std::fprintf(
        stderr,
        "gv_player: no display to open the window on (%s); add --headless to play "
        "without one\n",
        driver != nullptr ? "SDL found none" : "neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  return !unseen;
}

}  // namespace

// Undoes open() however the run ends, in the order the parts hang on each other: the Java
// side before the stage it answers, the overlay's texture before the renderer, the trace
// file detached before the stage's trace goes, and the window last, before SDL stops.
class WindowRun::Teardown {
 public:
  explicit Teardown(WindowRun& run) : run_(run) {}
  Teardown(const Teardown&) = delete;
  Teardown& operator=(const Teardown&) = delete;
  ~Teardown() {
    run_.java_.reset();
    gv::setLogSink(nullptr);
    gv::setLogEcho(true);
    run_.overlay_.reset();
    gv::setCaptureRenderer(nullptr);
    run_.renderer_.reset();
    run_.traceFile_.stop();
    if (run_.stage_ != nullptr) gv::Stage::destroy();
    run_.stage_ = nullptr;
    run_.window_.reset();
  }

 private:
  WindowRun& run_;
};

int WindowRun::run(gv::Application& application) {
  if (!hasDisplay()) return 1;
  SdlSession sdl;
  if (!sdl.ok()) {
    std::fprintf(stderr, "gv_player: cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  if (!hasDisplay(SDL_GetCurrentVideoDriver())) return 1;
  const Teardown teardown(*this);
  if (!open(application)) return 1;
  while (!stage_->hasEnded()) {
    for (SDL_Event event; SDL_PollEvent(&event);) handleEvent(event, application);
    if (stage_->hasEnded()) break;
    runFrame();
    waitForNextFrame();
  }
  recorder_.end(stage_->getFrameCount());
  if (options_.stats) std::fputs(stats_.report().c_str(), stdout);
  const int code = stage_->getExitCode();
  return code == 0 && (unwritten_ || recorder_.hasFailed()) ? 1 : code;
}

bool WindowRun::open(gv::Application& application) {
  if (!options_.traceFile.empty() && !traceFile_.open(options_.traceFile)) {
    std::fprintf(stderr, "gv_player: cannot write trace %s\n", options_.traceFile.c_str());
    return false;
  }
  if (!openWindow()) return false;
  openStage();
  const std::string storeFound = InputRecorder::storeFile(stage_->files().getWritablePath());
  java_ = std::make_unique<SimulatedJava>(options_.java);
  application.initSurfaceAttributes();
  if (!application.onLaunch()) return false;
  // Opened once the game has set its frame step, which the recording's waits count in.
  if (!options_.recordFile.empty() &&
      !recorder_.open(options_.recordFile, options_, frame_, stage_->getFrameInterval())) {
    std::fprintf(stderr, "gv_player: cannot write recording %s\n", options_.recordFile.c_str());
    return false;
  }
  recorder_.startStore(storeFound);

  overlay_.emplace();
  shots_.setOverlay([this](gv::DrawList& drawn) { java_->draw(drawn); });
  frequency_ = SDL_GetPerformanceFrequency();
  next_ = SDL_GetPerformanceCounter();
  return true;
}

bool WindowRun::openWindow() {
  const gv::Size size = options_.windowGiven ? options_.window : defaultWindowSize();
  const int width = int(size.width), height = int(size.height);
  window_.reset(
      SDL_CreateWindow("GlimmerVeil", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) {
    std::fprintf(stderr, "gv_player: cannot open a window: %s\n", SDL_GetError());
    return false;
  }
  renderer_ = gv::Renderer::createForWindow(window_.get());
  if (!renderer_) return false;
  // Photos are drawn by the window's own renderer, at the window's pixels.
  gv::setCaptureRenderer(renderer_.get());
  frame_ = {float(renderer_->outputWidth()), float(renderer_->outputHeight())};
  return true;
}

void WindowRun::openStage() {
  stage_ = &gv::Stage::create();
  traceFile_.follow(stage_->trace());
  stage_->files().setResourceRoot(
      options_.assetDir.empty() ? gv::HeadlessHost::defaultResourceRoot() : options_.assetDir);
  stage_->files().setWritablePath(options_.writableDir.empty() ? userDataFolder()
                                                               : options_.writableDir);
  stage_->store().open(stage_->files().getWritablePath());
  stage_->setView(std::make_unique<gv::View>("player", frame_));
  // The console shows what the player does; the game's debug lines are the trace's.
  gv::setLogEcho(options_.verbose);
  gv::setLogSink([](const std::string& tag, const std::string& line) {
    if (gv::Stage::exists()) gv::Stage::get().trace().record("log", tag, line);
  });
  if (auto sound = openAudioDevice()) stage_->audio().setBackend(std::move(sound));
  stage_->setUrlHandler(
      [opener = UrlOpener::forWindow()](const std::string& url) { opener.open(url); });
  if (options_.seed) srand48(*options_.seed);
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(window_.get(), &windowW, &windowH);
  std::printf("gv_player: window %dx%d, writable folder %s\n", windowW, windowH,
              stage_->files().getWritablePath().c_str());
  std::fflush(stdout);
}

// Input is recorded on the frame the game sees it, however late this frame is.
void WindowRun::handleEvent(const SDL_Event& event, gv::Application& application) {
  const uint64_t frames = stage_->getFrameCount();
  switch (event.type) {
    case SDL_QUIT:
      stage_->end(0);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      recorder_.down(frames, toDesign(event.button.x, event.button.y));
      // A press on the full-screen ad closes it; the game hears none of that touch.
      if (java_->isAdShowing()) {
        java_->clickAd();
        pressOnAd_ = true;
        break;
      }
      touch_.emplace(touchId_++, toDesign(event.button.x, event.button.y));
      stage_->trace().record("touch", "down");
      stage_->postTouch(gv::TouchPhase::Began, *touch_);
      break;
    case SDL_MOUSEMOTION:
      // Moves with no button down reach nothing and are not recorded; every other one is,
      // since rubs count moves.
      if (!touch_) break;
      touch_->moveTo(toDesign(event.motion.x, event.motion.y));
      recorder_.move(frames, touch_->getLocation());
      stage_->postTouch(gv::TouchPhase::Moved, *touch_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      if (pressOnAd_) {
        recorder_.up(frames, toDesign(event.button.x, event.button.y));
        pressOnAd_ = false;
      }
      if (!touch_) break;
      touch_->moveTo(toDesign(event.button.x, event.button.y));
      recorder_.up(frames, touch_->getLocation());
      stage_->trace().record("touch", "up");
      stage_->postTouch(gv::TouchPhase::Ended, *touch_);
      touch_.reset();
      break;
    case SDL_KEYUP:
      handleKeyUp(event.key.keysym.sym);
      break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE) {
        stage_->postKey(gv::KeyCode::Back, true);
      }
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window.event, application);
      break;
    default:
      break;
  }
}

void WindowRun::handleKeyUp(SDL_Keycode key) {
  if (isBackKey(key)) {
    stage_->trace().record("key", "back");
    // The game acts on the release; a replay's back presses and releases at once.
    recorder_.back(stage_->getFrameCount());
    stage_->postKey(gv::KeyCode::Back, false);
  } else if (key == SDLK_F3 && options_.stats) {
    overlay_->toggle();
  } else if (key == SDLK_F12 && !frozen_) {
    freezeFrame();
  }
}

void WindowRun::handleWindowEvent(Uint8 event, gv::Application& application) {
  if (event == SDL_WINDOWEVENT_MINIMIZED) {
    recorder_.background(stage_->getFrameCount());
    application.onBackground();
  }
  if (event == SDL_WINDOWEVENT_RESTORED) {
    recorder_.foreground(stage_->getFrameCount());
    application.onForeground();
  }
  if (event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
  const int width = renderer_->outputWidth(), height = renderer_->outputHeight();
  stage_->getView()->setFrameSize({float(width), float(height)});
  if (recorder_.isOpen() && (width != int(frame_.width) || height != int(frame_.height))) {
    recorder_.note("the window became " + std::to_string(width) + "x" + std::to_string(height) +
                   " after frame " + std::to_string(stage_->getFrameCount()) +
                   "; a replay keeps the first size");
  }
}

void WindowRun::freezeFrame() {
  frozen_ = true;
  const std::string dir =
      options_.shotsDir.empty() ? stage_->files().getWritablePath() : options_.shotsDir;
  std::error_code folder;  // main has checked it; a shot that still cannot be written says so
  std::filesystem::create_directories(dir, folder);
  const std::string path = (std::filesystem::path(dir) / "frozen.png").string();
  const bool written = shots_.shoot(path, "frozen");
  stage_->trace().record("shot", "frozen", written ? path : "failed");
  if (!written) {
    std::fprintf(stderr, "gv_player: cannot write shot frozen: %s\n", shots_.problem().c_str());
    unwritten_ = true;
  }
  std::fflush(stdout);
}

void WindowRun::runFrame() {
  const bool running = stage_->isLoopRunning() && !frozen_;
  // While recording, network answers wait for their frame as on the runner (the frame after
  // the request), so the replay sees them on the same frames; the window holds still
  // meanwhile, at most as long as the runner would.
  const double settle = gv::HostOptions{}.settleSeconds;
  if (running && recorder_.isOpen() && !stage_->mainThreadQueue()->waitUntilSettled(settle))
    gv::log("player", "network work still running after %.0f s; stepping on", settle);
  const Uint64 tickStart = SDL_GetPerformanceCounter();
  if (running) stage_->tick(stage_->getFrameInterval());
  const Uint64 drawStart = SDL_GetPerformanceCounter();
  if (!stage_->isLoopRunning() && !frozen_) return;
  stage_->buildDrawList(list_);
  java_->draw(list_);
  renderer_->drawFrame(list_, stage_->getVisibleSize());
  overlay_->draw(
      renderer_->sdlRenderer(), [this] { return stats_.summary(); }, stage_->getTime());
  // Counted through the present: an accelerated driver does much of its drawing there.
  renderer_->present();
  if (options_.stats && running) {
    const gv::Scene* scene = stage_->getRunningScene();
    stats_.add(stage_->getTime(), scene != nullptr ? scene->describe() : "",
               milliseconds(drawStart - tickStart),
               milliseconds(SDL_GetPerformanceCounter() - drawStart));
  }
}

// Real time: one frame every interval; a late frame does not try to catch up.
void WindowRun::waitForNextFrame() {
  next_ += Uint64(stage_->getFrameInterval() * double(frequency_));
  const Uint64 now = SDL_GetPerformanceCounter();
  if (next_ > now) {
    SDL_Delay(Uint32((next_ - now) * 1000 / frequency_));
  } else {
    next_ = now;
  }
}

gv::Vec2 WindowRun::toDesign(int x, int y) const {
  int windowW = 1, windowH = 1;
  SDL_GetWindowSize(window_.get(), &windowW, &windowH);
  const gv::Vec2 pixel{float(x) * float(renderer_->outputWidth()) / float(windowW),
                       float(y) * float(renderer_->outputHeight()) / float(windowH)};
  return stage_->getView()->pixelToDesign(pixel);
}

double WindowRun::milliseconds(Uint64 ticks) const {
  return double(ticks) * 1000 / double(frequency_);
}
