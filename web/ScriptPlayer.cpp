/*
 * Plays a parsed script into a stage. beforeFrame drives it, feeding commands in order to run
 * until one takes up frames, then telling the caller whether to step. run resolves a command's
 * points with aim before it posts anything; down, move and up share one finger in touch_, or
 * touchOnAd_ when the ad took the press. load does not rewind next_, so a further script needs a
 * new player.
 */
#include "ScriptPlayer.h"

#include <emscripten.h>

#include <cmath>
#include <cstdio>

#include "SimulatedJava.h"
#include "gv/event/KeyCode.h"
#include "gv/host/HeadlessHost.h"
#include "gv/host/Trace.h"
#include "gv/node/NodePath.h"
#include "gv/node/Scene.h"
#include "gv/service/Application.h"
#include "gv/service/Log.h"
#include "gv/stage/MainThreadQueue.h"
#include "gv/stage/Stage.h"

namespace {

// A page without Module.gvJava counts as showing no ad, so touches go to the game.
EM_JS(int, adShowingInPage, (), { return Module.gvJava && Module.gvJava.isAdShowing() ? 1 : 0; });
EM_JS(void, clickAdInPage, (), {
  if (Module.gvJava) Module.gvJava.clickAd();
});

}  // namespace

void ScriptPlayer::load(const std::string& text) {
  commands_ = gv::Script::parse(text, error_).commands();
  // Set even when parsing failed, so that beforeFrame still runs and gets to report error_.
  loaded_ = true;
}

ScriptPlayer::Frame ScriptPlayer::beforeFrame(gv::Stage& stage) {
  if (framesLeft_ == 0 && !drag_) {
    // Commands that take no frames all run before the same frame; a wait or a drag ends the loop.
    while (next_ < commands_.size() && framesLeft_ == 0 && !drag_ && !stage.hasEnded()) {
      if (!run(stage, commands_[next_++])) {
        // A command whose point cannot be found ends the script: the rest are skipped and error_
        // is reported below.
        next_ = commands_.size();
        break;
      }
    }
  } else if (drag_ && drag_->done < drag_->steps) {
    // The frame after each step of a drag moves the finger on; the last move lifts it.
    ++drag_->done;
    // From x 100 to 200 in 10 steps, the third move lands on 130.
    move(stage,
         drag_->from + (drag_->to - drag_->from) * (float(drag_->done) / float(drag_->steps)));
    if (drag_->done == drag_->steps) {
      up(stage, drag_->to);
      drag_.reset();
      // With the drag cleared, the commands after it run in this same call.
      return beforeFrame(stage);
    }
  }
  if (framesLeft_ == 0 && !drag_) {
    if (error_) {
      std::fprintf(stderr, "gv_web: script: %s\n", error_->message.c_str());
      stage.trace().record("script-error", "script", error_->message);
      // Cleared so that a further call, after the step for posted input, does not report it twice.
      error_.reset();
    }
    // The script's last input reaches the game on the frame after it.
    if (stage.hasPostedInput()) return Frame::Step;
    return Frame::Done;
  }
  // As the runner: the answers of network work in flight come before the next frame.
  const double settle = gv::HostOptions{}.settleSeconds * 1000;
  if (stage.mainThreadQueue()->workInFlight() > 0) {
    const double now = emscripten_get_now();
    // Negative means not holding. The limit is real time, while framesLeft_ stays untouched, so a
    // hold uses up none of a wait.
    if (holdingSince_ < 0) holdingSince_ = now;
    if (now - holdingSince_ < settle) return Frame::Hold;
    gv::log("host", "network work still running after %.0f s; stepping on", settle / 1000);
  }
  holdingSince_ = -1;
  if (framesLeft_ > 0) --framesLeft_;
  return Frame::Step;
}

// Appends one position per point, in order. On failure it sets error_ with the script line and
// returns false.
bool ScriptPlayer::aim(gv::Stage& stage, const gv::ScriptCommand& command,
                       std::vector<gv::Vec2>& points) {
  const gv::Scene* scene = stage.getRunningScene();
  for (const gv::ScriptPoint& point : command.points) {
    if (!point.node) {
      points.push_back(point.at);
      continue;
    }
    const std::string name = "@" + point.node->text();
    const gv::NodePath::Pick pick = scene != nullptr
                                        ? point.node->pick(*scene)
                                        : gv::NodePath::Pick{nullptr, "no running scene"};
    if (pick.node == nullptr) {
      error_ = gv::ScriptError{
          command.line, "line " + std::to_string(command.line) + ": " + name + ": " + pick.problem};
      return false;
    }
    points.push_back(gv::NodePath::worldCentre(*pick.node));
    char where[64];
    std::snprintf(where, sizeof where, "%.1f %.1f", points.back().x, points.back().y);
    stage.trace().record("script-point", name, where);
  }
  return true;
}

bool ScriptPlayer::run(gv::Stage& stage, const gv::ScriptCommand& command) {
  using Kind = gv::ScriptCommand::Kind;
  std::vector<gv::Vec2> at;
  if (!aim(stage, command, at)) return false;
  const auto& n = command.numbers;
  switch (command.kind) {
    case Kind::Wait:
      // With an interval of 1/30, a wait of 0.5 is 15 frames; 0.01 rounds to 0 and the next
      // command runs at once.
      framesLeft_ = long(std::round(n[0] / stage.getFrameInterval()));
      break;
    case Kind::Tap:
      down(stage, at[0]);
      up(stage, at[0]);
      break;
    case Kind::Down:
      down(stage, at[0]);
      break;
    case Kind::Move:
      move(stage, at[0]);
      break;
    case Kind::Up:
      up(stage, at[0]);
      break;
    case Kind::Drag:
      down(stage, at[0]);
      if (touchOnAd_) {
        // A drag that begins on the ad closes it and is over: a tap on the ad.
        touchOnAd_ = false;
        break;
      }
      drag_ = Drag{at[0], at[1], !n.empty() ? int(n[0]) : 10, 0};
      // Without a step to take, beforeFrame would never clear the drag and the script would not
      // end, so the finger lifts here.
      if (drag_->steps <= 0) {
        up(stage, at[1]);
        drag_.reset();
      }
      break;
    case Kind::Back:
      stage.postKey(gv::KeyCode::Back, true);
      stage.postKey(gv::KeyCode::Back, false);
      break;
    case Kind::Background:
      if (gv::Application* application = gv::Application::current()) application->onBackground();
      break;
    case Kind::Foreground:
      if (gv::Application* application = gv::Application::current()) application->onForeground();
      break;
    case Kind::Java:
      SimulatedJava::deliver(command.name, command.text);
      break;
    case Kind::Shot:
      // The page keeps no files of shots; the moment is traced as headless.
      stage.trace().record("shot", command.name);
      break;
  }
  return true;
}

// Asking has an effect: when the ad shows, this also clicks it, so call it once per press.
bool ScriptPlayer::touchGoesToAd() {
  if (!adShowingInPage()) return false;
  clickAdInPage();
  return true;
}

void ScriptPlayer::down(gv::Stage& stage, gv::Vec2 at) {
  if (touchGoesToAd()) {
    touchOnAd_ = true;
    return;
  }
  // A finger still down is lifted where it was, so the game sees its end before the new touch
  // begins.
  if (touch_) up(stage, touch_->getLocation());
  touch_.emplace(touchId_++, at);
  stage.postTouch(gv::TouchPhase::Began, *touch_);
}

void ScriptPlayer::move(gv::Stage& stage, gv::Vec2 at) {
  if (touchOnAd_ || !touch_) return;
  touch_->moveTo(at);
  stage.postTouch(gv::TouchPhase::Moved, *touch_);
}

void ScriptPlayer::up(gv::Stage& stage, gv::Vec2 at) {
  if (touchOnAd_) {
    touchOnAd_ = false;
    return;
  }
  if (!touch_) return;
  // Moved first so that the Ended touch carries the place of the lift.
  touch_->moveTo(at);
  stage.postTouch(gv::TouchPhase::Ended, *touch_);
  touch_.reset();
}
