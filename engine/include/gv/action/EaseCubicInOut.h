// Wraps a timed action so it starts slowly, speeds up and settles (cubic in and out).
#pragma once

#include "gv/action/Action.h"
#include "gv/base/RefPtr.h"

namespace gv {

class EaseCubicInOut : public ActionInterval {
 public:
  static EaseCubicInOut* create(ActionInterval* inner);
  static float ease(float t);
  void start(Node* target) override;
  void update(float progress) override;
  void stop() override;

 private:
  explicit EaseCubicInOut(ActionInterval* inner);
  RefPtr<ActionInterval> inner_;
};

}  // namespace gv
