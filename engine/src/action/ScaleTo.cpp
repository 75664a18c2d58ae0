/*
 * Scales a node from the factors it has at start to given end factors, each axis on its own: from
 * 1 to 3, a progress of 0.5 gives 2.
 */
#include "gv/action/ScaleTo.h"

#include "AutoreleasedAction.h"
#include "gv/node/Node.h"

namespace gv {

ScaleTo* ScaleTo::create(double seconds, float scale) {
  return autoreleased(new ScaleTo(seconds, scale, scale));
}
ScaleTo* ScaleTo::create(double seconds, float scaleX, float scaleY) {
  return autoreleased(new ScaleTo(seconds, scaleX, scaleY));
}

void ScaleTo::start(Node* target) {
  ActionInterval::start(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
  target_->setScale(startX_ + (endX_ - startX_) * progress, startY_ + (endY_ - startY_) * progress);
}

}  // namespace gv
