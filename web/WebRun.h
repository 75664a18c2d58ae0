// The game in a browser page: one canvas, the page's animation frames stepping the stage
// by its fixed interval (a late frame does not catch up, as in the desktop window), the
// mouse and touch as one finger, Escape, Backspace and the browser's back gesture as the
// back key, the page hidden and shown as the platform's background and foreground calls.
// The Java side is the page's own script (java.js), spoken to through the platform
// channel; the writable folder is kept in the browser's IndexedDB.
#pragma once

#include "RunOptions.h"

namespace gv {
class Application;
}

class WebRun {
 public:
  // Starts the loop and returns; the page's frames run the game from then on. Returns
  // false when the window or its renderer cannot be made.
  static bool start(const RunOptions& options, gv::Application& application);
};
