// The desktop player: the game in a portrait window on the real clock, one frame every
// 1/30 s. The mouse is one finger, Escape and Backspace are the device's back key,
// minimising and restoring the window are the platform's background and foreground calls,
// and closing the window ends the process as the engine's end does. F12 freezes the frame
// and writes what the software renderer draws for it ("frozen.png" in the shots folder),
// so a test can hold the window's picture beside it.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>

#include "FrameStats.h"
#include "InputRecorder.h"
#include "RunOptions.h"
#include "ShotRecorder.h"
#include "SimulatedJava.h"
#include "StatsOverlay.h"
#include "TraceFile.h"
#include "gv/event/Touch.h"
#include "gv/render/DrawList.h"
#include "gv/render/Renderer.h"

namespace gv {
class Application;
class Stage;
}  // namespace gv

class WindowRun {
 public:
  explicit WindowRun(const RunOptions& options) : options_(options) {}
  // Returns the process exit code: the stage's after end(), 1 when the window cannot open.
  int run(gv::Application& application);

 private:
  class Teardown;
  // The window, the stage and the game launched; false with a message on stderr.
  bool open(gv::Application& application);
  bool openWindow();
  // The stage the game runs on, with the player's files, sound, addresses and log.
  void openStage();
  void handleEvent(const SDL_Event& event, gv::Application& application);
  void handleKeyUp(SDL_Keycode key);
  void handleWindowEvent(Uint8 event, gv::Application& application);
  void freezeFrame();
  // One frame of the game on the fixed step, drawn, then the wait for the next one.
  void runFrame();
  void waitForNextFrame();
  // Window coordinates to design units, through the output's pixels (high-DPI safe).
  gv::Vec2 toDesign(int x, int y) const;
  double milliseconds(Uint64 ticks) const;

  struct WindowCloser {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };

  const RunOptions& options_;
  TraceFile traceFile_;
  std::unique_ptr<SDL_Window, WindowCloser> window_;
  std::unique_ptr<gv::Renderer> renderer_;
  gv::Stage* stage_ = nullptr;
  std::unique_ptr<SimulatedJava> java_;
  InputRecorder recorder_;
  gv::Size frame_;  // the output's size at the start, which a recording's replay keeps
  ShotRecorder shots_;
  FrameStats stats_;
  std::optional<StatsOverlay> overlay_;  // its texture goes before the renderer
  gv::DrawList list_;
  std::optional<gv::Touch> touch_;
  bool pressOnAd_ = false;  // the held button closed the ad: its touch reaches nothing
  int touchId_ = 0;
  bool frozen_ = false;
  bool unwritten_ = false;  // an output could not be written: the run fails at its end
  Uint64 frequency_ = 1;
  Uint64 next_ = 0;  // when the next frame is due, in performance-counter ticks
};
