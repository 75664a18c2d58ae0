#include "WebRun.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "AudioDevice.h"
#include "FrameStats.h"
#include "ScriptPlayer.h"
#include "SimulatedJava.h"
#include "TraceFile.h"
#include "gv/event/KeyCode.h"
#include "gv/event/Touch.h"
#include "gv/host/Trace.h"
#include "gv/node/Scene.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"
#include "gv/render/ScreenCapture.h"
#include "gv/service/Application.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/FileUtils.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/service/PlatformChannel.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

// The page's folders: the asset pack preloaded from the data file, the writable folder
// mounted over IndexedDB before the game starts.
constexpr const char* kAssetFolder = "/assets";
constexpr const char* kWritableFolder = "/data";

struct Session {
  RunOptions options;
  gv::Application* application = nullptr;
  SDL_Window* window = nullptr;
  std::unique_ptr<gv::Renderer> renderer;
  TraceFile traceFile;
  gv::DrawList list;
  std::optional<gv::Touch> touch;
  int touchId = 0;
  double next = 0;       // when the next frame is due, in the page's milliseconds
  double freezeAt = -1;  // the game time the page asked the game to hold still at
  bool background = false;
  ScriptPlayer script;  // ?script=URL: the game's input, on the virtual clock
};

Session* session = nullptr;

gv::Vec2 toDesign(int x, int y) {
  int windowW = 1, windowH = 1;
  SDL_GetWindowSize(session->window, &windowW, &windowH);
  const gv::Renderer& renderer = *session->renderer;
  const gv::Vec2 pixel{float(x) * float(renderer.outputWidth()) / float(windowW),
                       float(y) * float(renderer.outputHeight()) / float(windowH)};
  return gv::Stage::get().getView()->pixelToDesign(pixel);
}

bool isBackKey(SDL_Keycode key) {
  return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

void handle(const SDL_Event& event) {
  gv::Stage& stage = gv::Stage::get();
  std::optional<gv::Touch>& touch = session->touch;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button != SDL_BUTTON_LEFT) break;
      touch.emplace(session->touchId++, toDesign(event.button.x, event.button.y));
      stage.trace().record("touch", "down");
      stage.postTouch(gv::TouchPhase::Began, *touch);
      break;
    case SDL_MOUSEMOTION:
      if (!touch) break;
      touch->moveTo(toDesign(event.motion.x, event.motion.y));
      stage.postTouch(gv::TouchPhase::Moved, *touch);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || !touch) break;
      touch->moveTo(toDesign(event.button.x, event.button.y));
      stage.trace().record("touch", "up");
      stage.postTouch(gv::TouchPhase::Ended, *touch);
      touch.reset();
      break;
    case SDL_KEYDOWN:
      if (isBackKey(event.key.keysym.sym) && event.key.repeat == 0)
        stage.postKey(gv::KeyCode::Back, true);
      break;
    case SDL_KEYUP:
      if (isBackKey(event.key.keysym.sym)) {
        stage.trace().record("key", "back");
        stage.postKey(gv::KeyCode::Back, false);
      }
      break;
    default:
      break;
  }
}

void finish() {
  emscripten_cancel_main_loop();
  gv::Stage& stage = gv::Stage::get();
  const int code = stage.getExitCode();
  gv::PlatformChannel::setSink(nullptr);
  gv::setLogSink(nullptr);
  gv::setCaptureRenderer(nullptr);
  session->traceFile.stop();
  gv::Stage::destroy();
  session->renderer.reset();
  EM_ASM(
      {
        if (Module.onGameEnded) Module.onGameEnded($0);
      },
      code);
}

void frame() {
  gv::Stage& stage = gv::Stage::get();
  const double interval = stage.getFrameInterval() * 1000;
  const double now = emscripten_get_now();
  ScriptPlayer::Frame scripted = ScriptPlayer::Frame::Done;
  if (session->script.isLoaded()) {
    // A script's frames follow one another as fast as the page draws; the person's input
    // waits until it is over.
    SDL_Event ignored;
    while (SDL_PollEvent(&ignored)) {
    }
    scripted = session->script.beforeFrame(stage);
    if (scripted == ScriptPlayer::Frame::Done) {
      session->script = ScriptPlayer();
      EM_ASM({
        if (Module.onScriptEnded) Module.onScriptEnded();
      });
    }
    session->next = now;
  } else {
    // The page's frames come more often than the game's; a frame early by less than a
    // millisecond counts as due, so a 60 Hz display steps every other frame.
    if (now + 1 < session->next) return;
    session->next = std::max(session->next + interval, now - interval / 2);
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
  }
  if (stage.hasEnded()) {
    finish();
    return;
  }
  const bool frozen = session->freezeAt >= 0 && stage.getTime() + 1e-6 >= session->freezeAt;
  const bool running = stage.isLoopRunning() && !frozen && scripted != ScriptPlayer::Frame::Hold;
  const double tickStart = emscripten_get_now();
  if (running) {
    // The Java side's clocks (the full-screen ad) look at the game's time at the start of
    // each frame, with the other work handed to the frame.
    stage.runOnMainThread([] {
      EM_ASM(
          {
            if (Module.gvJava) Module.gvJava.frame($0);
          },
          gv::Stage::get().getTime());
    });
    stage.tick(stage.getFrameInterval());
  }
  const double drawStart = emscripten_get_now();
  if (stage.isLoopRunning()) {
    stage.buildDrawList(session->list);
    session->renderer->drawFrame(session->list, stage.getVisibleSize());
    session->renderer->present();
  }
  const double end = emscripten_get_now();
  if (running) {
    EM_ASM(
        {
          if (Module.onGameFrame) Module.onGameFrame($0, $1, $2);
        },
        stage.getTime(), drawStart - tickStart, end - drawStart);
  }
  if (stage.hasEnded()) finish();
}

}  // namespace

// The page's entries: a message from its Java side, what that side did (traced as on the
// desktop), the page hidden or shown, and the browser's back gesture.
extern "C" {

// `nextFrame`: as from the device's Java thread, heard at the start of the next frame;
// otherwise at once, as the desktop's simulated side answers from within the game's call.
EMSCRIPTEN_KEEPALIVE void gv_web_deliver(const char* name, const char* json, int nextFrame) {
  if (!gv::Stage::exists()) return;
  if (!nextFrame) {
    SimulatedJava::deliver(name, json);
    return;
  }
  gv::Stage::get().runOnMainThread(
      [name = std::string(name), json = std::string(json)] { SimulatedJava::deliver(name, json); });
}

EMSCRIPTEN_KEEPALIVE double gv_web_game_time() {
  return gv::Stage::exists() ? gv::Stage::get().getTime() : 0;
}

EMSCRIPTEN_KEEPALIVE void gv_web_note(const char* what, const char* detail) {
  if (gv::Stage::exists()) gv::Stage::get().trace().record("java-side", what, detail);
}

EMSCRIPTEN_KEEPALIVE void gv_web_visibility(int hidden) {
  if (session == nullptr || !gv::Stage::exists() || bool(hidden) == session->background) return;
  session->background = bool(hidden);
  if (hidden) {
    session->application->onBackground();
  } else {
    // The frames stopped while hidden; the game does not catch up on them.
    session->next = emscripten_get_now();
    session->application->onForeground();
  }
}

EMSCRIPTEN_KEEPALIVE void gv_web_back() {
  if (!gv::Stage::exists()) return;
  gv::Stage& stage = gv::Stage::get();
  stage.trace().record("key", "back");
  stage.postKey(gv::KeyCode::Back, true);
  stage.postKey(gv::KeyCode::Back, false);
}

// The game stops stepping once its time reaches `seconds` and keeps drawing that frame, so
// a picture of the page is of a known moment (?freeze=S).
EMSCRIPTEN_KEEPALIVE void gv_web_freeze_at(double seconds) {
  if (session != nullptr) session->freezeAt = seconds;
}

EMSCRIPTEN_KEEPALIVE const char* gv_web_writable_folder() { return kWritableFolder; }

}  // extern "C"

bool WebRun::start(const RunOptions& options, gv::Application& application) {
  static Session state;
  session = &state;
  session->options = options;
  session->application = &application;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "gv_web: cannot start SDL: %s\n", SDL_GetError());
    return false;
  }
  const int width = int(options.window.width), height = int(options.window.height);
  session->window = SDL_CreateWindow("GlimmerVeil", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_SHOWN);
  if (session->window == nullptr) {
    std::fprintf(stderr, "gv_web: cannot make the canvas's window: %s\n", SDL_GetError());
    return false;
  }
  session->renderer = gv::Renderer::createForWindow(session->window);
  if (!session->renderer) return false;
  gv::setCaptureRenderer(session->renderer.get());
  if (!options.traceFile.empty() && !session->traceFile.open(options.traceFile)) {
    std::fprintf(stderr, "gv_web: cannot write trace %s\n", options.traceFile.c_str());
    return false;
  }

  gv::Stage& stage = gv::Stage::create();
  session->traceFile.follow(stage.trace());
  stage.files().setResourceRoot(options.assetDir.empty() ? kAssetFolder : options.assetDir);
  stage.files().setWritablePath(options.writableDir.empty() ? kWritableFolder
                                                            : options.writableDir);
  stage.store().open(stage.files().getWritablePath());
  stage.setView(std::make_unique<gv::View>(
      "player",
      gv::Size{float(session->renderer->outputWidth()), float(session->renderer->outputHeight())}));
  gv::setLogSink([](const std::string& tag, const std::string& line) {
    if (gv::Stage::exists()) gv::Stage::get().trace().record("log", tag, line);
  });
  if (auto sound = openAudioDevice()) stage.audio().setBackend(std::move(sound));
  stage.setUrlHandler([](const std::string& url) {
    EM_ASM(
        {
          if (Module.gvJava) Module.gvJava.openUrl(UTF8ToString($0));
        },
        url.c_str());
  });
  gv::PlatformChannel::setSink([](const std::string& text) {
    EM_ASM(
        {
          if (Module.gvJava) Module.gvJava.onMessage(UTF8ToString($0));
        },
        text.c_str());
  });
  if (options.seed) srand48(*options.seed);
  if (!options.scriptFile.empty()) {
    std::ifstream in(options.scriptFile);
    if (!in) {
      std::fprintf(stderr, "gv_web: cannot read script %s\n", options.scriptFile.c_str());
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    session->script.load(text.str());
  }

  application.initSurfaceAttributes();
  if (!application.onLaunch()) {
    finish();
    return false;
  }
  session->next = emscripten_get_now();
  emscripten_set_main_loop(frame, 0, 0);
  return true;
}
