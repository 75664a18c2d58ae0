// Runs an action again and again until the node's actions are stopped.
#pragma once

#include "gv/action/Action.h"
#include "gv/base/RefPtr.h"

namespace gv {

class RepeatForever : public Action {
 public:
  static RepeatForever* create(FiniteTimeAction* inner);
  void start(Node* target) override;
  void step(double dt) override;
  bool isDone() const override { return false; }
  void stop() override;

 private:
  explicit RepeatForever(FiniteTimeAction* inner) : inner_(inner) {}
  RefPtr<FiniteTimeAction> inner_;
};

}  // namespace gv
