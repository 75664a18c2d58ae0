// Moves by an offset. Relative: changes made to the position by anyone else during the
// move are kept, so two moves (or a move and a shake) on one node add up.
#pragma once

#include "gv/action/Action.h"
#include "gv/base/Geometry.h"

namespace gv {

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(double seconds, Vec2 offset);
  void start(Node* target) override;
  void update(float progress) override;

 protected:
  MoveBy(double seconds, Vec2 offset) : ActionInterval(seconds), offset_(offset) {}
  Vec2 offset_;

 private:
  Vec2 startPosition_;
  Vec2 previousPosition_;
};

}  // namespace gv
