/*
 * Runs an inner timed action on a bent clock: start and stop are passed on to it, while its update
 * receives the eased progress.
 */
#include "gv/action/EaseCubicInOut.h"

#include "AutoreleasedAction.h"

namespace gv {

EaseCubicInOut* EaseCubicInOut::create(ActionInterval* inner) {
  return inner == nullptr ? nullptr : autoreleased(new EaseCubicInOut(inner));
}

EaseCubicInOut::EaseCubicInOut(ActionInterval* inner)
    : ActionInterval(inner->getDuration()), inner_(inner) {}

// Progress 0.25 doubles to 0.5 and gives 0.0625; 0.75 becomes -0.5 and gives 0.9375.
float EaseCubicInOut::ease(float t) {
  t *= 2;
  if (t < 1) return 0.5f * t * t * t;
  t -= 2;
  return 0.5f * (t * t * t + 2);
}

void EaseCubicInOut::start(Node* target) {
  ActionInterval::start(target);
  inner_->start(target);
}

void EaseCubicInOut::update(float progress) { inner_->update(ease(progress)); }

void EaseCubicInOut::stop() {
  inner_->stop();
  ActionInterval::stop();
}

}  // namespace gv
