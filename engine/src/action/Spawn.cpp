/*
 * Runs several actions side by side on one node; its duration is the longest of theirs, and it
 * finishes on the step that finds all of them done.
 */
#include "gv/action/Spawn.h"

#include <algorithm>

namespace gv {

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  auto* spawn = new Spawn(actions);
  spawn->autorelease();
  return spawn;
}

Spawn::Spawn(std::initializer_list<FiniteTimeAction*> actions) : FiniteTimeAction(0) {
  for (FiniteTimeAction* action : actions) {
    if (action == nullptr) continue;
    actions_.emplace_back(action);
    duration_ = std::max(duration_, action->getDuration());
  }
}

void Spawn::start(Node* target) {
  FiniteTimeAction::start(target);
  for (auto& action : actions_) action->start(target);
}

void Spawn::markBeganThisTick() {
  FiniteTimeAction::markBeganThisTick();
  for (auto& action : actions_) action->markBeganThisTick();
}

void Spawn::step(double dt) {
  if (isDone()) return;
  // Keeps this object alive while a child's step runs, since that may stop the spawn; a null
  // target_ afterwards means it was stopped, so the loop leaves at once.
  RefPtr<Spawn> self(this);
  bool allDone = true;
  for (auto& action : actions_) {
    if (!action->isDone()) action->step(action->isInstant() ? 0 : dt);
    if (target_ == nullptr) return;
    allDone = allDone && action->isDone();
  }
  if (allDone) finish();
}

void Spawn::stop() {
  for (auto& action : actions_) action->stop();
  FiniteTimeAction::stop();
}

}  // namespace gv
