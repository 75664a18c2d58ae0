/*
 * Moves a percentage from its value at start to a given end; update does nothing if the target is
 * not a ProgressTarget.
 */
#include "gv/action/ProgressTo.h"

#include "AutoreleasedAction.h"
#include "gv/node/Node.h"

namespace gv {

ProgressTo* ProgressTo::create(double seconds, float percentage) {
  return autoreleased(new ProgressTo(seconds, percentage));
}

void ProgressTo::start(Node* target) {
  ActionInterval::start(target);
  bar_ = dynamic_cast<ProgressTarget*>(target);
  start_ = bar_ != nullptr ? bar_->getPercentage() : 0;
}

void ProgressTo::update(float progress) {
  if (bar_ != nullptr) bar_->setPercentage(start_ + (end_ - start_) * progress);
}

}  // namespace gv
