// Actions: things that happen to a node over frames. Run one with Node::runAction.
//
// Timing rules (every duration is in seconds; the frame interval is dt):
// - An action run at any moment (between frames, in a touch handler, in a hook or inside
//   another action's call-back) takes its first step on the next frame update, and that
//   step already counts dt of elapsed time.
// - A timed action of duration d finishes on the frame where its elapsed time reaches d,
//   compared with kTimeTolerance (1 ms), so durations written as rounded thirds of a
//   second (0.8333, 1.333, 0.233) land on whole frames. A duration of 0 finishes on its
//   first frame.
// - In a sequence, instant actions (call-backs, and other zero-time steps) run as soon as
//   they are reached; a timed action reached after another element has finished on this
//   frame begins on the next frame. So call-back, wait 0, call-back runs the second
//   call-back one frame after the first; wait a, wait b, call-back fires the call-back
//   after a + b exactly (no frame is lost between waits).
// - A spawn steps all its elements on the same frames; it ends with its longest element.
// - Repeat-forever starts its element again on the frame after it finished.
// - Several actions on one node run together; relative moves add their change to the
//   node's current position, so a shake and a move home both show.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gv/base/Ref.h"

namespace gv {

class Node;

inline constexpr double kTimeTolerance = 1e-3;

class Action : public Ref {
 public:
  static constexpr int kNoTag = -1;

  // Binds to `target` and resets progress; called on the action's first step.
  virtual void start(Node* target);
  // Advances by one frame of `dt` seconds.
  virtual void step(double dt) = 0;
  virtual bool isDone() const { return done_; }
  virtual void stop() { target_ = nullptr; }
  // Forgets the start, so the next step starts the action afresh.
  void rewind() { started_ = false; }

  bool isStarted() const { return started_; }
  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Action() = default;
  void finish() { done_ = true; }

  Node* target_ = nullptr;

 private:
  friend class ActionManager;
  int tag_ = kNoTag;
  bool started_ = false;
  bool done_ = false;
  uint64_t bornInUpdate_ = 0;
};

// An action with a known duration (possibly 0); the elements of sequences and spawns.
class FiniteTimeAction : public Action {
 public:
  double getDuration() const { return duration_; }
  // Instants take no time and run the moment a sequence reaches them.
  virtual bool isInstant() const { return false; }

 protected:
  explicit FiniteTimeAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
  double duration_;
};

class ActionInstant : public FiniteTimeAction {
 public:
  bool isInstant() const override { return true; }
  void step(double dt) override;

 protected:
  ActionInstant() : FiniteTimeAction(0) {}
  virtual void execute() = 0;
};

// A timed action: update(t) receives the progress 0..1 on every frame, 1 on the last.
class ActionInterval : public FiniteTimeAction {
 public:
  void start(Node* target) override;
  void step(double dt) override;
  virtual void update(float progress) = 0;
  double getElapsed() const { return elapsed_; }

 protected:
  explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}

 private:
  double elapsed_ = 0;
};

}  // namespace gv
