// The desktop player: the game in a portrait window on the real clock, one frame every
// 1/30 s. The mouse is one finger, Escape and Backspace are the device's back key,
// minimising and restoring the window are the platform's background and foreground calls,
// and closing the window ends the process as the engine's end does. F12 freezes the frame
// and writes what the software renderer draws for it ("frozen.png" in the shots folder),
// so a test can hold the window's picture beside it.
#pragma once

#include "RunOptions.h"

namespace gv {
class Application;
}

class WindowRun {
 public:
  explicit WindowRun(const RunOptions& options) : options_(options) {}
  int run(gv::Application& application);

 private:
  const RunOptions& options_;
};
