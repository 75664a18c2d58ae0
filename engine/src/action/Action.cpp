#include "gv/action/Action.h"

namespace gv {

void Action::start(Node* target) {
  target_ = target;
  started_ = true;
  done_ = false;
}

void ActionInstant::step(double /*dt*/) {
  if (isDone()) return;
  finish();
  execute();
}

void ActionInterval::start(Node* target) {
  FiniteTimeAction::start(target);
  elapsed_ = 0;
}

void ActionInterval::step(double dt) {
  if (isDone()) return;
  elapsed_ += dt;
  if (elapsed_ >= duration_ - kTimeTolerance) {
    finish();
    update(1.0f);
  } else {
    update(float(elapsed_ / duration_));
  }
}

}  // namespace gv
