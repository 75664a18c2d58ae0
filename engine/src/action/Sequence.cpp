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
  for (auto& action : actions_) action->rewind();
}

void Sequence::step(double dt) {
  if (isDone()) return;
  // Retained: a call-back may stop this very sequence.
  RefPtr<Sequence> self(this);
  bool firstThisFrame = true;
  while (current_ < actions_.size()) {
    FiniteTimeAction* action = actions_[current_];
    if (!action->isStarted()) {
      if (!action->isInstant() && !firstThisFrame) return;
      action->start(target_);
    }
    action->step(action->isInstant() ? 0 : dt);
    if (target_ == nullptr) return;  // stopped from inside the step
    if (!action->isDone()) return;
    ++current_;
    firstThisFrame = false;
  }
  finish();
}

void Sequence::stop() {
  if (current_ < actions_.size() && actions_[current_]->isStarted()) actions_[current_]->stop();
  FiniteTimeAction::stop();
}

}  // namespace gv
