// Plays a script against the game on the headless host's virtual clock, as fast as the
// machine allows, and writes the trace (and shots) when it ends, error or not.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameStats.h"
#include "InputRecorder.h"
#include "RunOptions.h"
#include "ShotRecorder.h"
#include "SimulatedJava.h"

namespace gv {
class Application;
class HeadlessHost;
}  // namespace gv

class HeadlessRun {
 public:
  explicit HeadlessRun(const RunOptions& options)
      : options_(options), shots_(!options.sheetFile.empty()) {}
  // Returns the process exit code: 0, 2 for a bad script, the stage's code after end().
  int run(gv::Application& application);

 private:
  // The script file's text (none: empty); false with a message when it cannot be read.
  bool readScript(std::string& text) const;
  void startFromRecordedStore(gv::HeadlessHost& host, const std::string& scriptText);
  static void watchFrames(gv::HeadlessHost& host, FrameStats& stats);
  int play(gv::HeadlessHost& host, gv::Application& application, const std::string& scriptText);
  bool writeOutputs(gv::HeadlessHost& host);
  bool playScript(gv::HeadlessHost& host, const std::string& text);
  void reportUnwritten(const std::vector<ShotRecorder::Failure>& failures);
  void shoot(gv::HeadlessHost& host, const std::string& name);
  // A touch command while the full-screen ad shows is a click on the ad, and the rest of
  // that touch does not reach the game.
  bool touchGoesToAd(bool begins);
  // The runner's input, written to --record as the game sees it.
  void down(gv::HeadlessHost& host, gv::Vec2 at);
  void move(gv::HeadlessHost& host, gv::Vec2 at);
  void up(gv::HeadlessHost& host, gv::Vec2 at);

  const RunOptions& options_;
  ShotRecorder shots_;
  SimulatedJava* java_ = nullptr;
  bool touchOnAd_ = false;
  int unwritten_ = 0;  // shots that could not be written: the run fails at its end
  InputRecorder recorder_;
};
