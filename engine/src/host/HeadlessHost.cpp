/*
 * Drives the stage from code instead of a real window and finger. The constructor creates the
 * Stage and gives it files, a store, a recording audio backend and a view; after that a caller
 * launches an application or runs a scene, then steps frames and posts touches and keys. Almost
 * every method works on that one Stage, so none of them may be used before construction or after
 * the destructor has destroyed it.
 */
#include "gv/host/HeadlessHost.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "gv/event/EventDispatcher.h"
#include "gv/event/KeyCode.h"
#include "gv/node/Scene.h"
#include "gv/service/Application.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/FileUtils.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/service/RecordingAudioBackend.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

#ifndef GV_ASSET_DIR
#define GV_ASSET_DIR ""
#endif

namespace gv {

// GV_ASSETS wins even when it is set but empty, as only its absence falls back to the compiled-in
// folder.
std::string HeadlessHost::defaultResourceRoot() {
  if (const char* env = std::getenv("GV_ASSETS")) return env;
  return GV_ASSET_DIR;
}

HeadlessHost::HeadlessHost(HostOptions options) {
  Stage& stage = Stage::create();
  root_ = options.resourceRoot.empty() ? defaultResourceRoot() : options.resourceRoot;
  writable_ = options.writableFolder;
  if (writable_.empty()) {
    // mkdtemp fills in the X characters in place, hence a string it can modify.
    std::string pattern = (std::filesystem::temp_directory_path() / "gv-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) writable_ = pattern;
    ownsWritable_ = true;
  }
  // The log goes to the trace first: opening a damaged store already logs.
  setLogEcho(options.echoLog);
  // The sink outlives the stage for a moment during destruction, so it checks that a stage exists
  // before recording.
  setLogSink([](const std::string& tag, const std::string& line) {
    if (Stage::exists()) Stage::get().trace().record("log", tag, line);
  });
  stage.files().setResourceRoot(root_);
  stage.files().setWritablePath(writable_);
  writable_ = stage.files().getWritablePath();
  stage.store().open(writable_);
  auto audio = std::make_unique<RecordingAudioBackend>();
  // Borrowed: the stage's audio engine takes ownership on the next line, so this pointer must not
  // be used once the backend is gone.
  audio_ = audio.get();
  stage.audio().setBackend(std::move(audio));
  stage.setView(std::make_unique<View>("headless", options.window));
  stage.setFrameInterval(1.0 / 30);
  // Seeds the process-wide drand48 family; without a seed that state is left as it was.
  if (options.seed) srand48(*options.seed);
  settleSeconds_ = options.settleSeconds;
}

HeadlessHost::~HeadlessHost() {
  // The stage goes first, while the log sink is still set and the writable folder still exists.
  Stage::destroy();
  setLogSink(nullptr);
  setLogEcho(true);
  if (ownsWritable_ && !writable_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(writable_, error);
  }
}

bool HeadlessHost::launch(Application& application) {
  application.initSurfaceAttributes();
  return application.onLaunch();
}

void HeadlessHost::background() {
  if (Application* app = Application::current()) app->onBackground();
}

void HeadlessHost::foreground() {
  if (Application* app = Application::current()) app->onForeground();
}

void HeadlessHost::runScene(Scene* scene) { stage().runWithScene(scene); }

Stage& HeadlessHost::stage() { return Stage::get(); }
Trace& HeadlessHost::trace() { return Stage::get().trace(); }
double HeadlessHost::time() const { return Stage::get().getTime(); }

void HeadlessHost::advance(double seconds) {
  const double interval = stage().getFrameInterval();
  // Rounded to the nearest frame: at 30 frames a second, 0.1 s gives 3 frames and 0.01 s gives
  // none.
  const double frames = std::round(seconds / interval);
  // Frames past what an int holds are stepped in turns rather than wrapped to nothing.
  for (double done = 0; done < frames && stage().isLoopRunning() && !stage().hasEnded();) {
    const int turn = int(std::min(frames - done, double(1 << 30)));
    step(turn);
    done += turn;
  }
}

void HeadlessHost::step(int frames) {
  Stage& s = stage();
  // The loop state is tested again before each frame, because a tick may stop the loop or end the
  // stage.
  for (int i = 0; i < frames && s.isLoopRunning() && !s.hasEnded(); ++i) {
    if (!s.mainThreadQueue()->waitUntilSettled(settleSeconds_))
      log("host", "network work still running after %.0f s; stepping on", settleSeconds_);
    s.tick(s.getFrameInterval());
  }
}

Vec2 HeadlessHost::pixelToDesign(Vec2 pixel) const {
  const View* view = Stage::get().getView();
  return view != nullptr ? view->pixelToDesign(pixel) : pixel;
}

void HeadlessHost::touchDown(Vec2 point) {
  // Only one touch exists at a time: one still down is first ended where it last was, and the new
  // one gets the next id.
  if (touch_) touchUp(touch_->getLocation());
  touch_.emplace(nextTouchId_++, point);
  stage().postTouch(TouchPhase::Began, *touch_);
}

void HeadlessHost::touchMove(Vec2 point) {
  if (!touch_) return;
  touch_->moveTo(point);
  stage().postTouch(TouchPhase::Moved, *touch_);
}

void HeadlessHost::touchUp(Vec2 point) {
  if (!touch_) return;
  touch_->moveTo(point);
  stage().postTouch(TouchPhase::Ended, *touch_);
  touch_.reset();
}

void HeadlessHost::touchCancel() {
  if (!touch_) return;
  stage().postTouch(TouchPhase::Cancelled, *touch_);
  touch_.reset();
}

// No frame is stepped between the two phases here, so the touch has no duration of its own.
void HeadlessHost::tap(Vec2 point) {
  touchDown(point);
  touchUp(point);
}

void HeadlessHost::back() {
  stage().postKey(KeyCode::Back, true);
  stage().postKey(KeyCode::Back, false);
}

}  // namespace gv
