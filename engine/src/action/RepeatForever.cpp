#include "gv/action/RepeatForever.h"

#include "gv/base/RefPtr.h"

namespace gv {

RepeatForever* RepeatForever::create(FiniteTimeAction* inner) {
  if (inner == nullptr) return nullptr;
  auto* repeat = new RepeatForever(inner);
  repeat->autorelease();
  return repeat;
}

void RepeatForever::start(Node* target) {
  Action::start(target);
  inner_->start(target);
}

void RepeatForever::step(double dt) {
  RefPtr<RepeatForever> self(this);
  if (inner_->isDone()) inner_->start(target_);
  inner_->step(inner_->isInstant() ? 0 : dt);
  // An element that takes time starts again on the tick it ended, so no frame is lost
  // between rounds; one of no duration waits for the next tick, or it would never stop.
  if (target_ != nullptr && inner_->isDone() && inner_->getDuration() > 0) {
    inner_->start(target_);
    inner_->markBeganThisTick();
    inner_->step(0);
  }
}

void RepeatForever::stop() {
  inner_->stop();
  Action::stop();
}

}  // namespace gv
