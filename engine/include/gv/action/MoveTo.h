// Moves to a position: a move by the distance from where the node is when it starts.
#pragma once

#include "gv/action/MoveBy.h"

namespace gv {

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(double seconds, Vec2 position);
  void start(Node* target) override;

 private:
  MoveTo(double seconds, Vec2 position) : MoveBy(seconds, {}), end_(position) {}
  Vec2 end_;
};

}  // namespace gv
