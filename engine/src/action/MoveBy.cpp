#include "gv/action/MoveBy.h"

#include "AutoreleasedAction.h"
#include "gv/node/Node.h"

namespace gv {

MoveBy* MoveBy::create(double seconds, Vec2 offset) {
  return autoreleased(new MoveBy(seconds, offset));
}

void MoveBy::start(Node* target) {
  ActionInterval::start(target);
  startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::update(float progress) {
  // Whatever moved the node since the last frame is folded into the start, so it stays.
  const Vec2 current = target_->getPosition();
  startPosition_ += current - previousPosition_;
  const Vec2 next = startPosition_ + offset_ * progress;
  target_->setPosition(next);
  previousPosition_ = next;
}

}  // namespace gv
