// Actions: things that happen to a node over frames. Run one with Node::runAction.
//
// Timing rules (every duration is in seconds; the frame interval is dt). An action is run
// at a moment T: during a tick (from a touch, which is handled at the start of its tick, a
// hook, a scene change or another action's call-back) T is that tick; between ticks, T is
// the last tick.
// - A call-back fires on the first tick at or after T + W, where W is the sum of the waits
//   before it (compared with kTimeTolerance, 1 ms, so durations written as rounded thirds of
//   a second, 0.8333, 1.333, 0.233, land on whole frames). So a sequence run during a tick
//   takes its first step on that very tick, and one run between ticks on the next.
// - A wait, even of 0 s, ends on a later tick than the one it began on: call-back, wait 0,
//   call-back runs the second call-back one frame after the first. Any other action of
//   no duration ends at once. Call-backs take no time, so in a sequence run between ticks
//   call-back, wait 0.5, call-back still fires the second one at T + 0.5.
// - Waits that follow each other lose no frame: wait a, wait b, call-back fires the
//   call-back at T + a + b.
// - A spawn steps all its elements on the same frames; it ends with its longest element.
// - Repeat-forever starts its element again on the tick it finished (an element of no
//   duration on the next tick), so its period is the element's duration.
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
  // Advances by `dt` seconds: one frame, or 0 on the tick the action was run on.
  virtual void step(double dt) = 0;
  virtual bool isDone() const { return done_; }
  virtual void stop() { target_ = nullptr; }
  // Forgets the start, so the next step starts the action afresh.
  void rewind() { started_ = false; }
  // Said by whoever starts this action, after start(): it begins on the current tick (after
  // something else ran on it), so a wait in it cannot end before the next tick.
  virtual void markBeganThisTick() { beganThisTick_ = true; }
  bool beganThisTick() const { return beganThisTick_; }

  bool isStarted() const { return started_; }
  bool isScheduled() const { return scheduled_; }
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
  bool beganThisTick_ = false;
  bool scheduled_ = false;       // held by the action manager
  bool countsFirstTick_ = true;  // run between ticks: its first step is a whole frame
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
  bool isFirstStep() const { return !stepped_; }
  explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
  // A wait lasts at least until the next tick, so "wait 0" means "on the following frame".
  virtual bool endsOnLaterTick() const { return false; }

 private:
  double elapsed_ = 0;
  bool stepped_ = false;
};

}  // namespace gv
