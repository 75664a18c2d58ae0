#include "gv/stage/Stage.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "gv/action/ActionManager.h"
#include "gv/base/AutoreleasePool.h"
#include "gv/event/EventDispatcher.h"
#include "gv/host/Trace.h"
#include "gv/network/HttpClient.h"
#include "gv/render/DrawList.h"
#include "gv/service/AudioEngine.h"
#include "gv/service/FileUtils.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Scheduler.h"
#include "gv/stage/View.h"
#include "gv/texture/TextureCache.h"

namespace gv {

namespace {
Stage* current = nullptr;

// Pauses every node of a leaving scene so it holds its last pose.
void pauseTree(Node* node) {
  node->pause();
  for (Node* child : node->getChildren()) pauseTree(child);
}
}  // namespace

Stage::Stage()
    : actions_(std::make_unique<ActionManager>()),
      scheduler_(std::make_unique<Scheduler>()),
      events_(std::make_unique<EventDispatcher>()),
      textures_(std::make_unique<TextureCache>()),
      files_(std::make_unique<FileUtils>()),
      store_(std::make_unique<KeyValueStore>()),
      audio_(std::make_unique<AudioEngine>()),
      trace_(std::make_unique<Trace>()),
      mainThreadQueue_(std::make_shared<MainThreadQueue>()) {
  trace_->setClock([this] { return time_; });
}

Stage::~Stage() {
  // Answers still in flight have no world to land in: drop them before the scenes go.
  HttpClient::destroyInstance();
  mainThreadQueue_->close();
  // Tear the world down while the services still exist: nodes call back into them.
  auto tearDown = [](RefPtr<Scene>& scene) {
    if (!scene) return;
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
    scene.reset();
  };
  tearDown(pending_);
  tearDown(leaving_);
  tearDown(running_);
  events_->removeAllListeners();
  actions_->removeAll();
  scheduler_->removeAll();
  AutoreleasePool::current().drain();
  textures_->removeAllTextures();
  store_->finish(false);  // what the last frames changed, even without end()
}

Stage& Stage::create() {
  destroy();
  current = new Stage();
  return *current;
}

void Stage::destroy() {
  if (current == nullptr) return;
  Stage* stage = current;
  delete stage;
  current = nullptr;
}

bool Stage::exists() { return current != nullptr; }

Stage& Stage::get() {
  if (current == nullptr) current = new Stage();
  return *current;
}

void Stage::setView(std::unique_ptr<View> view) { view_ = std::move(view); }

Size Stage::getVisibleSize() const { return view_ ? view_->getDesignResolution() : Size{640, 960}; }

void Stage::runWithScene(Scene* scene) {
  if (scene == nullptr) return;
  pending_ = scene;
  pendingFade_ = 0;
  pendingIsFirst_ = running_ == nullptr;
  if (pendingIsFirst_ && !leaving_) startPendingScene();  // the launch's scene enters at once
}

void Stage::replaceScene(Scene* scene, double fadeSeconds) {
  if (scene == nullptr) return;
  pending_ = scene;
  pendingFade_ = fadeSeconds;
  pendingIsFirst_ = false;
}

bool Stage::isInTransition() const { return leaving_ != nullptr; }

float Stage::getTransitionProgress() const {
  if (!leaving_ || fadeDuration_ <= 0) return -1;
  return float(std::min(1.0, fadeElapsed_ / fadeDuration_));
}

const Scene* Stage::getLeavingScene() const { return leaving_.get(); }

void Stage::tracedSceneChange(Scene* scene) { trace_->record("scene", scene->describe()); }

void Stage::startPendingScene() {
  if (!pending_ || leaving_) return;
  RefPtr<Scene> next = std::move(pending_);
  pending_.reset();
  tracedSceneChange(next);
  if (!running_ || pendingFade_ <= 0) {
    // No fade: the old scene leaves at once.
    if (running_) {
      running_->onExit();
      running_->cleanup();
    }
    running_ = next;
    running_->onEnter();
    running_->onFadeInDone();
    return;
  }
  leaving_ = running_;
  running_ = next;
  fadeDuration_ = pendingFade_;
  fadeElapsed_ = 0;
  pauseTree(leaving_);
  events_->setEnabled(false);
  running_->onEnter();
}

void Stage::finishTransition() {
  RefPtr<Scene> old = std::move(leaving_);
  leaving_.reset();
  // The leaving screen is gone before the new one's after-fade step begins its work.
  old->onExit();
  old->cleanup();
  old.reset();
  events_->setEnabled(true);
  running_->onFadeInDone();
}

void Stage::advanceFade(double dt) {
  if (!leaving_) return;
  fadeElapsed_ += dt;
  if (fadeElapsed_ >= fadeDuration_ - 1e-3) finishTransition();
}

void Stage::postTouch(TouchPhase phase, const Touch& touch) {
  input_.push_back({true, phase, touch, KeyCode::Back, false});
}

void Stage::postKey(KeyCode code, bool pressed) {
  input_.push_back({false, TouchPhase::Began, Touch(0, {}), code, pressed});
}

void Stage::deliverInput() {
  std::vector<PostedInput> input;
  input.swap(input_);  // a handler may post more; it comes on the next tick
  for (PostedInput& event : input) {
    if (event.isTouch) {
      events_->dispatchTouch(event.phase, event.touch);
    } else {
      events_->dispatchKey(event.key, event.pressed);
    }
  }
}

void Stage::tick(double dt) {
  const auto started = std::chrono::steady_clock::now();
  time_ += dt;
  ++frames_;
  actions_->beginTick();
  for (auto& task : mainThreadQueue_->take()) task();
  deliverInput();
  startPendingScene();
  // A fade that starts on this tick counts it as its first; one that ends runs its hooks
  // before the actions, so what they run starts on this tick.
  advanceFade(dt);
  scheduler_->update(dt);
  actions_->update(dt);
  AutoreleasePool::current().drain();
  // One rewrite holds every change of the frame.
  store_->flushChanges();
  if (tickObserver_) {
    tickObserver_(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}

void Stage::end(int code) {
  if (ended_) return;
  store_->finish(true);
  ended_ = true;
  exitCode_ = code;
  loopRunning_ = false;
  trace_->record("exit", "", std::to_string(code));
}

void Stage::openUrl(const std::string& url) {
  trace_->record("url", url);
  if (urlHandler_) urlHandler_(url);
}

void Stage::runOnMainThread(std::function<void()> task) { mainThreadQueue_->post(std::move(task)); }

void Stage::assignVisitOrders() {
  uint32_t counter = 0;
  if (leaving_) leaving_->assignVisitOrder(counter);
  if (running_) running_->assignVisitOrder(counter);
}

void Stage::buildDrawList(DrawList& list) {
  list.clear();
  const Size size = getVisibleSize();
  const float progress = getTransitionProgress();
  if (progress < 0) {
    if (running_) running_->visit(list, AffineTransform::identity());
    return;
  }
  // Through black: the old scene darkens over the first half, the new one lightens.
  Scene* shown = progress < 0.5f ? leaving_.get() : running_.get();
  const float darkness = progress < 0.5f ? progress * 2 : (1 - progress) * 2;
  if (shown) shown->visit(list, AffineTransform::identity());
  list.addColorRect({0, 0, size.width, size.height},
                    {0, 0, 0, uint8_t(std::lround(darkness * 255))}, 1e9f);
}

}  // namespace gv
