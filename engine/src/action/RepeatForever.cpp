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
}

void RepeatForever::stop() {
  inner_->stop();
  Action::stop();
}

}  // namespace gv
