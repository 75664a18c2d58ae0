#include "gv/action/Call.h"

#include "gv/action/RepeatForever.h"
#include "gv/base/RefPtr.h"

namespace gv {

Call* Call::create(std::function<void()> function) {
  auto* call = new Call(std::move(function));
  call->autorelease();
  return call;
}

void Call::execute() {
  if (!function_) return;
  // Retained: the function may stop this action, which must outlive its own captures.
  RefPtr<Call> self(this);
  function_();
}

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
