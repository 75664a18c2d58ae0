// A runner script played in the page (?script=URL) as the headless runner plays it: on the
// game's virtual clock, one game frame a page frame whatever the real time, each wait a
// whole number of frames, input posted between frames, named points found below the
// running scene when their command runs, and before each frame the network's answers in
// flight waited for (without blocking the page), so they come on the same frames as
// headless. A touch while the full-screen ad shows is a click on the ad, as headless.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gv/event/Touch.h"
#include "gv/host/Script.h"

namespace gv {
class Stage;
}

class ScriptPlayer {
 public:
  // The commands before a bad line still play; the error is traced when they are done.
  void load(const std::string& text);
  bool isLoaded() const { return loaded_; }

  enum class Frame { Step, Hold, Done };
  // Before each page frame: runs the commands due now and says whether the game steps a
  // frame, holds still for the network, or the script is over.
  Frame beforeFrame(gv::Stage& stage);

 private:
  bool run(gv::Stage& stage, const gv::ScriptCommand& command);
  bool aim(gv::Stage& stage, const gv::ScriptCommand& command, std::vector<gv::Vec2>& points);
  void down(gv::Stage& stage, gv::Vec2 at);
  void move(gv::Stage& stage, gv::Vec2 at);
  void up(gv::Stage& stage, gv::Vec2 at);
  bool touchGoesToAd();

  bool loaded_ = false;
  std::vector<gv::ScriptCommand> commands_;
  std::optional<gv::ScriptError> error_;
  size_t next_ = 0;
  long framesLeft_ = 0;
  // A drag under way: its ends and how many of its steps have been taken.
  struct Drag {
    gv::Vec2 from, to;
    int steps = 0;
    int done = 0;
  };
  std::optional<Drag> drag_;
  std::optional<gv::Touch> touch_;
  int touchId_ = 0;
  bool touchOnAd_ = false;
  double holdingSince_ = -1;  // page milliseconds the network has kept the game still
};
