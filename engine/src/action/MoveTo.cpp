/*
 * Moves a node to a fixed position by turning it into an offset at start.
 */
#include "gv/action/MoveTo.h"

#include "AutoreleasedAction.h"
#include "gv/node/Node.h"

namespace gv {

MoveTo* MoveTo::create(double seconds, Vec2 position) {
  return autoreleased(new MoveTo(seconds, position));
}

void MoveTo::start(Node* target) {
  MoveBy::start(target);
  offset_ = end_ - target->getPosition();
}

}  // namespace gv
