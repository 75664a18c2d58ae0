// Runs the stage on a virtual clock with no window: tests and the headless runner drive
// it with advance(), touches in design units (or window pixels) and the back key, and read
// what happened from its trace. One host at a time; it owns the stage while it lives.
#pragma once

#include <optional>
#include <string>

#include "gv/base/Geometry.h"
#include "gv/event/Touch.h"
#include "gv/host/Trace.h"

namespace gv {

class Application;
class RecordingAudioBackend;
class Scene;
class Stage;

struct HostOptions {
  Size window{640, 960};       // the device's pixels (frame size)
  std::string resourceRoot;    // empty: the build's asset pack
  std::string writableFolder;  // empty: a fresh temporary folder, removed with the host
  std::optional<long> seed;    // seeds the C library's random source
  bool echoLog = false;        // copy log lines to standard error
  // Before each frame the host waits for background work in flight (HTTP, downloads) to
  // post its results, at most this long; every request ends by its own total time-out
  // well before.
  double settleSeconds = 30;
};

class HeadlessHost {
 public:
  explicit HeadlessHost(HostOptions options = {});
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // The platform's start: surface attributes, then the application's launch call.
  bool launch(Application& application);
  void background();
  void foreground();
  void runScene(Scene* scene);

  // Steps whole frames of the stage's frame interval covering `seconds` (rounded to the
  // nearest frame). Nothing happens while the frame loop is stopped. Network work settles
  // before each frame, so an answer to a request sent on one frame arrives on the next,
  // whatever the network's speed.
  void advance(double seconds);
  void step(int frames = 1);

  // Input reaches the game at the start of the next step, as a device's would on its next
  // frame. Design units, origin bottom left.
  void touchDown(Vec2 point);
  void touchMove(Vec2 point);
  void touchUp(Vec2 point);
  void touchCancel();
  void tap(Vec2 point);
  // A touch is down (so a move or an up reaches the game).
  bool isTouching() const { return touch_.has_value(); }
  // Window pixels, origin top left.
  void touchDownPixels(Vec2 pixel) { touchDown(pixelToDesign(pixel)); }
  void touchMovePixels(Vec2 pixel) { touchMove(pixelToDesign(pixel)); }
  void touchUpPixels(Vec2 pixel) { touchUp(pixelToDesign(pixel)); }
  Vec2 pixelToDesign(Vec2 pixel) const;
  void back();

  Stage& stage();
  Trace& trace();
  RecordingAudioBackend& audio() { return *audio_; }
  double time() const;
  const std::string& writableFolder() const { return writable_; }
  const std::string& resourceRoot() const { return root_; }
  // The build's asset pack, where tests and the runner find the game's files.
  static std::string defaultResourceRoot();

 private:
  std::string root_;
  std::string writable_;
  bool ownsWritable_ = false;
  RecordingAudioBackend* audio_ = nullptr;  // owned by the stage's audio engine
  std::optional<Touch> touch_;
  int nextTouchId_ = 0;
  double settleSeconds_ = 30;
};

}  // namespace gv
