/*
 * Turns a node by some degrees from its angle at start, so rotation set elsewhere in the meantime
 * is overwritten at each update.
 */
#include "gv/action/RotateBy.h"

#include "AutoreleasedAction.h"
#include "gv/node/Node.h"

namespace gv {

RotateBy* RotateBy::create(double seconds, float degrees) {
  return autoreleased(new RotateBy(seconds, degrees));
}

void RotateBy::start(Node* target) {
  ActionInterval::start(target);
  startRotation_ = target->getRotation();
}

void RotateBy::update(float progress) {
  target_->setRotation(startRotation_ + degrees_ * progress);
}

}  // namespace gv
