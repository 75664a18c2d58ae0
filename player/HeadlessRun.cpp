#include "HeadlessRun.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "FrameStats.h"
#include "ShotRecorder.h"
#include "UrlOpener.h"
#include "gv/host/HeadlessHost.h"
#include "gv/host/Script.h"
#include "gv/host/Trace.h"
#include "gv/node/NodePath.h"
#include "gv/node/Scene.h"
#include "gv/service/Application.h"
#include "gv/service/KeyValueStore.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"

namespace {

// The command's points in design units, named nodes found below the running scene now; a
// name that finds no node, or more than one, is the script's error.
std::optional<gv::ScriptError> aim(gv::HeadlessHost& host, const gv::ScriptCommand& command,
                                   std::vector<gv::Vec2>& points) {
  const gv::Scene* scene = host.stage().getRunningScene();
  for (const gv::ScriptPoint& point : command.points) {
    if (!point.node) {
      points.push_back(point.at);
      continue;
    }
    const std::string name = "@" + point.node->text();
    // Having no running scene is turned into a failed pick, so it is reported with the line number
    // like a name that was not found.
    const gv::NodePath::Pick pick = scene != nullptr
                                        ? point.node->pick(*scene)
                                        : gv::NodePath::Pick{nullptr, "no running scene"};
    if (pick.node == nullptr) {
      return gv::ScriptError{
          command.line, "line " + std::to_string(command.line) + ": " + name + ": " + pick.problem};
    }
    points.push_back(gv::NodePath::worldCentre(*pick.node));
    // Where a named point landed: the window test clicks there too.
    char where[64];
    std::snprintf(where, sizeof where, "%.1f %.1f", points.back().x, points.back().y);
    host.trace().record("script-point", name, where);
  }
  return std::nullopt;
}

}  // namespace

int HeadlessRun::run(gv::Application& application) {
  std::string scriptText;
  if (!readScript(scriptText)) return 2;
  gv::HostOptions hostOptions;
  hostOptions.window = options_.windowGiven ? options_.window : gv::Size{640, 960};
  hostOptions.resourceRoot = options_.assetDir;
  hostOptions.writableFolder = options_.writableDir;
  hostOptions.seed = options_.seed;
  hostOptions.echoLog = options_.verbose;
  gv::HeadlessHost host(hostOptions);
  host.stage().setUrlHandler([opener = UrlOpener()](const std::string& url) { opener.open(url); });
  startFromRecordedStore(host, scriptText);
  std::error_code folder;  // main has checked it; a shot that still cannot be written says so
  if (!options_.shotsDir.empty()) std::filesystem::create_directories(options_.shotsDir, folder);
  FrameStats stats;
  if (options_.stats) watchFrames(host, stats);
  SimulatedJava java(options_.java);
  java_ = &java;
  shots_.setOverlay([&java](gv::DrawList& list) { java.draw(list); });
  shots_.setHeadless(true);

  int code = play(host, application, scriptText);
  if (code == 0 && host.stage().hasEnded()) code = host.stage().getExitCode();
  reportUnwritten(shots_.finish());
  if (!writeOutputs(host) && code == 0) code = 1;
  if (options_.stats) {
    host.stage().setTickObserver(nullptr);
    std::fputs(stats.report().c_str(), stdout);
  }
  return code;
}

bool HeadlessRun::readScript(std::string& text) const {
  if (options_.scriptFile.empty()) return true;
  std::error_code folder;
  if (std::filesystem::is_directory(options_.scriptFile, folder)) {
    std::fprintf(stderr, "gv_player: --script %s is a folder, not a script\n",
                 options_.scriptFile.c_str());
    return false;
  }
  std::ifstream in(options_.scriptFile);
  if (!in) {
    std::fprintf(stderr, "gv_player: cannot read script %s\n", options_.scriptFile.c_str());
    return false;
  }
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  return true;
}

// A recording's store: the game starts from the values the recorded run found. A folder
// given with --writable keeps its own.
void HeadlessRun::startFromRecordedStore(gv::HeadlessHost& host, const std::string& scriptText) {
  const std::string startStore = InputRecorder::headerStore(scriptText);
  if (startStore.empty() || !options_.writableDir.empty()) return;
  const std::filesystem::path file =
      std::filesystem::path(host.writableFolder()) / gv::KeyValueStore::kFileName;
  std::ofstream(file) << startStore << '\n';
  host.stage().store().open(host.writableFolder());
}

void HeadlessRun::watchFrames(gv::HeadlessHost& host, FrameStats& stats) {
  host.stage().setTickObserver([&stats](double seconds) {
    const gv::Stage& stage = gv::Stage::get();
    const gv::Scene* scene = stage.getRunningScene();
    stats.add(stage.getTime(), scene != nullptr ? scene->describe() : "", seconds * 1000);
  });
}

// The launch, the script and the rest of --until, recorded as they go; the exit code so far.
int HeadlessRun::play(gv::HeadlessHost& host, gv::Application& application,
                      const std::string& scriptText) {
  const std::string storeFound = InputRecorder::storeFile(host.writableFolder());
  if (!host.launch(application)) {
    std::fprintf(stderr, "gv_player: the application did not launch\n");
    return 1;
  }
  const gv::Size frame = host.stage().getView()->getFrameSize();
  if (!options_.recordFile.empty() &&
      !recorder_.open(options_.recordFile, options_, frame, host.stage().getFrameInterval())) {
    std::fprintf(stderr, "gv_player: cannot write recording %s\n", options_.recordFile.c_str());
    return 1;
  }
  recorder_.startStore(storeFound);
  int code = 0;
  if (!playScript(host, scriptText)) code = 2;
  // The script's last input reaches the game on the frame after it.
  if (host.stage().hasPostedInput() && !host.stage().hasEnded()) host.step(1);
  if (code == 0 && options_.until && host.time() < *options_.until) {
    host.advance(*options_.until - host.time());
  }
  recorder_.end(host.stage().getFrameCount());
  return code;
}

// The contact sheet and the trace, written at the end whatever the run's outcome; false when
// anything the run was asked to write (a shot, the recording among them) is not written.
bool HeadlessRun::writeOutputs(gv::HeadlessHost& host) {
  bool written = unwritten_ == 0 && !recorder_.hasFailed();
  if (!options_.sheetFile.empty() && !shots_.writeContactSheet(options_.sheetFile)) {
    std::fprintf(stderr, "gv_player: cannot write contact sheet: %s\n", shots_.problem().c_str());
    written = false;
  }
  if (!options_.traceFile.empty() && !host.trace().writeJsonLines(options_.traceFile)) {
    std::fprintf(stderr, "gv_player: cannot write trace %s\n", options_.traceFile.c_str());
    written = false;
  }
  return written;
}

bool HeadlessRun::playScript(gv::HeadlessHost& host, const std::string& text) {
  using Kind = gv::ScriptCommand::Kind;
  std::optional<gv::ScriptError> error;
  // A parse error does not stop the run here: the commands that parse returned are played first,
  // and the error is reported after the loop.
  const gv::Script script = gv::Script::parse(text, error);
  for (const gv::ScriptCommand& command : script.commands()) {
    // The small margin absorbs rounding in the summed frame times; a clock a hair below the limit
    // counts as having reached it.
    if (options_.until && host.time() >= *options_.until - 1e-9) break;
    if (host.stage().hasEnded()) break;
    const auto& n = command.numbers;
    std::vector<gv::Vec2> at;
    // Names are looked up as each command comes due, not in advance, so a moving node is hit where
    // it is now.
    if (std::optional<gv::ScriptError> missing = aim(host, command, at)) {
      error = missing;
      break;
    }
    switch (command.kind) {
      case Kind::Wait: {
        double seconds = n[0];
        // Cuts the wait at the limit: at 4.5 s with a limit of 5, a wait of 2 becomes 0.5.
        if (options_.until) seconds = std::min(seconds, *options_.until - host.time());
        host.advance(seconds);
        break;
      }
      case Kind::Tap:
        // Press and release fall on the same frame, as no step is made between them.
        down(host, at[0]);
        up(host, at[0]);
        break;
      case Kind::Down:
        down(host, at[0]);
        break;
      case Kind::Move:
        move(host, at[0]);
        break;
      case Kind::Up:
        up(host, at[0]);
        break;
      case Kind::Drag: {
        // This call already clicks the ad, so the branch records the press directly; going through
        // down would ask for a second click if an ad were still showing.
        if (touchGoesToAd(true)) {
          // A drag that begins on the ad closes it and is over: a tap on the ad.
          recorder_.down(host.stage().getFrameCount(), at[0]);
          recorder_.up(host.stage().getFrameCount(), at[0]);
          touchOnAd_ = false;
          break;
        }
        const int steps = !n.empty() ? int(n[0]) : 10;
        const gv::Vec2 from = at[0], to = at[1];
        down(host, from);
        for (int i = 1; i <= steps; ++i) {
          host.step(1);
          // One move for each frame. With 4 steps from x 100 to 300 the moves land on 150, 200,
          // 250 and 300, so the last one is at the target. With 0 steps the loop is skipped and
          // nothing is divided.
          move(host, from + (to - from) * (float(i) / float(steps)));
        }
        up(host, to);
        break;
      }
      case Kind::Back:
        // Like the events below, recorded before it is carried out, with the frame count at which
        // it was given.
        recorder_.back(host.stage().getFrameCount());
        host.back();
        break;
      case Kind::Background:
        recorder_.background(host.stage().getFrameCount());
        host.background();
        break;
      case Kind::Foreground:
        recorder_.foreground(host.stage().getFrameCount());
        host.foreground();
        break;
      case Kind::Java:
        recorder_.java(host.stage().getFrameCount(), command.name, command.text);
        SimulatedJava::deliver(command.name, command.text);
        break;
      case Kind::Shot:
        recorder_.shot(host.stage().getFrameCount(), command.name);
        shoot(host, command.name);
        break;
    }
  }
  if (error) {
    const std::string where = options_.scriptFile + ": " + error->message;
    std::fprintf(stderr, "gv_player: %s\n", where.c_str());
    // The trace gets the error too, so a run can be judged from its trace alone.
    host.trace().record("script-error", options_.scriptFile, error->message);
    return false;
  }
  return true;
}

// A press on the ad is recorded as pressed, so the replay closes the ad the same way; the
// moves of that touch and those with no touch down reach nothing, and are left out.
void HeadlessRun::down(gv::HeadlessHost& host, gv::Vec2 at) {
  recorder_.down(host.stage().getFrameCount(), at);
  if (!touchGoesToAd(true)) host.touchDown(at);
}

void HeadlessRun::move(gv::HeadlessHost& host, gv::Vec2 at) {
  if (touchOnAd_ || !host.isTouching()) return;
  recorder_.move(host.stage().getFrameCount(), at);
  host.touchMove(at);
}

void HeadlessRun::up(gv::HeadlessHost& host, gv::Vec2 at) {
  // The lift belongs to the press that hit the ad. It is recorded but kept from the host, which
  // never saw that press, and it frees the next touch to reach the game.
  if (touchOnAd_) {
    recorder_.up(host.stage().getFrameCount(), at);
    touchOnAd_ = false;
    return;
  }
  // A lift with no touch down is dropped and not recorded.
  if (!host.isTouching()) return;
  recorder_.up(host.stage().getFrameCount(), at);
  host.touchUp(at);
}

bool HeadlessRun::touchGoesToAd(bool begins) {
  // Only a new press can hit the ad. The flag then holds for the rest of that touch, even once the
  // ad has closed.
  if (begins && java_ != nullptr && java_->isAdShowing()) {
    java_->clickAd();
    touchOnAd_ = true;
  }
  return touchOnAd_;
}

void HeadlessRun::shoot(gv::HeadlessHost& host, const std::string& name) {
  host.trace().record("shot", name);
  const std::string dir = options_.shotsDir.empty() && !options_.sheetFile.empty()
                              ? host.writableFolder()
                              : options_.shotsDir;
  if (dir.empty()) return;
  const std::string path = (std::filesystem::path(dir) / (name + ".png")).string();
  if (!shots_.shoot(path, name)) reportUnwritten({{name, shots_.problem()}});
  // Shots are written alongside the run: an earlier one may have failed meanwhile.
  reportUnwritten(shots_.takeFailures());
}

void HeadlessRun::reportUnwritten(const std::vector<ShotRecorder::Failure>& failures) {
  for (const ShotRecorder::Failure& failure : failures) {
    std::fprintf(stderr, "gv_player: cannot write shot %s: %s\n", failure.label.c_str(),
                 failure.problem.c_str());
    ++unwritten_;
  }
}
