#include "gv/action/Sequence.h"

namespace gv {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* sequence = new Sequence(actions);
  sequence->autorelease();
  return sequence;
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : FiniteTimeAction(0) {
  for (FiniteTimeAction* action : actions) {
    if (action == nullptr) continue;
    actions_.emplace_back(action);
    duration_ += action->getDuration();
  }
}

void Sequence::start(Node* target) {
  FiniteTimeAction::start(target);
  current_ = 0;
  stepped_ = false;
  for (auto& action : actions_) action->rewind();
}

void Sequence::step(double dt) {
  if (isDone()) return;
  // Retained: a call-back may stop this very sequence.
  RefPtr<Sequence> self(this);
  // An element reached after another one ran on this tick begins on this tick. Call-backs
  // take no time, so the elements after them share this step's time; after a timed element
  // ends, the next one starts with no time of its own (a wait then counts from the next tick).
  bool onThisTick = !stepped_ && beganThisTick();
  stepped_ = true;
  double share = dt;
  while (current_ < actions_.size()) {
    FiniteTimeAction* action = actions_[current_];
    if (!action->isStarted()) {
      action->start(target_);
      if (onThisTick) action->markBeganThisTick();
    }
    action->step(action->isInstant() ? 0 : share);
    if (target_ == nullptr) return;  // stopped from inside the step
    if (!action->isDone()) return;
    ++current_;
    onThisTick = true;
    if (!action->isInstant()) share = 0;
  }
  finish();
}

void Sequence::stop() {
  if (current_ < actions_.size() && actions_[current_]->isStarted()) actions_[current_]->stop();
  FiniteTimeAction::stop();
}

}  // namespace gv
