// The stage: the one running scene, scene changes through a fade, the frame loop and the
// engine's services. One stage exists at a time; a host (the headless host or the player)
// creates it with Stage::create and ends it with Stage::destroy.
//
// Frame order (tick): the clock advances, work handed over from other threads runs, the
// input posted since the last tick is delivered, the pending scene change starts, the fade
// advances (and may finish), schedules run, actions run, the autorelease pool is drained,
// the store writes the frame's changes to its file.
// Everything up to the actions is "during the tick": actions run there start on this tick
// (the timing rules are in gv/action/Action.h).
//
// The first scene (runWithScene with nothing running) enters at once: its onEnter and
// onFadeInDone run inside the call.
//
// Scene change with a fade of d seconds (requested at any time; starts on the next tick,
// or on this one when requested by its input):
// - the leaving scene is paused at once (actions, timelines, delayed sounds) and keeps its
//   last pose; no touch or key reaches either scene until the fade ends;
// - the entering scene's onEnter runs when the fade starts, and it runs from then on;
// - the fade finishes on the tick where its elapsed time reaches d (d = 0.5 s at 30 fps:
//   the 15th tick, counting the one it started on); on that tick, before the actions, the
//   leaving scene's onExit and clean-up run and it is released, then the entering scene's
//   onFadeInDone runs;
// - a change requested during a fade waits for its end; the last request wins.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/KeyCode.h"
#include "gv/event/Touch.h"
#include "gv/node/Scene.h"
#include "gv/stage/MainThreadQueue.h"

namespace gv {

class ActionManager;
class AudioEngine;
class DrawList;
class EventDispatcher;
class FileUtils;
class KeyValueStore;
class Scheduler;
class TextureCache;
class Trace;
class View;

struct SurfaceAttributes {
  int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Stage {
 public:
  static Stage& create();
  static void destroy();
  static bool exists();
  // The current stage; one is created on first use when no host made one.
  static Stage& get();

  // Scenes.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene, double fadeSeconds);
  Scene* getRunningScene() const { return running_.get(); }
  bool isInTransition() const;
  // The fade's progress 0..1 while it runs (0.5 is its black middle), -1 otherwise.
  float getTransitionProgress() const;
  const Scene* getLeavingScene() const;

  // The frame loop.
  void setFrameInterval(double seconds) { frameInterval_ = seconds; }
  double getFrameInterval() const { return frameInterval_; }
  void stopLoop() { loopRunning_ = false; }
  void startLoop() { loopRunning_ = true; }
  bool isLoopRunning() const { return loopRunning_; }
  // Advances the world by one frame of `dt` seconds.
  void tick(double dt);
  // Simulated time: the sum of every tick's dt.
  double getTime() const { return time_; }
  uint64_t getFrameCount() const { return frames_; }
  // Ends the frame loop and the process with `code`, after flushing the store.
  void end(int code = 0);
  bool hasEnded() const { return ended_; }
  int getExitCode() const { return exitCode_; }

  // The view and sizes. The content scale factor is 1: the window size in pixels is the
  // design size; the frame size is the device's pixels.
  View* getView() const { return view_.get(); }
  void setView(std::unique_ptr<View> view);
  Size getVisibleSize() const;
  Size getWinSizeInPixels() const { return getVisibleSize(); }
  Vec2 getVisibleOrigin() const { return {}; }
  void setSurfaceAttributes(const SurfaceAttributes& attributes) { surface_ = attributes; }
  const SurfaceAttributes& getSurfaceAttributes() const { return surface_; }

  // Fills `list` with what the next frame shows: the scene(s) and the fade's black.
  void buildDrawList(DrawList& list);
  void assignVisitOrders();

  // Services.
  ActionManager& actions() { return *actions_; }
  Scheduler& scheduler() { return *scheduler_; }
  EventDispatcher& events() { return *events_; }
  TextureCache& textures() { return *textures_; }
  FileUtils& files() { return *files_; }
  KeyValueStore& store() { return *store_; }
  AudioEngine& audio() { return *audio_; }
  Trace& trace() { return *trace_; }

  // Opens an address with the platform's handler (recorded, never run through a shell).
  void openUrl(const std::string& url);
  void setUrlHandler(std::function<void(const std::string&)> handler) {
    urlHandler_ = std::move(handler);
  }

  // Work to run on the main thread at the start of the next tick (HTTP, captures). Any
  // thread may call it; workers that may outlive the stage post to mainThreadQueue().
  void runOnMainThread(std::function<void()> task);
  const std::shared_ptr<MainThreadQueue>& mainThreadQueue() const { return mainThreadQueue_; }

  // Told after every tick how long it took on the wall clock (frame statistics).
  void setTickObserver(std::function<void(double seconds)> observer) {
    tickObserver_ = std::move(observer);
  }

  // Input from the platform, delivered in order at the start of the next tick.
  void postTouch(TouchPhase phase, const Touch& touch);
  void postKey(KeyCode code, bool pressed);
  bool hasPostedInput() const { return !input_.empty(); }

  ~Stage();

 private:
  Stage();
  struct PostedInput {
    bool isTouch;
    TouchPhase phase;
    Touch touch;
    KeyCode key;
    bool pressed;
  };

  void deliverInput();
  void startPendingScene();
  void advanceFade(double dt);
  void finishTransition();
  void tracedSceneChange(Scene* scene);

  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<EventDispatcher> events_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<FileUtils> files_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<AudioEngine> audio_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<View> view_;
  SurfaceAttributes surface_;

  RefPtr<Scene> running_;
  RefPtr<Scene> leaving_;
  RefPtr<Scene> pending_;
  double pendingFade_ = 0;
  bool pendingIsFirst_ = false;
  double fadeDuration_ = 0;
  double fadeElapsed_ = 0;

  double frameInterval_ = 1.0 / 60;
  double time_ = 0;
  uint64_t frames_ = 0;
  bool loopRunning_ = true;
  bool ended_ = false;
  int exitCode_ = 0;
  std::function<void(const std::string&)> urlHandler_;
  std::function<void(double)> tickObserver_;
  // The one lock: worker threads hand results to the main thread through this queue.
  std::shared_ptr<MainThreadQueue> mainThreadQueue_;
  std::vector<PostedInput> input_;
};

}  // namespace gv
