/*
 * Fades a node from the opacity it has at start to a fixed end value, 255 for FadeIn and 0 for
 * FadeOut.
 */
#include "gv/action/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "AutoreleasedAction.h"
#include "gv/node/Node.h"

namespace gv {

FadeTo* FadeTo::create(double seconds, uint8_t opacity) {
  return autoreleased(new FadeTo(seconds, opacity));
}
FadeIn* FadeIn::create(double seconds) { return autoreleased(new FadeIn(seconds, 255)); }
FadeOut* FadeOut::create(double seconds) { return autoreleased(new FadeOut(seconds, 0)); }

void FadeTo::start(Node* target) {
  ActionInterval::start(target);
  start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
  // Signed float arithmetic lets a fade run downwards: from 200 to 100, progress 0.25 gives 175.
  const float value = float(start_) + (float(end_) - float(start_)) * progress;
  target_->setOpacity(uint8_t(std::clamp(std::lround(value), 0L, 255L)));
}

}  // namespace gv
