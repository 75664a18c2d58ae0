/*
 * Drives actions through time: start resets the state, then each step of an interval adds dt to
 * elapsed_ and passes update its share of the duration, exactly 1 on the finishing step.
 */
#include "gv/action/Action.h"

namespace gv {

void Action::start(Node* target) {
  target_ = target;
  started_ = true;
  done_ = false;
  beganThisTick_ = false;
}

void ActionInstant::step(double /*dt*/) {
  if (isDone()) return;
  finish();
  execute();
}

void ActionInterval::start(Node* target) {
  FiniteTimeAction::start(target);
  elapsed_ = 0;
  stepped_ = false;
}

void ActionInterval::step(double dt) {
  if (isDone()) return;
  elapsed_ += dt;
  const bool firstStep = !stepped_;
  stepped_ = true;
  // An action that ends on a later tick cannot finish on a zero dt, nor on its first step if it
  // began this tick.
  const bool mayEnd = !endsOnLaterTick() || (dt > 0 && !(firstStep && beganThisTick()));
  if (mayEnd && elapsed_ >= duration_ - kTimeTolerance) {
    finish();
    update(1.0f);
  } else {
    update(duration_ > 0 ? float(elapsed_ / duration_) : 0.0f);
  }
}

}  // namespace gv
