// Turns by an angle in degrees, clockwise, from the rotation at start.
#pragma once

#include "gv/action/Action.h"

namespace gv {

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(double seconds, float degrees);
  void start(Node* target) override;
  void update(float progress) override;

 private:
  RotateBy(double seconds, float degrees) : ActionInterval(seconds), degrees_(degrees) {}
  float degrees_;
  float startRotation_ = 0;
};

}  // namespace gv
