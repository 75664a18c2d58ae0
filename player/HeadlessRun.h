// Plays a script against the game on the headless host's virtual clock, as fast as the
// machine allows, and writes the trace (and shots) when it ends, error or not.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunOptions.h"
#include "ShotRecorder.h"
#include "gv/base/Geometry.h"
#include "gv/host/Script.h"

namespace gv {
class Application;
class HeadlessHost;
}  // namespace gv

class HeadlessRun {
 public:
  explicit HeadlessRun(const RunOptions& options) : options_(options) {}
  // Returns the process exit code: 0, 2 for a bad script, the stage's code after end().
  int run(gv::Application& application);

 private:
  bool playScript(gv::HeadlessHost& host, const std::string& text);
  // The command's points in design units, named nodes found below the running scene now;
  // a name that finds no node, or more than one, is the script's error.
  std::optional<gv::ScriptError> aim(gv::HeadlessHost& host, const gv::ScriptCommand& command,
                                     std::vector<gv::Vec2>& points);
  void shoot(gv::HeadlessHost& host, const std::string& name);

  const RunOptions& options_;
  ShotRecorder shots_;
};
