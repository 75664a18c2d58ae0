// Elements side by side on the same frames; ends with the longest.
#pragma once

#include <initializer_list>
#include <vector>

#include "gv/action/Action.h"
#include "gv/base/RefPtr.h"

namespace gv {

class Spawn : public FiniteTimeAction {
 public:
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);

  void start(Node* target) override;
  void step(double dt) override;
  void markBeganThisTick() override;
  void stop() override;

 private:
  explicit Spawn(std::initializer_list<FiniteTimeAction*> actions);
  std::vector<RefPtr<FiniteTimeAction>> actions_;
};

}  // namespace gv
