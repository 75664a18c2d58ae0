// Scales to a size, uniformly or per axis.
#pragma once

#include "gv/action/Action.h"

namespace gv {

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(double seconds, float scale);
  static ScaleTo* create(double seconds, float scaleX, float scaleY);
  void start(Node* target) override;
  void update(float progress) override;

 private:
  ScaleTo(double seconds, float scaleX, float scaleY)
      : ActionInterval(seconds), endX_(scaleX), endY_(scaleY) {}
  float endX_, endY_;
  float startX_ = 1, startY_ = 1;
};

}  // namespace gv
